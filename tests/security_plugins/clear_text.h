// A text carried in a DATA-like submessage, and the check that protected
// octets no longer show it: what the crypto tests seal and then look for.
#ifndef TESTS_SECURITY_PLUGINS_CLEAR_TEXT_H
#define TESTS_SECURITY_PLUGINS_CLEAR_TEXT_H

#include <algorithm>
#include <string>
#include <vector>

namespace pkitest {

// A DATA-like submessage carrying the text.
inline std::vector<unsigned char> submessageOf(const std::string &text) {
    std::vector<unsigned char> s(4 + text.size());
    s[0] = 0x15;
    s[1] = 0x01;
    s[2] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), s.begin() + 4);
    return s;
}

// Whether the octets hold the text in clear.
inline bool contains(const std::vector<unsigned char> &haystack, const std::string &needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

}  // namespace pkitest

#endif

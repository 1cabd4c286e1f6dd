// The text of the exception an operation throws, for the tests that check
// what the C++ interface says.
#ifndef QOLV_TEST_CPP_DOMAIN_EXCEPTION_TEXT_H
#define QOLV_TEST_CPP_DOMAIN_EXCEPTION_TEXT_H

#include <string>

namespace qolvtest {

template <typename Exception, typename F>
std::string textOf(F &&f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.what();
    }
    return "nothing thrown";
}

inline bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace qolvtest

#endif

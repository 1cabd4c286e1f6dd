// Name matching for access control: topic and partition patterns, and
// distinguished names compared attribute by attribute.
#include <openssl/err.h>
#include <openssl/objects.h>

#include <algorithm>
#include <cctype>

#include "plugins.h"
#include "qolvcore/reda_string_match.h"

namespace qolvsecurity {

namespace {

using Attribute = std::pair<std::string, std::string>;

// Used on attribute types, not values, so "cn" and "CN" compare equal while values stay
// case-sensitive. The unsigned char parameter matters: std::toupper is undefined for negative
// values, which a plain char above 127 may be.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Strips only the space character, so tabs stay. For "  Org " first is 2 and the last non-space is
// 4, so substr(2, 3) gives "Org".
std::string trimmedOfSpaces(const std::string &s) {
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "CN=Alice, O=Example\, Inc., C=US": commas escaped by a backslash stay.
std::vector<std::string> components(const std::string &text) {
    // Starts with one empty part, so empty text yields one empty component rather than none, and
    // both callers then reject it for lacking '='.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops the backslash and keeps the next character, so "O=Example\, Inc., C=US" splits
        // into "O=Example, Inc." and " C=US"; callers trim the leading space. A backslash that
        // ends the text is kept as an ordinary character.
        if (text[i] == '\\' && i + 1 < text.size()) {
            parts.back() += text[++i];
        } else if (text[i] == ',') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

std::optional<std::vector<Attribute>> attributesOfText(const std::string &text) {
    std::vector<Attribute> attributes;
    for (const std::string &part : components(text)) {
        // Splits at the first '=', so "CN=a=b" has the value "a=b".
        const size_t equals = part.find('=');
        // One component without '=' rejects the whole name, as does the empty one a trailing comma
        // leaves.
        if (equals == std::string::npos) return std::nullopt;
        attributes.emplace_back(upper(trimmedOfSpaces(part.substr(0, equals))),
                                trimmedOfSpaces(part.substr(equals + 1)));
    }
    return attributes;
}

std::vector<Attribute> attributesOfName(const X509_NAME *name) {
    std::vector<Attribute> attributes;
    for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
        const X509_NAME_ENTRY *entry = X509_NAME_get_entry(name, i);
        unsigned char *value = nullptr;
        const int length = ASN1_STRING_to_UTF8(&value, X509_NAME_ENTRY_get_data(entry));
        const char *type = OBJ_nid2sn(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)));
        if (length >= 0) {
            // OpenSSL's short names can be mixed case, such as "emailAddress", so they are
            // upper-cased like the types read from text.
            attributes.emplace_back(upper(type != nullptr ? type : ""),
                                    std::string(reinterpret_cast<char *>(value), static_cast<size_t>(length)));
        }
        // OpenSSL allocated the buffer; value is still null when the conversion failed, and
        // freeing null does nothing.
        OPENSSL_free(value);
    }
    return attributes;
}

}  // namespace

// The content filters' matcher: one pass over the text that goes back at
// most to the last star, so a pattern of many stars costs the product of
// the two lengths, never an exponential search.
bool globMatches(const std::string &pattern, const char *name) {
    // A null name is matched as empty text.
    int match = 0;
    const int read = REDAString_hasMatchingElementX(&match, name != nullptr ? name : "", pattern.c_str(), '\0', 0,
                                                    REDA_STRING_NORMALIZATION_NONE, 0);
    return read != 0 && match != 0;
}

bool globReadable(const std::string &pattern) {
    // An empty text takes the matcher through the whole pattern.
    int match = 0;
    return REDAString_hasMatchingElementX(&match, "", pattern.c_str(), '\0', 0, REDA_STRING_NORMALIZATION_NONE, 0) != 0;
}

// The caller owns the returned name.
X509_NAME *nameOfText(const std::string &text) {
    const std::vector<std::string> parts = components(text);
    X509_NAME *name = X509_NAME_new();
    // The text lists the most specific attribute first; the name last.
    for (auto part = parts.rbegin(); name != nullptr && part != parts.rend(); ++part) {
        const size_t equals = part->find('=');
        const std::string type = equals != std::string::npos ? trimmedOfSpaces(part->substr(0, equals)) : "";
        const std::string value = equals != std::string::npos ? trimmedOfSpaces(part->substr(equals + 1)) : "";
        const auto add = [&](const std::string &t) {
            // Length -1 reads value up to its terminator, location -1 appends, and set 0 gives the
            // entry an RDN of its own.
            return X509_NAME_add_entry_by_txt(name, t.c_str(), MBSTRING_UTF8,
                                              reinterpret_cast<const unsigned char *>(value.c_str()), -1, -1, 0) == 1;
        };
        // OpenSSL looks types up case-sensitively: "cn" fails as written and succeeds as "CN",
        // while "emailAddress" must be tried unchanged first. The second add runs only if the
        // first failed, so no entry is added twice.
        if (type.empty() || value.empty() || (!add(type) && !add(upper(type)))) {
            X509_NAME_free(name);
            // The null ends the loop and becomes the result.
            name = nullptr;
        }
    }
    // A failed first add leaves errors queued even when the retry succeeds. This empties the
    // thread's whole OpenSSL error queue.
    ERR_clear_error();
    return name;
}

bool sameDistinguishedNames(const X509_NAME *a, const X509_NAME *b) {
    if (a == nullptr || b == nullptr) return false;
    auto left = attributesOfName(a);
    auto right = attributesOfName(b);
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    // Sorted by type and then value, the lists compare regardless of order, but repeated
    // attributes must occur equally often on both sides.
    return left == right;
}

bool sameDistinguishedName(const std::string &text, const X509_NAME *subject) {
    auto given = attributesOfText(text);
    if (!given || subject == nullptr) return false;
    auto held = attributesOfName(subject);
    std::sort(given->begin(), given->end());
    std::sort(held.begin(), held.end());
    return *given == held;
}

}  // namespace qolvsecurity

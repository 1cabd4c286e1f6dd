// REDA string helpers.
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"

namespace {

// Names compare without regard to ASCII case alone, whatever locale the
// application set (and without a library call for each character).
inline int lowerOf(char c) {
    // Through unsigned char, bytes above 0x7F stay positive and sort after ASCII, whether or not
    // char is signed.
    const int u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// Parses an optional sign and a decimal or 0x-prefixed hexadecimal number
// spanning the whole text.
bool parseWhole(const char *text, bool allowSign, bool &negative, unsigned long long &magnitude) {
    if (text == nullptr) return false;
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    negative = false;
    if (*p == '+' || *p == '-') {
        if (!allowSign && *p == '-') return false;
        negative = *p == '-';
        ++p;
    }
    // strtoull would itself skip blanks and take a second sign, so "+ 5" and "--5" have to be
    // refused here.
    if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        // The prefix is skipped by hand and a hex digit required after it, which refuses a bare
        // "0x" and "0x-5". Without the prefix the base stays 10, so "010" is ten, not octal eight.
        p += 2;
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    }
    // strtoull sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    char *end = nullptr;
    magnitude = std::strtoull(p, &end, base);
    if (errno == ERANGE || end == p) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}

// The pattern comes with a length because it may be one element inside a longer list. Only the
// last star is remembered for backtracking. With "a*bc" and "abbc", the star first takes nothing,
// "c" fails against the second "b", the star then takes one "b" and "bc" matches the rest.
bool globMatchImpl(const char *pat, size_t plen, const char *name) {
    size_t p = 0;
    const char *n = name;
    size_t starP = SIZE_MAX;
    const char *starN = nullptr;
    while (*n != '\0') {
        if (p < plen && pat[p] == '*') {
            starP = p++;
            starN = n;
            continue;
        }
        if (p < plen && pat[p] == '[') {
            size_t q = p + 1;
            bool negate = q < plen && (pat[q] == '!' || pat[q] == '^');
            if (negate) ++q;
            bool matched = false;
            while (q < plen && pat[q] != ']') {
                // A dash makes a range only with an end character before the bracket: in "[a-]" it
                // stands for itself.
                if (q + 2 < plen && pat[q + 1] == '-' && pat[q + 2] != ']') {
                    if (*n >= pat[q] && *n <= pat[q + 2]) matched = true;
                    q += 3;
                } else {
                    if (*n == pat[q]) matched = true;
                    ++q;
                }
            }
            // A bracket that is never closed leaves q at plen and matches nothing, so control
            // falls through to the backtracking below.
            if (q < plen && matched != negate) {
                p = q + 1;
                ++n;
                continue;
            }
        } else if (p < plen && (pat[p] == '?' || pat[p] == *n)) {
            ++p;
            ++n;
            continue;
        }
        if (starN == nullptr) return false;
        // Let the last star take one more character and retry the pattern right after it.
        p = starP + 1;
        n = ++starN;
    }
    while (p < plen && pat[p] == '*') ++p;
    // The name is used up, so the match holds only if nothing but stars was left in the pattern.
    return p == plen;
}

// Levenshtein distance kept in two rows: prev[j] is the cost of turning the first i - 1 characters
// of a into the first j of b. "cat" and "cart" give 1, for one insertion.
size_t editDistance(const char *a, const char *b) {
    size_t la = std::strlen(a), lb = std::strlen(b);
    std::vector<size_t> prev(lb + 1), cur(lb + 1);
    for (size_t j = 0; j <= lb; ++j) prev[j] = j;
    for (size_t i = 1; i <= la; ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= lb; ++j) {
            size_t sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
        }
        // The finished row becomes prev, which is why the result is read from prev, also when a is
        // empty and the loop never ran.
        prev.swap(cur);
    }
    return prev[lb];
}

}  // namespace

extern "C" {

// Null sorts before any text and equals only null; the strcmp result is reduced to -1, 0 or 1.
int REDAString_compare(const char *left, const char *right) {
    if (left == right) return 0;
    if (left == nullptr) return -1;
    if (right == nullptr) return 1;
    int c = std::strcmp(left, right);
    return (c > 0) - (c < 0);
}

int REDAString_iCompare(const char *left, const char *right) {
    if (left == right) return 0;
    if (left == nullptr) return -1;
    if (right == nullptr) return 1;
    for (;; ++left, ++right) {
        int l = lowerOf(*left), r = lowerOf(*right);
        if (l != r) return l < r ? -1 : 1;
        if (l == 0) return 0;
    }
}

const char *REDAString_iFindSubString(const char *text, const char *sub) {
    if (text == nullptr || sub == nullptr) return nullptr;
    size_t n = std::strlen(sub);
    // The test on n lets an empty sub match at once, even in an empty text.
    for (const char *p = text; *p != '\0' || n == 0; ++p) {
        size_t i = 0;
        while (i < n && p[i] != '\0' && lowerOf(p[i]) == lowerOf(sub[i])) ++i;
        if (i == n) return p;
        if (*p == '\0') break;
    }
    return nullptr;
}

// Returns the start of the next token, or null after the last one. With "a,b" the length is 1 and
// the result points at "b"; the token itself is not terminated.
const char *REDAString_getToken(size_t *length, const char *text, char separator) {
    if (text == nullptr) {
        if (length != nullptr) *length = 0;
        return nullptr;
    }
    const char *sep = std::strchr(text, separator);
    // strchr finds the terminator when asked for '\0', and stepping past it would leave the text.
    if (sep == nullptr || separator == '\0') {
        if (length != nullptr) *length = std::strlen(text);
        return nullptr;
    }
    if (length != nullptr) *length = static_cast<size_t>(sep - text);
    return sep + 1;
}

int REDAString_getTokenCount(const char *text, char separator) {
    // An empty text counts as no tokens, although getToken yields one empty token for it;
    // elsewhere empty tokens count, so "a,,b" has 3.
    if (text == nullptr || *text == '\0') return 0;
    int count = 1;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == separator) ++count;
    }
    return count;
}

int REDAString_strToLongLong(const char *text, int64_t *value) {
    bool neg;
    unsigned long long m;
    if (!parseWhole(text, true, neg, m)) return 0;
    // The negative side reaches one further: 9223372036854775808 is accepted only with a minus
    // sign.
    if (neg ? m > static_cast<unsigned long long>(INT64_MAX) + 1 : m > INT64_MAX) return 0;
    // Negating while still unsigned wraps instead of overflowing, which matters for INT64_MIN.
    if (value != nullptr) *value = neg ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
    return 1;
}

int REDAString_strToLong(const char *text, int32_t *value) {
    int64_t v;
    // Parsed in 64 bits and then narrowed, so an out-of-range number is refused rather than cut,
    // and *value stays unchanged.
    if (!REDAString_strToLongLong(text, &v) || v < INT32_MIN || v > INT32_MAX) return 0;
    if (value != nullptr) *value = static_cast<int32_t>(v);
    return 1;
}

int REDAString_strToUnsignedLongLong(const char *text, uint64_t *value) {
    bool neg;
    unsigned long long m;
    if (!parseWhole(text, false, neg, m)) return 0;
    if (value != nullptr) *value = m;
    return 1;
}

int REDAString_strToUnsignedLong(const char *text, uint32_t *value) {
    uint64_t v;
    if (!REDAString_strToUnsignedLongLong(text, &v) || v > UINT32_MAX) return 0;
    if (value != nullptr) *value = static_cast<uint32_t>(v);
    return 1;
}

int REDAString_strToDouble(const char *text, double *value) {
    if (text == nullptr || *text == '\0') return 0;
    errno = 0;
    char *end = nullptr;
    double d = std::strtod(text, &end);
    // No number at all and a result out of range are both refused; strtod itself skips leading
    // blanks and also accepts "inf" and "nan".
    if (end == text || errno == ERANGE) return 0;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return 0;
    if (value != nullptr) *value = d;
    return 1;
}

int REDAString_strToBoolean(const char *text, int *value) {
    if (text == nullptr) return 0;
    static const char *const kTrue[] = {"true", "yes", "1"};
    static const char *const kFalse[] = {"false", "no", "0"};
    for (const char *t : kTrue) {
        // Case is ignored but blanks are not trimmed: "YES" is accepted, " yes" is not.
        if (REDAString_iCompare(text, t) == 0) {
            if (value != nullptr) *value = 1;
            return 1;
        }
    }
    for (const char *f : kFalse) {
        if (REDAString_iCompare(text, f) == 0) {
            if (value != nullptr) *value = 0;
            return 1;
        }
    }
    return 0;
}

int REDAString_globMatch(const char *pattern, const char *name) {
    if (pattern == nullptr || name == nullptr) return 0;
    return globMatchImpl(pattern, std::strlen(pattern), name) ? 1 : 0;
}

int REDAString_hasMatchingElement(const char *expressions, char separator, const char *name) {
    if (expressions == nullptr || name == nullptr) return 0;
    const char *p = expressions;
    while (p != nullptr) {
        size_t len = 0;
        const char *next = REDAString_getToken(&len, p, separator);
        // Surrounding blanks are not part of an expression.
        const char *s = p;
        while (len > 0 && std::isspace(static_cast<unsigned char>(*s))) {
            ++s;
            --len;
        }
        while (len > 0 && std::isspace(static_cast<unsigned char>(s[len - 1]))) --len;
        // The length bounds the element, since the separator and not a terminator follows it. An
        // empty element matches only an empty name.
        if (globMatchImpl(s, len, name)) return 1;
        p = next;
    }
    return 0;
}

// Returns 1 for an exact name. Otherwise returns 0 and reports the closest entry and its distance,
// which stay -1 and INT_MAX for an empty list.
int REDAString_validateName(const char *name, const char *const *list, int *closest, int *distance) {
    if (closest != nullptr) *closest = -1;
    if (distance != nullptr) *distance = INT_MAX;
    if (name == nullptr || list == nullptr) return 0;
    // A name of the list is found by comparison alone: the distances,
    // costly over long lists, are only for telling the closest one.
    for (int i = 0; list[i] != nullptr; ++i) {
        if (std::strcmp(name, list[i]) == 0) {
            if (closest != nullptr) *closest = i;
            if (distance != nullptr) *distance = 0;
            return 1;
        }
    }
    size_t best = SIZE_MAX;
    for (int i = 0; list[i] != nullptr; ++i) {
        size_t d = editDistance(name, list[i]);
        // The strict comparison keeps the earliest entry among equally close ones.
        if (d < best) {
            best = d;
            if (closest != nullptr) *closest = i;
            if (distance != nullptr) *distance = static_cast<int>(d);
        }
    }
    return 0;
}

int REDAString_fnmatch(const char *pattern, const char *text, int flags) {
    // Follows the fnmatch convention, where 0 means a match, unlike globMatch above.
    if (pattern == nullptr || text == nullptr) return FNM_NOMATCH;
    return ::fnmatch(pattern, text, flags);
}

char *REDAString_duplicate(const char *text) {
    if (text == nullptr) return nullptr;
    size_t n = std::strlen(text);
    char *copy = nullptr;
    if (!ZUVOsapiHeap_allocateString(&copy, n)) return nullptr;
    // Copies n + 1 bytes, so the allocation asked for with n must also have room for the
    // terminator. The caller owns the result.
    std::memcpy(copy, text, n + 1);
    return copy;
}

}  // extern "C"

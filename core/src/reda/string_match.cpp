// Shell-style pattern lists and code-point ordering of UTF-8 texts, as the
// content filters' LIKE, MATCH and text comparisons need them.
#include <cctype>
#include <cstring>

#include "qolvcore/reda_string_match.h"

namespace {

// Length of the UTF-8 character at p and its code point; 0 when invalid.
size_t utf8Decode(const unsigned char *p, uint32_t *cp) {
    unsigned char c = p[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || c > 0xF4) return 0;
    uint32_t v = c & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMinimum[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return n;
}

bool validNormalization(int32_t kind) {
    return kind == REDA_STRING_NORMALIZATION_NONE || kind == REDA_STRING_NORMALIZATION_NFC ||
           kind == REDA_STRING_NORMALIZATION_NFD;
}

enum class Step { Match, NoMatch, Error };

// One pattern of a list against a whole text.  The pattern ends at the end
// of the list or at an unescaped separator (escapes are consumed as they
// are read, so a separator met at the start of an element is a real one).
class Glob {
public:
    Glob(char separator, uint32_t flags)
        : separator_(separator),
          list_((flags & REDA_STRING_MATCH_LIST) != 0),
          escapes_((flags & REDA_STRING_MATCH_NO_ESCAPE) == 0),
          utf8_((flags & REDA_STRING_MATCH_UTF8) != 0),
          fold_((flags & REDA_STRING_MATCH_IGNORE_CASE) != 0) {}

    bool atEnd(const char *p) const { return *p == '\0' || (list_ && *p == separator_); }

    Step run(const char *pattern, const char *text) const {
        const char *p = pattern;
        const char *t = text;
        const char *starP = nullptr;
        const char *starT = nullptr;
        for (;;) {
            // A run of plain ASCII characters equal in both.
            while (*p == *t && plain(*p)) {
                ++p;
                ++t;
            }
            if (*p == '*') {
                while (*p == '*') ++p;
                // A star that ends the pattern takes the rest of the text.
                if (atEnd(p)) return restIsText(t) ? Step::Match : Step::Error;
                starP = p;
                starT = t;
                continue;
            }
            if (*t == '\0') return atEnd(p) ? Step::Match : (wellFormed(p) ? Step::NoMatch : Step::Error);
            size_t textLen = 0;
            uint32_t c = 0;
            if (!character(t, &c, &textLen)) return Step::Error;
            Step one = atEnd(p) ? Step::NoMatch : single(&p, c);
            if (one == Step::Error) return one;
            if (one == Step::Match) {
                t += textLen;
                continue;
            }
            if (starP == nullptr) return wellFormed(p) ? Step::NoMatch : Step::Error;
            size_t skip = 0;
            uint32_t ignored = 0;
            if (!character(starT, &ignored, &skip)) return Step::Error;
            starT += skip;
            t = starT;
            p = starP;
        }
    }

    // Where the pattern starting at p ends.
    const char *end(const char *p) const {
        for (; !atEnd(p); ++p) {
            if (escapes_ && *p == '\\' && p[1] != '\0') ++p;
        }
        return p;
    }

private:
    char separator_;
    bool list_;
    bool escapes_;
    bool utf8_;
    bool fold_;

    // A pattern character that stands for itself in every mode.
    bool plain(char c) const {
        auto u = static_cast<unsigned char>(c);
        return u != 0 && u < 0x80 && c != '*' && c != '?' && c != '[' && c != '\\' && c != separator_ &&
               !(fold_ && std::isalpha(u));
    }

    bool character(const char *s, uint32_t *c, size_t *len) const {
        if (!utf8_ || static_cast<unsigned char>(*s) < 0x80) {
            *c = static_cast<unsigned char>(*s);
            *len = 1;
            return true;
        }
        *len = utf8Decode(reinterpret_cast<const unsigned char *>(s), c);
        return *len != 0;
    }

    // Whether the rest of the text is made of valid characters.
    bool restIsText(const char *t) const {
        if (!utf8_) return true;
        while (*t != '\0') {
            if (static_cast<unsigned char>(*t) < 0x80) {
                ++t;
                continue;
            }
            uint32_t c = 0;
            size_t len = utf8Decode(reinterpret_cast<const unsigned char *>(t), &c);
            if (len == 0) return false;
            t += len;
        }
        return true;
    }

    uint32_t fold(uint32_t c) const { return fold_ && c < 0x80 ? uint32_t(std::tolower(int(c))) : c; }

    // The pattern character at *p, an escape taken into account.
    bool literal(const char **p, uint32_t *c) const {
        if (escapes_ && **p == '\\') {
            if ((*p)[1] == '\0') return false;
            ++*p;
        } else if (atEnd(*p)) {
            return false;
        }
        size_t len = 0;
        if (!character(*p, c, &len)) return false;
        *p += len;
        return true;
    }

    // Matches one text character c against the element at *p.
    Step single(const char **p, uint32_t c) const {
        if (**p == '?') {
            ++*p;
            return Step::Match;
        }
        if (**p == '[') return klass(p, c);
        uint32_t want = 0;
        if (!literal(p, &want)) return Step::Error;
        return fold(want) == fold(c) ? Step::Match : Step::NoMatch;
    }

    Step klass(const char **p, uint32_t c) const {
        const char *q = *p + 1;
        bool negate = *q == '!' || *q == '^';
        if (negate) ++q;
        bool matched = false;
        bool first = true;
        while (!atEnd(q) && (*q != ']' || first)) {
            first = false;
            uint32_t low = 0;
            if (!literal(&q, &low)) return Step::Error;
            uint32_t high = low;
            if (*q == '-' && q[1] != ']' && !atEnd(q + 1)) {
                ++q;
                if (!literal(&q, &high)) return Step::Error;
            }
            if (fold(c) >= fold(low) && fold(c) <= fold(high)) matched = true;
        }
        if (*q != ']') return Step::Error;  // no closing bracket
        *p = q + 1;
        return matched != negate ? Step::Match : Step::NoMatch;
    }

    // Whether the rest of the pattern from p parses (errors are reported
    // even when the text ran out first).
    bool wellFormed(const char *p) const {
        while (!atEnd(p)) {
            if (*p == '*' || *p == '?') {
                ++p;
            } else if (*p == '[') {
                if (klass(&p, 0) == Step::Error) return false;
            } else {
                uint32_t c = 0;
                if (!literal(&p, &c)) return false;
            }
        }
        return true;
    }
};

bool neverSpecial(unsigned char c, char separator) {
    return c != 0 && c < 0x80 && c != '*' && c != '?' && c != '[' && c != '\\' &&
           c != static_cast<unsigned char>(separator);
}

// Whether the invalid-text error the general matcher gives at a mismatch
// applies: it decodes the text character it could not match.
bool decodableAt(const char *t, bool utf8) {
    auto c = static_cast<unsigned char>(*t);
    if (!utf8 || c < 0x80) return true;
    uint32_t ignored = 0;
    return utf8Decode(reinterpret_cast<const unsigned char *>(t), &ignored) != 0;
}

bool validText(const char *t) {
    while (*t != '\0') {
        uint32_t c = 0;
        size_t len =
            static_cast<unsigned char>(*t) < 0x80 ? 1 : utf8Decode(reinterpret_cast<const unsigned char *>(t), &c);
        if (len == 0) return false;
        t += len;
    }
    return true;
}

}  // namespace

extern "C" {

int32_t REDAString_plainPrefixLength(const char *pattern, char separator) {
    if (pattern == nullptr) return -1;
    size_t n = 0;
    while (neverSpecial(static_cast<unsigned char>(pattern[n]), separator)) ++n;
    if (pattern[n] != '*' || pattern[n + 1] != '\0' || n > 0x7FFFFFFEu) return -1;
    return int32_t(n);
}

int REDAString_hasMatchingPrefix(int *match, const char *text, const char *prefix, size_t length, uint32_t flags,
                                 int32_t normalization) {
    if (match == nullptr || text == nullptr || prefix == nullptr || !validNormalization(normalization)) return 0;
    *match = 0;
    bool utf8 = (flags & REDA_STRING_MATCH_UTF8) != 0;
    size_t i = 0;
    while (i < length && text[i] == prefix[i]) ++i;
    if (i == length) {
        // The trailing star takes the rest, which must be text.
        if (utf8 && !validText(text + i)) return 0;
        *match = 1;
        return 1;
    }
    return decodableAt(text + i, utf8) ? 1 : 0;
}

int REDAString_hasMatchingElementX(int *match, const char *text, const char *patterns, char separator, uint32_t flags,
                                   int32_t normalization, uint32_t reserved) {
    if (match == nullptr || text == nullptr || patterns == nullptr || reserved != 0) return 0;
    if (!validNormalization(normalization)) return 0;
    *match = 0;
    Glob glob(separator, flags);
    for (const char *p = patterns;;) {
        Step step = glob.run(p, text);
        if (step == Step::Error) return 0;
        if (step == Step::Match) {
            *match = 1;
            return 1;
        }
        p = glob.end(p);
        if (*p == '\0') return 1;
        ++p;
    }
}

int REDAString_utf8Compare(int *result, const char *left, const char *right, int32_t normalization) {
    if (result == nullptr || left == nullptr || right == nullptr || !validNormalization(normalization)) return 1;
    const auto *l = reinterpret_cast<const unsigned char *>(left);
    const auto *r = reinterpret_cast<const unsigned char *>(right);
    for (;;) {
        if (*l == 0 || *r == 0) {
            *result = *l == *r ? 0 : *l == 0 ? -1 : 1;
            return 0;
        }
        uint32_t a = 0;
        uint32_t b = 0;
        size_t na = utf8Decode(l, &a);
        size_t nb = utf8Decode(r, &b);
        if (na == 0 || nb == 0) return 1;
        if (a != b) {
            *result = a < b ? -1 : 1;
            return 0;
        }
        l += na;
        r += nb;
    }
}

}  // extern "C"

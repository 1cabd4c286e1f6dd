// Pattern lists for LIKE and MATCH, and code-point ordering of UTF-8 texts.
#include <gtest/gtest.h>

#include "qolvcore/reda_string_match.h"

namespace {

constexpr uint32_t kList = REDA_STRING_MATCH_LIST;

struct MatchCase {
    const char *text;
    const char *patterns;
    uint32_t flags;
    int matched;  // -1: an error is reported
};

TEST(RedaStringMatch, TextsAgainstPatternLists) {
    const MatchCase cases[] = {
        {"apple", "a*", kList, 1},
        {"berry", "a*", kList, 0},
        {"bob", "a*,b*", kList, 1},
        {"bob", "a*,b*", 0, 0},  // without the list flag "a*,b*" is one pattern
        {"a,b", "a,b", 0, 1},
        {"", "*", kList, 1},
        {"", "?", kList, 0},
        {"abc", "a?c", kList, 1},
        {"abc", "a??c", kList, 0},
        {"axxxbyyyc", "a*b*c", kList, 1},
        {"abd", "a*c", kList, 0},
        {"b", "[a-c]", kList, 1},
        {"d", "[!a-c]", kList, 1},
        {"]", "[]x]", kList, 1},
        {"a*", "a\\*", kList, 1},
        {"ab", "a\\*", kList, 0},
        {"a\\b", "a\\b", kList | REDA_STRING_MATCH_NO_ESCAPE, 1},
        {"x,y", "x\\,y", kList, 1},
        {"ABC", "abc", kList | REDA_STRING_MATCH_IGNORE_CASE, 1},
        {"ABC", "abc", kList, 0},
        {"abc", "[ab", kList, -1},
        {"abc", "abc\\", kList, -1},
        {"\xC3\xA9t\xC3\xA9", "?t?", kList | REDA_STRING_MATCH_UTF8, 1},
        {"\xC3\xA9t\xC3\xA9", "?t?", kList, 0},  // bytes, not characters
        {"\xC3", "*", kList | REDA_STRING_MATCH_UTF8, -1},
    };
    for (const MatchCase &c : cases) {
        int match = -7;
        int ok = REDAString_hasMatchingElementX(&match, c.text, c.patterns, ',', c.flags, 0, 0);
        if (c.matched < 0) {
            EXPECT_EQ(ok, 0) << c.text << " ~ " << c.patterns;
        } else {
            EXPECT_NE(ok, 0) << c.text << " ~ " << c.patterns;
            EXPECT_EQ(match, c.matched) << c.text << " ~ " << c.patterns;
        }
    }
}

TEST(RedaStringMatch, RefusesBadArguments) {
    int match = 0;
    EXPECT_EQ(REDAString_hasMatchingElementX(&match, nullptr, "*", ',', kList, 0, 0), 0);
    EXPECT_EQ(REDAString_hasMatchingElementX(&match, "a", "*", ',', kList, 0, 1), 0);
    EXPECT_EQ(REDAString_hasMatchingElementX(&match, "a", "*", ',', kList, 9, 0), 0);
}

TEST(RedaStringMatch, Utf8TextsOrderByCodePoint) {
    struct Case {
        const char *left;
        const char *right;
        int order;
    };
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"\xC3\xA9", "z", 1},                      // U+00E9 after 'z'
        {"\xEF\xBF\xBD", "\xF0\x9F\x98\x80", -1},  // U+FFFD before U+1F600
    };
    for (const Case &c : cases) {
        int result = 7;
        ASSERT_EQ(REDAString_utf8Compare(&result, c.left, c.right, REDA_STRING_NORMALIZATION_NFC), 0) << c.left;
        EXPECT_EQ(result, c.order) << c.left << " vs " << c.right;
    }
    int result = 0;
    EXPECT_NE(REDAString_utf8Compare(&result, "\xC0\x80", "a", 0), 0);      // overlong
    EXPECT_NE(REDAString_utf8Compare(&result, "\xED\xA0\x80", "a", 0), 0);  // surrogate
    EXPECT_NE(REDAString_utf8Compare(&result, nullptr, "a", 0), 0);
}

}  // namespace

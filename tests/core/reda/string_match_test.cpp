// Pattern lists for LIKE and MATCH, and code-point ordering of UTF-8 texts.
#include <gtest/gtest.h>

#include "qolvcore/reda_string_match.h"

namespace {

// Makes the matcher split the pattern at the separator; without it the comma is an ordinary
// character.
constexpr uint32_t kList = REDA_STRING_MATCH_LIST;

// One row of the table. For matched 0 or 1 the call must also report success, so a plain mismatch
// is kept apart from an error.
struct MatchCase {
    const char *text;
    const char *patterns;
    uint32_t flags;
    int matched;  // -1: an error is reported
};

TEST(RedaStringMatch, TextsAgainstPatternLists) {
    // C escapes apply first: "a\\*" is the pattern a\*, which matches a literal star only. In
    // "[]x]" the first bracket after the opening one belongs to the set, and "x\\,y" keeps its
    // comma from splitting the list.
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
        // The matcher gives 0 or 1, so a result it failed to write would still read -7 and fail
        // the comparison.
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

// Each call spoils one argument: a null text, then a last argument of 1, then a normalization of
// 9.
TEST(RedaStringMatch, RefusesBadArguments) {
    int match = 0;
    EXPECT_EQ(REDAString_hasMatchingElementX(&match, nullptr, "*", ',', kList, 0, 0), 0);
    EXPECT_EQ(REDAString_hasMatchingElementX(&match, "a", "*", ',', kList, 0, 1), 0);
    EXPECT_EQ(REDAString_hasMatchingElementX(&match, "a", "*", ',', kList, 9, 0), 0);
}

// The function gives the length before the star, or -1 when the general matcher is needed:
// "apple*" gives 5, "*" gives 0 and "a**" gives -1.
TEST(RedaStringMatch, OnlyALiteralPrefixAndOneTrailingStarIsAPlainPrefix) {
    struct Case {
        const char *pattern;
        int32_t length;
    };
    // In "a-b]!^*" the characters have a meaning only inside brackets, so all 6 count as literal.
    // A prefix beyond ASCII is turned down, as is one that contains the separator.
    const Case cases[] = {
        {"a*", 1},     {"apple*", 5}, {"*", 0},      {"a-b]!^*", 6},    {"a", -1},    {"", -1},
        {"a**", -1},   {"*a", -1},    {"a*b", -1},   {"a?*", -1},       {"[a]*", -1}, {"a\\*", -1},
        {"a\\b*", -1}, {"a,b*", -1},  {"a*,b*", -1}, {"\xC3\xA9*", -1}, {"a;b*", 3},
    };
    for (const Case &c : cases) EXPECT_EQ(REDAString_plainPrefixLength(c.pattern, ','), c.length) << c.pattern;
    // The same pattern gives 3 when the separator is a comma; here the semicolon splits it into
    // two.
    EXPECT_EQ(REDAString_plainPrefixLength("a;b*", ';'), -1);
    EXPECT_EQ(REDAString_plainPrefixLength(nullptr, ','), -1);
}

// The prefix compare must give what the general matcher gives, errors
// included, for every pattern it is used for, in every mode.
TEST(RedaStringMatch, PlainPrefixCompareAgreesWithTheGeneralMatcher) {
    const char *const patterns[] = {"*", "a*", "ab*", "apple*", "a-b]!^*", " *", "a;b*"};
    // Some texts are written as two adjacent literals because a hex escape takes every hex digit
    // after it: "\x80b" would be read as one number. "a\x80" "b" is a single text of three octets.
    const char *const texts[] = {
        "",
        "a",
        "ab",
        "abc",
        "apple",
        "apples",
        "b",
        "ba",
        "A",
        "AB",
        "a-b]!^",
        "a-b]!^x",
        " ",
        "a;b",
        "a;bc",
        "\xC3\xA9",   // valid two-byte character
        "a\xC3\xA9",  // valid after the prefix
        "ab\xC3\xA9",
        "\xE2\x82\xAC",       // three bytes
        "a\xF0\x9F\x98\x80",  // four bytes
        "\xC3",               // truncated at the start
        "a\xC3",              // truncated after one byte of prefix
        "ab\xC3",             // truncated after the prefix
        "ab\xC3(",            // bad continuation after the prefix
        "\x80",               // stray continuation byte
        "a\x80"
        "b",
        "b\xFF",  // invalid, but after a mismatch
        "\xFF",
        "a\xC0\x80",          // overlong
        "a\xED\xA0\x80",      // surrogate
        "a\xF4\x90\x80\x80",  // above U+10FFFF
        "\xC3\xA9"
        "apple",
        "*",
        "a*",
        "\\",
    };
    // Crosses UTF-8 checking with the no-escape flag. Ignoring case is not among the modes
    // compared.
    const uint32_t modes[] = {kList, kList | REDA_STRING_MATCH_UTF8, kList | REDA_STRING_MATCH_NO_ESCAPE,
                              kList | REDA_STRING_MATCH_UTF8 | REDA_STRING_MATCH_NO_ESCAPE};
    for (const char *pattern : patterns) {
        int32_t length = REDAString_plainPrefixLength(pattern, ',');
        // Stops here if a pattern is not plain, as a length of -1 turned into size_t below would
        // become a huge prefix.
        ASSERT_GE(length, 0) << pattern;
        for (const char *text : texts) {
            // A text such as "b\xFF" already differs from "a*" at its first octet, yet the prefix
            // compare must still give the general matcher's verdict on the bad octet behind it.
            for (uint32_t flags : modes) {
                for (int32_t normalization : {0, 1, 2, 7}) {
                    // The two start values differ on purpose: if both calls reported success
                    // without writing a result, -7 and -9 would not compare equal.
                    int general = -7;
                    int prefix = -9;
                    int generalOk =
                        REDAString_hasMatchingElementX(&general, text, pattern, ',', flags, normalization, 0);
                    int prefixOk =
                        REDAString_hasMatchingPrefix(&prefix, text, pattern, size_t(length), flags, normalization);
                    ASSERT_EQ(prefixOk != 0, generalOk != 0)
                        << text << " ~ " << pattern << " flags " << flags << " normalization " << normalization;
                    // After an error the results are not compared, since they may still hold their
                    // unequal start values.
                    if (generalOk != 0) {
                        EXPECT_EQ(prefix, general) << text << " ~ " << pattern << " flags " << flags;
                    }
                }
            }
        }
    }
}

// A null result, text and pattern in turn; the length of 1 is right for "a*", so it cannot be the
// cause of the refusal.
TEST(RedaStringMatch, PlainPrefixCompareRefusesBadArguments) {
    int match = 0;
    EXPECT_EQ(REDAString_hasMatchingPrefix(nullptr, "a", "a*", 1, kList, 0), 0);
    EXPECT_EQ(REDAString_hasMatchingPrefix(&match, nullptr, "a*", 1, kList, 0), 0);
    EXPECT_EQ(REDAString_hasMatchingPrefix(&match, "a", nullptr, 1, kList, 0), 0);
}

TEST(RedaStringMatch, Utf8TextsOrderByCodePoint) {
    struct Case {
        const char *left;
        const char *right;
        int order;
    };
    // The last row tells code-point order from UTF-16 order: U+1F600 begins with the surrogate
    // D83D there, which would sort before FFFD.
    const Case cases[] = {
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"\xC3\xA9", "z", 1},                      // U+00E9 after 'z'
        {"\xEF\xBF\xBD", "\xF0\x9F\x98\x80", -1},  // U+FFFD before U+1F600
    };
    for (const Case &c : cases) {
        int result = 7;
        // Zero means success here, the reverse of the matching functions; the order itself arrives
        // in result as -1, 0 or 1.
        ASSERT_EQ(REDAString_utf8Compare(&result, c.left, c.right, REDA_STRING_NORMALIZATION_NFC), 0) << c.left;
        EXPECT_EQ(result, c.order) << c.left << " vs " << c.right;
    }
    int result = 0;
    EXPECT_NE(REDAString_utf8Compare(&result, "\xC0\x80", "a", 0), 0);      // overlong
    EXPECT_NE(REDAString_utf8Compare(&result, "\xED\xA0\x80", "a", 0), 0);  // surrogate
    EXPECT_NE(REDAString_utf8Compare(&result, nullptr, "a", 0), 0);
}

}  // namespace

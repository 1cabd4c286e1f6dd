// Conversions of user text: 64-bit integers and reals with range errors
// told apart from malformed text, UTF-8 to code points and UTF-16, and
// the bounded case-blind comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "qolvcore/text_conversion.h"

namespace {

TEST(TextConversion, IntegersReportMalformedTextAndRangeErrorsApart) {
    // The value field is looked at only where ok is 1. INT64_MIN itself is accepted, and one below
    // it is a range error.
    const struct {
        const char *text;
        int base;
        int ok;
        int range;
        int64_t value;
    } cases[] = {
        {"-9223372036854775808", 10, 1, 0, INT64_MIN},
        {" 42 ", 10, 1, 0, 42},
        {"0x1f", 16, 1, 0, 31},
        {"9223372036854775808", 10, 0, 1, 0},
        {"-9223372036854775809", 10, 0, 1, 0},
        {"12a", 10, 0, 0, 0},
        {"", 10, 0, 0, 0},
        {"abc", 10, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int64_t v = -1;
        // Starting at -1 shows that the call writes the flag in each case, including a 0 for
        // malformed text.
        int range = -1;
        EXPECT_EQ(ZUVOsapiUtility_strtoll(c.text, nullptr, &v, c.base, &range), c.ok) << c.text;
        EXPECT_EQ(range, c.range) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    char *end = nullptr;
    int64_t v = 0;
    // With an end pointer, trailing text is no error. The range flag may be null when the caller
    // does not need it.
    ASSERT_TRUE(ZUVOsapiUtility_strtoll("17xyz", &end, &v, 10, nullptr));
    EXPECT_STREQ(end, "xyz");
}

TEST(TextConversion, RealsReportMalformedTextAndRangeErrorsApart) {
    // 1e400 is above the largest double, about 1.8e308, and 1e-400 is below the smallest, about
    // 4.9e-324. Both are range errors, so a tiny number is not silently turned into zero, while a
    // written "0" is a valid value.
    const struct {
        const char *text;
        int ok;
        int range;
        double value;
    } cases[] = {
        {"0.5", 1, 0, 0.5},  {"-1e3", 1, 0, -1000.0}, {"1e400", 0, 1, 0}, {"-1e400", 0, 1, 0},
        {"1e-400", 0, 1, 0}, {"1.5x", 0, 0, 0},       {"", 0, 0, 0},      {"0", 1, 0, 0.0},
    };
    for (const auto &c : cases) {
        double v = -1;
        int range = -1;
        EXPECT_EQ(ZUVOsapiUtility_strtod(c.text, nullptr, &v, &range), c.ok) << c.text;
        EXPECT_EQ(range, c.range) << c.text;
        if (c.ok) {
            // Exact comparison works because 0.5, -1000 and 0 have exact binary forms.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double inf = 0;
    // Infinity spelled out is a valid value, unlike a number too large to hold.
    ASSERT_TRUE(ZUVOsapiUtility_strtod("Infinity", nullptr, &inf, nullptr));
    EXPECT_TRUE(std::isinf(inf));
}

TEST(TextConversion, Utf8DecodesStrictly) {
    // The bytes e2 82 ac carry the bits 0010, 000010 and 101100, which join to 0x20AC. Among the
    // refused texts, c0 80 spells code point 0 in two bytes and ed a0 80 spells 0xD800.
    const struct {
        const char *text;
        int32_t length;
        uint32_t codepoint;
    } cases[] = {
        {"A", 1, 0x41},          {"\xc3\xa9", 2, 0xE9}, {"\xe2\x82\xac", 3, 0x20AC}, {"\xf0\x9f\x98\x80", 4, 0x1F600},
        {"\xc0\x80", -1, 0},      // overlong
        {"\xed\xa0\x80", -1, 0},  // surrogate
        {"\xe2\x82", -1, 0},      // truncated
        {"\x80", -1, 0},         {"", -1, 0},
    };
    for (const auto &c : cases) {
        uint32_t cp = 0;
        EXPECT_EQ(ZUVOsapiUtility_stringUtf8ToCodepoint(c.text, std::strlen(c.text), &cp), c.length) << c.text;
        if (c.length > 0) {
            EXPECT_EQ(cp, c.codepoint) << c.text;
        }
    }
    uint32_t cp = 0;
    // The third byte is there in memory, but the given length of 2 hides it, so the sequence
    // counts as truncated.
    EXPECT_EQ(ZUVOsapiUtility_stringUtf8ToCodepoint("\xe2\x82\xac", 2, &cp), -1);
}

TEST(TextConversion, Utf16LengthFirstThenConversion) {
    // The text holds 'a', U+00E9 and U+1F600. The last needs a surrogate pair, so the length is 1
    // + 1 + 2 = 4 units, without the terminator.
    const char *text = "a\xc3\xa9\xf0\x9f\x98\x80";
    int32_t length = ZUVOsapiUtility_stringUtf8ToUtf16(nullptr, 0, text);
    ASSERT_EQ(length, 4);
    // One more unit is needed for the terminator, and the 0xFFFF fill shows that it is really
    // written.
    std::vector<uint16_t> out(size_t(length) + 1, 0xFFFF);
    EXPECT_EQ(ZUVOsapiUtility_stringUtf8ToUtf16(out.data(), out.size(), text), 4);
    // 0x1F600 minus 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(out, (std::vector<uint16_t>{0x61, 0xE9, 0xD83D, 0xDE00, 0}));
    // Four units hold the text but not its terminator, so the call fails instead of cutting the
    // text.
    EXPECT_LT(ZUVOsapiUtility_stringUtf8ToUtf16(out.data(), 4, text), 0);
    // Malformed text is already refused when only the length is asked for, so a negative result
    // must be checked before sizing a buffer.
    EXPECT_LT(ZUVOsapiUtility_stringUtf8ToUtf16(nullptr, 0, "ok\xff"), 0);
    EXPECT_EQ(ZUVOsapiUtility_stringUtf8ToUtf16(nullptr, 0, ""), 0);
}

TEST(TextConversion, BoundedCaseBlindComparison) {
    EXPECT_EQ(REDAString_inCompare("0X12", "0x", 2), 0);
    // A limit beyond both texts is harmless: the comparison ends at their terminators.
    EXPECT_EQ(REDAString_inCompare("TrUe", "true", 10), 0);
    EXPECT_LT(REDAString_inCompare("abc", "abd", 3), 0);
    EXPECT_EQ(REDAString_inCompare("abc", "abd", 2), 0);
    EXPECT_GT(REDAString_inCompare("abcd", "abc", 4), 0);
    // A null text sorts before any real one instead of being read.
    EXPECT_LT(REDAString_inCompare(nullptr, "a", 1), 0);
}

}  // namespace

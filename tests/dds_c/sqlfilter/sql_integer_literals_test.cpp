// Integer literals beyond the 32-bit range: they keep their 64-bit value
// and compare with members of every integer width as written, and a
// literal no 64-bit value holds is refused by name with the range.
#include <gtest/gtest.h>

#include <cstdint>

#include "sql_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::Compiled;
using qolvtest::Tc;

// struct IntegerWidths { long i; unsigned long u; long long ll; unsigned long long ull; }
struct IntegerWidths {
    // The filter reads these members by position, so their order and widths must match the type
    // code in the fixture. Two of them are signed and two unsigned, one of each per width.
    int32_t i;
    uint32_t u;
    int64_t ll;
    uint64_t ull;
};

class SqlIntegerLiterals : public ::testing::Test {
protected:
    Tc tc = qolvtest::structTc(
        "IntegerWidths",
        {{"i", &DDS_g_tc_long}, {"u", &DDS_g_tc_ulong}, {"ll", &DDS_g_tc_longlong}, {"ull", &DDS_g_tc_ulonglong}});
};

// One expression with the sample it runs on. The samples set the member under test and leave the
// others at 0.
struct LiteralCase {
    const char *expression;
    const char *parameter;  // %0, or null
    IntegerWidths sample;
    bool passes;
};

// Many samples are chosen so that a literal cut to 32 bits would give the opposite answer.
// 2147483648 cut to a signed 32-bit value is -2147483648, and INT32_MAX would wrongly be greater.
// 4294967296 has 32 low bits of zero and would wrongly equal 0. Others stand right beside the
// limit: 2147483649 passes "ll > 2147483648", and 2147483648 does not.
const LiteralCase kLiteralCases[] = {
    // long
    {"i > 2147483648", nullptr, {INT32_MAX, 0, 0, 0}, false},
    {"i < 2147483648", nullptr, {INT32_MAX, 0, 0, 0}, true},
    {"i = 4294967296", nullptr, {0, 0, 0, 0}, false},
    {"i > -2147483649", nullptr, {INT32_MIN, 0, 0, 0}, true},
    {"i = -2147483648", nullptr, {INT32_MIN, 0, 0, 0}, true},
    {"i < 0x100000000", nullptr, {INT32_MAX, 0, 0, 0}, true},
    {"i > %0", "2147483648", {INT32_MAX, 0, 0, 0}, false},
    // unsigned long
    {"u < 4294967296", nullptr, {0, UINT32_MAX, 0, 0}, true},
    {"u = 4294967296", nullptr, {0, 0, 0, 0}, false},
    {"u = 4294967295", nullptr, {0, UINT32_MAX, 0, 0}, true},
    {"u > 4294967295", nullptr, {0, UINT32_MAX, 0, 0}, false},
    {"u > -2147483649", nullptr, {0, 0, 0, 0}, true},
    {"u = %0", "0xFFFFFFFF", {0, UINT32_MAX, 0, 0}, true},
    // long long
    {"ll = 4294967296", nullptr, {0, 0, 4294967296, 0}, true},
    {"ll = 4294967296", nullptr, {0, 0, 0, 0}, false},
    {"ll > 2147483648", nullptr, {0, 0, 2147483648, 0}, false},
    {"ll > 2147483648", nullptr, {0, 0, 2147483649, 0}, true},
    {"ll = 9223372036854775807", nullptr, {0, 0, INT64_MAX, 0}, true},
    {"ll = -9223372036854775808", nullptr, {0, 0, INT64_MIN, 0}, true},
    {"ll < -2147483649", nullptr, {0, 0, -2147483648, 0}, false},
    {"ll = %0", "-4294967296", {0, 0, -4294967296, 0}, true},
    // unsigned long long
    {"ull = 18446744073709551615", nullptr, {0, 0, 0, UINT64_MAX}, true},
    {"ull < 18446744073709551615", nullptr, {0, 0, 0, UINT64_MAX - 1}, true},
    {"ull = 9223372036854775808", nullptr, {0, 0, 0, uint64_t(1) << 63}, true},
    {"ull > 9223372036854775808", nullptr, {0, 0, 0, uint64_t(1) << 63}, false},
    {"ull < 4294967296", nullptr, {0, 0, 0, 4294967295}, true},
    {"ull = 4294967296", nullptr, {0, 0, 0, 0}, false},
    {"ull = %0", "9223372036854775808", {0, 0, 0, uint64_t(1) << 63}, true},
};

TEST_F(SqlIntegerLiterals, LiteralsBeyondThirtyTwoBitsCompareAsTheNumbersWritten) {
    for (const LiteralCase &c : kLiteralCases) {
        // Compiled cannot be copied. Both branches create a temporary of that type, so the chosen
        // one is built directly in the variable. The one-parameter list is made only when there is
        // text, because a null pointer is no valid parameter.
        Compiled compiled =
            c.parameter != nullptr ? Compiled(tc.get(), c.expression, {c.parameter}) : Compiled(tc.get(), c.expression);
        // A refused literal ends the test here, before a sample is evaluated with a filter that
        // does not exist.
        ASSERT_TRUE(compiled.ok()) << c.expression;
        EXPECT_EQ(compiled.passes(&c.sample), c.passes) << c.expression << (c.parameter ? c.parameter : "");
    }
}

TEST_F(SqlIntegerLiterals, ALiteralNoSixtyFourBitValueHoldsIsRefusedWithTheRange) {
    struct Refused {
        const char *expression;
        const char *parameter;
        // The literal as the message must show it, which is the text as written: the hexadecimal
        // case is not turned into decimal.
        const char *literal;
    };
    // The first three lie one step outside the range: 2 to the power 64 is one above the unsigned
    // maximum, the negative one is one below the signed minimum, and the hexadecimal one is again
    // 2 to the power 64. The last arrives as a parameter and must be refused in the same way.
    const Refused cases[] = {
        {"ull = 18446744073709551616", nullptr, "18446744073709551616"},
        {"ll > -9223372036854775809", nullptr, "-9223372036854775809"},
        {"i = 0x10000000000000000", nullptr, "0x10000000000000000"},
        {"ull = %0", "99999999999999999999", "99999999999999999999"},
    };
    for (const Refused &c : cases) {
        // The capture has to exist before the filter is compiled, since that is when the message
        // is logged.
        qolvtest::LogCapture log;
        Compiled compiled =
            c.parameter != nullptr ? Compiled(tc.get(), c.expression, {c.parameter}) : Compiled(tc.get(), c.expression);
        EXPECT_EQ(compiled.retcode(), DDS_RETCODE_ERROR) << c.expression;
        // The range joins the signed minimum and the unsigned maximum and does not depend on the
        // member: the case with i, a 32-bit member, expects the same text.
        EXPECT_TRUE(log.contains(std::string("integer literal ") + c.literal +
                                 " out of range [-9223372036854775808, 18446744073709551615]"))
            << c.expression;
    }
}

}  // namespace

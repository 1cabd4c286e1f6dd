/*
 * Runs the type printers and compares the exact text they send to the log. Each test starts a
 * LogCapture before the first print call, prints values at several indent levels, and then joins
 * the captured messages into one string through printed. The expected strings fix three spaces per
 * indent level, the "name: value" form and the NULL shown for a null pointer. A change to spacing
 * or number format therefore has to be made in these strings too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "qolvcore/cdr_print.h"
#include "test_support.h"

namespace {

// Joins the messages in the order they were captured, so a test doesn't depend on how a line is
// split between messages. Level and template id are checked here for each of them.
std::string printed(const qolvtest::LogCapture &log) {
    std::string all;
    for (const auto &m : log.messages()) {
        EXPECT_EQ(m.level, 0u);
        EXPECT_EQ(m.templateId, 0u);
        all += m.text;
    }
    return all;
}

TEST(CdrPrint, ScalarsPrintOneIndentedLine) {
    qolvtest::LogCapture log;
    int16_t s = -3;
    uint16_t us = 65535;
    // The integer limits show sign and width errors: the minimum read as unsigned would print
    // 2147483648 without its minus sign.
    int32_t l = INT32_MIN;
    uint32_t ul = UINT32_MAX;
    int64_t ll = INT64_MIN;
    uint64_t ull = UINT64_MAX;
    uint8_t o = 0xab;
    uint8_t b = 1;
    char c = 'q';
    float f = 0.1f;
    double d = 2.5;
    ZUVCdrType_printShort(&s, "s", 0);
    ZUVCdrType_printUnsignedShort(&us, "us", 1);
    ZUVCdrType_printLong(&l, "l", 2);
    // Without a name the value stands alone, with no colon before it.
    ZUVCdrType_printUnsignedLong(&ul, nullptr, 0);
    ZUVCdrType_printLongLong(&ll, "ll", 0);
    ZUVCdrType_printUnsignedLongLong(&ull, "ull", 0);
    ZUVCdrType_printOctet(&o, "o", 0);
    ZUVCdrType_printBoolean(&b, "b", 0);
    ZUVCdrType_printChar(&c, "c", 0);
    // Nine significant digits are printed, enough to tell any two floats apart, so 0.1f shows as
    // 0.100000001.
    ZUVCdrType_printFloat(&f, "f", 0);
    ZUVCdrType_printDouble(&d, "d", 0);
    ZUVCdrType_printLong(nullptr, "missing", 1);
    EXPECT_EQ(printed(log),
              "s: -3\n"
              "   us: 65535\n"
              "      l: -2147483648\n"
              "4294967295\n"
              "ll: -9223372036854775808\n"
              "ull: 18446744073709551615\n"
              "o: 0xab\n"
              "b: true\n"
              "c: q\n"
              "f: 0.100000001\n"
              "d: 2.5\n"
              "   missing: NULL\n");
}

TEST(CdrPrint, StringsAndIndent) {
    qolvtest::LogCapture log;
    const uint16_t wide[] = {'o', 'k', 0xe9, 0};
    // Writes six spaces and no line end, so the "name" line printed next at level 0 follows on the
    // same line.
    ZUVCdrType_printIndent(2);
    ZUVCdrType_printString("text", "name", 0);
    ZUVCdrType_printString(nullptr, "none", 0);
    ZUVCdrType_printWstring(wide, "w", 1);
    ZUVCdrType_printIndent(0);
    EXPECT_EQ(printed(log),
              "      "
              "name: \"text\"\n"
              "none: NULL\n"
              "   w: \"ok\\u00e9\"\n");
}

TEST(CdrPrint, ArraysPrintEveryElementOneLevelDeeper) {
    qolvtest::LogCapture log;
    const int32_t values[] = {7, -8};
    // The element size is the stride between values. The name is at level 1, three spaces, and the
    // elements at level 2, six spaces.
    ZUVCdrType_printArray(values, 2, sizeof values[0], ZUVCdrType_printLong, "values", 1);
    const uint32_t one = 1;
    // Here the array holds pointers to the values, so a single entry can be null and print NULL
    // while its neighbours print normally.
    const void *pointers[] = {&one, nullptr};
    ZUVCdrType_printPointerArray(pointers, 2, ZUVCdrType_printUnsignedLong, "ptrs", 0);
    // A null array gives one NULL line, whatever its count of 3.
    ZUVCdrType_printArray(nullptr, 3, 4, ZUVCdrType_printLong, "gone", 0);
    EXPECT_EQ(printed(log),
              "   values:\n"
              "      [0]: 7\n"
              "      [1]: -8\n"
              "ptrs:\n"
              "   [0]: 1\n"
              "   [1]: NULL\n"
              "gone: NULL\n");
}

TEST(CdrWstring, LengthCountsUnitsBeforeTheTerminator) {
    // Only a zero unit ends the string; 0xffff counts like any other.
    const uint16_t w[] = {1, 2, 0xffff, 0};
    const uint16_t empty[] = {0};
    EXPECT_EQ(ZUVXCdrType_getWstringLength(w), 3u);
    EXPECT_EQ(ZUVXCdrType_getWstringLength(empty), 0u);
    EXPECT_EQ(ZUVXCdrType_getWstringLength(nullptr), 0u);
}

}  // namespace

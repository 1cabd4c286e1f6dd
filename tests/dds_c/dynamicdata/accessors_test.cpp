// Typed reads and writes of member values: round trips of every kind, the
// kinds a getter widens from, the refusals of writes that would convert,
// string and collection bounds, caller buffers that are too small, and
// values that lie on 4-octet boundaries whatever their size.
#include <gtest/gtest.h>

#include <cstring>

#include "dynamic_data_fixture.h"

namespace {

using qolvtest::AllTypes;
using qolvtest::Sample;

// Writes members of a dynamic sample through the typed setters, then reads them back and compares
// values, return codes and log text. The fixture gives each of its tests a new sample of one type
// holding the members used by name, so no test sees another's writes. Members are addressed by
// name with id 0, or by id with a null name. Getters that fill buffers use the size argument both
// ways: capacity on entry, needed or actual size on return. The last test stands outside the
// fixture because it builds its own structure type.
class DynamicDataValues : public ::testing::Test {
protected:
    AllTypes types;
    // Built from the type owned by types, so it must stay declared after it: members are
    // constructed in this order and destroyed in reverse, which releases the sample before its
    // type.
    Sample sample = qolvtest::newSample(types.all.get());
    DDS_DynamicData *d() { return sample.get(); }
};

TEST_F(DynamicDataValues, EveryKindRoundTripsThroughItsOwnAccessors) {
    ASSERT_NE(sample, nullptr);
    DDS_LongDouble ld{};
    // Sixteen different octets, 1 to 16, so a lost or swapped octet shows in the memcmp below.
    for (int i = 0; i < 16; ++i) ld.bytes[i] = uint8_t(i + 1);
    ASSERT_EQ(DDS_DynamicData_set_short(d(), "s", 0, -12), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_ushort(d(), "us", 0, 65000), DDS_RETCODE_OK);
    // Needs more than 16 bits: cut down to a short it would read back as -4464.
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "l", 0, -70000), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_ulong(d(), "ul", 0, 4000000000u), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_float(d(), "f", 0, 1.5f), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_double(d(), "d", 0, -2.25), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_boolean(d(), "b", 0, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_char(d(), "c", 0, 'q'), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_uint8(d(), "o", 0, 250), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_longlong(d(), "ll", 0, -(int64_t(1) << 40)), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_ulonglong(d(), "ull", 0, uint64_t(1) << 63), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_longdouble(d(), "ld", 0, ld), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_wchar(d(), "wc", 0, 0x263A), DDS_RETCODE_OK);

    DDS_Short s = 0;
    DDS_UnsignedShort us = 0;
    DDS_Long l = 0;
    DDS_UnsignedLong ul = 0;
    DDS_Float f = 0;
    DDS_Double dbl = 0;
    DDS_Boolean b = 0;
    DDS_Char c = 0;
    DDS_Octet o = 0;
    DDS_Int8 i8 = 0;
    DDS_LongLong ll = 0;
    DDS_UnsignedLongLong ull = 0;
    DDS_LongDouble ldOut{};
    DDS_Wchar wc = 0;
    EXPECT_EQ(DDS_DynamicData_get_short(d(), &s, "s", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_ushort(d(), &us, "us", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &l, "l", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_ulong(d(), &ul, "ul", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_float(d(), &f, "f", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_double(d(), &dbl, "d", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_boolean(d(), &b, "b", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_char(d(), &c, "c", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_octet(d(), &o, "o", 0), DDS_RETCODE_OK);
    // Member "o" was written once, through the uint8 setter, and is read through two getters; as a
    // signed octet 250 becomes 250 - 256 = -6.
    EXPECT_EQ(DDS_DynamicData_get_int8(d(), &i8, "o", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_longlong(d(), &ll, "ll", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_ulonglong(d(), &ull, "ull", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_longdouble(d(), &ldOut, "ld", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_wchar(d(), &wc, "wc", 0), DDS_RETCODE_OK);
    EXPECT_EQ(s, -12);
    EXPECT_EQ(us, 65000);
    EXPECT_EQ(l, -70000);
    EXPECT_EQ(ul, 4000000000u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(dbl, -2.25);
    EXPECT_EQ(b, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(o, 250);
    EXPECT_EQ(i8, DDS_Int8(-6));  // the same octet, read as signed
    EXPECT_EQ(ll, -(int64_t(1) << 40));
    EXPECT_EQ(ull, uint64_t(1) << 63);
    EXPECT_EQ(std::memcmp(&ldOut, &ld, sizeof(ld)), 0);
    EXPECT_EQ(wc, 0x263A);
    // Ids reach the same members: "l" is the third member.
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &l, nullptr, 3), DDS_RETCODE_OK);
    EXPECT_EQ(l, -70000);
}

TEST_F(DynamicDataValues, GettersWidenOnlyFromTheKindsTheyAccept) {
    ASSERT_EQ(DDS_DynamicData_set_short(d(), "s", 0, -5), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_ushort(d(), "us", 0, 65535), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_char(d(), "c", 0, 'A'), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_octet(d(), "o", 0, 200), DDS_RETCODE_OK);
    // An enumeration is written and read through the long accessors; the short ones refuse it in
    // both directions.
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "e", 0, 7), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_wchar(d(), "wc", 0, 0x263A), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_ulong(d(), "ul", 0, 0xFFFFFFFEu), DDS_RETCODE_OK);
    struct Case {
        const char *member;
        DDS_Long expected;
    };
    // Sign and magnitude survive the widening: -5 stays negative, while 65535 and 200 do not turn
    // into negative numbers.
    for (const Case &c :
         {Case{"s", -5}, Case{"us", 65535}, Case{"c", 'A'}, Case{"o", 200}, Case{"e", 7}, Case{"wc", 0x263A}}) {
        DDS_Long v = 0;
        EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, c.member, 0), DDS_RETCODE_OK) << c.member;
        EXPECT_EQ(v, c.expected) << c.member;
    }
    DDS_Long v = 0;
    {
        // The inner block ends this capture before the next one starts, so the later message check
        // looks at its own log.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "ul", 0), DDS_RETCODE_ILLEGAL_OPERATION);
        EXPECT_TRUE(log.contains("cannot be mapped into a value of type (DDS_TK_LONG)"));
    }
    // The java variant accepts the unsigned member and hands over its 32 bits unchanged:
    // 0xFFFFFFFE read as signed is -2.
    EXPECT_EQ(DDS_DynamicData_get_long_java(d(), &v, "ul", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, -2);
    DDS_Short sh = 0;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DynamicData_get_short(d(), &sh, "e", 0), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_TRUE(log.contains("Invalid API to get an enumeration"));
    DDS_Double dbl = 0;
    DDS_Float fl = 0;
    // Float to double is accepted, but double to float is refused because it would narrow.
    EXPECT_EQ(DDS_DynamicData_get_double(d(), &dbl, "f", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_float(d(), &fl, "d", 0), DDS_RETCODE_ILLEGAL_OPERATION);
    DDS_UnsignedShort us = 0;
    // Equal width is not enough: a signed short is not readable as unsigned.
    EXPECT_EQ(DDS_DynamicData_get_ushort(d(), &us, "s", 0), DDS_RETCODE_ILLEGAL_OPERATION);
}

TEST_F(DynamicDataValues, WritesNeverConvert) {
    struct Case {
        DDS_ReturnCode_t rc;
        const char *fragment;
    };
    // Must exist before the array, because the setters run while the array is being initialized;
    // by the time the loop starts their messages have been logged.
    qolvtest::LogCapture log;
    // Setters are stricter than getters. Even a long into a longlong, which loses nothing, is
    // refused, and the array setter reports the kind mismatch although its array is null and its
    // count 0.
    const Case cases[] = {
        {DDS_DynamicData_set_long(d(), "ll", 0, 1), "cannot be mapped"},
        {DDS_DynamicData_set_short(d(), "e", 0, 1), "Invalid API to set an enumeration"},
        {DDS_DynamicData_set_long(d(), "c", 0, 1), "cannot be mapped"},
        {DDS_DynamicData_set_long_array(d(), "e", 0, 0, nullptr), "cannot be mapped"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.rc, DDS_RETCODE_ILLEGAL_OPERATION) << c.fragment;
        EXPECT_TRUE(log.contains(c.fragment)) << c.fragment;
    }
    // The counterpart of the java getter: the bits of -1 are stored as they are and read back as
    // 4294967295.
    EXPECT_EQ(DDS_DynamicData_set_long_java(d(), "ul", 0, -1), DDS_RETCODE_OK);
    DDS_UnsignedLong ul = 0;
    EXPECT_EQ(DDS_DynamicData_get_ulong(d(), &ul, "ul", 0), DDS_RETCODE_OK);
    EXPECT_EQ(ul, 0xFFFFFFFFu);
}

TEST_F(DynamicDataValues, StringsRespectTheirBoundAndTheCallersBuffer) {
    EXPECT_EQ(DDS_DynamicData_set_string(d(), "str", 0, "12345"), DDS_RETCODE_OK);
    {
        qolvtest::LogCapture log;
        // The bound of "str" is 5 characters without the terminator. The refused write leaves the
        // stored "12345" in place, as the reads below show.
        EXPECT_EQ(DDS_DynamicData_set_string(d(), "str", 0, "123456"), DDS_RETCODE_ILLEGAL_OPERATION);
        EXPECT_TRUE(log.contains("Input member length too long"));
    }
    char small[3] = {'x', 'y', 0};
    char *buffer = small;
    // On entry this is the room in the buffer, 3. The failed read changes it to the 6 octets
    // needed, five characters plus the terminator, so a caller can allocate and try again.
    DDS_UnsignedLong size = sizeof(small);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_get_string(d(), &buffer, &size, "str", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    }
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(small[0], 'x');  // untouched
    // A null buffer pointer makes the getter allocate the string, whatever the size says; the
    // caller then owns it and must release it with DDS_String_free.
    char *fresh = nullptr;
    size = 0;
    EXPECT_EQ(DDS_DynamicData_get_string(d(), &fresh, &size, "str", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(fresh, "12345");
    EXPECT_EQ(size, 6u);
    DDS_String_free(fresh);
    char *loaned = nullptr;
    // Unlike fresh, a loaned string is not freed by the caller. It is not used again after the
    // next write to the member, which may replace the storage behind it.
    EXPECT_EQ(DDS_DynamicData_loan_stringI(d(), &loaned, nullptr, "str", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(loaned, "12345");
    // A null value is stored as "", a longer value moves to a new buffer.
    EXPECT_EQ(DDS_DynamicData_set_string(d(), "str", 0, nullptr), DDS_RETCODE_OK);
    char out[8];
    buffer = out;
    size = sizeof(out);
    EXPECT_EQ(DDS_DynamicData_get_string(d(), &buffer, &size, "str", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(out, "");
    const DDS_Wchar wide[] = {'h', 'i', 0x263A, 0};
    EXPECT_EQ(DDS_DynamicData_set_wstring(d(), "ws", 0, wide), DDS_RETCODE_OK);
    // Null is refused here, while the narrow setter above takes it as an empty string. The earlier
    // wide value survives, as the next read shows.
    EXPECT_EQ(DDS_DynamicData_set_wstring(d(), "ws", 0, nullptr), DDS_RETCODE_BAD_PARAMETER);
    DDS_Wchar *wout = nullptr;
    EXPECT_EQ(DDS_DynamicData_get_wstring(d(), &wout, &size, "ws", 0), DDS_RETCODE_OK);
    // Counted in characters, not octets: 'h', 'i', 0x263A and the terminator make 4.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(wout, wide, sizeof(wide)), 0);
    DDS_Wstring_free(wout);
}

TEST_F(DynamicDataValues, ArraysTakeExactlyTheirElementCount) {
    DDS_Long values[10];
    for (int i = 0; i < 10; ++i) values[i] = i * i;
    {
        qolvtest::LogCapture log;
        // One element short of the array's 10. An array cannot be written in part, so the count
        // must match exactly.
        EXPECT_EQ(DDS_DynamicData_set_long_array(d(), "arr", 0, 9, values), DDS_RETCODE_ILLEGAL_OPERATION);
    }
    EXPECT_EQ(DDS_DynamicData_set_long_array(d(), "arr", 0, 10, values), DDS_RETCODE_OK);
    DDS_UnsignedLong length = 0;
    // With no buffer and a length of 0 the call serves as a size query: it fails, but still leaves
    // the element count in length.
    EXPECT_EQ(DDS_DynamicData_get_long_array(d(), nullptr, &length, "arr", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(length, 10u);
    DDS_Long four[4];
    // Capacity in elements, not octets. It is overwritten with 10 by the failed read, so it has to
    // be set again before another attempt.
    length = 4;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_get_long_array(d(), four, &length, "arr", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("Output buffer too small"));
    }
    EXPECT_EQ(length, 10u);
    DDS_Long out[10] = {};
    length = 10;
    EXPECT_EQ(DDS_DynamicData_get_long_array(d(), out, &length, "arr", 0), DDS_RETCODE_OK);
    EXPECT_EQ(std::memcmp(out, values, sizeof(values)), 0);
    // A null array with elements is refused; with none it empties a sequence.
    EXPECT_EQ(DDS_DynamicData_set_long_array(d(), "seq", 0, 3, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DynamicDataValues, SequencesGrowTheCallersSequenceAndEmptyWithZero) {
    DDS_LongSeq in = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&in, 7, 7));
    for (int i = 0; i < 7; ++i) *DDS_LongSeq_get_reference(&in, i) = 100 + i;
    EXPECT_EQ(DDS_DynamicData_set_long_seq(d(), "seq", 0, &in), DDS_RETCODE_OK);
    // One target starts with no room and the other with 10 elements. Both must end with 7, which
    // covers growing a sequence as well as shortening it.
    DDS_LongSeq empty = DDS_SEQUENCE_INITIALIZER, longer = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&longer, 10, 10));
    EXPECT_EQ(DDS_DynamicData_get_long_seq(d(), &empty, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long_seq(d(), &longer, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_LongSeq_get_length(&empty), 7);
    EXPECT_EQ(DDS_LongSeq_get_length(&longer), 7);
    EXPECT_TRUE(DDS_LongSeq_equals(&empty, &in));
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DynamicData_get_collection_size(d(), &size, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(size, 7u);
    // A count of 0 empties the reused sequence.
    DDS_LongSeq none = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_DynamicData_set_long_seq(d(), "seq", 0, &none), DDS_RETCODE_OK);
    // longer still holds 7 elements from the read above, so a length of 0 shows that an empty
    // source clears old contents.
    EXPECT_EQ(DDS_DynamicData_get_long_seq(d(), &longer, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_LongSeq_get_length(&longer), 0);
    // A bounded sequence refuses more than its bound.
    ASSERT_TRUE(DDS_LongSeq_set_length(&in, 4));
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DynamicData_set_long_seq(d(), "bseq", 0, &in), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_TRUE(log.contains("past bounds"));
    // These sequences own their buffers and have no destructor to free them.
    DDS_LongSeq_finalize(&in);
    DDS_LongSeq_finalize(&empty);
    DDS_LongSeq_finalize(&longer);
    DDS_LongSeq_finalize(&none);
}

TEST(DynamicDataUnaligned, WideValuesOnFourOctetBoundariesRoundTrip) {
    qolvtest::Tc s = qolvtest::structTc("Packed", {{"a", &DDS_g_tc_octet},
                                                   {"d", &DDS_g_tc_double},
                                                   {"b", &DDS_g_tc_octet},
                                                   {"ll", &DDS_g_tc_longlong},
                                                   {"c", &DDS_g_tc_octet},
                                                   {"ld", &DDS_g_tc_longdouble}});
    qolvtest::Sample sample = qolvtest::newSample(s.get());
    ASSERT_NE(sample, nullptr);
    // Each wide member starts at the next multiple of 4. The octet at 0 is followed by the double
    // at 4, which ends at 12; b sits there, ll follows at 16, c at 24 and ld at 28. Offsets 4 and
    // 28 are not multiples of 8, so these values must not be accessed as if they were naturally
    // aligned.
    EXPECT_EQ(qolvtest::offsets(qolvtest::laidOut(sample), 6), (std::vector<uint32_t>{0, 4, 12, 16, 24, 28}));
    DDS_LongDouble ld{};
    // Marks the last of the 16 octets, so a copy that stops early is noticed.
    ld.bytes[15] = 0x7F;
    ASSERT_EQ(DDS_DynamicData_set_double(sample.get(), "d", 0, 3.75), DDS_RETCODE_OK);
    // Only the top bit is set, so losing the upper four octets would give 0 and swapping the
    // halves 2147483648.
    ASSERT_EQ(DDS_DynamicData_set_longlong(sample.get(), "ll", 0, INT64_MIN), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_longdouble(sample.get(), "ld", 0, ld), DDS_RETCODE_OK);
    DDS_Double d = 0;
    DDS_LongLong ll = 0;
    DDS_LongDouble out{};
    EXPECT_EQ(DDS_DynamicData_get_double(sample.get(), &d, "d", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_longlong(sample.get(), &ll, "ll", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_longdouble(sample.get(), &out, "ld", 0), DDS_RETCODE_OK);
    EXPECT_EQ(d, 3.75);
    EXPECT_EQ(ll, INT64_MIN);
    EXPECT_EQ(out.bytes[15], 0x7F);
}

}  // namespace

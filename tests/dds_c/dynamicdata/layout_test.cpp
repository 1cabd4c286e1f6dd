// The native layout DynamicData gives a type: member offsets (nothing
// aligned beyond 4 octets), value sizes, the records of strings, optional
// members and sequences, size limits, recursive types, and the primitive
// conversions member access relies on.
#include <gtest/gtest.h>

#include "dynamic_data_fixture.h"
#include "dynamicdata/dynamic_data2.h"

namespace {

using qolvtest::C;
using qolvtest::M;
using qolvtest::offsets;
using qolvtest::valueSize;

// The double is aligned to 4, not 8: the octet at 0 is followed by 3 octets of padding, the double
// fills 4 to 11, and the last octet sits at 12. The end at 13 is rounded up to 16. With natural
// alignment the double would move to 8 and the struct would take 24.
TEST(DynamicDataLayout, StructMembersAlignToAtMostFourOctets) {
    qolvtest::Tc s = qolvtest::structTc("S", {{"a", &DDS_g_tc_octet}, {"b", &DDS_g_tc_double}, {"c", &DDS_g_tc_octet}});
    qolvtest::Sample sample = qolvtest::newSample(s.get());
    ASSERT_NE(sample, nullptr);
    // The offsets are read from the type code the sample carries, not from the one built above.
    const DDS_TypeCode *tc = qolvtest::laidOut(sample);
    EXPECT_EQ(offsets(tc, 3), (std::vector<uint32_t>{0, 4, 12}));
    EXPECT_EQ(valueSize(tc), 16u);
}

// The offset list starts with the discriminator, so a union of two branches has three entries and
// both branches report the same offset. The double decides the size: 4 + 8 = 12 after a long, 8 +
// 8 = 16 after a long long. An octet discriminator is padded to 4 so that the double behind it is
// aligned, which gives 12 again.
TEST(DynamicDataLayout, UnionBranchesShareTheRoomAfterTheDiscriminator) {
    struct Case {
        const DDS_TypeCode *disc;
        uint32_t branches, size;
    };
    for (const Case &c : {Case{&DDS_g_tc_long, 4, 12}, Case{&DDS_g_tc_longlong, 8, 16}, Case{&DDS_g_tc_octet, 4, 12}}) {
        qolvtest::Tc u = qolvtest::unionTc("U", c.disc, {C{"o", {1}, &DDS_g_tc_octet}, C{"d", {2}, &DDS_g_tc_double}});
        qolvtest::Sample sample = qolvtest::newSample(u.get());
        ASSERT_NE(sample, nullptr);
        const DDS_TypeCode *tc = qolvtest::laidOut(sample);
        EXPECT_EQ(offsets(tc, 3), (std::vector<uint32_t>{0, c.branches, c.branches}));
        EXPECT_EQ(valueSize(tc), c.size);
    }
}

// A struct without members still takes 4 octets, so its values have a size above zero. The union
// has just its 2-octet discriminator, rounded up to 4.
TEST(DynamicDataLayout, EmptyContainersKeepTheirSmallestSize) {
    qolvtest::Tc empty = qolvtest::structTc("Empty", {});
    qolvtest::Tc noBranch = qolvtest::unionTc("NoBranch", &DDS_g_tc_short, {});
    qolvtest::Sample a = qolvtest::newSample(empty.get());
    qolvtest::Sample b = qolvtest::newSample(noBranch.get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(valueSize(qolvtest::laidOut(a)), 4u);
    EXPECT_EQ(valueSize(qolvtest::laidOut(b)), 4u);
}

// The differences between neighbouring offsets give the slot sizes. An optional member takes 4
// octets whatever its type (ol from 0 to 4, oq from 24 to 28), and so does a string (4 to 8). A
// plain sequence takes 16 whatever its elements are (q from 8 to 24). The sum is 3 * 4 + 5 * 16 =
// 92.
TEST(DynamicDataLayout, ReferencesAndSequencesTakeTheirSlots) {
    qolvtest::Tc str = qolvtest::stringTc(10);
    qolvtest::Tc e = qolvtest::enumTc("E", {{"A", 0}, {"B", 1}});
    qolvtest::Tc inner = qolvtest::structTc("Inner", {{"x", &DDS_g_tc_long}});
    qolvtest::Tc seqLong = qolvtest::sequenceTc(&DDS_g_tc_long, 0x7FFFFFFF);
    qolvtest::Tc seqStruct = qolvtest::sequenceTc(inner.get(), 0x7FFFFFFF);
    qolvtest::Tc seqString = qolvtest::sequenceTc(str.get(), 0x7FFFFFFF);
    qolvtest::Tc seqSeq = qolvtest::sequenceTc(seqLong.get(), 0x7FFFFFFF);
    qolvtest::Tc seqEnum = qolvtest::sequenceTc(e.get(), 0x7FFFFFFF);
    qolvtest::Tc s = qolvtest::structTc("S", {{"ol", &DDS_g_tc_long, false, true},
                                              {"s", str.get()},
                                              {"q", seqLong.get()},
                                              {"oq", seqLong.get(), false, true},
                                              {"qs", seqStruct.get()},
                                              {"qt", seqString.get()},
                                              {"qq", seqSeq.get()},
                                              {"qe", seqEnum.get()}});
    qolvtest::Sample sample = qolvtest::newSample(s.get());
    ASSERT_NE(sample, nullptr);
    const DDS_TypeCode *tc = qolvtest::laidOut(sample);
    EXPECT_EQ(offsets(tc, 8), (std::vector<uint32_t>{0, 4, 8, 24, 28, 44, 60, 76}));
    EXPECT_EQ(valueSize(tc), 92u);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Compared by address: laying out the type swaps the optional long's member type for the
    // shared type code of optional longs.
    EXPECT_EQ(DDS_TypeCode_member_type(tc, 0, &ex), &DDS_g_tc_opt_long);
    EXPECT_EQ(DDS_TypeCode_member_type(tc, 1, &ex)->sample_access_info, &DDS_g_to_dyndata_string);
    // The table starts at member 2, hence the index i - 2 below. Sequences are told apart by how
    // their elements are stored: longs and enums share the 4-octet entry, structs use the one for
    // elements of other sizes, strings are held as pointers, and nested sequences have an entry of
    // their own. The optional sequence differs from the plain one of the same element type.
    const ZUVXCdrSampleAccessInfo *expected[] = {&DDS_g_to_dyndata_seq4Bytes,    &DDS_g_to_dyndata_optSeq4Bytes,
                                                 &DDS_g_to_dyndata_seqNBytes,    &DDS_g_to_dyndata_seqPointers,
                                                 &DDS_g_to_dyndata_seqSequences, &DDS_g_to_dyndata_seq4Bytes};
    for (uint32_t i = 2; i < 8; ++i) {
        EXPECT_EQ(DDS_TypeCode_member_type(tc, i, &ex)->sample_access_info, expected[i - 2]) << i;
    }
}

// 2^29 longs of 4 octets make 2^31 = 2147483648 octets, one more than the largest signed 32-bit
// value, so this is the smallest array of longs that must be refused.
TEST(DynamicDataLayout, ValuesOfTwoGigabytesOrMoreAreRefused) {
    qolvtest::Tc big = qolvtest::arrayTc(&DDS_g_tc_long, {1u << 29});
    qolvtest::Tc s = qolvtest::structTc("Big", {{"a", big.get()}});
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Generating offsets writes into the type code it is given, so it runs on a clone. The type s
    // stays as built for the attempt to create a sample at the end, and the clone has to be
    // deleted here.
    DDS_TypeCode *clone = DDS_TypeCodeFactory_clone_tc(qolvtest::tcf(), s.get(), &ex);
    ASSERT_NE(clone, nullptr);
    qolvtest::LogCapture log;
    DDS_TypeCode_generate_offsets(clone, &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    EXPECT_TRUE(log.contains("type size. 2147483648 is too big for a member in a typecode."));
    EXPECT_EQ(clone->sample_access_info, nullptr);  // nothing is left behind
    DDS_TypeCodeFactory_delete_tc(qolvtest::tcf(), clone, &ex);
    // Creating a sample lays out the type too, so the same limit yields a null sample instead of
    // one with a wrapped size.
    EXPECT_EQ(qolvtest::newSample(s.get()), nullptr);
}

// Layout starts from a container. An alias is refused as a parameter even though the long behind
// it has a known size, and a kind without a name gets a fixed text rather than a null pointer.
TEST(DynamicDataLayout, OnlyContainersAreLaidOut) {
    qolvtest::Tc alias = qolvtest::aliasTc("A", &DDS_g_tc_long);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_generate_offsets(alias.get(), &ex);
    EXPECT_EQ(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
    EXPECT_FALSE(DDS_DynamicData2_isTopLevelType(DDS_TK_ALIAS));
    EXPECT_TRUE(DDS_DynamicData2_isTopLevelType(DDS_TK_VALUE));
    EXPECT_STREQ(DDS_TypeCodeSupport2_stringifyTypeKind(23), "Unknown Type Kind");
    EXPECT_STREQ(DDS_TypeCodeSupport2_stringifyTypeKind(DDS_TK_WSTRING), "DDS_TK_WSTRING");
}

// The node refers to itself, so layout has to recognise a type it has already met; following the
// reference again would not end.
TEST(DynamicDataLayout, RecursiveTypesAreLaidOutOnce) {
    qolvtest::Tc node = qolvtest::recursiveTc("Node");
    qolvtest::Sample sample = qolvtest::newSample(node.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(valueSize(qolvtest::laidOut(sample)), 16u);
}

// The table is not symmetric: unsigned short to short is allowed and keeps the bits, so 0xFFFF
// becomes -1, while short to unsigned short is refused. Narrowing a long to an octet keeps the low
// octet, 0x34 of 0x1234, but narrowing a double to a float is refused. For refused rows the out
// column plays no part.
TEST(DynamicDataLayout, PrimitiveConversionsFollowTheirTable) {
    struct Case {
        DDS_TCKind dst, src;
        int64_t in, out;
        bool allowed;
    };
    const Case cases[] = {
        {DDS_TK_USHORT, DDS_TK_SHORT, -1, 0, false},     {DDS_TK_SHORT, DDS_TK_USHORT, 0xFFFF, -1, true},
        {DDS_TK_OCTET, DDS_TK_LONG, 0x1234, 0x34, true}, {DDS_TK_LONG, DDS_TK_CHAR, -3, -3, true},
        {DDS_TK_ULONG, DDS_TK_BOOLEAN, 1, 0, false},     {DDS_TK_LONGLONG, DDS_TK_ULONG, 0xFFFFFFFF, 0xFFFFFFFF, true},
        {DDS_TK_LONG, DDS_TK_ENUM, 7, 7, true},          {DDS_TK_FLOAT, DDS_TK_DOUBLE, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Cleared for each case, because a conversion to a narrow kind fills just part of these 8
        // octets and the comparison below reads the whole variable.
        int64_t dst = 0;
        int64_t src = c.in;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_TypeCodeSupport2_copyPrimitive(&dst, &src, c.dst, c.src) != 0, c.allowed) << c.dst << c.src;
        EXPECT_EQ(log.contains("is not allowed"), !c.allowed);
        if (!c.allowed) continue;
        uint32_t width = ZUVXCdr_TCKind_g_primitiveSizes[c.dst == DDS_TK_ENUM ? DDS_TK_LONG : c.dst];
        // Sign-extends the low octets of dst. For a short the width is 2, so 0xFFFF is shifted up
        // by 48 and back down by 48, which gives -1.
        int64_t got = width == 8 ? dst : (dst << (64 - 8 * width)) >> (64 - 8 * width);
        // An unsigned result must not be sign-extended, so it is masked instead: an octet has
        // width 1 and the mask 0xFF.
        if (c.dst == DDS_TK_OCTET || c.dst == DDS_TK_ULONG) got = dst & ((int64_t(1) << (8 * width)) - 1);
        EXPECT_EQ(got, c.out) << c.dst << " " << c.src;
    }
    // Floating-point values do not fit the integer columns of the table, so widening is checked on
    // its own. 0.5 is exact in both types, which makes the equality test valid.
    float f = 0.5f;
    double d = 0;
    EXPECT_TRUE(DDS_TypeCodeSupport2_copyPrimitive(&d, &f, DDS_TK_DOUBLE, DDS_TK_FLOAT));
    EXPECT_EQ(d, 0.5);
}

}  // namespace

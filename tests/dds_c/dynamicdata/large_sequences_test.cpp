// Large sequences: written element after element, or read from JSON, a
// sequence of hundreds of thousands of elements fills without running out
// of room, and the sample holds a bounded multiple of its data, also when
// it is cleared and filled again.
#include <gtest/gtest.h>

#include <string>

#include "dynamic_data_fixture.h"

namespace {

using qolvtest::Sample;
using qolvtest::Tc;

constexpr DDS_UnsignedLong kElements = 300000;

// struct Blob { sequence<octet> o; };
struct BlobType {
    Tc octets = qolvtest::sequenceTc(&DDS_g_tc_octet, 0x7FFFFFFF);
    Tc blob = qolvtest::structTc("Blob", {{"o", octets.get()}});
};

DDS_ReturnCode_t fillByIndex(DDS_DynamicData *d, DDS_UnsignedLong n) {
    DDS_DynamicData *seq = DDS_DynamicData_new(nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    DDS_ReturnCode_t rc = DDS_DynamicData_bind_complex_member(d, seq, "o", 0);
    for (DDS_UnsignedLong i = 0; rc == DDS_RETCODE_OK && i < n; ++i) {
        rc = DDS_DynamicData_set_octet(seq, nullptr, DDS_DynamicDataMemberId(i + 1), DDS_Octet(i * 7));
    }
    EXPECT_EQ(DDS_DynamicData_unbind_complex_member(d, seq), DDS_RETCODE_OK);
    DDS_DynamicData_delete(seq);
    return rc;
}

std::string jsonOfOctets(DDS_UnsignedLong n) {
    std::string text = "{\"o\":[";
    for (DDS_UnsignedLong i = 0; i < n; ++i) text += (i != 0 ? "," : "") + std::to_string((i * 7) % 256);
    return text + "]}";
}

void expectOctets(DDS_DynamicData *d, DDS_UnsignedLong n) {
    DDS_OctetSeq seq = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DynamicData_get_octet_seq(d, &seq, "o", 0), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_UnsignedLong(DDS_OctetSeq_get_length(&seq)), n);
    for (DDS_UnsignedLong i : {DDS_UnsignedLong(0), n / 2, n - 1}) {
        EXPECT_EQ(*DDS_OctetSeq_get_reference(&seq, DDS_Long(i)), DDS_Octet(i * 7)) << i;
    }
    DDS_OctetSeq_finalize(&seq);
}

TEST(LargeSequences, GrowElementByElementWithinABoundedMultipleOfTheirData) {
    BlobType t;
    Sample s = qolvtest::newSample(t.blob.get());
    ASSERT_EQ(fillByIndex(s.get(), kElements), DDS_RETCODE_OK);
    expectOctets(s.get(), kElements);
    const DDS_UnsignedLong held = DDS_DynamicData_get_buffer_size(s.get());
    // Room for up to twice the elements, the smaller buffers it outgrew, and
    // the manager's own growth.
    EXPECT_LT(held, 8 * kElements);
    // Cleared and filled again, it reuses what it holds.
    ASSERT_EQ(DDS_DynamicData_clear_all_members(s.get()), DDS_RETCODE_OK);
    ASSERT_EQ(fillByIndex(s.get(), kElements), DDS_RETCODE_OK);
    expectOctets(s.get(), kElements);
    EXPECT_LT(DDS_DynamicData_get_buffer_size(s.get()), 2 * held);
}

TEST(LargeSequences, ReadFromJsonIntoOneBufferOfTheirSize) {
    BlobType t;
    Sample s = qolvtest::newSample(t.blob.get());
    const std::string json = jsonOfOctets(kElements);
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json(s.get(), json.c_str()), DDS_RETCODE_OK);
    expectOctets(s.get(), kElements);
    EXPECT_LT(DDS_DynamicData_get_buffer_size(s.get()), kElements + kElements / 10);
    ASSERT_EQ(DDS_DynamicDataFormatter_from_json(s.get(), json.c_str()), DDS_RETCODE_OK);
    expectOctets(s.get(), kElements);
    EXPECT_LT(DDS_DynamicData_get_buffer_size(s.get()), 2 * kElements + kElements / 10);
}

TEST(LargeSequences, JsonBeyondTheBoundIsRefusedNamingIt) {
    Tc bounded = qolvtest::sequenceTc(&DDS_g_tc_octet, 3);
    Tc type = qolvtest::structTc("Small", {{"o", bounded.get()}});
    Sample s = qolvtest::newSample(type.get());
    EXPECT_EQ(DDS_DynamicDataFormatter_from_json(s.get(), R"({"o":[1,2,3]})"), DDS_RETCODE_OK);
    EXPECT_NE(DDS_DynamicDataFormatter_from_json(s.get(), R"({"o":[1,2,3,4]})"), DDS_RETCODE_OK);
}

}  // namespace

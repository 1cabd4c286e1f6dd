/*
 * Checks the translation of core result codes and status masks into their public forms, and the
 * printable names of return codes. Result codes are tested in one direction through a table of
 * inputs and expected outputs. Status masks are tested in both directions against two constants
 * that list the bits having a counterpart on the other side, first bit by bit and then all at
 * once.
 */
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/result.h"
#include "test_support.h"

namespace {

TEST(ReturnCode, CoreResultsTranslateByTheirOffset) {
    // Not every code has a namesake: NOT_FOUND falls back to ERROR and TOO_SMALL becomes
    // BAD_PARAMETER. Values just outside the range, such as base - 1 and base + 32, give ERROR,
    // and so does 0, which is not the core's success value.
    struct Case {
        DDS_Long core;
        DDS_ReturnCode_t expected;
    } cases[] = {
        {ZUV_RESULT_OK, DDS_RETCODE_OK},
        {ZUV_RESULT_ERROR, DDS_RETCODE_ERROR},
        {ZUV_RESULT_UNSUPPORTED, DDS_RETCODE_UNSUPPORTED},
        {ZUV_RESULT_OUT_OF_RESOURCES, DDS_RETCODE_OUT_OF_RESOURCES},
        {ZUV_RESULT_NOT_ENABLED, DDS_RETCODE_NOT_ENABLED},
        {ZUV_RESULT_IMMUTABLE_POLICY, DDS_RETCODE_IMMUTABLE_POLICY},
        {ZUV_RESULT_INCONSISTENT_POLICY, DDS_RETCODE_INCONSISTENT_POLICY},
        {ZUV_RESULT_PRECONDITION_NOT_MET, DDS_RETCODE_PRECONDITION_NOT_MET},
        {ZUV_RESULT_NOT_FOUND, DDS_RETCODE_ERROR},
        {ZUV_RESULT_BAD_PARAMETER, DDS_RETCODE_BAD_PARAMETER},
        {ZUV_RESULT_TIMEOUT, DDS_RETCODE_TIMEOUT},
        {ZUV_RESULT_TOO_SMALL, DDS_RETCODE_BAD_PARAMETER},
        {ZUV_RESULT_BASE + 20, DDS_RETCODE_PRECONDITION_NOT_MET},
        {ZUV_RESULT_NOT_YET_AUTHENTICATED, DDS_RETCODE_ERROR},
        {ZUV_RESULT_NOT_ALLOWED_BY_SECURITY, DDS_RETCODE_NOT_ALLOWED_BY_SECURITY},
        {ZUV_RESULT_BASE + 32, DDS_RETCODE_ERROR},
        {ZUV_RESULT_BASE - 1, DDS_RETCODE_ERROR},
        {0, DDS_RETCODE_ERROR},
        {-1, DDS_RETCODE_ERROR},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DDS_ReturnCode_from_presentation_return_codeI(c.core), c.expected)
            << "core code 0x" << std::hex << c.core;
    }
}

TEST(ReturnCode, NamesAreTheConstantsOwnNames) {
    EXPECT_STREQ(DDS_ReturnCode_toString(DDS_RETCODE_OK), "DDS_RETCODE_OK");
    EXPECT_STREQ(DDS_ReturnCode_toString(DDS_RETCODE_PRECONDITION_NOT_MET), "DDS_RETCODE_PRECONDITION_NOT_MET");
    EXPECT_STREQ(DDS_ReturnCode_toString(DDS_RETCODE_ILLEGAL_OPERATION), "DDS_RETCODE_ILLEGAL_OPERATION");
    EXPECT_STREQ(DDS_ReturnCode_toString(DDS_RETCODE_NOT_ALLOWED_BY_SECURITY), "DDS_RETCODE_NOT_ALLOWED_BY_SECURITY");
    for (DDS_ReturnCode_t unknown : {13, 999, -1, 1001}) {
        EXPECT_STREQ(DDS_ReturnCode_toString(unknown), "UNKNOWN") << unknown;
    }
}

TEST(ReturnCode, PrintWritesTheQuotedName) {
    qolvtest::LogCapture log;
    DDS_ReturnCode_print(DDS_RETCODE_TIMEOUT);
    DDS_ReturnCode_print(42);
    auto msgs = log.messages();
    // Stops the test here if a message is missing, because msgs is indexed below.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].text, "'DDS_RETCODE_TIMEOUT'\n");
    EXPECT_EQ(msgs[1].text, "'UNKNOWN'\n");
}

// Both constants have 22 bits set, as a one-to-one mapping requires. On the public side bits 3, 4,
// 15 to 18 and 26 to 29 are absent, on the core side bit 12 and bits 23 to 31.
constexpr DDS_StatusMask kApiBitsWithRows = 0xC3F87FE7u;
constexpr DDS_UnsignedLong kCoreBitsWithRows = 0x007FEFFFu;

TEST(StatusMask, EveryBitRoundTrips) {
    for (int bit = 0; bit < 32; ++bit) {
        DDS_StatusMask api = 1u << bit;
        DDS_UnsignedLong core = DDS_StatusMask_get_presentation_maskI(api);
        if ((kApiBitsWithRows & api) != 0) {
            // One bit must become exactly one bit, otherwise two public statuses could merge and
            // the way back would be ambiguous.
            EXPECT_EQ(__builtin_popcount(core), 1) << "api bit " << bit;
            EXPECT_EQ(DDS_StatusMask_get_dds_maskI(core), api) << "api bit " << bit;
        } else {
            EXPECT_EQ(core, 0u) << "api bit " << bit;
        }
    }
}

TEST(StatusMask, AllBitsGiveExactlyTheTableBits) {
    DDS_UnsignedLong core = DDS_StatusMask_get_presentation_maskI(DDS_STATUS_MASK_ALL);
    EXPECT_EQ(core, kCoreBitsWithRows);
    EXPECT_EQ(DDS_StatusMask_get_dds_maskI(core), kApiBitsWithRows);
    EXPECT_EQ(DDS_StatusMask_get_dds_maskI(0xffffffffu), kApiBitsWithRows);
}

TEST(StatusMask, SwappedIdentityAndServiceRequestBits) {
    // Bits 20 and 21 trade places between the two forms, so a mask cannot be passed across
    // unconverted.
    EXPECT_EQ(DDS_StatusMask_get_presentation_maskI(0x00100000u), 0x00200000u);
    EXPECT_EQ(DDS_StatusMask_get_dds_maskI(0x00200000u), 0x00100000u);
    EXPECT_EQ(DDS_StatusMask_get_presentation_maskI(0x00200000u), 0x00100000u);
    EXPECT_EQ(DDS_StatusMask_get_dds_maskI(0x00100000u), 0x00200000u);
    EXPECT_EQ(DDS_StatusMask_get_presentation_maskI(DDS_DATA_AVAILABLE_STATUS | DDS_SAMPLE_LOST_STATUS), 0x82u);
}

TEST(StatusMask, BitsWithoutRowsAreDropped) {
    EXPECT_EQ(DDS_StatusMask_get_presentation_maskI(0x8u | 0x10u | 0x4000000u), 0u);
    EXPECT_EQ(DDS_StatusMask_get_dds_maskI(0x1000u | 0x800000u | 0x80000000u), 0u);
}

}  // namespace

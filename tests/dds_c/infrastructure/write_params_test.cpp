// Write parameters, acknowledgment and coherent-set records.
#include <cstring>

#include "dds_c/dds_c_write_params.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_sample_info.h"
#include "qolvcore/pres_types.h"
#include "test_support.h"

namespace {

// Gives each test initialized parameters and finalizes them in TearDown, which runs before the
// members are destroyed. Members are built in declaration order and destroyed in reverse, so heap_
// exists before log_ and outlives it.
class WriteParamsTest : public ::testing::Test {
protected:
    void SetUp() override { DDS_WriteParams_t_initialize(&params_); }
    void TearDown() override { DDS_WriteParams_t_finalize(&params_); }
    qolvtest::HeapCheck heap_;
    qolvtest::LogCapture log_;
    DDS_WriteParams_t params_;
};

TEST_F(WriteParamsTest, FreshParametersAreConsistentAndEqual) {
    DDS_WriteParams_t other;
    DDS_WriteParams_t_initialize(&other);
    EXPECT_TRUE(DDS_WriteParams_equals(&params_, &other));
    // Fresh parameters must pass for all six pairings of data representation and writer mode,
    // since their handle is not valid yet and so has no kind that could clash with the writer.
    for (int xcdr2 = 0; xcdr2 < 2; ++xcdr2) {
        for (int mode = 0; mode < 3; ++mode) {
            EXPECT_TRUE(DDS_WriteParams_is_consistent(&params_, static_cast<DDS_Boolean>(xcdr2), mode));
        }
    }
    DDS_WriteParams_t_finalize(&other);
}

TEST_F(WriteParamsTest, ConsistencyChecks) {
    // One row per rule: change alters fresh parameters, xcdr2 and mode describe the writer, and
    // message is a piece of the expected log text, null where the row is consistent. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char *what;
        void (*change)(DDS_WriteParams_t *);
        DDS_Boolean xcdr2;
        DDS_Long mode;
        bool consistent;
        const char *message;
    } cases[] = {
        {"flag 0x8000", [](DDS_WriteParams_t *p) { p->flag = 0x8000; }, 0, 0, true, nullptr},
        {"flag 0x10000", [](DDS_WriteParams_t *p) { p->flag = 0x10000; }, 0, 0, false, "only bits 0-15 are valid"},
        {"related complete",
         [](DDS_WriteParams_t *p) {
             p->related_sample_identity.writer_guid.value[0] = 1;
             p->related_sample_identity.sequence_number = {0, 5};
         },
         0, 0, true, nullptr},
        {"related zero GUID",
         [](DDS_WriteParams_t *p) {
             // A related identity needs both halves. A number without a GUID is refused here, a
             // GUID without a number in the next row, while leaving both unset passes, as the
             // fresh parameters show.
             p->related_sample_identity.sequence_number = {0, 5};
         },
         0, 0, false, "related_sample_identity"},
        {"related unknown number", [](DDS_WriteParams_t *p) { p->related_sample_identity.writer_guid.value[0] = 1; }, 0,
         0, false, "related_sample_identity"},
        {"xcdr2 handle, xcdr writer", [](DDS_WriteParams_t *p) { p->handle.isValid = 3; }, 0, 0, false,
         "Expected 'xcdr' instance handle"},
        {"xcdr handle, protected writer", [](DDS_WriteParams_t *p) { p->handle.isValid = 1; }, 0, 2, false,
         "Expected 'Secure' instance handle"},
        {"protected handle, plain writer", [](DDS_WriteParams_t *p) { p->handle.isValid = 4; }, 1, 0, false,
         "Expected 'Non-Secure' instance handle"},
        {"protected xcdr2 handle", [](DDS_WriteParams_t *p) { p->handle.isValid = 4; }, 1, 2, true, nullptr},
        {"timestamp nanosec",
         [](DDS_WriteParams_t *p) {
             // The nanosec part must stay below one second, so 1000000000 is the first value
             // refused.
             p->source_timestamp = {5, 1000000000u};
         },
         0, 0, false, "source_timestamp"},
        {"negative timestamp",
         [](DDS_WriteParams_t *p) {
             // The same nanosec passes once sec is -1, so the range rule does not apply to this
             // timestamp.
             p->source_timestamp = {-1, 1000000000u};
         },
         0, 0, true, nullptr},
    };
    for (const Case &c : cases) {
        DDS_WriteParams_t p;
        DDS_WriteParams_t_initialize(&p);
        c.change(&p);
        // Clearing the log for each row keeps a message of an earlier row from satisfying this
        // one.
        log_.clear();
        EXPECT_EQ(DDS_WriteParams_is_consistent(&p, c.xcdr2, c.mode) != 0, c.consistent) << c.what;
        if (c.message != nullptr) {
            EXPECT_TRUE(log_.contains(c.message)) << c.what;
        }
        DDS_WriteParams_t_finalize(&p);
    }
}

// Follows the parameters into the core's form and then brings the identity back. The core form
// points at the time and cookie passed in and at the handle inside params_, so those three must
// outlive its use.
TEST_F(WriteParamsTest, ConversionToTheCoreAndBack) {
    params_.related_sample_identity.writer_guid.value[3] = 9;
    params_.related_sample_identity.sequence_number = {0, 7};
    params_.source_timestamp = {10, 500000000u};
    params_.priority = 4;
    params_.flush_on_write = DDS_BOOLEAN_TRUE;
    params_.flag = 3;
    params_.related_reader_guid.value[15] = 1;
    params_.extra_value_2 = 22;
    int marker = 0;
    // The cookie holds the bytes of the pointer itself, hence the length of 8 expected below, the
    // size of a 64-bit pointer.
    ASSERT_TRUE(DDS_Cookie_from_pointer(&params_.cookie, &marker));

    PRESWriteParams core;
    ZUVNtpTime time;
    PRESSequenceOctet cookie;
    DDS_WriteParams_to_presentation_params(&params_, &core, &time, &cookie);
    EXPECT_EQ(core.hasRelatedIdentity, 1);
    // Each group of four GUID bytes forms one number with its highest byte first: byte 3 is the
    // low end of hostId, and byte 15 that of objectId.
    EXPECT_EQ(core.relatedIdentity.writerGuid.hostId, 9u);
    EXPECT_EQ(core.relatedIdentity.sequenceNumber.low, 7u);
    EXPECT_EQ(core.sourceTimestamp, &time);
    EXPECT_EQ(time.sec, 10);
    EXPECT_EQ(core.cookie, &cookie);
    EXPECT_EQ(cookie.length, 8u);
    EXPECT_EQ(reinterpret_cast<const void *>(core.handle), &params_.handle);
    EXPECT_EQ(core.priority, 4);
    EXPECT_EQ(core.flushOnWrite, 1);
    EXPECT_EQ(core.relatedReaderGuid.objectId, 1u);
    EXPECT_EQ(core.extraValue2, 22);

    // core still points at time from the first conversion, so an invalid timestamp has to set the
    // pointer to null rather than leave it alone.
    params_.source_timestamp = DDS_TIME_INVALID;
    DDS_WriteParams_to_presentation_params(&params_, &core, &time, &cookie);
    EXPECT_EQ(core.sourceTimestamp, nullptr);

    // The test sets the identity itself, as no write takes place. The first call must leave the
    // automatic identity in place, because it is replaced only when replace_automatic_values is
    // set.
    core.identity.writerGuid.objectId = 0x0102;
    core.identity.sequenceNumber = {0, 42};
    DDS_WriteParams_resolve_auto(&params_, &core);
    EXPECT_TRUE(DDS_SampleIdentity_equals(&params_.identity, &DDS_AUTO_SAMPLE_IDENTITY));
    params_.replace_automatic_values = DDS_BOOLEAN_TRUE;
    DDS_WriteParams_resolve_auto(&params_, &core);
    EXPECT_EQ(params_.identity.sequence_number.low, 42u);
    // 0x0102 is split again with the high byte first, giving 1 in byte 14 and 2 in byte 15.
    EXPECT_EQ(params_.identity.writer_guid.value[14], 1);
    EXPECT_EQ(params_.identity.writer_guid.value[15], 2);
}

TEST_F(WriteParamsTest, SampleInformationForms) {
    // core starts uninitialized, so the values checked next must come from the conversion: the
    // invalid timestamp, and a handle that has its full length of 16 but is not valid.
    PRESSampleInfo core;
    DDS_WriteParams_to_pres_sample_info(&params_, &core);
    EXPECT_EQ(core.sourceTimestamp.sec, -1);
    EXPECT_EQ(core.sourceTimestamp.nanosec, 0xffffffffu);
    EXPECT_EQ(core.instanceHandle.length, 16u);
    EXPECT_EQ(core.instanceHandle.isValid, 0u);

    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    info.sample_identity_guid.value[0] = 5;
    info.sample_identity_sequence_number = {1, 2};
    info.core_guid.value[0] = 77;  // the core's own: not an identity
    info.source_timestamp = {3, 4};
    info.flag = 6;
    info.topic_query_guid.value[1] = 8;
    info.related_reader_guid.value[3] = 4;
    info.core_extension.extra_value_1 = 11;
    params_.priority = 9;
    // Overwrites the fields that the sample information carries and keeps the others. The topic
    // query GUID lands in extra_guid, and the conversion below turns it back into a topic query
    // GUID.
    DDS_WriteParams_from_sample_info(&params_, &info);
    EXPECT_EQ(params_.identity.writer_guid.value[0], 5);
    EXPECT_EQ(params_.identity.sequence_number.high, 1);
    EXPECT_EQ(params_.flag, 6);
    EXPECT_EQ(params_.extra_guid.value[1], 8);
    EXPECT_EQ(params_.related_reader_guid.value[3], 4);
    EXPECT_EQ(params_.extra_value_1, 11);
    EXPECT_EQ(params_.priority, 9);  // not part of the information

    DDS_WriteParams_to_pres_sample_info(&params_, &core);
    // The one identity fills both the sample identity and the original publication.
    EXPECT_EQ(core.sampleIdentityGuid.value[0], 5);
    EXPECT_EQ(core.originalPublicationGuid.value[0], 5);
    EXPECT_EQ(core.originalPublicationSequenceNumber.low, 2u);
    EXPECT_EQ(core.sourceTimestamp.sec, 3);
    EXPECT_EQ(core.topicQueryGuid.value[1], 8);
    EXPECT_EQ(core.extension.extraValue1, 11);
}

TEST_F(WriteParamsTest, CopyIsDeepAndResetClears) {
    int marker = 0;
    ASSERT_TRUE(DDS_Cookie_from_pointer(&params_.cookie, &marker));
    params_.priority = 3;
    DDS_WriteParams_t copy;
    DDS_WriteParams_t_initialize(&copy);
    ASSERT_EQ(DDS_WriteParams_t_copy(&copy, &params_), &copy);
    EXPECT_TRUE(DDS_WriteParams_equals(&copy, &params_));
    // Separate buffers matter because both objects are finalized: with a shared one, the second
    // finalization would release it again.
    EXPECT_NE(copy.cookie.value.contiguous_buffer, params_.cookie.value.contiguous_buffer);
    DDS_WriteParams_reset(&copy);
    EXPECT_TRUE(DDS_WriteParams_equals(&copy, &DDS_WRITEPARAMS_DEFAULT));
    DDS_WriteParams_t_finalize(&copy);
}

TEST(AcknowledgmentTest, DefaultCopyAndEquality) {
    qolvtest::HeapCheck heap;
    DDS_AcknowledgmentInfo a, b;
    DDS_AcknowledgmentInfo_initialize(&a);
    DDS_AcknowledgmentInfo_initialize(&b);
    EXPECT_TRUE(DDS_AcknowledgmentInfo_equals(&a, &b));
    EXPECT_TRUE(DDS_InstanceHandle_equals(&a.subscription_handle, &DDS_HANDLE_NIL));
    // Flag and data change together, so the inequality below shows that at least one of them is
    // compared, not which.
    a.valid_response_data = DDS_BOOLEAN_TRUE;
    DDS_Octet data[] = {1, 2, 3};
    DDS_OctetSeq_from_array(&a.response_data.value, data, 3);
    EXPECT_FALSE(DDS_AcknowledgmentInfo_equals(&a, &b));
    ASSERT_EQ(DDS_AcknowledgmentInfo_copy(&b, &a), &b);
    EXPECT_TRUE(DDS_AcknowledgmentInfo_equals(&a, &b));
    DDS_AcknowledgmentInfo_finalize(&a);
    DDS_AcknowledgmentInfo_finalize(&b);
}

TEST(CoherentSetInfoTest, EqualityThroughTheCore) {
    // b has no initial value, so the copy must set each field that the comparison reads.
    DDS_CoherentSetInfo a = DDS_COHERENTSETINFO_DEFAULT, b;
    DDS_CoherentSetInfo_copy(&b, &a);
    EXPECT_TRUE(DDS_CoherentSetInfo_equals(&a, &b));
    // Two nulls are equal, while a null and a record are not.
    EXPECT_TRUE(DDS_CoherentSetInfo_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_CoherentSetInfo_equals(&a, nullptr));
    b.sequence_number_2.low = 3;
    EXPECT_FALSE(DDS_CoherentSetInfo_equals(&a, &b));

    // The fourth word of the GUID is 4; written with its high byte first, it shows up in the last
    // byte, 15.
    PRESOriginalWriterInfo original = {{1, 2, 3, 4}, {0, 99}};
    DDS_VirtualWriterInfo writer;
    DDS_VirtualWriterInfo_fromWriterHistoryOriginalWriterInfo(&writer, &original);
    EXPECT_EQ(writer.virtual_guid.value[15], 4);
    EXPECT_EQ(writer.virtual_sequence_number.low, 99u);
}

}  // namespace

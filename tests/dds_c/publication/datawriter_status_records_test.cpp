// The writer's status records: their equality and their conversions from
// and to the core's records, where the layouts differ.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c.h"
#include "qolvcore/pres_status.h"
#include "test_support.h"

namespace {

// These tests need no participant or writer: they fill a record by hand, convert it to or from the
// core's form and compare fields. Values are mostly chosen to differ from their neighbours, so a
// field copied to the wrong place shows up. Several tests convert into a record that already holds
// data, to prove that old contents are overwritten. This wrapper ties initialize and finalize to
// scope because the incompatible-QoS status carries a sequence, which then is released even when
// an assertion leaves the test early.
struct IncompatibleQos {
    DDS_OfferedIncompatibleQosStatus value;
    IncompatibleQos() { EXPECT_EQ(DDS_OfferedIncompatibleQosStatus_initialize(&value), DDS_RETCODE_OK); }
    ~IncompatibleQos() { DDS_OfferedIncompatibleQosStatus_finalize(&value); }
};

// Two nulls are equal and a null never equals a record. Freshly initialized records are equal as
// well, which requires initialize to set every field that the comparison reads.
TEST(WriterStatusRecordsTest, EqualityIsNullSafeAndInitializedRecordsAreNil) {
    DDS_PublicationMatchedStatus a;
    DDS_PublicationMatchedStatus b;
    ASSERT_EQ(DDS_PublicationMatchedStatus_initialize(&a), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PublicationMatchedStatus_initialize(&b), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PublicationMatchedStatus_equals(&a, &b));
    EXPECT_TRUE(DDS_InstanceHandle_equals(&a.last_subscription_handle, &DDS_HANDLE_NIL));
    EXPECT_TRUE(DDS_PublicationMatchedStatus_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_PublicationMatchedStatus_equals(&a, nullptr));
    // One differing field is enough to break equality.
    b.current_count_peak = 1;
    EXPECT_FALSE(DDS_PublicationMatchedStatus_equals(&a, &b));

    qolvtest::LogCapture log;
    // Null is refused here with a return code, whereas for equality it is an ordinary operand.
    EXPECT_EQ(DDS_LivelinessLostStatus_initialize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataWriterProtocolStatus_copy(nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("self"));
}

// Of the four slots filled, only those with a count above zero become list entries: reliability
// with 2 and durability with 1. Ownership at 0 and deadline at -4 are left out, so the list has
// two entries, in that order.
TEST(WriterStatusRecordsTest, IncompatibleQosKeepsPositiveSlotsInOrderAndNothingBeforeTheFirst) {
    PRESOfferedIncompatibleQosStatus core{};
    core.totalCount = 3;
    core.totalCountChange = 2;
    core.lastPolicyId = PRES_QOS_POLICY_ID_DURABILITY;
    core.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY] = {PRES_QOS_POLICY_ID_RELIABILITY, 2};
    core.policies[PRES_INCOMPATIBLE_QOS_SLOT_OWNERSHIP] = {PRES_QOS_POLICY_ID_OWNERSHIP, 0};
    core.policies[PRES_INCOMPATIBLE_QOS_SLOT_DURABILITY] = {PRES_QOS_POLICY_ID_DURABILITY, 1};
    // A negative count tells a check for "above zero" from one for "not zero".
    core.policies[PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE] = {PRES_QOS_POLICY_ID_DEADLINE, -4};

    IncompatibleQos status;
    ASSERT_EQ(DDS_OfferedIncompatibleQosStatus_from_presentation_status(&status.value, &core), DDS_RETCODE_OK);
    EXPECT_EQ(status.value.total_count, 3);
    EXPECT_EQ(status.value.total_count_change, 2);
    EXPECT_EQ(status.value.last_policy_id, DDS_DURABILITY_QOS_POLICY_ID);
    // Asserted rather than expected, because the lines below take references to elements 0 and 1.
    ASSERT_EQ(DDS_QosPolicyCountSeq_get_length(&status.value.policies), 2);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.value.policies, 0)->policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.value.policies, 0)->count, 2);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.value.policies, 1)->policy_id, DDS_DURABILITY_QOS_POLICY_ID);

    // Back to the core: each entry lands in its policy's slot.
    PRESOfferedIncompatibleQosStatus back{};
    ASSERT_EQ(DDS_OfferedIncompatibleQosStatus_to_presentation_status(&status.value, &back), DDS_RETCODE_OK);
    EXPECT_EQ(back.lastPolicyId, PRES_QOS_POLICY_ID_DURABILITY);
    EXPECT_EQ(back.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY].count, 2);
    // Durability was at index 1 of the list, so its count can get here only by way of its policy
    // id, not its position.
    EXPECT_EQ(back.policies[PRES_INCOMPATIBLE_QOS_SLOT_DURABILITY].count, 1);
    // The -4 was dropped on the way out, so this slot keeps the zero that back started with.
    EXPECT_EQ(back.policies[PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE].count, 0);

    // Before any incompatibility the slots say nothing, whatever they hold.
    core.lastPolicyId = PRES_QOS_POLICY_ID_INVALID;
    // The status still holds two entries from the first conversion, and the core still holds
    // positive counts. An empty result therefore shows that the invalid last policy id overrides
    // the slots and that old entries are cleared.
    ASSERT_EQ(DDS_OfferedIncompatibleQosStatus_from_presentation_status(&status.value, &core), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_length(&status.value.policies), 0);
}

// Covers independence of the copy from its source, and a destination that has no room for the
// list.
TEST(WriterStatusRecordsTest, IncompatibleQosCopyIsDeepAndAFailedListCopyIsReported) {
    IncompatibleQos source;
    const DDS_QosPolicyCount counts[] = {{DDS_RELIABILITY_QOS_POLICY_ID, 1}, {DDS_DEADLINE_QOS_POLICY_ID, 4}};
    ASSERT_TRUE(DDS_QosPolicyCountSeq_from_array(&source.value.policies, counts, 2));
    source.value.total_count = 5;
    IncompatibleQos copy;
    ASSERT_EQ(DDS_OfferedIncompatibleQosStatus_copy(&copy.value, &source.value), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_OfferedIncompatibleQosStatus_equals(&copy.value, &source.value));
    // Changed after the copy: the copy must keep its 4 while the source now has 9. The comparison
    // that follows then has to look into the elements, as both lists still have length 2.
    DDS_QosPolicyCountSeq_get_reference(&source.value.policies, 1)->count = 9;
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&copy.value.policies, 1)->count, 4);
    EXPECT_FALSE(DDS_OfferedIncompatibleQosStatus_equals(&copy.value, &source.value));

    // A loaned destination too short for the list cannot take it.
    DDS_QosPolicyCount room[1];
    IncompatibleQos loaned;
    // The loan has length 0 and room for 1, while the source list has 2 entries. A sequence on
    // loaned memory cannot grow, so the copy has to fail.
    ASSERT_TRUE(DDS_QosPolicyCountSeq_loan_contiguous(&loaned.value.policies, room, 0, 1));
    qolvtest::LogCapture log;
    EXPECT_NE(DDS_OfferedIncompatibleQosStatus_copy(&loaned.value, &source.value), DDS_RETCODE_OK);
    // The loan must be returned before the wrapper's destructor finalizes the sequence, because
    // the buffer is a local array that the sequence does not own.
    DDS_QosPolicyCountSeq_unloan(&loaned.value.policies);
}

// The core record names one event kind, derived as the index of the first event whose change is
// not zero. Changes of {0, 2, 1, 0} give 1, and {0, 0, -1, 3} give 2, since a negative change
// counts too.
TEST(WriterStatusRecordsTest, ReliableCacheChangedNamesTheFirstEventThatChanged) {
    struct Case {
        DDS_Long changes[4];
        // -1 stands for no event having changed.
        int32_t lastKind;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, -1}, {{1, 1, 0, 0}, 0}, {{0, 2, 1, 0}, 1}, {{0, 0, -1, 3}, 2}, {{0, 0, 0, 5}, 3},
    };
    for (const Case &c : cases) {
        DDS_ReliableWriterCacheChangedStatus status;
        ASSERT_EQ(DDS_ReliableWriterCacheChangedStatus_initialize(&status), DDS_RETCODE_OK);
        // Lets the loop reach the four separately named fields by index.
        DDS_ReliableWriterCacheEventCount *events[] = {&status.cache_event_0, &status.cache_event_1,
                                                       &status.cache_event_2, &status.cache_event_3};
        // Totals run from 10 to 13, so two events exchanged in either conversion would fail the
        // final comparison.
        for (int i = 0; i < 4; ++i) *events[i] = {10 + i, c.changes[i]};
        // Needs more than 32 bits, so narrowing in either direction would lose it.
        status.queue_cumulative_count = 1LL << 40;
        PRESPublicationReliableQueueStatus core{};
        DDS_ReliableWriterCacheChangedStatus_to_presentation_status(&status, &core);
        EXPECT_EQ(core.lastEventKind, c.lastKind);
        // Each event is labelled with its own index, whether or not it changed.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(core.event[i].kind, i);

        DDS_ReliableWriterCacheChangedStatus back;
        ASSERT_EQ(DDS_ReliableWriterCacheChangedStatus_initialize(&back), DDS_RETCODE_OK);
        DDS_ReliableWriterCacheChangedStatus_from_presentation_status(&back, &core);
        EXPECT_TRUE(DDS_ReliableWriterCacheChangedStatus_equals(&back, &status));
    }
}

// The current count of 5 and the peak of 9 differ, so copying by position instead of by meaning
// would be noticed.
TEST(WriterStatusRecordsTest, CacheStatusSwapsTheSampleCountAndItsPeak) {
    PRESDataWriterCacheStatus core{};
    core.sampleCount = 5;
    core.sampleCountPeak = 9;
    core.unregisteredInstanceCountPeak = 7;
    DDS_DataWriterCacheStatus status;
    ASSERT_EQ(DDS_DataWriterCacheStatus_initialize(&status), DDS_RETCODE_OK);
    DDS_DataWriterCacheStatus_from_presentation_status(&status, &core);
    EXPECT_EQ(status.sample_count, 5);
    EXPECT_EQ(status.sample_count_peak, 9);
    EXPECT_EQ(status.unregistered_instance_count_peak, 7);
    PRESDataWriterCacheStatus back{};
    DDS_DataWriterCacheStatus_to_presentation_status(&status, &back);
    // Comparing the raw bytes also covers the fields this test never sets: they were zero in core
    // and must come back as zero.
    EXPECT_EQ(std::memcmp(&back, &core, sizeof core), 0);
}

// The GUID is four 32-bit words, written into the handle's 16 octets with the highest octet first.
// 0x01020304 fills octets 0 to 3 as 01 02 03 04, and 0x000001C7 fills octets 12 to 15 as 00 00 01
// C7.
TEST(WriterStatusRecordsTest, ProtocolStatusHandlesCarryTheGuidBigEndianAndValidOnlyWhenSet) {
    PRESDataWriterProtocolStatus core{};
    core.pushedSampleCount = 4;
    core.sendWindowSize = 32;
    core.firstUnacknowledgedSampleSubscription = PRESGuid{0x01020304u, 0, 0, 0x000001C7u};
    core.firstUnelapsedKeepDurationSampleSequenceNumber = {1, 2};
    core.receivedNackFragmentBytes = 6;
    DDS_DataWriterProtocolStatus status;
    ASSERT_EQ(DDS_DataWriterProtocolStatus_initialize(&status), DDS_RETCODE_OK);
    DDS_DataWriterProtocolStatus_from_presentation_status(&status, &core);
    const DDS_InstanceHandle_t &handle = status.first_unacknowledged_sample_subscription_handle;
    EXPECT_EQ(handle.length, 16u);
    EXPECT_TRUE(handle.isValid);
    EXPECT_EQ(handle.value[0], 0x01);
    EXPECT_EQ(handle.value[3], 0x04);
    EXPECT_EQ(handle.value[14], 0x01);
    EXPECT_EQ(handle.value[15], 0xC7);
    EXPECT_EQ(status.send_window_size, 32);
    EXPECT_EQ(status.received_nack_fragment_bytes, 6);

    // An all-zero GUID is no handle; an invalid handle goes back as none.
    core.firstUnacknowledgedSampleSubscription = PRESGuid{};
    // The same status is used again, so the conversion has to clear the valid flag left by the
    // first GUID.
    DDS_DataWriterProtocolStatus_from_presentation_status(&status, &core);
    EXPECT_FALSE(status.first_unacknowledged_sample_subscription_handle.isValid);
    // A stray octet in an invalid handle. If the contents were converted regardless of the flag,
    // hostId would come back as 0x00005500 instead of 0.
    status.first_unacknowledged_sample_subscription_handle.value[2] = 0x55;
    PRESDataWriterProtocolStatus back{};
    DDS_DataWriterProtocolStatus_to_presentation_status(&status, &back);
    EXPECT_EQ(back.firstUnacknowledgedSampleSubscription.hostId, 0u);
    EXPECT_EQ(back.pushedSampleCount, 4);
}

// The per-destination record has fewer fields than the full status. Those without a counterpart
// must be reset, not left alone, so they are planted with 11, 12 and 13 first and expected to be 0
// afterwards.
TEST(WriterStatusRecordsTest, PerDestinationStatusCountsOnlyWhatIsSentThere) {
    PRESMatchedDestinationDataWriterProtocolStatus core{};
    core.pushedSampleCount = 3;
    core.pulledSampleBytesChange = 8;
    core.sentGapBytes = 2;
    core.receivedNackFragmentCount = 1;
    DDS_DataWriterProtocolStatus status;
    ASSERT_EQ(DDS_DataWriterProtocolStatus_initialize(&status), DDS_RETCODE_OK);
    status.received_ack_count = 11;
    status.rejected_sample_count = 12;
    status.send_window_size = 13;
    status.first_unacknowledged_sample_subscription_handle.isValid = 1;
    DDS_DataWriterProtocolStatus_from_matched_destination_presentation_status(&status, &core);
    EXPECT_EQ(status.pushed_sample_count, 3);
    EXPECT_EQ(status.pulled_sample_bytes_change, 8);
    EXPECT_EQ(status.sent_gap_bytes, 2);
    EXPECT_EQ(status.received_nack_fragment_count, 1);
    EXPECT_EQ(status.received_ack_count, 0);
    EXPECT_EQ(status.rejected_sample_count, 0);
    EXPECT_EQ(status.send_window_size, 0);
    EXPECT_FALSE(status.first_unacknowledged_sample_subscription_handle.isValid);
    // A sequence number that is not available is not zero: both halves have all bits set, which
    // read as one 64-bit number is -1.
    EXPECT_EQ(status.last_available_sample_sequence_number.high, -1);
    EXPECT_EQ(status.last_available_sample_sequence_number.low, 0xffffffffu);
}

// A null record still prints its heading, followed by NULL. The second half passes a null
// description instead, which must not stop the fields from being printed.
TEST(WriterStatusRecordsTest, PrintOfANullRecordSaysSo) {
    qolvtest::LogCapture log;
    DDS_DataWriterCacheStatus_printI(nullptr, "cache", 0);
    EXPECT_TRUE(log.contains("cache:"));
    EXPECT_TRUE(log.contains("NULL"));
    log.clear();
    DDS_DataWriterCacheStatus status;
    ASSERT_EQ(DDS_DataWriterCacheStatus_initialize(&status), DDS_RETCODE_OK);
    status.sample_count = 3;
    DDS_DataWriterCacheStatus_printI(&status, nullptr, 1);
    const auto messages = log.messages();
    // Guards the indexing below. Message 0 comes before the fields, which start at message 1.
    ASSERT_GE(messages.size(), 3u);
    // The colon keeps this from matching the sample_count_peak line.
    EXPECT_NE(messages[1].text.find("sample_count: 3"), std::string::npos);
    EXPECT_NE(messages[2].text.find("sample_count_peak"), std::string::npos);
}

}  // namespace

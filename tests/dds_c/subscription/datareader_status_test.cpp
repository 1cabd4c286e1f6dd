// The data reader's status records: their conversions to and from the
// core's records, the reason tables, equality and the owned policy list.
#include <gtest/gtest.h>

#include <cstring>

#include "dds_c/dds_c.h"
#include "qolvcore/pres_status.h"
#include "test_support.h"

namespace {

// The first loop sends each pair through both conversions and expects the core reason back. The
// two sides number their reasons differently, so the conversion needs a table rather than a cast:
// core 4 is a known reason, while 4 as a public kind is unknown and makes the way back fail.
TEST(DataReaderStatusTest, SampleRejectedReasonsMapBothWaysAndUnknownOnesFail) {
    struct Case {
        int32_t core;
        DDS_SampleRejectedStatusKind reason;
    };
    const Case mapped[] = {{0, DDS_NOT_REJECTED},
                           {1, DDS_REJECTED_BY_INSTANCES_LIMIT},
                           {2, DDS_REJECTED_BY_SAMPLES_LIMIT},
                           {3, DDS_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT},
                           {4, DDS_REJECTED_BY_REMOTE_WRITERS_LIMIT},
                           {5, DDS_REJECTED_BY_REMOTE_WRITERS_PER_INSTANCE_LIMIT},
                           {6, DDS_REJECTED_BY_SAMPLES_PER_REMOTE_WRITER_LIMIT}};
    for (const Case &c : mapped) {
        // Besides the reason, the record carries a total of 7 and a handle with a marked first
        // byte, so a conversion that handles just the reason is caught too.
        PRESSampleRejectedStatus core{7, 2, c.core, {}};
        core.lastInstanceHandle.keyHash[0] = 0xAB;
        core.lastInstanceHandle.length = 16;
        core.lastInstanceHandle.isValid = 1;
        DDS_SampleRejectedStatus status = DDS_SampleRejectedStatus_INITIALIZER;
        EXPECT_EQ(DDS_SampleRejectedStatus_from_presentation_status(&status, &core), 0) << c.core;
        EXPECT_EQ(status.last_reason, c.reason);
        EXPECT_EQ(status.total_count, 7);
        EXPECT_EQ(status.last_instance_handle.value[0], 0xAB);
        PRESSampleRejectedStatus back{};
        EXPECT_EQ(DDS_SampleRejectedStatus_to_presentation_status(&status, &back), 0);
        EXPECT_EQ(back.lastReason, c.core);
        // The handle is compared byte for byte, so the key hash, the length and the valid flag
        // must survive both conversions.
        EXPECT_EQ(std::memcmp(&back.lastInstanceHandle, &core.lastInstanceHandle, sizeof(back.lastInstanceHandle)), 0);
    }
    // The capture starts after the known reasons have been tried, so the message looked for at the
    // end can come only from the unknown ones below.
    qolvtest::LogCapture log;
    // These two values sit just outside the table, one above its last entry 6 and one below its
    // first entry 0.
    for (int32_t unknown : {7, -1}) {
        PRESSampleRejectedStatus core{3, 1, unknown, {}};
        DDS_SampleRejectedStatus status = DDS_SampleRejectedStatus_INITIALIZER;
        // Starting from a real reason shows that a failed conversion overwrites the field with
        // DDS_NOT_REJECTED instead of leaving the old value.
        status.last_reason = DDS_REJECTED_BY_SAMPLES_LIMIT;
        EXPECT_NE(DDS_SampleRejectedStatus_from_presentation_status(&status, &core), 0);
        EXPECT_EQ(status.last_reason, DDS_NOT_REJECTED);
        // An unknown reason spoils the return value but not the counts: the total of 3 is still
        // converted.
        EXPECT_EQ(status.total_count, 3);
    }
    DDS_SampleRejectedStatus status = DDS_SampleRejectedStatus_INITIALIZER;
    // The cast makes a public kind that has no core counterpart. The conversion reports failure
    // and falls back to the samples limit reason, not to zero.
    status.last_reason = static_cast<DDS_SampleRejectedStatusKind>(4);
    PRESSampleRejectedStatus back{};
    EXPECT_NE(DDS_SampleRejectedStatus_to_presentation_status(&status, &back), 0);
    EXPECT_EQ(back.lastReason, PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT);
    EXPECT_TRUE(log.contains("SampleRejectedStatus (unknown kind)"));
}

// Unlike the rejected reasons, lost reasons keep their number across the conversion. The samples
// 0, 13 and 16 come through unchanged, and 17 is refused.
TEST(DataReaderStatusTest, SampleLostReasonsOutsideTheRangeBecomeNotLost) {
    for (int32_t reason : {0, 13, 16}) {
        PRESSampleLostStatus core{4, 1, reason};
        DDS_SampleLostStatus status = DDS_SampleLostStatus_INITIALIZER;
        EXPECT_EQ(DDS_SampleLostStatus_from_presentation_status(&status, &core), 0);
        EXPECT_EQ(static_cast<int32_t>(status.last_reason), reason);
    }
    qolvtest::LogCapture log;
    // This is one past the largest value accepted above, so it pins the upper end of the range.
    PRESSampleLostStatus core{4, 1, 17};
    DDS_SampleLostStatus status = DDS_SampleLostStatus_INITIALIZER;
    EXPECT_NE(DDS_SampleLostStatus_from_presentation_status(&status, &core), 0);
    EXPECT_EQ(status.last_reason, DDS_NOT_LOST);
    // As with rejected samples, the counts are filled in even though the call reports failure.
    EXPECT_EQ(status.total_count, 4);
    EXPECT_TRUE(log.contains("SampleLostStatus (unknown kind)"));
}

// The core keeps one slot per policy, while the public record lists policies in a sequence. The
// conversion must pick out the slots with a count, and on the way back put each entry into its own
// slot.
TEST(DataReaderStatusTest, IncompatibleQosListsOnlyCountedPoliciesAndNoneWithoutALastPolicy) {
    PRESRequestedIncompatibleQosStatus core{};
    core.totalCount = 3;
    core.totalCountChange = 1;
    core.lastPolicyId = PRES_QOS_POLICY_ID_RELIABILITY;
    // Two slots get counts, 2 and 1, and the others stay zero from the value initialization. The
    // public list must therefore have length 2, not the size of the slot array.
    core.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY] = {PRES_QOS_POLICY_ID_RELIABILITY, 2};
    core.policies[PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE] = {PRES_QOS_POLICY_ID_DEADLINE, 1};

    DDS_RequestedIncompatibleQosStatus status;
    // This record owns a sequence, so it is initialized by call and must be finalized at the end.
    // The checks are fatal because the following lines use the list.
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_initialize(&status), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_from_presentation_status(&status, &core), 0);
    EXPECT_EQ(status.total_count, 3);
    EXPECT_EQ(status.last_policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    ASSERT_EQ(DDS_QosPolicyCountSeq_get_length(&status.policies), 2);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.policies, 0)->policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.policies, 0)->count, 2);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.policies, 1)->policy_id, DDS_DEADLINE_QOS_POLICY_ID);

    // The target starts at zero, so the ownership slot, which is not in the list, must still read
    // 0 after the counts 2 and 1 have been put in place.
    PRESRequestedIncompatibleQosStatus back{};
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_to_presentation_status(&status, &back), 0);
    EXPECT_EQ(back.lastPolicyId, PRES_QOS_POLICY_ID_RELIABILITY);
    EXPECT_EQ(back.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY].count, 2);
    EXPECT_EQ(back.policies[PRES_INCOMPATIBLE_QOS_SLOT_DEADLINE].count, 1);
    EXPECT_EQ(back.policies[PRES_INCOMPATIBLE_QOS_SLOT_OWNERSHIP].count, 0);

    // A copy owns its own list and compares equal until it changes.
    DDS_RequestedIncompatibleQosStatus copy;
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_initialize(&copy), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_copy(&copy, &status), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_RequestedIncompatibleQosStatus_equals(&copy, &status));
    // Changing the count from 1 to 5 in the copy tests two things at once. With a shared list both
    // records would change and still be equal, and an equality that skipped the list entries would
    // also miss the difference.
    DDS_QosPolicyCountSeq_get_reference(&copy.policies, 1)->count = 5;
    EXPECT_FALSE(DDS_RequestedIncompatibleQosStatus_equals(&copy, &status));

    // The slots still hold their counts of 2 and 1; only the last policy is now invalid. That
    // alone must empty the list, and since the same record is reused, its two earlier entries must
    // go.
    core.lastPolicyId = PRES_QOS_POLICY_ID_INVALID;
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_from_presentation_status(&status, &core), 0);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_length(&status.policies), 0);
    EXPECT_EQ(DDS_RequestedIncompatibleQosStatus_finalize(&copy), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_RequestedIncompatibleQosStatus_finalize(&status), DDS_RETCODE_OK);
}

// A copy that runs out of memory must return an error code and leave the target fit for another
// attempt.
TEST(DataReaderStatusTest, IncompatibleQosCopyReportsAPolicyListItCannotCopy) {
    DDS_RequestedIncompatibleQosStatus source;
    DDS_RequestedIncompatibleQosStatus copy;
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_initialize(&source), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_initialize(&copy), DDS_RETCODE_OK);
    // The source needs entries because the target starts empty: copying four of them forces an
    // allocation, which is the step made to fail below.
    ASSERT_TRUE(DDS_QosPolicyCountSeq_set_maximum(&source.policies, 4));
    ASSERT_TRUE(DDS_QosPolicyCountSeq_set_length(&source.policies, 4));
    {
        qolvtest::LogCapture log;
        // The forced failure ends with this block, so the second copy allocates normally.
        qolvtest::FailAllocation fail(1);
        EXPECT_EQ(DDS_RequestedIncompatibleQosStatus_copy(&copy, &source), DDS_RETCODE_OUT_OF_RESOURCES);
    }
    // The target is the same record that has just failed, which shows that the failure left it
    // usable.
    EXPECT_EQ(DDS_RequestedIncompatibleQosStatus_copy(&copy, &source), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_length(&copy.policies), 4);
    DDS_RequestedIncompatibleQosStatus_finalize(&copy);
    DDS_RequestedIncompatibleQosStatus_finalize(&source);
}

// Operations with a return code answer a null argument with DDS_RETCODE_BAD_PARAMETER. Equality
// has no code to return, so it gives null a meaning: two nulls are equal, and a null never equals
// a record.
TEST(DataReaderStatusTest, ValueOperationsRejectNullsAndEqualityHoldsTwoNullsEqual) {
    qolvtest::LogCapture log;
    DDS_SubscriptionMatchedStatus matched = DDS_SubscriptionMatchedStatus_INITIALIZER;
    EXPECT_EQ(DDS_SubscriptionMatchedStatus_initialize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_SubscriptionMatchedStatus_copy(&matched, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_LivelinessChangedStatus_finalize(nullptr), DDS_RETCODE_BAD_PARAMETER);
    // This is the name of the argument that was null in the copy above.
    EXPECT_TRUE(log.contains("source"));
    EXPECT_TRUE(DDS_SubscriptionMatchedStatus_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_SubscriptionMatchedStatus_equals(&matched, nullptr));
    EXPECT_TRUE(DDS_DataReaderCacheStatus_equals(nullptr, nullptr));
}

TEST(DataReaderStatusTest, MatchedLivelinessAndDeadlineRecordsKeepEveryField) {
    // The values follow the core's field order: total 5, its change 1, current 2, peak 3 and
    // current change -1. They all differ, so two swapped fields would show.
    PRESSubscriptionMatchStatus matched{5, 1, 2, 3, -1, {}};
    matched.lastPublicationHandle.keyHash[15] = 9;
    matched.lastPublicationHandle.length = 16;
    matched.lastPublicationHandle.isValid = 1;
    DDS_SubscriptionMatchedStatus status = DDS_SubscriptionMatchedStatus_INITIALIZER;
    DDS_SubscriptionMatchedStatus_from_presentation_status(&status, &matched);
    EXPECT_EQ(status.total_count, 5);
    EXPECT_EQ(status.current_count, 2);
    EXPECT_EQ(status.current_count_peak, 3);
    EXPECT_EQ(status.current_count_change, -1);
    EXPECT_EQ(status.last_publication_handle.value[15], 9);
    PRESSubscriptionMatchStatus matchedBack{};
    DDS_SubscriptionMatchedStatus_to_presentation_status(&status, &matchedBack);
    // Comparing the whole record also covers the total's change of 1, which has no check of its
    // own above.
    EXPECT_EQ(std::memcmp(&matchedBack, &matched, sizeof(matched)), 0);

    // Alive is 1 and not alive is 2, with changes of -1 and 1, as when one writer goes from alive
    // to not alive.
    PRESLivelinessChangedStatus liveliness{1, 2, -1, 1, 0, {}};
    liveliness.lastHandle.isValid = 1;
    DDS_LivelinessChangedStatus alive = DDS_LivelinessChangedStatus_INITIALIZER;
    DDS_LivelinessChangedStatus_from_presentation_status(&alive, &liveliness);
    EXPECT_EQ(alive.alive_count, 1);
    EXPECT_EQ(alive.not_alive_count, 2);
    EXPECT_EQ(alive.alive_count_change, -1);
    EXPECT_EQ(alive.not_alive_count_change, 1);
    EXPECT_EQ(alive.last_publication_handle.isValid, 1u);

    PRESRequestedDeadlineMissedStatus deadline{4, 4, {}};
    DDS_RequestedDeadlineMissedStatus missed = DDS_RequestedDeadlineMissedStatus_INITIALIZER;
    DDS_RequestedDeadlineMissedStatus_from_presentation_status(&missed, &deadline);
    EXPECT_EQ(missed.total_count, 4);
    EXPECT_EQ(missed.total_count_change, 4);
}

// Every count gets its own number, so a count mapped to the wrong neighbour shows up as a wrong
// value.
TEST(DataReaderStatusTest, CacheCountsMapByNameAroundTheCoreOnlyCount) {
    PRESDataReaderCacheStatus core{};
    // The loop treats the record as 22 consecutive 64-bit counts starting at sampleCount, so the
    // field at position i holds 100 + i. Adding or moving a field in the core record shifts the
    // numbers expected below; the last one, position 21, gives 121.
    int64_t *fields = &core.sampleCount;
    for (int i = 0; i < 22; ++i) fields[i] = 100 + i;
    DDS_DataReaderCacheStatus status = DDS_DataReaderCacheStatus_INITIALIZER;
    DDS_DataReaderCacheStatus_from_presentation_status(&status, &core);
    EXPECT_EQ(status.sample_count, 100);
    EXPECT_EQ(status.sample_count_peak, 101);
    EXPECT_EQ(status.content_filter_dropped_sample_count, 103);
    EXPECT_EQ(status.old_source_timestamp_dropped_sample_count, 105);
    EXPECT_EQ(status.ownership_dropped_sample_count, 107);
    EXPECT_EQ(status.expired_dropped_sample_count, 108);
    EXPECT_EQ(status.compressed_sample_count, 121);
    PRESDataReaderCacheStatus back{};
    // The loan count has no public field, so the conversion has nothing to write there. The marker
    // -5 must still be present afterwards.
    back.samplesOnLoanCount = -5;
    DDS_DataReaderCacheStatus_to_presentation_status(&status, &back);
    EXPECT_EQ(back.samplesOnLoanCount, -5);
    // With the one count that cannot make the trip filled in by hand, the whole-record comparison
    // checks all the others.
    back.samplesOnLoanCount = core.samplesOnLoanCount;
    EXPECT_EQ(std::memcmp(&back, &core, sizeof(core)), 0);
}

// Two core records are tried, and each lacks different fields. What a record lacks must come back
// as zero or as the unknown sequence number.
TEST(DataReaderStatusTest, ProtocolRecordsRoundTripExceptWhatTheCoreRecordLacks) {
    DDS_DataReaderProtocolStatus status = DDS_DataReaderProtocolStatus_INITIALIZER;
    DDS_LongLong next = 1;
    // Numbering the fields 1, 2, 3 and so on makes a crossed pair visible. The walk relies on the
    // counts lying next to each other between the two named fields, and the second loop carries
    // the numbering on after the sequence numbers.
    for (DDS_LongLong *f = &status.received_sample_count; f <= &status.rejected_sample_count_change; ++f) *f = next++;
    status.first_available_sample_sequence_number = {0, 5};
    status.last_available_sample_sequence_number = {0, 9};
    status.last_committed_sample_sequence_number = {0, 8};
    status.uncommitted_sample_count = 2;
    for (DDS_LongLong *f = &status.out_of_range_rejected_sample_count; f <= &status.sent_nack_fragment_bytes; ++f) {
        *f = next++;
    }

    PRESDataReaderProtocolStatus core{};
    DDS_DataReaderProtocolStatus_to_presentation_status(&status, &core);
    DDS_DataReaderProtocolStatus wide = DDS_DataReaderProtocolStatus_INITIALIZER;
    DDS_DataReaderProtocolStatus_from_presentation_status(&wide, &core);
    // The expected record is the source minus what the core's reader record cannot hold: the
    // reserved counts, the three sequence numbers and the uncommitted count.
    DDS_DataReaderProtocolStatus expected = status;
    expected.reserved_sample_count = expected.reserved_sample_count_change = 0;
    expected.reserved_sample_bytes = expected.reserved_sample_bytes_change = 0;
    expected.first_available_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    expected.last_available_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    expected.last_committed_sample_sequence_number = DDS_SEQUENCE_NUMBER_UNKNOWN;
    expected.uncommitted_sample_count = 0;
    EXPECT_TRUE(DDS_DataReaderProtocolStatus_equals(&wide, &expected));
    EXPECT_EQ(wide.sent_nack_fragment_bytes, status.sent_nack_fragment_bytes);

    PRESMatchedPublicationDataReaderProtocolStatus perWriter{};
    DDS_DataReaderProtocolStatus_to_matched_publication_presentation_status(&status, &perWriter);
    DDS_DataReaderProtocolStatus matched = DDS_DataReaderProtocolStatus_INITIALIZER;
    DDS_DataReaderProtocolStatus_from_matched_publication_presentation_status(&matched, &perWriter);
    // The record kept per matched writer does hold the sequence numbers and the uncommitted count,
    // so these are put back into the expectation. The reserved counts stay zero, since this record
    // lacks them too.
    expected.first_available_sample_sequence_number = status.first_available_sample_sequence_number;
    expected.last_available_sample_sequence_number = status.last_available_sample_sequence_number;
    expected.last_committed_sample_sequence_number = status.last_committed_sample_sequence_number;
    expected.uncommitted_sample_count = 2;
    EXPECT_TRUE(DDS_DataReaderProtocolStatus_equals(&matched, &expected));
}

}  // namespace

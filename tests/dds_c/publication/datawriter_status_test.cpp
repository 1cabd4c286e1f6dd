// A writer's statuses as the engine keeps them: matching, incompatible
// QoS and deadlines, read through the getters and the listener, and the
// test setters that plant a value.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_support.h"
#include "writer_fixture.h"
#include "eventually.h"

namespace {

using namespace std::chrono_literals;
using writertest::ReaderQos;
using writertest::WriterQos;

using qolvtest::eventually;

// Matches, incompatibilities and missed deadlines come about in the background, so the tests poll
// with eventually instead of checking at once. Where a change count matters afterwards, the poll
// uses the _ex getter with FALSE, because the plain getter would reset it. The listener test uses
// this struct to carry what the callback saw back to the test's thread, hence the atomics. The
// setters ending in T plant a status directly, with no need to provoke the event behind it.
struct Matched {
    std::atomic<int> calls{0};
    // Starts at -1, which cannot be confused with a count of matched readers.
    std::atomic<DDS_Long> currentCount{-1};
    std::atomic<bool> onWritersThread{false};
    // Not atomic, so it has to be set before the writer and its listener exist; the callback only
    // reads it.
    std::thread::id writersThread;
};

// The call counter is raised last. The test waits for it to leave zero, so by then the count and
// the thread flag are already stored; raising it earlier would let the test read them too soon.
void onMatchedRecordingThread(void *data, DDS_DataWriter *, const DDS_PublicationMatchedStatus *status) {
    auto *matched = static_cast<Matched *>(data);
    matched->currentCount = status->current_count;
    if (std::this_thread::get_id() == matched->writersThread) matched->onWritersThread = true;
    ++matched->calls;
}

class DataWriterStatusTest : public writertest::WriterTest {};

// The reader is created after the writer, so the match happens while the listener is already in
// place. The callback has to come from a thread other than the one that created both.
TEST_F(DataWriterStatusTest, MatchingAReaderCallsTheListenerOnAnotherThreadWithCurrentCountOne) {
    Matched matched;
    matched.writersThread = std::this_thread::get_id();
    DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
    listener.listener_data = &matched;
    listener.on_publication_matched = onMatchedRecordingThread;
    DDS_DataWriter *w = writer(keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, &listener, DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(reader(keyedTopic), nullptr);
    ASSERT_TRUE(eventually([&] { return matched.calls.load() > 0; }));
    EXPECT_EQ(matched.currentCount.load(), 1);
    EXPECT_FALSE(matched.onWritersThread.load());
}

// With one reader matched, repeated _ex reads keep returning a change of 1. The first plain read
// also returns 1 and then clears it, so the second returns 0, while the total and current counts
// stay at 1.
TEST_F(DataWriterStatusTest, OnlyThePlainGetterResetsTheChangeCounts) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(reader(keyedTopic), nullptr);
    DDS_PublicationMatchedStatus status;
    ASSERT_EQ(DDS_PublicationMatchedStatus_initialize(&status), DDS_RETCODE_OK);
    // Polling with the plain getter would use up the change count that the rest of the test
    // examines.
    ASSERT_TRUE(eventually([&] {
        return DDS_DataWriter_get_publication_matched_status_ex(w, &status, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
               status.current_count == 1;
    }));
    // Twice, because only the second pass can show that the first did not reset the count.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DDS_DataWriter_get_publication_matched_status_ex(w, &status, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
        EXPECT_EQ(status.current_count_change, 1);
    }
    ASSERT_EQ(DDS_DataWriter_get_publication_matched_status(w, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.current_count_change, 1);
    ASSERT_EQ(DDS_DataWriter_get_publication_matched_status(w, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.current_count_change, 0);
    EXPECT_EQ(status.total_count, 1);
    EXPECT_EQ(status.current_count, 1);
}

// A best-effort writer offers less than a reliable reader requests, so the two must not match, and
// the writer is told which policy stood in the way.
TEST_F(DataWriterStatusTest, ABestEffortWriterOffersAReliableReaderIncompatibleReliability) {
    WriterQos writerQos;
    ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &writerQos.value), DDS_RETCODE_OK);
    writerQos.value.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    DDS_DataWriter *w = writer(keyedTopic, &writerQos.value);
    ASSERT_NE(w, nullptr);
    ReaderQos readerQos;
    ASSERT_EQ(DDS_DataReaderQos_copy(&readerQos.value, &DDS_DATAREADER_QOS_DEFAULT), DDS_RETCODE_OK);
    // Both reliability kinds are set explicitly, so the conflict does not depend on the defaults.
    readerQos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    ASSERT_NE(reader(keyedTopic, &readerQos.value), nullptr);

    DDS_OfferedIncompatibleQosStatus status;
    ASSERT_EQ(DDS_OfferedIncompatibleQosStatus_initialize(&status), DDS_RETCODE_OK);
    EXPECT_TRUE(eventually([&] {
        return DDS_DataWriter_get_offered_incompatible_qos_status_ex(w, &status, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK &&
               status.total_count == 1;
    }));
    EXPECT_EQ(status.last_policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    ASSERT_EQ(DDS_QosPolicyCountSeq_get_length(&status.policies), 1);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.policies, 0)->policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.policies, 0)->count, 1);
    DDS_PublicationMatchedStatus matched;
    ASSERT_EQ(DDS_PublicationMatchedStatus_initialize(&matched), DDS_RETCODE_OK);
    // Read after the incompatibility has been reported, so a zero means that the reader was turned
    // down, not that it is yet to be discovered.
    ASSERT_EQ(DDS_DataWriter_get_publication_matched_status(w, &matched), DDS_RETCODE_OK);
    EXPECT_EQ(matched.current_count, 0);
    DDS_OfferedIncompatibleQosStatus_finalize(&status);
}

// Deadlines are tracked per instance, so one sample is written to give the writer an instance, and
// then it stays silent until the period has passed.
TEST_F(DataWriterStatusTest, AWriterSilentPastItsDeadlineMissesIt) {
    WriterQos writerQos;
    ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &writerQos.value), DDS_RETCODE_OK);
    // The second field is nanoseconds, so the period is 100 ms.
    writerQos.value.deadline.period = DDS_Duration_t{0, 100000000};
    DDS_DataWriter *w = writer(keyedTopic, &writerQos.value);
    ASSERT_NE(w, nullptr);
    DDS_KeyedStringDataWriter *typed = DDS_KeyedStringDataWriter_narrow(w);
    DDS_KeyedString sample{const_cast<char *>("key"), const_cast<char *>("value")};
    ASSERT_EQ(DDS_KeyedStringDataWriter_write(typed, &sample, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    DDS_OfferedDeadlineMissedStatus status;
    ASSERT_EQ(DDS_OfferedDeadlineMissedStatus_initialize(&status), DDS_RETCODE_OK);
    EXPECT_TRUE(eventually([&] {
        // At least one, not exactly one, as further periods can pass between polls. The plain
        // getter is fine here because it resets the change count and not the total.
        return DDS_DataWriter_get_offered_deadline_missed_status(w, &status) == DDS_RETCODE_OK &&
               status.total_count >= 1;
    }));
    EXPECT_TRUE(status.last_instance_handle.isValid);
}

// On a disabled writer the liveliness setter is refused while the cache setter works. After
// enabling, the same liveliness call succeeds, so being disabled was the only reason for the
// refusal.
TEST_F(DataWriterStatusTest, PlantedStatusesReadBackAndOnlyStandardSettersNeedAnEnabledWriter) {
    DDS_PublisherQos publisherQos;
    ASSERT_EQ(DDS_PublisherQos_initialize(&publisherQos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(participant, &publisherQos), DDS_RETCODE_OK);
    publisherQos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_Publisher *holding =
        DDS_DomainParticipant_create_publisher(participant, &publisherQos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_PublisherQos_finalize(&publisherQos);
    ASSERT_NE(holding, nullptr);
    DDS_DataWriter *w = DDS_Publisher_create_datawriter(holding, keyedTopic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                        DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);

    // Total 4, change 2: the two differ so the reads at the end can tell which of them was reset.
    const DDS_LivelinessLostStatus lost{4, 2};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriter_set_liveliness_lost_statusT(w, &lost), DDS_RETCODE_NOT_ENABLED);
    DDS_DataWriterCacheStatus cache;
    ASSERT_EQ(DDS_DataWriterCacheStatus_initialize(&cache), DDS_RETCODE_OK);
    cache.sample_count = 3;
    cache.sample_count_peak = 8;
    EXPECT_EQ(DDS_DataWriter_set_datawriter_cache_statusT(w, &cache), DDS_RETCODE_OK);
    DDS_DataWriterCacheStatus readBack;
    ASSERT_EQ(DDS_DataWriter_get_datawriter_cache_status(w, &readBack), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataWriterCacheStatus_equals(&readBack, &cache));

    ASSERT_EQ(DDS_Entity_enable(DDS_DataWriter_as_entity(w)), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriter_set_liveliness_lost_statusT(w, &lost), DDS_RETCODE_OK);
    DDS_LivelinessLostStatus got;
    // Reading without a reset leaves the planted change of 2 for the plain getter. That returns 2
    // and clears it, and the next read gives 0 with the total still at 4.
    ASSERT_EQ(DDS_DataWriter_get_liveliness_lost_status_ex(w, &got, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_LivelinessLostStatus_equals(&got, &lost));
    ASSERT_EQ(DDS_DataWriter_get_liveliness_lost_status(w, &got), DDS_RETCODE_OK);
    EXPECT_EQ(got.total_count_change, 2);
    ASSERT_EQ(DDS_DataWriter_get_liveliness_lost_status(w, &got), DDS_RETCODE_OK);
    EXPECT_EQ(got.total_count_change, 0);
    EXPECT_EQ(got.total_count, 4);
}

// The first call has both a null status and an invalid handle, and only the status may be named in
// the log, which fixes the order of the checks.
TEST_F(DataWriterStatusTest, PerSubscriptionGettersCheckTheStatusThenTheHandle) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    DDS_DataWriterProtocolStatus status;
    ASSERT_EQ(DDS_DataWriterProtocolStatus_initialize(&status), DDS_RETCODE_OK);
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    handle.value[15] = 0x07;  // octets that could name a reader, but not valid
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataWriter_get_matched_subscription_datawriter_protocol_status(w, nullptr, &handle),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: status"));
    EXPECT_FALSE(log.contains("subscription_handle"));
    // With a proper status the handle is looked at. Its octets are not all zero, but the valid
    // flag is unset and that alone decides.
    EXPECT_EQ(DDS_DataWriter_get_matched_subscription_datawriter_protocol_status(w, &status, &handle),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: subscription_handle"));
    // A valid handle of no matched reader: the core has nothing to give.
    handle.isValid = 1;
    EXPECT_EQ(DDS_DataWriter_get_matched_subscription_datawriter_protocol_status(w, &status, &handle),
              DDS_RETCODE_ERROR);
    // The writer's overall status can still be read, so the error above came from the handle and
    // not from the writer.
    EXPECT_EQ(DDS_DataWriter_get_datawriter_protocol_status(w, &status), DDS_RETCODE_OK);
}

}  // namespace

// Reader, subscriber and participant listeners over a string writer and
// reader of one participant: the callbacks arrive on the listener thread,
// what may be called from them, which listener takes a status, and the
// reader's status getters.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dds_sample_road.h"
#include "dds_c/dds_c.h"
#include "infrastructure/untyped_endpoint.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// What the callbacks saw; the test waits on it.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    int dataAvailable = 0;
    int dataOnReaders = 0;
    int deadlineMissed = 0;
    int livelinessChanged = 0;
    int matched = 0;
    std::thread::id thread;
    DDS_ReturnCode_t deleteResult = DDS_RETCODE_OK;
    DDS_Long taken = -1;
    DDS_ReturnCode_t notifyResult = DDS_RETCODE_ERROR;
    DDS_LivelinessChangedStatus liveliness = DDS_LivelinessChangedStatus_INITIALIZER;

    template <typename Done>
    bool waitFor(Done done, std::chrono::milliseconds timeout = 5000ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return done(*this); });
    }
    template <typename Change>
    void note(Change change) {
        std::lock_guard<std::mutex> lock(mutex);
        change(*this);
        changed.notify_all();
    }
};

// Takes everything the reader holds on loan and gives it back: the count
// taken, 0 for no data, -1 on failure.
DDS_Long takeAllAndReturn(DDS_DataReader *reader) {
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead out =
        qolvtest::untypedReadOrTake(reader, &infos, {.take = true, .sampleSize = sizeof(char *)});
    if (out.rc == DDS_RETCODE_OK && out.isLoan) DDS_DataReader_return_loan_untypedI(reader, out.received, &infos);
    DDS_SampleInfoSeq_finalize(&infos);
    return out.rc == DDS_RETCODE_OK ? out.count : out.rc == DDS_RETCODE_NO_DATA ? 0 : -1;
}

class DataReaderListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        PRESTypePlugin *plugin = DDS_StringPlugin_new();
        ASSERT_EQ(DDS_DomainParticipant_register_type(participant, DDS_StringTYPENAME, plugin, nullptr),
                  DDS_RETCODE_OK);
        DDS_StringPlugin_delete(plugin);
        topic = DDS_DomainParticipant_create_topic(participant, "Text", DDS_StringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                   nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        ASSERT_EQ(DDS_DataReaderQos_initialize(&readerQos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DataWriterQos_initialize(&writerQos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &writerQos), DDS_RETCODE_OK);
    }
    void TearDown() override {
        DDS_DataReaderQos_finalize(&readerQos);
        DDS_DataWriterQos_finalize(&writerQos);
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    DDS_Subscriber *makeSubscriber(const DDS_SubscriberListener *listener = nullptr,
                                   DDS_StatusMask mask = DDS_STATUS_MASK_NONE) {
        return DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, listener, mask);
    }
    DDS_DataReader *makeReader(DDS_Subscriber *subscriber, const DDS_DataReaderListener *listener,
                               DDS_StatusMask mask) {
        if (DDS_Subscriber_get_default_datareader_qos(subscriber, &readerQos) != DDS_RETCODE_OK) return nullptr;
        adjustReader(&readerQos);
        return DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &readerQos, listener,
                                                mask);
    }
    DDS_StringDataWriter *makeWriter() {
        writer = DDS_Publisher_create_datawriter(publisher, topic, &writerQos, nullptr, DDS_STATUS_MASK_NONE);
        return DDS_StringDataWriter_narrow(writer);
    }

    void (*adjustReader)(DDS_DataReaderQos *) = [](DDS_DataReaderQos *) {};
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_DataWriter *writer = nullptr;
    DDS_DataReaderQos readerQos;
    DDS_DataWriterQos writerQos;
    // What the callbacks write to outlives the entities (their callbacks
    // may still run while TearDown deletes them).
    Seen seen;
    Seen participantSeen;
};

void onDataAvailableDeletingAndTaking(void *data, DDS_DataReader *reader) {
    auto *seen = static_cast<Seen *>(data);
    const DDS_ReturnCode_t deleted = DDS_Subscriber_delete_datareader(DDS_DataReader_get_subscriber(reader), reader);
    const DDS_Long taken = takeAllAndReturn(reader);
    seen->note([&](Seen &s) {
        ++s.dataAvailable;
        s.thread = std::this_thread::get_id();
        s.deleteResult = deleted;
        s.taken = taken;
    });
}

TEST_F(DataReaderListenerTest, DataAvailableRunsOnTheListenerThreadWhereDeletingTheReaderIsRefused) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.listener_data = &seen;
    listener.on_data_available = onDataAvailableDeletingAndTaking;
    DDS_DataReader *reader = makeReader(subscriber, &listener, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_NE(reader, nullptr);
    DDS_StringDataWriter *typed = makeWriter();
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(typed, "hello", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_TRUE(seen.waitFor([](Seen &s) { return s.dataAvailable > 0; }));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.deleteResult, DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(seen.taken, 1);
}

void onDataOnReaders(void *data, DDS_Subscriber *subscriber) {
    auto *seen = static_cast<Seen *>(data);
    const DDS_ReturnCode_t rc = DDS_Subscriber_notify_datareaders(subscriber);
    seen->note([&](Seen &s) {
        ++s.dataOnReaders;
        s.notifyResult = rc;
    });
}

void onDataAvailableCounting(void *data, DDS_DataReader *reader) {
    auto *seen = static_cast<Seen *>(data);
    const DDS_Long taken = takeAllAndReturn(reader);
    seen->note([&](Seen &s) {
        ++s.dataAvailable;
        s.taken = taken;
    });
}

TEST_F(DataReaderListenerTest, DataOnReadersComesInsteadOfDataAvailableAndNotifyReachesTheReaders) {
    DDS_SubscriberListener subscriberListener = DDS_SubscriberListener_INITIALIZER;
    subscriberListener.as_datareaderlistener.listener_data = &seen;
    subscriberListener.on_data_on_readers = onDataOnReaders;
    DDS_Subscriber *subscriber = makeSubscriber(&subscriberListener, DDS_DATA_ON_READERS_STATUS);
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.listener_data = &seen;
    listener.on_data_available = onDataAvailableCounting;
    DDS_DataReader *reader = makeReader(subscriber, &listener, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_NE(reader, nullptr);
    DDS_StringDataWriter *typed = makeWriter();
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(typed, "one", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // Data on readers first; its notification then reaches the reader.
    ASSERT_TRUE(seen.waitFor([](Seen &s) { return s.dataOnReaders > 0 && s.dataAvailable > 0; }));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(seen.notifyResult, DDS_RETCODE_OK);
    EXPECT_EQ(seen.dataAvailable, seen.dataOnReaders);
    EXPECT_EQ(seen.taken, 1);
}

void onDeadlineMissed(void *data, DDS_DataReader *, const DDS_RequestedDeadlineMissedStatus *status) {
    auto *seen = static_cast<Seen *>(data);
    const DDS_Long total = status->total_count;
    seen->note([&](Seen &s) { s.deadlineMissed = total; });
}

TEST_F(DataReaderListenerTest, ADeadlineOfAHundredMillisecondsIsMissedAfterOneWrite) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    adjustReader = [](DDS_DataReaderQos *q) { q->deadline.period = DDS_Duration_t{0, 100000000}; };
    writerQos.deadline.period = DDS_Duration_t{0, 100000000};
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.listener_data = &seen;
    listener.on_requested_deadline_missed = onDeadlineMissed;
    DDS_DataReader *reader = makeReader(subscriber, &listener, DDS_REQUESTED_DEADLINE_MISSED_STATUS);
    ASSERT_NE(reader, nullptr);
    DDS_StringDataWriter *typed = makeWriter();
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(typed, "once", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_TRUE(seen.waitFor([](Seen &s) { return s.deadlineMissed > 0; }, 1000ms));
    DDS_RequestedDeadlineMissedStatus status = DDS_RequestedDeadlineMissedStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_requested_deadline_missed_status(reader, &status), DDS_RETCODE_OK);
    EXPECT_GE(status.total_count, 1);
    EXPECT_TRUE(status.last_instance_handle.isValid != 0);
}

void onLivelinessChanged(void *data, DDS_DataReader *, const DDS_LivelinessChangedStatus *status) {
    auto *seen = static_cast<Seen *>(data);
    const DDS_LivelinessChangedStatus copy = *status;
    seen->note([&](Seen &s) {
        ++s.livelinessChanged;
        s.liveliness = copy;
    });
}

TEST_F(DataReaderListenerTest, TheOnlyWriterGoneLeavesNoWritersAndChangesLiveliness) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.listener_data = &seen;
    listener.on_liveliness_changed = onLivelinessChanged;
    DDS_DataReader *reader = makeReader(subscriber, &listener, DDS_LIVELINESS_CHANGED_STATUS);
    ASSERT_NE(reader, nullptr);
    DDS_StringDataWriter *typed = makeWriter();
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(DDS_StringDataWriter_write(typed, "last words", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_delete_datawriter(publisher, writer), DDS_RETCODE_OK);
    // Matched then gone: the writer left the alive writers.
    ASSERT_TRUE(seen.waitFor([](Seen &s) { return s.livelinessChanged > 0 && s.liveliness.alive_count == 0; }));

    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const qolvtest::UntypedRead out = qolvtest::untypedReadOrTake(reader, &infos, {.sampleSize = sizeof(char *)});
    ASSERT_EQ(out.rc, DDS_RETCODE_OK);
    ASSERT_GE(out.count, 1);
    EXPECT_EQ(DDS_SampleInfoSeq_get_reference(&infos, out.count - 1)->instance_state,
              DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
    EXPECT_EQ(DDS_DataReader_return_loan_untypedI(reader, out.received, &infos), DDS_RETCODE_OK);
    DDS_SampleInfoSeq_finalize(&infos);

    DDS_LivelinessChangedStatus status = DDS_LivelinessChangedStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_liveliness_changed_status(reader, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.alive_count, 0);
}

TEST_F(DataReaderListenerTest, MatchedCountsChangeUntilAResettingRead) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReader *reader = makeReader(subscriber, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(makeWriter(), nullptr);
    DDS_SubscriptionMatchedStatus status = DDS_SubscriptionMatchedStatus_INITIALIZER;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DDS_DataReader_get_subscription_matched_status_ex(reader, &status, DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        EXPECT_EQ(status.current_count, 1);
        EXPECT_EQ(status.current_count_change, 1);
    }
    ASSERT_EQ(DDS_DataReader_get_subscription_matched_status(reader, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count_change, 1);
    ASSERT_EQ(DDS_DataReader_get_subscription_matched_status(reader, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count_change, 0);
    EXPECT_EQ(status.current_count, 1);
    EXPECT_TRUE(status.last_publication_handle.isValid != 0);
}

TEST_F(DataReaderListenerTest, AReliableReaderFindsABestEffortWriterIncompatible) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    adjustReader = [](DDS_DataReaderQos *q) { q->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS; };
    writerQos.reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    DDS_DataReader *reader = makeReader(subscriber, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(makeWriter(), nullptr);
    DDS_RequestedIncompatibleQosStatus status;
    ASSERT_EQ(DDS_RequestedIncompatibleQosStatus_initialize(&status), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataReader_get_requested_incompatible_qos_status(reader, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count, 1);
    EXPECT_EQ(status.last_policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    ASSERT_EQ(DDS_QosPolicyCountSeq_get_length(&status.policies), 1);
    EXPECT_EQ(DDS_QosPolicyCountSeq_get_reference(&status.policies, 0)->policy_id, DDS_RELIABILITY_QOS_POLICY_ID);
    DDS_RequestedIncompatibleQosStatus_finalize(&status);
}

void onMatched(void *data, DDS_DataReader *, const DDS_SubscriptionMatchedStatus *) {
    static_cast<Seen *>(data)->note([](Seen &s) { ++s.matched; });
}

TEST_F(DataReaderListenerTest, AStatusTheReaderDoesNotTakeGoesToTheParticipantsListener) {
    DDS_DomainParticipantListener participantListener = DDS_DomainParticipantListener_INITIALIZER;
    participantListener.as_subscriberlistener.as_datareaderlistener.listener_data = &participantSeen;
    participantListener.as_subscriberlistener.as_datareaderlistener.on_subscription_matched = onMatched;
    ASSERT_EQ(DDS_DomainParticipant_set_listener(participant, &participantListener, DDS_SUBSCRIPTION_MATCHED_STATUS),
              DDS_RETCODE_OK);
    DDS_DomainParticipantListener installed = DDS_DomainParticipant_get_listener(participant);
    EXPECT_EQ(installed.as_subscriberlistener.as_datareaderlistener.on_subscription_matched, onMatched);

    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    // The reader's own listener takes data available only.
    Seen &readerSeen = seen;
    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.listener_data = &readerSeen;
    listener.on_data_available = onDataAvailableCounting;
    listener.on_subscription_matched = onMatched;
    DDS_DataReader *reader = makeReader(subscriber, &listener, DDS_DATA_AVAILABLE_STATUS);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(makeWriter(), nullptr);
    EXPECT_TRUE(participantSeen.waitFor([](Seen &s) { return s.matched > 0; }));
    std::lock_guard<std::mutex> lock(readerSeen.mutex);
    EXPECT_EQ(readerSeen.matched, 0);
}

TEST_F(DataReaderListenerTest, SettingAndReadingTheListenerChecksTheMask) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReader *reader = makeReader(subscriber, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);
    DDS_DataReaderListener none = DDS_DataReader_get_listener(reader);
    EXPECT_EQ(none.on_data_available, nullptr);
    EXPECT_EQ(none.listener_data, nullptr);

    DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
    listener.on_data_available = onDataAvailableCounting;
    {
        qolvtest::LogCapture log;
        // Data available and sample lost without callbacks: only the first
        // is reported.
        EXPECT_EQ(DDS_DataReader_set_listener(reader, &DDS_DATAREADER_LISTENER_GLOBAL,
                                              DDS_DATA_AVAILABLE_STATUS | DDS_SAMPLE_LOST_STATUS),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("on_data_available in listener is NULL"));
        EXPECT_FALSE(log.contains("on_sample_lost"));
    }
    EXPECT_EQ(DDS_DataReader_set_listener(reader, &listener, DDS_DATA_AVAILABLE_STATUS | 0x80000000u), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_get_listener(reader).on_data_available, onDataAvailableCounting);
    EXPECT_EQ(DDS_DataReader_set_listener(reader, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_get_listener(reader).on_data_available, nullptr);

    DDS_SubscriberListener subscriberListener = DDS_SubscriberListener_INITIALIZER;
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Subscriber_set_listener(subscriber, &subscriberListener, DDS_DATA_ON_READERS_STATUS),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("on_data_on_readers in listener is NULL"));
    }
    subscriberListener.on_data_on_readers = onDataOnReaders;
    EXPECT_EQ(DDS_Subscriber_set_listener(subscriber, &subscriberListener, DDS_DATA_ON_READERS_STATUS), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_get_listener(subscriber).on_data_on_readers, onDataOnReaders);
    EXPECT_EQ(DDS_Subscriber_set_listener(subscriber, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Subscriber_get_listener(subscriber).on_data_on_readers, nullptr);
}

TEST_F(DataReaderListenerTest, TestSettersPlantStatusesTheGettersReadBack) {
    DDS_Subscriber *subscriber = makeSubscriber();
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReader *reader = makeReader(subscriber, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);

    DDS_SampleLostStatus lost = DDS_SampleLostStatus_INITIALIZER;
    lost.total_count = 3;
    lost.total_count_change = 2;
    lost.last_reason = DDS_LOST_BY_SAMPLES_LIMIT;
    ASSERT_EQ(DDS_DataReader_set_sample_lost_statusT(reader, &lost), DDS_RETCODE_OK);
    DDS_SampleLostStatus read = DDS_SampleLostStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_sample_lost_status(reader, &read), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_SampleLostStatus_equals(&read, &lost));

    DDS_SampleRejectedStatus rejected = DDS_SampleRejectedStatus_INITIALIZER;
    rejected.last_reason = static_cast<DDS_SampleRejectedStatusKind>(4);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataReader_set_sample_rejected_statusT(reader, &rejected), DDS_RETCODE_ERROR);
    }
    DDS_SampleRejectedStatus rejectedRead = DDS_SampleRejectedStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_sample_rejected_status(reader, &rejectedRead), DDS_RETCODE_OK);
    EXPECT_EQ(rejectedRead.total_count, 0);

    DDS_DataReaderCacheStatus cache = DDS_DataReaderCacheStatus_INITIALIZER;
    cache.sample_count_peak = 12;
    ASSERT_EQ(DDS_DataReader_set_datareader_cache_statusT(reader, &cache), DDS_RETCODE_OK);
    DDS_DataReaderCacheStatus cacheRead = DDS_DataReaderCacheStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataReader_get_datareader_cache_status(reader, &cacheRead), DDS_RETCODE_OK);
    EXPECT_EQ(cacheRead.sample_count_peak, 12);

    DDS_DataReaderProtocolStatus protocol = DDS_DataReaderProtocolStatus_INITIALIZER;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReader_get_matched_publication_datareader_protocol_status(reader, &protocol, &DDS_HANDLE_NIL),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("publication_handle"));
}

TEST_F(DataReaderListenerTest, CommunicationStatusSettersNeedAnEnabledReader) {
    DDS_SubscriberQos qos;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&qos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_subscriber_qos(participant, &qos), DDS_RETCODE_OK);
    qos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &qos, nullptr, 0);
    DDS_SubscriberQos_finalize(&qos);
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReader *reader = makeReader(subscriber, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);
    ASSERT_FALSE(DDS_Entity_is_enabled(DDS_DataReader_as_entity(reader)));
    qolvtest::LogCapture log;
    DDS_SubscriptionMatchedStatus matched = DDS_SubscriptionMatchedStatus_INITIALIZER;
    EXPECT_EQ(DDS_DataReader_set_subscription_matched_statusT(reader, &matched), DDS_RETCODE_NOT_ENABLED);
    DDS_DataReaderProtocolStatus protocol = DDS_DataReaderProtocolStatus_INITIALIZER;
    EXPECT_EQ(DDS_DataReader_set_datareader_protocol_statusT(reader, &protocol), DDS_RETCODE_OK);
}

}  // namespace

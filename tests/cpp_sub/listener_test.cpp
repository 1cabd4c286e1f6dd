// Reader statuses reaching C++ listeners on the middleware's threads: the
// subscriber's listener with an AnyDataReader, the reader's own with the
// typed reader and the participant's; a listener that throws is logged and
// still called afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"
#include "logger_capture.h"

namespace {

using dds::domain::DomainParticipant;
using dds::sub::Subscriber;
using namespace dds::core::xtypes;

// Writes keyed Note samples through a reliable writer and checks which C++ listener is called for
// them and with which entity. The listeners are recorders that append, under a mutex, what the
// middleware's threads hand them, while the test body polls copies of that record. Each test waits
// for writer and reader to match before the write whose callback it expects. Recorders are
// declared ahead of the participant and detached before it closes, so no callback can reach a
// destroyed listener.
StructType noteType() {
    return StructType("Note", {Member("id", zuv::core::xtypes::primitive_type<int32_t>()).key(true)});
}

// The id is the key, so note 1 and note 2 are separate instances and the second does not replace
// the first in a reader's history.
DynamicData note(const StructType &type, int32_t id) {
    DynamicData value(type);
    value.value("id", id);
    return value;
}

// Counts data-available calls and keeps the readers it was given; the
// first call can throw.
template <typename BASE, typename READER>
class DataRecorder : public BASE {
public:
    // Runs on a middleware thread, so everything it shares with the test body is reached under the
    // mutex or through an atomic.
    void on_data_available(READER &reader) override {
        std::lock_guard<std::mutex> lock(mutex_);
        readers_.push_back(reader);
        // The reader is stored before this check, so the throwing call counts too: at size 1 it
        // throws, at size 2 it returns normally. The lock guard releases the mutex as the
        // exception leaves, otherwise the next callback or calls() would block.
        if (throw_first_ && readers_.size() == 1) throw dds::core::Error("listener refused the data");
    }
    // Has to be called before the recorder is attached, because only the call that brings the
    // record to one entry can throw.
    void throw_first() { throw_first_ = true; }
    // Returns a copy made under the lock, so a test can walk it while further callbacks append.
    // The copied handles are references to the same reader objects, not new readers.
    std::vector<READER> readers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return readers_;
    }
    // Takes the mutex through readers(); since std::mutex is not recursive, it must not be called
    // with the lock already held.
    size_t calls() const { return readers().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<READER> readers_;
    // Atomic because the test thread sets it without taking the mutex.
    std::atomic<bool> throw_first_{false};
};

// A subscriber can hold readers of different types, so its listener receives the untyped
// AnyDataReader, whereas the reader's own listener below receives the typed one.
class SubscriberRecorder : public DataRecorder<dds::sub::NoOpSubscriberListener, dds::sub::AnyDataReader> {};
class ReaderRecorder
    : public DataRecorder<dds::sub::NoOpDataReaderListener<DynamicData>, dds::sub::DataReader<DynamicData> > {};
class ParticipantRecorder : public DataRecorder<dds::domain::NoOpDomainParticipantListener, dds::sub::AnyDataReader> {};

// Changes only the reliability and leaves the rest of the publisher's defaults. A writer offering
// reliable matches readers that request either kind, so default readers match it as well.
dds::pub::qos::DataWriterQos reliable(const dds::pub::Publisher &publisher) {
    dds::pub::qos::DataWriterQos qos = publisher.default_datawriter_qos();
    qos << dds::core::policy::Reliability::Reliable();
    return qos;
}

TEST(SubscriberListener, GetsTheReaderOfEachDataAndGoesOnAfterACallbackThrows) {
    qolvtest::LoggerDeviceCapture log;
    SubscriberRecorder listener;
    listener.throw_first();
    DomainParticipant participant(0);
    const StructType type = noteType();
    dds::topic::Topic<DynamicData> topic(participant, "Notes", type);
    // The mask picks the statuses that reach the listener; without data_available in it the
    // recorder would stay empty.
    Subscriber subscriber(participant, participant.default_subscriber_qos(), &listener,
                          dds::core::status::StatusMask::data_available());
    EXPECT_EQ(subscriber.listener(), &listener);
    dds::sub::DataReader<DynamicData> reader(subscriber, topic);
    dds::pub::Publisher publisher(participant);
    dds::pub::DataWriter<DynamicData> writer(publisher, topic, reliable(publisher));
    // A volatile writer does not resend older samples to a reader that matches later, so the write
    // has to wait for the match.
    ASSERT_TRUE(qolvtest::eventually([&] { return reader.subscription_matched_status().current_count() == 1; }));

    writer.write(note(type, 1));
    ASSERT_TRUE(qolvtest::eventually([&] { return listener.calls() >= 1; }));
    // Wrapping the typed reader in AnyDataReader allows the comparison, which holds when both
    // refer to the same reader object.
    EXPECT_TRUE(listener.readers().front() == dds::sub::AnyDataReader(reader));
    // Polled on its own, because the recorder counts the call before it throws: calls() can
    // already be 1 while the message is still on its way to the log.
    EXPECT_TRUE(qolvtest::eventually([&] { return log.contains("listener refused the data"); }))
        << "the exception is logged";
    // Empties the reader, so that note 2 arrives as fresh data and not on top of an unread note 1.
    reader.take();

    writer.write(note(type, 2));
    EXPECT_TRUE(qolvtest::eventually([&] { return listener.calls() >= 2; })) << "callbacks still come after one threw";
    // Detaches the recorder while it still exists; participant.close() then ends the entities,
    // even though the recorder keeps handles to them.
    subscriber.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

// Counts the subscriber's data-on-readers calls.
class ReadersRecorder : public dds::sub::NoOpSubscriberListener {
public:
    // Gets the subscriber and not a reader, so a test can only tell from it that some reader below
    // has data.
    void on_data_on_readers(Subscriber &subscriber) override {
        std::lock_guard<std::mutex> lock(mutex_);
        subscribers_.push_back(subscriber);
    }
    std::vector<Subscriber> subscribers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return subscribers_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Subscriber> subscribers_;
};

TEST(SubscriberListener, DataOnReadersGetsTheSubscriber) {
    ReadersRecorder listener;
    DomainParticipant participant(0);
    const StructType type = noteType();
    dds::topic::Topic<DynamicData> topic(participant, "Notes", type);
    // Only data_on_readers is enabled here, so the data-available callback plays no part in this
    // test.
    Subscriber subscriber(participant, participant.default_subscriber_qos(), &listener,
                          dds::core::status::StatusMask::data_on_readers());
    dds::sub::DataReader<DynamicData> reader(subscriber, topic);
    dds::pub::Publisher publisher(participant);
    dds::pub::DataWriter<DynamicData> writer(publisher, topic, reliable(publisher));
    ASSERT_TRUE(qolvtest::eventually([&] { return reader.subscription_matched_status().current_count() == 1; }));
    writer.write(note(type, 1));
    ASSERT_TRUE(qolvtest::eventually([&] { return !listener.subscribers().empty(); }));
    EXPECT_TRUE(listener.subscribers().front() == subscriber);
    subscriber.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

// Both listeners enable the same status. The most specific one takes the event, so the reader's
// listener handles it and the subscriber's is passed over.
TEST(DataReaderListener, TheReadersOwnListenerGetsTheTypedReaderAndNotTheSubscribers) {
    SubscriberRecorder subscriberListener;
    ReaderRecorder readerListener;
    DomainParticipant participant(0);
    const StructType type = noteType();
    dds::topic::Topic<DynamicData> topic(participant, "Notes", type);
    Subscriber subscriber(participant, participant.default_subscriber_qos(), &subscriberListener,
                          dds::core::status::StatusMask::data_available());
    dds::sub::DataReader<DynamicData> reader(subscriber, topic, subscriber.default_datareader_qos(), &readerListener,
                                             dds::core::status::StatusMask::data_available());
    EXPECT_EQ(reader.listener(), &readerListener);
    dds::pub::Publisher publisher(participant);
    dds::pub::DataWriter<DynamicData> writer(publisher, topic, reliable(publisher));
    ASSERT_TRUE(qolvtest::eventually([&] { return reader.subscription_matched_status().current_count() == 1; }));

    writer.write(note(type, 1));
    ASSERT_TRUE(qolvtest::eventually([&] { return readerListener.calls() >= 1; }));
    EXPECT_TRUE(readerListener.readers().front() == reader);
    // Looked at only after the reader's listener was called, when the event has been dispatched;
    // before that, a zero would prove nothing.
    EXPECT_EQ(subscriberListener.calls(), 0u);
    reader.listener(nullptr, dds::core::status::StatusMask::none());
    subscriber.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

TEST(ParticipantListener, HearsTheDataOfCppReadersButNotOfCReaders) {
    ParticipantRecorder listener;
    DomainParticipant participant(0, dds::domain::qos::DomainParticipantQos(), &listener,
                                  dds::core::status::StatusMask::data_available());
    const StructType type = noteType();
    dds::topic::Topic<DynamicData> topic(participant, "Notes", type);
    Subscriber subscriber(participant);
    // The C reader gets no listener and an empty mask, so its data status is passed up the levels
    // in the C layer, as far as the participant's listener.
    DDS_DataReader *cReader = DDS_Subscriber_create_datareader(subscriber->native_subscriber(),
                                                               DDS_Topic_as_topicdescription(topic->native_topic()),
                                                               &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(cReader, nullptr);
    dds::pub::Publisher publisher(participant);
    dds::pub::DataWriter<DynamicData> writer(publisher, topic, reliable(publisher));
    writer.write(note(type, 1));
    // The C status struct has to start from its initializer before the call fills it in.
    ASSERT_TRUE(qolvtest::eventually([&] {
        DDS_SubscriptionMatchedStatus status = DDS_SubscriptionMatchedStatus_INITIALIZER;
        DDS_DataReader_get_subscription_matched_status(cReader, &status);
        return status.current_count == 1;
    }));
    // Created only once the C reader has matched, so note 2 reaches both readers and gives each of
    // them a chance to trigger the participant's listener.
    dds::sub::DataReader<DynamicData> reader(subscriber, topic);
    ASSERT_TRUE(qolvtest::eventually([&] { return reader.subscription_matched_status().current_count() == 1; }));
    writer.write(note(type, 2));
    ASSERT_TRUE(qolvtest::eventually([&] { return listener.calls() >= 1; }));
    // Checks each recorded reader, not just the first, since a call made for the C reader could
    // come before or after the one for the C++ reader.
    for (const dds::sub::AnyDataReader &heard : listener.readers())
        EXPECT_TRUE(heard == dds::sub::AnyDataReader(reader));
    participant.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

}  // namespace

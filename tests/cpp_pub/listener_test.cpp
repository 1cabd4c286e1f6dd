// Writer statuses reaching C++ listeners: the publisher's, the writer's own
// and the participant's, each with the writer concerned; a throwing
// callback is logged and does not stop later ones.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "dds/dds.hpp"
#include "dds_c/dds_c.h"
#include "eventually.h"
#include "logger_capture.h"

namespace {

using dds::domain::DomainParticipant;
using dds::pub::DataWriter;
using dds::pub::Publisher;
using namespace dds::core::xtypes;

// Records each publication-matched callback: the writer and its count.
template <typename BASE, typename WRITER>
class MatchRecorder : public BASE {
public:
    // Callbacks come on threads of the middleware while the test reads the records, hence the
    // lock. Keeping each writer as an AnyDataWriter lets this one body serve typed and untyped
    // listeners.
    void on_publication_matched(WRITER &writer, const dds::core::status::PublicationMatchedStatus &status) override {
        std::lock_guard<std::mutex> lock(mutex_);
        writers_.push_back(dds::pub::AnyDataWriter(writer));
        counts_.push_back(status.current_count());
        // Throws after recording, so the refused callback still counts. The size is 1 just in the
        // first callback, so later ones return normally.
        if (throw_first_ && counts_.size() == 1) throw std::runtime_error("listener refused the status");
    }
    // Returns a copy made under the lock, so the caller can look at it while further callbacks
    // arrive.
    std::vector<int32_t> counts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return counts_;
    }
    std::vector<dds::pub::AnyDataWriter> writers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return writers_;
    }
    void throw_first() { throw_first_ = true; }

private:
    mutable std::mutex mutex_;
    std::vector<dds::pub::AnyDataWriter> writers_;
    std::vector<int32_t> counts_;
    // Set by the test without taking the mutex, while a callback may read it on another thread,
    // hence atomic.
    std::atomic<bool> throw_first_{false};
};

using PublisherRecorder = MatchRecorder<dds::pub::NoOpPublisherListener, dds::pub::AnyDataWriter>;
using WriterRecorder = MatchRecorder<dds::pub::NoOpDataWriterListener<DynamicData>, DataWriter<DynamicData>>;
using ParticipantRecorder = MatchRecorder<dds::domain::NoOpDomainParticipantListener, dds::pub::AnyDataWriter>;

StructType reportType() { return StructType("Report", {Member("n", zuv::core::xtypes::primitive_type<int32_t>())}); }

// A C reader of the topic, which makes the writers of the topic match.
DDS_DataReader *matchingReader(const DomainParticipant &participant, const dds::topic::Topic<DynamicData> &topic) {
    // A new subscriber and reader on each call, so calling twice raises a writer's count of
    // matches from 1 to 2. A null result is left to the caller to check.
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant->native_participant(),
                                                                         &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    return DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic->native_topic()),
                                            &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0);
}

TEST(PublisherListener, HearsItsWritersMatchesAndGoesOnAfterACallbackThrows) {
    // The log and the listener are declared before the participant, so they are destroyed after it
    // and outlive whatever may still call them.
    qolvtest::LoggerDeviceCapture log;
    PublisherRecorder listener;
    // Set before the publisher knows the listener, so that the very first callback throws.
    listener.throw_first();
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Reports", reportType());
    Publisher publisher(participant, participant.default_publisher_qos(), &listener,
                        dds::core::status::StatusMask::publication_matched());
    EXPECT_EQ(publisher.listener(), &listener);
    DataWriter<DynamicData> writer(publisher, topic);

    ASSERT_NE(matchingReader(participant, topic), nullptr);
    // Waits for the first match before making another reader. This keeps the two changes apart, so
    // that the counts are 1 and then 2.
    ASSERT_TRUE(qolvtest::eventually([&] { return listener.counts().size() >= 1; }));
    EXPECT_EQ(listener.counts().front(), 1);
    EXPECT_TRUE(listener.writers().front() == dds::pub::AnyDataWriter(writer));
    // Polled as well: the callback records the count before it throws, so the count can be seen
    // before the message is logged.
    EXPECT_TRUE(qolvtest::eventually([&] { return log.contains("listener refused the status"); }))
        << "the exception is logged";

    ASSERT_NE(matchingReader(participant, topic), nullptr);
    ASSERT_TRUE(qolvtest::eventually([&] { return listener.counts().size() >= 2; }))
        << "callbacks still come after one threw";
    // The second callback reports two current matches, so it belongs to the second reader and is
    // no repeat of the first.
    EXPECT_EQ(listener.counts()[1], 2);
    // The listener is taken off before the close, so that ending the matches does not call it
    // again.
    publisher.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

TEST(DataWriterListener, TheWritersOwnListenerGetsTheTypedWriter) {
    WriterRecorder listener;
    DomainParticipant participant(0);
    dds::topic::Topic<DynamicData> topic(participant, "Reports", reportType());
    Publisher publisher(participant);
    DataWriter<DynamicData> writer(publisher, topic, publisher.default_datawriter_qos(), &listener,
                                   dds::core::status::StatusMask::publication_matched());
    EXPECT_EQ(writer.listener(), &listener);
    // The listener is a plain pointer, so the writer is retained while it is set: the count is 1
    // here and back to 0 once the listener is removed below.
    EXPECT_EQ(writer->retain_count(), 1) << "the plain listener keeps the writer alive";
    ASSERT_NE(matchingReader(participant, topic), nullptr);
    ASSERT_TRUE(qolvtest::eventually([&] { return !listener.counts().empty(); }));
    EXPECT_EQ(listener.counts().front(), 1);
    // The callback was given a typed writer. Wrapped as untyped, it must equal the writer made
    // here, not just be another object of its type.
    EXPECT_TRUE(listener.writers().front() == dds::pub::AnyDataWriter(writer));
    writer.listener(nullptr, dds::core::status::StatusMask::none());
    EXPECT_EQ(writer->retain_count(), 0);
    participant.close();
}

TEST(ParticipantListener, HearsTheMatchesOfWritersWithoutListenersButNotOfCWriters) {
    ParticipantRecorder listener;
    // A status goes to the most specific listener that is enabled for it. The publisher and the
    // writer below have none, so it reaches the participant's.
    DomainParticipant participant(0, dds::domain::DomainParticipant::default_participant_qos(), &listener,
                                  dds::core::status::StatusMask::publication_matched());
    dds::topic::Topic<DynamicData> topic(participant, "Reports", reportType());
    Publisher publisher(participant);
    // A C writer has no C++ object: its status reaches no C++ callback.
    ASSERT_NE(DDS_Publisher_create_datawriter(publisher->native_publisher(), topic->native_topic(),
                                              &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0),
              nullptr);
    DataWriter<DynamicData> writer(publisher, topic);
    // This one reader matches the C writer and the C++ writer alike, so the participant has two
    // matches to report.
    ASSERT_NE(matchingReader(participant, topic), nullptr);
    ASSERT_TRUE(qolvtest::eventually([&] { return !listener.counts().empty(); }));
    // Makes sure that the C++ writer itself has matched before the records are examined.
    EXPECT_TRUE(qolvtest::eventually([&] { return writer.publication_matched_status().current_count() == 1; }));
    // Goes through the recorded callbacks, since one caused by the C writer could stand at any
    // place among them.
    for (const dds::pub::AnyDataWriter &heard : listener.writers()) {
        EXPECT_TRUE(heard == dds::pub::AnyDataWriter(writer));
    }
    participant.listener(nullptr, dds::core::status::StatusMask::none());
    participant.close();
}

}  // namespace

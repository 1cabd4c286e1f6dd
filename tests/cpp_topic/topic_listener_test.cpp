// A topic's listener hears that another participant of its domain made a
// topic of the same name with another type, through the forwarder the C
// topic calls; a listener that throws is logged and heard again later.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "dds/dds.hpp"
#include "eventually.h"
#include "logger_capture.h"

namespace {

using dds::domain::DomainParticipant;
using namespace dds::core::xtypes;

// Attaches a listener to a topic of one participant, then creates topics of the same name in
// others and checks what it hears. The callback stores topic, total and change together on a
// middleware thread, and the test polls copies taken under the same mutex. The listener must be
// detached before the participants close and the recorder goes out of scope.
class InconsistencyRecorder : public dds::topic::NoOpTopicListener<DynamicData> {
public:
    void on_inconsistent_topic(dds::topic::Topic<DynamicData> &topic,
                               const dds::core::status::InconsistentTopicStatus &status) override {
        {
            // The enclosing block ends the lock before the throw below. One lock covers the three
            // pushes, so the same index in each vector belongs to the same call.
            std::lock_guard<std::mutex> lock(mutex_);
            topics_.push_back(topic);
            totals_.push_back(status.total_count());
            changes_.push_back(status.total_count_change());
        }
        // Reads and clears the flag in one step, so a single call throws for each throw_first().
        // The values are already stored by then, so the throwing call is recorded too.
        if (throw_first_.exchange(false)) throw std::runtime_error("listener refused the inconsistency");
    }
    std::vector<int32_t> totals() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return totals_;
    }
    std::vector<int32_t> changes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return changes_;
    }
    std::vector<dds::topic::Topic<DynamicData>> topics() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return topics_;
    }
    void throw_first() { throw_first_ = true; }

private:
    mutable std::mutex mutex_;
    std::vector<dds::topic::Topic<DynamicData>> topics_;
    std::vector<int32_t> totals_;
    std::vector<int32_t> changes_;
    std::atomic<bool> throw_first_{false};
};

// The types differ only in name; the member is the same, so the name alone makes two of them
// clash.
StructType namedType(const std::string &name) {
    return StructType(name, {Member("n", zuv::core::xtypes::primitive_type<int32_t>())});
}

TEST(TopicListener, HearsATopicOfTheSameNameAndAnotherTypeInAnotherParticipantOfTheDomain) {
    qolvtest::LoggerDeviceCapture log;
    InconsistencyRecorder listener;
    listener.throw_first();
    DomainParticipant first(0);
    dds::topic::Topic<DynamicData> heard(first, "Readings", namedType("Celsius"), first.default_topic_qos(), &listener,
                                         dds::core::status::StatusMask::inconsistent_topic());

    // The same type, or another domain: nothing inconsistent.
    DomainParticipant agreeing(0);
    dds::topic::Topic<DynamicData> same(agreeing, "Readings", namedType("Celsius"));
    DomainParticipant elsewhere(1);
    dds::topic::Topic<DynamicData> apart(elsewhere, "Readings", namedType("Kelvin"));
    // This zero is the baseline for the totals below: the first clash brings 1 and the second 2.
    EXPECT_EQ(heard.inconsistent_topic_status().total_count(), 0);

    DomainParticipant clashing(0);
    dds::topic::Topic<DynamicData> clash(clashing, "Readings", namedType("Fahrenheit"));
    ASSERT_TRUE(qolvtest::eventually([&] { return !listener.totals().empty(); }));
    EXPECT_EQ(listener.totals().front(), 1);
    EXPECT_EQ(listener.changes().front(), 1);
    EXPECT_TRUE(listener.topics().front() == heard) << "the listener gets the C++ topic it was given to";
    // Needs its own wait, because the recorder stores the totals before it throws and the log
    // entry follows later.
    EXPECT_TRUE(qolvtest::eventually([&] { return log.contains("listener refused the inconsistency"); }))
        << "the exception is logged, not passed to the C layer";

    DomainParticipant later(0);
    dds::topic::Topic<DynamicData> again(later, "Readings", namedType("Rankine"));
    ASSERT_TRUE(qolvtest::eventually([&] { return listener.totals().size() >= 2; }))
        << "callbacks still come after one threw";
    // The total is cumulative: Fahrenheit made it 1 and Rankine makes it 2.
    EXPECT_EQ(listener.totals()[1], 2);
    heard.listener(nullptr, dds::core::status::StatusMask::none());
    // Closes in reverse order of creation, so the participant whose topic was listened to goes
    // last.
    for (DomainParticipant *participant : {&later, &clashing, &elsewhere, &agreeing, &first}) participant->close();
}

}  // namespace

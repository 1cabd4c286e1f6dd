// A topic's listener is read whole while set_listener rewrites it.
#include <atomic>
#include <thread>

#include "topic_fixture.h"

namespace topictest {
namespace {

// Races one thread that copies a topic's listener against another that keeps replacing it, and
// counts copies that pair one listener's data with the other's callback. The two globals serve as
// distinct addresses to compare; their values are not read.
int g_first = 1;
int g_second = 2;
void firstCallback(void *, DDS_Topic *, const DDS_InconsistentTopicStatus *) {}
void secondCallback(void *, DDS_Topic *, const DDS_InconsistentTopicStatus *) {}

TEST_F(TopicTest, ListenerCopiesNeverMixTwoListeners) {
    DDS_DomainParticipant *p = participant();
    DDS_Topic *topic = keyedTopic(p, "Latched");
    ASSERT_NE(topic, nullptr);
    const DDS_TopicListener first{&g_first, firstCallback};
    const DDS_TopicListener second{&g_second, secondCallback};
    ASSERT_EQ(DDS_Topic_set_listener(topic, &first, DDS_INCONSISTENT_TOPIC_STATUS), DDS_RETCODE_OK);

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const DDS_TopicListener got = DDS_Topic_get_listener(topic);
            // A copy is whole when both fields come from the same listener; g_first with
            // secondCallback would count as mixed.
            const bool whole = (got.listener_data == &g_first && got.on_inconsistent_topic == firstCallback) ||
                               (got.listener_data == &g_second && got.on_inconsistent_topic == secondCallback);
            if (!whole) ++mixed;
            ++reads;
        }
    });
    // Writes at least 2000 times, goes on until the reader has made 2000 copies, and gives up at
    // 100000.
    for (int i = 0; i < 100000 && (i < 2000 || reads.load() < 2000); ++i) {
        ASSERT_EQ(DDS_Topic_set_listener(topic, (i % 2) != 0 ? &first : &second, DDS_INCONSISTENT_TOPIC_STATUS),
                  DDS_RETCODE_OK);
    }
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
}  // namespace topictest

// A thread waiting for an answer through shared memory takes it from the
// queue itself: the receive thread sleeps meanwhile and is not woken by
// the senders, a looker that goes hands back what is left, every message
// is handed on once and in order whichever thread takes it, and a closed
// queue is taken from no more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handed_on.h"
#include "netio/direct_receive.h"
#include "netio/shmem_transport.h"

namespace {

using netio_test::eventually;
using netio_test::HandedOn;
using zuv::netio::DirectLook;
using zuv::netio::ShmemPort;
using zuv::netio::ShmemReceiver;

struct QueueUnderTest {
    zuv::netio::ShmemSettings settings;
    std::unique_ptr<ShmemReceiver> receiver;
    std::unique_ptr<ShmemPort> port;
    HandedOn handed;
    std::atomic<uint64_t> sends{0};

    explicit QueueUnderTest(uint32_t portNumber) {
        settings.queue.slotCount = 16;
        settings.queue.dataSize = 16384;
        settings.queue.messageSizeMax = 1024;
        // Segments of this test process alone.
        settings.segmentKeyOffset = 0x7d000000 + int32_t(getpid() % 0x10000) * 16;
        receiver = ShmemReceiver::open(settings, portNumber);
        if (receiver == nullptr) return;
        zuv::netio::ReceiveRoutine routine = handed.routine();
        routine.sends = &sends;
        if (!receiver->start(routine, zuv::netio::ReceiveThreads{})) receiver.reset();
        port = ShmemPort::attach(zuv::netio::shmemSegmentPath(
            zuv::netio::shmemSegmentKey(portNumber, settings.segmentKeyOffset, settings.segmentKeyFactor)));
    }

    bool put(const std::string &message) {
        const iovec one{const_cast<char *>(message.data()), message.size()};
        return port->put(&one, 1, 1'000'000'000) == ShmemPort::Put::kSent;
    }
};

TEST(DirectReceive, AWaitingThreadTakesTheMessagesWhileTheReceiveThreadSleepsAndHandsBackWhatIsLeft) {
    QueueUnderTest q(11);
    ASSERT_NE(q.receiver, nullptr);
    ASSERT_NE(q.port, nullptr);
    ASSERT_TRUE(eventually([&] { return q.receiver->counters().sleeps > 0; }));
    {
        // The receive thread sleeps, and leaves the queue to the looker.
        DirectLook look;
        const uint64_t sleeps = q.receiver->counters().sleeps;
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(q.put("m" + std::to_string(i)));
            ASSERT_TRUE(eventually([&] {
                look.take();
                return q.handed.count.load() == i + 1;
            }));
        }
        // No sender woke it (a sleep that timed out meanwhile aside).
        EXPECT_LE(q.receiver->counters().sleeps, sleeps + 1);
        ASSERT_TRUE(q.put("left"));
    }
    // The look ended with a message there: the receive thread takes it.
    ASSERT_TRUE(eventually([&] { return q.handed.count.load() == 11; }));
    std::lock_guard<std::mutex> lock(q.handed.mutex);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(q.handed.messages[size_t(i)], "m" + std::to_string(i));
        EXPECT_EQ(q.handed.takers[size_t(i)], std::this_thread::get_id());
    }
    EXPECT_EQ(q.handed.messages[10], "left");
    EXPECT_NE(q.handed.takers[10], std::this_thread::get_id());
}

TEST(DirectReceive, EveryMessageIsHandedOnOnceAndInOrderWhicheverThreadTakesIt) {
    QueueUnderTest q(12);
    ASSERT_NE(q.receiver, nullptr);
    ASSERT_NE(q.port, nullptr);
    constexpr int kMessages = 3000;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        for (int i = 0; i < kMessages; ++i) {
            if (!q.put(std::to_string(i))) break;
        }
        sent = true;
    });
    // Looks of a few takes each, ended in the middle of the stream, with
    // the receive thread taking between them.
    std::thread looker([&] {
        for (int round = 0; q.handed.count.load() < kMessages && round < 1'000'000; ++round) {
            {
                DirectLook look;
                for (int i = 0; i < 1 + round % 5; ++i) look.take();
            }
            if (round % 3 == 0) std::this_thread::yield();
        }
    });
    sender.join();
    looker.join();
    EXPECT_TRUE(sent.load());
    ASSERT_TRUE(eventually([&] { return q.handed.count.load() >= kMessages; }));
    EXPECT_FALSE(q.handed.overlapped.load());
    std::lock_guard<std::mutex> lock(q.handed.mutex);
    ASSERT_EQ(q.handed.messages.size(), size_t(kMessages));
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(q.handed.messages[size_t(i)], std::to_string(i));
}

TEST(DirectReceive, AQueueClosedDuringALookIsNeitherTakenFromNorHandedBack) {
    QueueUnderTest q(13);
    ASSERT_NE(q.receiver, nullptr);
    ASSERT_NE(q.port, nullptr);
    ASSERT_TRUE(DirectLook::anyOpen());
    {
        DirectLook look;
        q.receiver->stop();
        ASSERT_TRUE(q.put("after the stop"));
        EXPECT_FALSE(look.take());
    }
    EXPECT_EQ(q.handed.count.load(), 0);
    q.receiver.reset();
    EXPECT_FALSE(DirectLook::anyOpen());
}

}  // namespace

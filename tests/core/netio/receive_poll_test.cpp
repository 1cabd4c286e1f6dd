// The look a receive thread makes before it sleeps: learnt from exchanges
// (a message, an answer sent, the next message), never made for streams
// of either direction, given up on when the partner goes quiet; and a
// shared-memory receiver in an exchange, quick or as slow as one of large
// sealed samples, that takes the next message without going to sleep for
// it, then sleeps once the exchange stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "netio/receive_poll.h"
#include "netio/shmem_queue.h"
#include "netio/shmem_transport.h"

namespace {

using zuv::netio::ReceivePoll;

constexpr int64_t kUs = 1'000;

// A receiver's traffic: messages arriving at times (µs), each after a
// number of sends of its participant since the message before.
struct Arrival {
    int64_t atUs;
    uint64_t sentBefore;
};

struct PollCase {
    const char *what;
    std::vector<Arrival> arrivals;
    int64_t lookedForUs;  // how long it looks after the last (0: not at all)
};

int64_t lookAfterTraffic(const std::vector<Arrival> &arrivals) {
    std::atomic<uint64_t> sends{0};
    ReceivePoll poll(&sends);
    for (const Arrival &a : arrivals) {
        sends += a.sentBefore;
        poll.noteArrival(a.atUs * kUs);
    }
    const int64_t last = arrivals.back().atUs * kUs;
    const int64_t until = poll.lookUntil(last);
    return until == 0 ? 0 : (until - last) / kUs;
}

TEST(ReceivePoll, LooksAsLongAsAnExchangeTakesAndNeverForAStream) {
    const PollCase cases[] = {
        {"a ping answered every 40 µs", {{100, 0}, {140, 1}, {180, 1}}, 60},
        {"an answer and its acknowledgment between messages", {{100, 0}, {150, 2}}, 75},
        {"a fast exchange still looks the shortest worthwhile while", {{100, 0}, {100 + 1, 1}}, 2},
        {"large sealed samples answered every 500 µs", {{100, 0}, {600, 1}, {1100, 1}}, 750},
        {"an answer a little slower than the longest look learnt", {{100, 0}, {100 + 1100, 1}}, 0},
        {"a slow exchange is not waited for", {{100, 0}, {100 + 5000, 1}}, 0},
        {"a stream received without answers", {{100, 0}, {105, 0}, {110, 0}, {115, 0}}, 0},
        {"our own stream of samples acknowledged now and then", {{100, 0}, {130, 1}, {160, 64}}, 0},
        {"a burst read together keeps what the exchange taught", {{100, 0}, {140, 1}, {140, 0}}, 60},
    };
    for (const PollCase &c : cases) {
        EXPECT_EQ(lookAfterTraffic(c.arrivals), c.lookedForUs) << c.what;
    }
}

TEST(ReceivePoll, APartnerGoneQuietIsSoonNoLongerLookedFor) {
    std::atomic<uint64_t> sends{0};
    ReceivePoll poll(&sends);
    poll.noteArrival(100 * kUs);
    ++sends;
    poll.noteArrival(200 * kUs);
    EXPECT_EQ(poll.budgetNs(), 150 * kUs);
    int looks = 0;
    while (poll.budgetNs() > 0 && looks < 100) {
        poll.noteMissed();
        ++looks;
    }
    EXPECT_EQ(poll.budgetNs(), 0);
    EXPECT_LE(looks, 7);
    EXPECT_EQ(poll.lookUntil(201 * kUs), 0);
    // Without a count of sends nothing is ever learnt.
    ReceivePoll blind;
    blind.noteArrival(100 * kUs);
    blind.noteArrival(140 * kUs);
    EXPECT_EQ(blind.lookUntil(141 * kUs), 0);
}

TEST(ReceivePoll, AProcessorOthersWaitForIsNotKeptLooking) {
    std::atomic<uint64_t> sends{0};
    std::atomic<bool> running{true};
    ReceivePoll poll(&sends);
    // An exchange every 150 µs: a look of 225 µs after each message.
    const int64_t start = ReceivePoll::nowNs();
    poll.noteArrival(start - 150 * kUs);
    ++sends;
    poll.noteArrival(start);
    ASSERT_GT(poll.lookUntil(start), start);
    // The processor went elsewhere for longer than a look should take.
    int calls = 0;
    const bool found = poll.look(
        [&] {
            ++calls;
            if (calls == 2) std::this_thread::sleep_for(std::chrono::microseconds(2 * ReceivePoll::kContendedNs / kUs));
            return false;
        },
        running);
    EXPECT_FALSE(found);
    EXPECT_EQ(calls, 2);
    // Not looked for a while, however quick the exchange then; looked
    // for again after it.
    auto exchangeAt = [&](int64_t t) {
        poll.noteArrival(t);
        ++sends;
        poll.noteArrival(t + 100 * kUs);
        return poll.lookUntil(t + 101 * kUs);
    };
    const int64_t now = ReceivePoll::nowNs();
    EXPECT_EQ(exchangeAt(now), 0);
    EXPECT_GT(exchangeAt(now + ReceivePoll::kContendedPauseNs), 0);
}

// ---- A shared-memory receiver in an exchange ----------------------------------------------------

struct Exchange {
    std::atomic<uint64_t> sends{0};
    std::atomic<int> arrived{0};
};

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Busy for a while, as a partner answering would be.
void spinFor(std::chrono::microseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {}
}

// A receiver of a participant that answers each message, its partner
// sending the next one the pace after the answer.
void expectAnswersTakenWithoutSleeping(std::chrono::microseconds pace, int32_t keyOffsetSlot) {
    zuv::netio::ShmemSettings settings;
    settings.queue.slotCount = 16;
    settings.queue.dataSize = 16384;
    settings.queue.messageSizeMax = 1024;
    // A segment of this test process alone.
    settings.segmentKeyOffset = 0x7e000000 + int32_t(getpid() % 0x10000) * 16 + keyOffsetSlot;
    const uint32_t portNumber = 7;
    auto receiver = zuv::netio::ShmemReceiver::open(settings, portNumber);
    ASSERT_NE(receiver, nullptr);
    Exchange exchange;
    zuv::netio::ReceiveRoutine routine;
    routine.data = &exchange;
    routine.onDatagram = [](void *data, const PRESLocator &, const uint8_t *, uint32_t) {
        static_cast<Exchange *>(data)->arrived.fetch_add(1);
    };
    routine.sends = &exchange.sends;
    ASSERT_TRUE(receiver->start(routine, zuv::netio::ReceiveThreads{}));
    auto port = zuv::netio::ShmemPort::attach(zuv::netio::shmemSegmentPath(
        zuv::netio::shmemSegmentKey(portNumber, settings.segmentKeyOffset, settings.segmentKeyFactor)));
    ASSERT_NE(port, nullptr);
    const std::string message = "ping";
    const iovec one{const_cast<char *>(message.data()), message.size()};
    // Each message answered (a send of the receiver's participant), the
    // next one coming the pace after the last.
    auto exchangeRounds = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            const int before = exchange.arrived.load();
            if (port->put(&one, 1, 100'000'000) != zuv::netio::ShmemPort::Put::kSent) return false;
            if (!waitFor([&] { return exchange.arrived.load() > before; }, std::chrono::seconds(2))) return false;
            exchange.sends.fetch_add(1);
            spinFor(pace);
        }
        return true;
    };
    ASSERT_TRUE(exchangeRounds(20));  // learnt
    // For longer than a look is given up for when the processors are
    // all taken (a loaded machine may make it do so now and then).
    const uint64_t sleepsBefore = receiver->counters().sleeps;
    const auto end = std::chrono::steady_clock::now() + 3 * std::chrono::nanoseconds(ReceivePoll::kContendedPauseNs);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(exchangeRounds(10));
        rounds += 10;
    }
    const uint64_t sleptFor = receiver->counters().sleeps - sleepsBefore;
    // Without the look it sleeps for every message of the exchange.
    EXPECT_LT(sleptFor, uint64_t(rounds)) << "of " << rounds;
    // The partner goes quiet: the receiver soon sleeps.
    const uint64_t sleepsAtEnd = receiver->counters().sleeps;
    EXPECT_TRUE(waitFor([&] { return receiver->counters().sleeps > sleepsAtEnd; }, std::chrono::seconds(2)));
    receiver->stop();
}

// A quick partner, and one that seals and opens large samples before it
// answers.
TEST(ShmemReceivePoll, AnAnswerComingSoonIsTakenWithoutSleepingAndAQuietPartnerLetsItSleep) {
    const std::chrono::microseconds paces[] = {std::chrono::microseconds(30), std::chrono::microseconds(400)};
    int32_t slot = 0;
    for (const std::chrono::microseconds pace : paces) {
        SCOPED_TRACE("answered " + std::to_string(pace.count()) + " us after the answer");
        expectAnswersTakenWithoutSleeping(pace, slot++);
    }
}

}  // namespace

// The watched mutex: one thread at a time inside, whether holds are short
// (waiters take it while they watch) or long (waiters sleep and each
// unlock wakes one); try_lock never waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "osapi/watched_mutex.h"

namespace {

using zuv::osapi::WatchedMutex;

struct Contention {
    const char *name;
    std::chrono::microseconds hold;  // beyond the watch: waiters sleep
    int rounds;                      // per thread
};

TEST(WatchedMutex, LetsOneThreadInAtATimeWhetherHoldsAreShortOrLong) {
    const Contention cases[] = {
        {"no hold", std::chrono::microseconds(0), 20000},
        {"short holds", std::chrono::microseconds(2), 2000},
        {"holds longer than the watch", std::chrono::microseconds(200), 40},
    };
    constexpr int kThreads = 4;
    for (const Contention &c : cases) {
        SCOPED_TRACE(c.name);
        WatchedMutex mutex;
        int64_t counted = 0;  // under mutex
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        auto work = [&] {
            for (int i = 0; i < c.rounds; ++i) {
                std::lock_guard lock(mutex);
                if (inside.fetch_add(1) != 0) ++overlaps;
                ++counted;
                if (c.hold.count() > 0) {
                    const auto until = std::chrono::steady_clock::now() + c.hold;
                    while (std::chrono::steady_clock::now() < until) {}
                }
                inside.fetch_sub(1);
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(work);
        for (std::thread &t : threads) t.join();
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_EQ(counted, int64_t(kThreads) * c.rounds);
    }
}

TEST(WatchedMutex, TryLockFailsWhileHeldElsewhereAndSucceedsOnceLetGo) {
    WatchedMutex mutex;
    mutex.lock();
    bool tookWhileHeld = true;
    std::thread([&] { tookWhileHeld = mutex.try_lock(); }).join();
    EXPECT_FALSE(tookWhileHeld);
    mutex.unlock();
    bool tookWhenFree = false;
    std::thread([&] {
        tookWhenFree = mutex.try_lock();
        if (tookWhenFree) mutex.unlock();
    }).join();
    EXPECT_TRUE(tookWhenFree);
}

// A waiter that went to sleep behind a long hold is woken by the unlock
// and gets in (the test would hang otherwise), and a second waiter after it.
TEST(WatchedMutex, SleepersBehindALongHoldAreWokenOneAfterTheOther) {
    WatchedMutex mutex;
    mutex.lock();
    std::atomic<int> gotIn{0};
    auto waiter = [&] {
        std::lock_guard lock(mutex);
        ++gotIn;
    };
    std::thread first(waiter);
    std::thread second(waiter);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // both sleep by now
    EXPECT_EQ(gotIn.load(), 0);
    mutex.unlock();
    first.join();
    second.join();
    EXPECT_EQ(gotIn.load(), 2);
}

}  // namespace

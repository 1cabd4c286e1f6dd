// Sleeping on a word: a sleeper wakes when another thread changes it, not
// before; a change made before it sleeps is never lost; a deadline ends
// the sleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "osapi/wake_word.h"

namespace {

using zuv::osapi::WakeWord;
using Clock = WakeWord::Clock;

TEST(WakeWord, SleeperWakesOnlyWhenWoken) {
    WakeWord word;
    std::mutex mutex;
    bool ready = false;  // under mutex
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ready) {
            const uint32_t seen = word.current();
            lock.unlock();
            word.sleep(seen, Clock::time_point::max());
            lock.lock();
        }
        done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = true;
    }
    word.wakeAll();
    sleeper.join();
    EXPECT_TRUE(done.load());
}

TEST(WakeWord, ChangeBeforeTheSleepIsNotLostAndDeadlinesEndIt) {
    WakeWord word;
    const uint32_t seen = word.current();
    word.wakeAll();  // before the sleep: it returns at once
    const auto start = Clock::now();
    word.sleep(seen, Clock::time_point::max());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // Unchanged: the deadline ends it, not earlier.
    const auto until = Clock::now() + std::chrono::milliseconds(30);
    word.sleep(word.current(), until);
    EXPECT_GE(Clock::now(), until - std::chrono::milliseconds(1));
    // A deadline already past returns at once.
    word.sleep(word.current(), Clock::now() - std::chrono::seconds(1));
}

// Many rounds of one thread waking another through a flag guarded by a
// lock: no wake is lost (the test would hang).
TEST(WakeWord, NoWakeLostOverManyRounds) {
    WakeWord word;
    std::mutex mutex;
    int turn = 0;  // under mutex: even, the main thread's; odd, the other's
    constexpr int kRounds = 20000;
    auto play = [&](int parity) {
        for (int i = 0; i < kRounds; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            while (turn % 2 != parity) {
                const uint32_t seen = word.current();
                lock.unlock();
                word.sleep(seen, Clock::now() + std::chrono::seconds(10));
                lock.lock();
            }
            ++turn;
            lock.unlock();
            word.wakeAll();
        }
    };
    std::thread other(play, 1);
    play(0);
    other.join();
    EXPECT_EQ(turn, 2 * kRounds);
}

}  // namespace

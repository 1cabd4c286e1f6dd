// The reusable barrier and what the core tells about threads: composed
// names and the processor time of each thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "qolvcore/osapi_barrier.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/osapi_thread_info.h"
#include "qolvcore/result.h"

namespace {

// Each thread adds itself to the round's counter before waiting, so whoever leaves the barrier
// must read 3 there. Every round has its own counter: with a shared one, a fast thread already in
// the next round would spoil the reading. Using one barrier for 200 rounds shows that it readies
// itself again.
TEST(Barrier, ThreadsMeetRoundAfterRound) {
    constexpr int kThreads = 3, kRounds = 200;
    ZUVOsapiBarrier *barrier = ZUVOsapiBarrier_new(kThreads);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(ZUVOsapiBarrier_new(0), nullptr);
    std::atomic<int> arrivals[kRounds] = {};
    std::atomic<int> early{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                ++arrivals[r];
                EXPECT_EQ(ZUVOsapiBarrier_wait(barrier), ZUV_RESULT_OK);
                // Nobody leaves a round before all have arrived in it.
                if (arrivals[r].load() != kThreads) ++early;
            }
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(early.load(), 0);
    ZUVOsapiBarrier_delete(barrier);
}

// Only one of three parties waits, so nothing but the abort can release it.
TEST(Barrier, AbortReleasesWaitersWithAFailureUntilReset) {
    ZUVOsapiBarrier *barrier = ZUVOsapiBarrier_new(3);
    std::atomic<int> result{0};
    std::thread waiter([&] { result = ZUVOsapiBarrier_wait(barrier); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ZUVOsapiBarrier_abort(barrier);
    waiter.join();
    EXPECT_EQ(result.load(), ZUV_RESULT_ERROR);
    // The abort lasts: a later wait fails at once, where a barrier in use would block this lone
    // thread forever.
    EXPECT_EQ(ZUVOsapiBarrier_wait(barrier), ZUV_RESULT_ERROR);
    ZUVOsapiBarrier_reset(barrier);
    ZUVOsapiBarrier *pair = barrier;
    std::thread other([&] { EXPECT_EQ(ZUVOsapiBarrier_wait(pair), ZUV_RESULT_OK); });
    std::thread third([&] { EXPECT_EQ(ZUVOsapiBarrier_wait(pair), ZUV_RESULT_OK); });
    // This thread is the third party. All three succeed only if the waits that failed earlier are
    // not counted after the reset.
    EXPECT_EQ(ZUVOsapiBarrier_wait(barrier), ZUV_RESULT_OK);
    other.join();
    third.join();
    ZUVOsapiBarrier_delete(barrier);
}

// The index fills the run of '#' with leading zeros, so 42 in five places gives 00042; without a
// run it follows the prefix, as in "t17S". The last case would need 18 characters and is cut to
// 16, losing the end of the suffix. A negative index is refused.
TEST(ThreadInfo, NamesHoldTheIndexInTheHashRun) {
    struct Case {
        const char *prefix;
        int index;
        const char *suffix;
        const char *name;
    };
    const Case cases[] = {
        {"zVa#####", 42, "AWs", "zVa00042AWs"},
        {"t##x", 5, nullptr, "t05x"},
        {"t", 17, "S", "t17S"},
        {"abcdefgh####", 1234, "suffix", "abcdefgh1234suff"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char name[ZUV_OSAPI_THREAD_NAME_CAPACITY];
        ASSERT_TRUE(ZUVOsapiThread_createThreadName(name, c.prefix, c.index, c.suffix));
        EXPECT_STREQ(name, c.name);
    }
    char name[ZUV_OSAPI_THREAD_NAME_CAPACITY];
    EXPECT_FALSE(ZUVOsapiThread_createThreadName(name, "x", -1, nullptr));
}

TEST(ThreadInfo, CpuTimeOfALiveThread) {
    std::atomic<uint64_t> id{0};
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        id = ZUVOsapiThread_getCurrentThreadID();
        // volatile keeps the compiler from removing the loop, which has to use up processor time.
        volatile uint64_t x = 0;
        while (!stop) x = x + 1;
    });
    while (id.load() == 0) std::this_thread::yield();
    ZUVOsapiThreadCpuInfo info{};
    bool used = false;
    // Processor time may be counted in coarse steps, so it is polled for up to 500 times 10 ms.
    for (int i = 0; i < 500 && !used; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(ZUVOsapiThread_getCpuInfo(&info, id));
        used = info.userTime.sec > 0 || info.userTime.frac > 0 || info.systemTime.frac > 0;
    }
    EXPECT_TRUE(used);
    EXPECT_EQ(info.threadId, id.load());
    stop = true;
    busy.join();
    // The same id is refused once the thread has been joined.
    EXPECT_FALSE(ZUVOsapiThread_getCpuInfo(&info, id));

    ZUVOsapiThreadCpuInfoSeq seq, copy;
    ZUVOsapiThreadCpuInfoSeq_initialize(&seq);
    ZUVOsapiThreadCpuInfoSeq_initialize(&copy);
    ASSERT_TRUE(ZUVOsapiThreadCpuInfoSeq_ensureLength(&seq, 3));
    // Index 2 is the last of the 3 elements, so the copy must carry the full length to hold it.
    seq.element[2] = info;
    ASSERT_EQ(ZUVOsapiThreadCpuInfoSeq_copy(&copy, &seq), &copy);
    EXPECT_EQ(copy.length, 3u);
    EXPECT_EQ(copy.element[2].threadId, info.threadId);
    // Lowering the maximum below the length cuts the length too, here from 3 to 1.
    ASSERT_TRUE(ZUVOsapiThreadCpuInfoSeq_setMaximum(&seq, 1));
    EXPECT_EQ(seq.length, 1u);
    ZUVOsapiThreadCpuInfoSeq_finalize(&seq);
    ZUVOsapiThreadCpuInfoSeq_finalize(&copy);
    EXPECT_EQ(seq.maximum, 0u);
}

}  // namespace

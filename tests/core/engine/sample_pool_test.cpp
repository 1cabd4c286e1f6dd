// The serialized-sample pool: buffers that fit, reused once given back (large ones freed, or kept
// within the budget a writer's pool has),
// made ahead of their first use, and a pool that outlives its owner while buffers are out, also when
// another thread gives them back while the owner closes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pres/serialized_sample.h"
#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

using zuv::pres::SamplePool;
using zuv::pres::SerializedSample;

TEST(SamplePool, BuffersFitTightlyAndAreReused) {
    qolvtest::HeapCheck heap;
    SamplePool *pool = new SamplePool();
    for (uint32_t payload : {1u, 24u, 33u, 256u, 257u, 1032u, 4096u, 4097u, 5121u, 65548u, 81921u, 200000u}) {
        SerializedSample *s = pool->get(payload);
        ASSERT_NE(s, nullptr) << payload;
        EXPECT_GE(s->capacity, payload);
        // Classes step by at most a quarter above 256 octets.
        EXPECT_LE(uint64_t(s->capacity), payload <= 256 ? 2ull * payload + 32 : uint64_t(payload) * 5 / 4 + 1)
            << payload;
        s->release();
        SerializedSample *again = pool->get(payload);
        EXPECT_EQ(again, s) << payload;
        EXPECT_EQ(again->refs.load(), 1);
        again->release();
    }
    EXPECT_EQ(pool->outstandingCount(), 0);

    // A large buffer goes back to the heap at once: a burst of large
    // samples does not hold its memory for good.
    ZUVOsapiHeapStats before{};
    ZUVOsapiHeap_getStats(&before);
    pool->get(1u << 20)->release();
    ZUVOsapiHeapStats after{};
    ZUVOsapiHeap_getStats(&after);
    EXPECT_EQ(after.liveBytes, before.liveBytes);

    // The owner lets go first: the last buffer out frees the pool.
    SerializedSample *kept = pool->get(100);
    kept->retain();
    pool->close();
    kept->release();
    kept->release();
}

// A pool with a budget for large buffers reuses them for a stream of
// large samples, and a burst of them holds no more than the budget once
// given back; when the last large buffer out comes back (the stream
// paused) its memory goes back to the heap.
TEST(SamplePool, LargeBuffersAreKeptWithinTheBudgetWhileOthersAreOut) {
    qolvtest::HeapCheck heap;
    constexpr uint64_t kBudget = 3u << 20;
    SamplePool *pool = new SamplePool(kBudget);
    ZUVOsapiHeapStats idle{};
    ZUVOsapiHeap_getStats(&idle);
    SerializedSample *streaming = pool->get(1u << 20);  // out all along
    SerializedSample *large = pool->get(1u << 20);
    large->release();
    SerializedSample *reused = pool->get(1u << 20);
    EXPECT_EQ(reused, large);
    reused->release();

    ZUVOsapiHeapStats before{};
    ZUVOsapiHeap_getStats(&before);
    std::vector<SerializedSample *> burst;
    for (int i = 0; i < 8; ++i) burst.push_back(pool->get(1u << 20));
    for (SerializedSample *s : burst) s->release();
    ZUVOsapiHeapStats after{};
    ZUVOsapiHeap_getStats(&after);
    EXPECT_LT(after.liveBytes, before.liveBytes + kBudget) << "the one kept before, and two more at most";
    EXPECT_GT(after.liveBytes, before.liveBytes) << "some kept";
    // What was kept serves the next burst; the rest is made afresh.
    const int64_t made = pool->madeCount();
    burst.clear();
    for (int i = 0; i < 4; ++i) burst.push_back(pool->get(1u << 20));
    EXPECT_EQ(pool->madeCount(), made + 1);
    for (SerializedSample *s : burst) s->release();

    streaming->release();
    ZUVOsapiHeapStats ended{};
    ZUVOsapiHeap_getStats(&ended);
    EXPECT_EQ(ended.liveBytes, idle.liveBytes) << "nothing kept once every large buffer came back";
    pool->close();
}

// Buffers made ahead are the ones the first takes of their size find (no
// more are made for them); a size the pool would not keep is not made
// ahead; a pool closed with buffers made ahead and never taken frees them
// (the heap check sees nothing left).
TEST(SamplePool, BuffersMadeAheadServeTheFirstTakes) {
    qolvtest::HeapCheck heap;
    SamplePool *pool = new SamplePool();
    EXPECT_EQ(pool->reserve(20, 8), 8);
    EXPECT_EQ(pool->madeCount(), 8);
    EXPECT_EQ(pool->outstandingCount(), 0);
    std::vector<SerializedSample *> taken;
    for (int i = 0; i < 8; ++i) taken.push_back(pool->get(i % 2 == 0 ? 0 : 32));
    EXPECT_EQ(pool->madeCount(), 8);
    EXPECT_EQ(pool->outstandingCount(), 8);
    for (SerializedSample *s : taken) {
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->capacity, 32u);
        EXPECT_EQ(s->refs.load(), 1);
        EXPECT_EQ(s->keySample, nullptr);
    }
    SerializedSample *ninth = pool->get(1);
    EXPECT_EQ(pool->madeCount(), 9);
    EXPECT_EQ(pool->reserve(1u << 20, 4), 0);  // never kept: not made ahead
    EXPECT_EQ(pool->madeCount(), 9);
    ninth->release();
    for (SerializedSample *s : taken) s->release();
    EXPECT_EQ(pool->outstandingCount(), 0);
    EXPECT_EQ(pool->reserve(5000, 3), 3);
    pool->close();
}

// What a write set on a buffer is gone when get hands it out again, and a
// buffer just made shows the same defaults.
TEST(SamplePool, GetHandsOutBuffersAsNewWhetherMadeOrReused) {
    qolvtest::HeapCheck heap;
    SamplePool *pool = new SamplePool();
    auto looksNew = [](const SerializedSample &s) {
        return s.kind == zuv::pres::kSampleData && !s.keyOnly && s.encapsulationId == 0xffff && s.size == 0 &&
               s.sequenceNumber == 0 && s.writerGuid.objectId == 0 && s.keySample == nullptr &&
               s.sourceTimestamp == ZUVNtpTime{} && !s.cookieOnly;
    };
    SerializedSample *made = pool->get(40);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(looksNew(*made));
    made->kind = zuv::pres::kSampleDispose;
    made->keyOnly = true;
    made->encapsulationId = 1;
    made->size = 20;
    made->sequenceNumber = 7;
    made->writerGuid = PRESGuid{1, 2, 3, 4};
    made->sourceTimestamp = ZUVNtpTime{5, 0};
    made->cookieOnly = true;
    made->release();
    SerializedSample *reused = pool->get(40);
    ASSERT_EQ(reused, made);
    EXPECT_TRUE(looksNew(*reused));
    reused->release();
    pool->close();
}

// Taken on one thread, given back on another, as a writer's samples are
// acknowledged on a receive thread: the pool reuses what came back, counts
// what is out, and the last buffer back after the owner closed it frees it
// (the heap check sees nothing left).
TEST(SamplePool, BuffersGivenBackOnAnotherThreadWhileTheOwnerCloses) {
    qolvtest::HeapCheck heap;
    for (int round = 0; round < 20; ++round) {
        SamplePool *pool = new SamplePool();
        std::vector<SerializedSample *> handed(4096, nullptr);
        std::atomic<int> ready{0};
        std::atomic<int> given{0};
        std::thread giver([&] {
            for (int i = 0; i < int(handed.size()); ++i) {
                while (ready.load(std::memory_order_acquire) <= i) std::this_thread::yield();
                handed[size_t(i)]->release();
                given.store(i + 1, std::memory_order_release);
            }
        });
        for (int i = 0; i < int(handed.size()); ++i) {
            // At most a few out at once, as a writer's window.
            while (i - given.load(std::memory_order_acquire) > 16) std::this_thread::yield();
            handed[size_t(i)] = pool->get(uint32_t(16 + (i % 3) * 1000));
            ASSERT_NE(handed[size_t(i)], nullptr);
            ready.store(i + 1, std::memory_order_release);
            if (i == int(handed.size()) / 2 && round % 2 == 0) {
                EXPECT_GE(pool->outstandingCount(), 0);
            }
        }
        // Buffers were reused: far fewer made than taken.
        EXPECT_LT(pool->madeCount(), int64_t(handed.size()) / 4);
        pool->close();  // while the giver may still hold some
        giver.join();
    }
}

}  // namespace

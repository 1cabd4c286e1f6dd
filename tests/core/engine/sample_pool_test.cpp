// The serialized-sample pool: buffers that fit, reused once given back (large ones freed),
// and a pool that outlives its owner while buffers are out.
#include <gtest/gtest.h>

#include "pres/serialized_sample.h"
#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

using zuv::pres::SamplePool;
using zuv::pres::SerializedSample;

TEST(SamplePool, BuffersFitTightlyAndAreReused) {
    qolvtest::HeapCheck heap;
    SamplePool *pool = new SamplePool();
    for (uint32_t payload : {1u, 64u, 65u, 4096u, 4097u, 5121u, 65548u, 81921u, 200000u}) {
        SerializedSample *s = pool->get(payload);
        ASSERT_NE(s, nullptr) << payload;
        EXPECT_GE(s->capacity, payload);
        // Classes step by at most a quarter above 4 KiB.
        EXPECT_LE(uint64_t(s->capacity), payload <= 4096 ? 2ull * payload + 64 : uint64_t(payload) * 5 / 4 + 1)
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

}  // namespace

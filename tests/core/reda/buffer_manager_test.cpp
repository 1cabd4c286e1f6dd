// Arenas: aligned blocks, exhaustion counted, reset, growth and trimming.
#include <gtest/gtest.h>

#include <cstdint>

#include "qolvcore/reda_buffer_manager.h"
#include "test_support.h"

namespace {

// Turns a pointer into a number, so that remainders and distances between blocks can be checked.
uintptr_t address(const void *p) { return reinterpret_cast<uintptr_t>(p); }

TEST(RedaBufferManager, CutsAlignedBlocksUntilTheBufferIsExhausted) {
    // The storage is aligned to 16, so offsets 8 and 16 are aligned addresses too and the expected
    // layout is the same on each run.
    alignas(16) char storage[32];
    REDABufferManager m;
    REDABufferManager_initialize(&m, storage, sizeof storage);
    char *a = static_cast<char *>(REDABufferManager_getBuffer(&m, 3, 1));
    void *b = REDABufferManager_getBuffer(&m, 8, 8);
    EXPECT_EQ(a, storage);
    EXPECT_EQ(address(b) % 8, 0u);
    EXPECT_EQ(address(b) - address(storage), 8u);  // the gap after the 3 bytes counts
    // An alignment of 0 is accepted. The block fills bytes 16 to 31, after 3 bytes, a gap of 5 and
    // a block of 8, so the buffer is now full.
    EXPECT_NE(REDABufferManager_getBuffer(&m, 16, 0), nullptr);
    EXPECT_EQ(REDABufferManager_getBuffer(&m, 1, 1), nullptr);
    // A huge size must fail like any other that does not fit, without wrapping around when added
    // to the bytes in use. It is the second failure counted.
    EXPECT_EQ(REDABufferManager_getBuffer(&m, 0x7FFFFFFF, 1), nullptr);
    EXPECT_EQ(REDABufferManager_getErrorCount(&m), 2u);
    REDABufferManager_reset(&m);
    EXPECT_EQ(REDABufferManager_getErrorCount(&m), 0u);
    EXPECT_EQ(REDABufferManager_getBuffer(&m, 32, 16), storage);
}

TEST(RedaBufferManager, OnlyTheLastBlockComesBack) {
    alignas(16) char storage[32];
    char outside[4];
    REDABufferManager m;
    REDABufferManager_initialize(&m, storage, sizeof storage);
    void *a = REDABufferManager_getBuffer(&m, 8, 8);
    // With an alignment of 1 there is no gap, so this block covers bytes 8 to 12 and 13 bytes are
    // in use. The three refused returns below must leave that number alone.
    void *b = REDABufferManager_getBuffer(&m, 5, 1);
    EXPECT_FALSE(REDABufferManager_returnBuffer(&m, a, 8));  // b still follows it
    EXPECT_FALSE(REDABufferManager_returnBuffer(&m, b, 4));  // not its whole size
    EXPECT_FALSE(REDABufferManager_returnBuffer(&m, outside, 4));
    EXPECT_EQ(m.used, 13u);
    EXPECT_TRUE(REDABufferManager_returnBuffer(&m, b, 5));
    // Blocks come back in reverse order. Once b is returned, a is the last block, and the same
    // call that failed before succeeds.
    EXPECT_TRUE(REDABufferManager_returnBuffer(&m, a, 8));
    EXPECT_EQ(m.used, 0u);
    EXPECT_EQ(REDABufferManager_getBuffer(&m, 8, 8), a);
}

TEST(RedaBufferManager, DynamicManagerGrowsTrimsAndClearsOnReset) {
    // The check begins before the manager allocates and ends after it is finalized, so it spans
    // the manager's whole life.
    qolvtest::HeapCheck heap;
    REDADynamicBufferManager m;
    REDADynamicBufferManagerProperty property{16, ZUV_TRUE};
    ASSERT_TRUE(REDADynamicBufferManager_initialize(&m, &property));
    auto *first = static_cast<uint32_t *>(REDADynamicBufferManager_getBuffer(&m, 4, 4));
    ASSERT_NE(first, nullptr);
    *first = 0xDEADBEEF;
    // With 4 of 16 bytes in use, 16 more do not fit. The request fails and is counted; getBuffer
    // does not grow the buffer, only ensureCapacity does.
    EXPECT_EQ(REDADynamicBufferManager_getBuffer(&m, 16, 1), nullptr);
    EXPECT_EQ(REDABufferManager_getErrorCount(reinterpret_cast<REDABufferManager *>(&m)), 1u);

    REDADynamicBufferManager_reset(&m, ZUV_TRUE);
    EXPECT_EQ(*first, 0u);  // cleared, and handed out again from the start
    EXPECT_EQ(REDADynamicBufferManager_getBuffer(&m, 4, 4), first);

    // Growth may move the buffer, so the test does not touch first after this.
    ASSERT_TRUE(REDADynamicBufferManager_ensureCapacity(&m, 64));
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&m), 64u);
    EXPECT_NE(REDADynamicBufferManager_getBuffer(&m, 48, 8), nullptr);
    ASSERT_TRUE(REDADynamicBufferManager_ensureCapacity(&m, 32));  // never shrinks
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&m), 64u);
    // Trimming goes back to the initial 16 bytes from the property, so blocks handed out earlier
    // must not be used afterwards.
    REDADynamicBufferManager_trim(&m);
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&m), 16u);
    REDADynamicBufferManager_finalize(&m);
}

TEST(RedaBufferManager, FailedGrowthKeepsTheOldBuffer) {
    REDADynamicBufferManager m;
    REDADynamicBufferManagerProperty property{8, ZUV_FALSE};
    ASSERT_TRUE(REDADynamicBufferManager_initialize(&m, &property));
    {
        // The failure is limited to this block, so the same request for 1024 bytes can succeed
        // right after it.
        qolvtest::FailAllocation fail(1);
        EXPECT_FALSE(REDADynamicBufferManager_ensureCapacity(&m, 1024));
    }
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&m), 8u);
    ASSERT_TRUE(REDADynamicBufferManager_ensureCapacity(&m, 1024));
    REDADynamicBufferManager_trim(&m);  // not asked to trim
    EXPECT_EQ(REDADynamicBufferManager_getCapacity(&m), 1024u);
    REDADynamicBufferManager_finalize(&m);
    REDADynamicBufferManager_finalize(&m);  // twice is harmless
}

}  // namespace

// Fast buffer pools and the inline memory manager.
#include <cstdint>
#include <cstring>
#include <set>

#include "qolvcore/reda_inline_memory.h"
#include "qolvcore/reda_pool.h"
#include "test_support.h"

namespace {

TEST(FastBufferPoolTest, GrowsToItsMaximumAndReusesBuffers) {
    qolvtest::HeapCheck heap;
    // Starts with one buffer, adds one at a time and stops at three, so the fourth request below
    // gets null.
    REDAFastBufferPoolGrowthProperty growth = {1, 3, 1};
    REDAFastBufferPool *pool = REDAFastBufferPool_new(24, 16, &growth);
    ASSERT_NE(pool, nullptr);
    std::set<void *> taken;
    for (int i = 0; i < 3; ++i) {
        void *b = REDAFastBufferPool_getBuffer(pool);
        ASSERT_NE(b, nullptr);
        // 24 is not a multiple of 16: buffers laid end to end would lose the alignment from the
        // second one on.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        std::memset(b, 0xab, 24);
        taken.insert(b);
    }
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(REDAFastBufferPool_getBuffer(pool), nullptr);
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool), 3);
    // The set sorts by address, so this is the lowest buffer, not necessarily the one handed out
    // first.
    void *first = *taken.begin();
    REDAFastBufferPool_returnBuffer(pool, first);
    // One buffer is free at this point, so the null comes from asking for 25 octets of a 24-octet
    // buffer. A size of -1 takes a buffer without a size check.
    EXPECT_EQ(REDAFastBufferPool_getBufferWithSize(pool, 25), nullptr);
    EXPECT_EQ(REDAFastBufferPool_getBufferWithSize(pool, -1), first);
    EXPECT_EQ(REDAFastBufferPool_getBufferCount(pool), 3);
    // The buffer returned earlier was taken again just above, so all three are out and each goes
    // back exactly once.
    for (void *b : taken) {
        REDAFastBufferPool_returnBuffer(pool, b);
    }
    EXPECT_EQ(REDAFastBufferPool_getOutstandingBufferCount(pool), 0);
    REDAFastBufferPool_delete(pool);
}

// Buffers initialized less buffers finalized. It is shared by the two callbacks, and the test sets
// it to zero before creating its pool.
int initCount = 0;
int initBuffer(void *, void *buffer) {
    ++initCount;
    *static_cast<int *>(buffer) = 42;
    return 1;
}
void finiBuffer(void *, void *) { --initCount; }

TEST(FastBufferPoolTest, InitializesEachBufferOnce) {
    initCount = 0;
    // An increment of -1 doubles the pool: five buffers take it from 2 to 4 to 8. The first two
    // are initialized at creation, before any is asked for.
    REDAFastBufferPoolGrowthProperty growth = {2, REDA_FAST_BUFFER_POOL_UNLIMITED, -1};
    REDAFastBufferPool *pool =
        REDAFastBufferPool_newWithInitializer(sizeof(int), 0, &growth, initBuffer, nullptr, finiBuffer, nullptr);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(initCount, 2);
    void *b[5];
    for (auto &x : b) {
        x = REDAFastBufferPool_getBuffer(pool);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(*static_cast<int *>(x), 42);
    }
    EXPECT_EQ(REDAFastBufferPool_getBufferCount(pool), 8);  // doubled twice
    for (auto &x : b) {
        REDAFastBufferPool_returnBuffer(pool, x);
    }
    REDAFastBufferPool_delete(pool);
    // Deleting the pool finalizes all 8 buffers, including the three that were never handed out.
    EXPECT_EQ(initCount, 0);
}

TEST(FastBufferPoolTest, ExhaustedHeapFailsCreation) {
    qolvtest::FailAllocation fail(2);
    EXPECT_EQ(REDAFastBufferPool_new(8, 0, nullptr), nullptr);
}

TEST(InlineMemoryTest, BoundedReservationsAndStringCopies) {
    qolvtest::HeapCheck heap;
    REDAInlineMemory *mm = REDAInlineMemory_new(64);
    ASSERT_NE(mm, nullptr);
    void *a = REDAInlineMemory_reserveBufferI(mm, 40, 1);
    ASSERT_NE(a, nullptr);
    // Two buffers of 40 would need 80 octets, and this manager is bounded at 64.
    EXPECT_EQ(REDAInlineMemory_reserveBufferI(mm, 40, 1), nullptr);
    EXPECT_EQ(REDAInlineMemBuffer_getSize(a), 40u);
    EXPECT_FALSE(REDAInlineMemory_delete(mm));  // a buffer is still out
    REDAInlineMemBuffer_release(a);

    // The slot must start as null, since copyString looks at the buffer already there to decide
    // whether to reuse it.
    char *slot = nullptr;
    ASSERT_TRUE(REDAInlineMemory_copyString(&slot, mm, "hello", -1));
    char *first = slot;
    ASSERT_TRUE(REDAInlineMemory_copyString(&slot, mm, "hi", -1));
    EXPECT_EQ(slot, first);  // reused: large enough
    EXPECT_STREQ(slot, "hi");
    // Seven characters against a limit of 3: the copy is refused, not cut short. The null source
    // that follows releases the buffer and clears the slot, which is what lets the final delete
    // succeed.
    EXPECT_FALSE(REDAInlineMemory_copyString(&slot, mm, "toolong", 3));
    ASSERT_TRUE(REDAInlineMemory_copyString(&slot, mm, nullptr, -1));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(mm), 0u);
    EXPECT_TRUE(REDAInlineMemory_delete(mm));
}

}  // namespace

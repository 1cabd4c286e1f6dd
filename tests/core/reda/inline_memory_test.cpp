// The inline memory arena: buffers that never move while it grows,
// references that survive a block copy, caller storage, reset and bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qolvcore/reda_inline_memory.h"
#include "test_support.h"

namespace {

// The result is null when the property is refused, which the bounds test relies on. Both sizes are
// signed, so a caller can pass -1 as an initial size. Leaving out maximum gives the largest
// int32_t, so only the tests that name a maximum meet a bound.
REDAInlineMemory *smallManager(int32_t initial, int32_t maximum = 0x7fffffff) {
    REDAInlineMemoryProperty p = REDA_INLINE_MEMORY_PROPERTY_DEFAULT;
    p.initialSize = initial;
    p.maximumSize = maximum;
    return REDAInlineMemory_newWithProperty(&p);
}

// The reset has to come first: delete returns false while a buffer is still out. It suits heap
// managers only, since a manager in caller storage refuses delete and is ended with finalize.
void deleteManager(REDAInlineMemory *m) {
    REDAInlineMemory_reset(m);
    EXPECT_TRUE(REDAInlineMemory_delete(m));
}

// What a test remembers of one reservation: the address shows that nothing moved, the reference
// finds the same buffer in another manager, and the octet tells whose bytes are there.
struct Held {
    void *buffer;
    REDAInlineMemoryReference ref;
    uint8_t fill;
};

// Reserves n buffers of growing sizes, each filled with its own octet.
std::vector<Held> fill(REDAInlineMemory *m, int n) {
    std::vector<Held> held;
    for (int i = 0; i < n; ++i) {
        // Sizes run 8, 21, 34 and so on, mostly not multiples of 8. Sixty of them come to 23,490
        // bytes of payload, four to only 110.
        size_t size = 8 + size_t(i) * 13;
        void *b = REDAInlineMemory_reserveBufferI(m, size, 0);
        EXPECT_NE(b, nullptr);
        // Starting at 1 keeps zeroed memory from passing as a filled buffer. The octet would wrap
        // past 255 buffers; the largest fill here is 60.
        std::memset(b, i + 1, size);
        held.push_back(Held{b, REDAInlineMemory_getReferenceFromBuffer(m, b), uint8_t(i + 1)});
    }
    return held;
}

// Looks the buffer up by reference in the manager given, not through h.buffer, so one Held can be
// checked against the source or against its copy. A stale reference counts as not held.
bool holds(const REDAInlineMemory *m, const Held &h) {
    auto *b = static_cast<const uint8_t *>(REDAInlineMemory_getBufferFromReference(m, h.ref));
    if (b == nullptr) return false;
    size_t size = REDAInlineMemBuffer_getSize(b);
    for (size_t i = 0; i < size; ++i) {
        if (b[i] != h.fill) return false;
    }
    return true;
}

TEST(InlineMemoryArena, GrowsWithoutMovingLiveBuffers) {
    // Declared first, so it is destroyed last, after the vector has given back its memory.
    qolvtest::HeapCheck heap;
    REDAInlineMemory *m = smallManager(64);
    ASSERT_NE(m, nullptr);
    std::vector<Held> held = fill(m, 60);
    EXPECT_GT(REDAInlineMemory_size(m), 64u);  // it took further segments
    for (const Held &h : held) {
        EXPECT_NE(h.ref, 0u);
        EXPECT_EQ(REDAInlineMemory_getBufferFromReference(m, h.ref), h.buffer);
        EXPECT_TRUE(holds(m, h));
    }
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(m), 60u);
    deleteManager(m);
}

TEST(InlineMemoryArena, ReleasedBuffersAreReusedAndTheirReferencesGoStale) {
    REDAInlineMemory *m = smallManager(1024);
    void *a = REDAInlineMemory_reserveBufferI(m, 40, 1);
    REDAInlineMemoryReference ra = REDAInlineMemory_getReferenceFromBuffer(m, a);
    REDAInlineMemBuffer_release(a);
    EXPECT_EQ(REDAInlineMemory_getBufferFromReference(m, ra), nullptr);
    EXPECT_EQ(REDAInlineMemory_getReferenceFromBuffer(m, a), 0u);
    // 33 octets fit in the released block of 40, so the same address comes back. The sizes below
    // report the 33 asked for, not the 40 of the block.
    void *b = REDAInlineMemory_reserveBufferI(m, 33, 1);
    EXPECT_EQ(b, a);
    EXPECT_EQ(REDAInlineMemBuffer_getSize(b), 33u);
    EXPECT_EQ(REDAInlineMemory_userDataSize(m), 33u);
    deleteManager(m);
}

TEST(InlineMemoryArena, BlockCopyKeepsEveryReference) {
    qolvtest::HeapCheck heap;
    REDAInlineMemory *src = smallManager(64);
    std::vector<Held> held = fill(src, 40);
    REDAInlineMemBuffer_release(held[3].buffer);  // a free buffer travels too
    // At 128 octets the destination starts far smaller than the 10,460 octets reserved in the
    // source, so the copy must make it grow.
    REDAInlineMemory *dst = smallManager(128);
    ASSERT_NE(REDAInlineMemory_reserveBufferI(dst, 16, 1), nullptr);  // dropped by the copy
    ASSERT_TRUE(REDAInlineMemory_copy(dst, src));
    for (size_t i = 0; i < held.size(); ++i) {
        if (i != 3) {
            EXPECT_TRUE(holds(dst, held[i])) << i;
        }
    }
    // 40 reserved less the one released; the destination's own 16-octet buffer is not counted,
    // because the copy replaced it.
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(dst), 39u);
    // A copied buffer belongs to the destination: it is released there and
    // new buffers do not overlap the copied ones.
    void *copied = REDAInlineMemory_getBufferFromReference(dst, held[10].ref);
    // Release is given no manager, so the copied buffer must lead to the destination by itself,
    // not back to the source.
    REDAInlineMemBuffer_release(copied);
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(dst), 38u);
    // Neither freed buffer, of 47 and 138 octets, could hold these 200. The octet 0xEE differs
    // from the fills 1 to 40, so any overlap shows up in the loop below.
    void *fresh = REDAInlineMemory_reserveBufferI(dst, 200, 0);
    std::memset(fresh, 0xEE, 200);
    for (size_t i = 0; i < held.size(); ++i) {
        if (i != 3 && i != 10) {
            EXPECT_TRUE(holds(dst, held[i])) << i;
        }
    }
    deleteManager(dst);
    deleteManager(src);
}

TEST(InlineMemoryArena, CallerStorageCopiesInPlaceOnlyWhenItFits) {
    // An unsigned char array has no alignment of its own to rely on, hence alignas.
    alignas(8) static unsigned char storage[1024];
    REDAInlineMemory *dst = REDAInlineMemory_initialize(storage, sizeof(storage));
    ASSERT_NE(dst, nullptr);
    EXPECT_TRUE(REDAInlineMemory_isInCallerStorage(dst));
    EXPECT_EQ(REDAInlineMemory_size(dst), sizeof(storage));
    // The manager lives in the array and not on the heap, so delete refuses it; finalize below is
    // its counterpart.
    EXPECT_FALSE(REDAInlineMemory_delete(dst));

    REDAInlineMemory *small = smallManager(256);
    std::vector<Held> few = fill(small, 4);
    ASSERT_TRUE(REDAInlineMemory_copy(dst, small));
    for (const Held &h : few) EXPECT_TRUE(holds(dst, h));

    REDAInlineMemory *large = smallManager(256);
    fill(large, 30);
    // 30 buffers hold 5,895 octets, too many for 1,024. The refusal must come before anything in
    // the destination is overwritten, or the next check fails.
    EXPECT_FALSE(REDAInlineMemory_copy(dst, large));
    for (const Held &h : few) EXPECT_TRUE(holds(dst, h));               // untouched
    EXPECT_EQ(REDAInlineMemory_reserveBufferI(dst, 2048, 0), nullptr);  // never grows
    REDAInlineMemory_finalize(dst);
    deleteManager(large);
    deleteManager(small);
}

TEST(InlineMemoryArena, ResetDropsEverythingAndKeepsTheManager) {
    REDAInlineMemory *m = smallManager(1024);
    std::vector<Held> held = fill(m, 5);
    REDAInlineMemory_reset(m);
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(m), 0u);
    // The old references must give null rather than an address inside the memory that was kept.
    for (const Held &h : held) EXPECT_EQ(REDAInlineMemory_getBufferFromReference(m, h.ref), nullptr);
    EXPECT_NE(REDAInlineMemory_reserveBufferI(m, 100, 0), nullptr);
    deleteManager(m);
}

TEST(InlineMemoryArena, PropertyBoundsAndLazyInitialSize) {
    struct Case {
        int32_t initial, maximum;
        bool created;
    };
    // A zero initial size is accepted; an initial size above the maximum, a negative one and a
    // zero maximum are refused.
    for (const Case &c : {Case{0, 100, true}, Case{200, 100, false}, Case{-1, 100, false}, Case{10, 0, false}}) {
        REDAInlineMemory *m = smallManager(c.initial, c.maximum);
        EXPECT_EQ(m != nullptr, c.created) << c.initial << " " << c.maximum;
        if (m != nullptr) deleteManager(m);
    }
    REDAInlineMemory *bounded = smallManager(256, 4096);
    int reserved = 0;
    while (REDAInlineMemory_reserveBufferI(bounded, 512, 0) != nullptr) ++reserved;
    // Headers take part of the 4,096 octets, so the count may fall short of 4096 / 512 = 8, but
    // not below 5.
    EXPECT_GE(reserved, 5);
    EXPECT_LE(reserved, 4096 / 512);
    EXPECT_LE(REDAInlineMemory_size(bounded), 4096u + 512u);  // the record and segment headers beside
    deleteManager(bounded);

    REDAInlineMemory *huge = smallManager(0x7fffffff);  // not taken at once
    ASSERT_NE(huge, nullptr);
    // An initial size of almost 2 GiB must leave the manager under 4 MiB, both now and after a
    // small reservation.
    EXPECT_LT(REDAInlineMemory_size(huge), 4u << 20);
    EXPECT_NE(REDAInlineMemory_reserveBufferI(huge, 100, 1), nullptr);
    EXPECT_LT(REDAInlineMemory_size(huge), 4u << 20);
    deleteManager(huge);
}

}  // namespace

// Fast buffer pools: a free list of fixed-size buffers carved from blocks
// that the pool keeps until it is deleted.
#include <mutex>
#include <new>
#include <vector>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_spin_lock.h"
#include "qolvcore/reda_pool.h"

// Serves fixed-size buffers from a last-in, first-out free list, and makes another block of them
// when the list runs empty and the growth property allows it. The initializer runs once per buffer
// when its block is made and the finalizer when the pool is deleted, so a buffer keeps its content
// from one taker to the next. Takes, returns and the counts share one spin lock. Growth on a take
// happens under that lock, so the initializer must not call back into the same pool.
struct REDAFastBufferPool {
    zuv::osapi::SpinLock mutex;  // held for a free list's push or pop (or a growth)
    size_t bufferSize = 0;
    // Distance from one buffer to the next: bufferSize rounded up to the alignment, so that
    // aligning the first buffer of a block aligns the rest.
    size_t stride = 0;
    size_t alignment = 8;
    REDAFastBufferPoolGrowthProperty growth{};
    REDAFastBufferPoolBufferInitializer initialize = nullptr;
    void *initializeParam = nullptr;
    REDAFastBufferPoolBufferFinalizer finalize = nullptr;
    void *finalizeParam = nullptr;
    std::vector<void *> blocks;  // each holds a run of buffers
    std::vector<size_t> blockCounts;
    std::vector<void *> free;  // buffers ready to be taken
    // Buffers made so far; less those outstanding, this is the length of the free list.
    int count = 0;
    int outstanding = 0;
};

namespace {

// Makes n more buffers; false when the heap or an initializer fails.
bool grow(REDAFastBufferPool *pool, int n) {
    // A pool that has reached its maximal count asks for 0 more, and this is where that take
    // fails.
    if (n <= 0) {
        return false;
    }
    void *block = nullptr;
    // The extra alignment octets leave room to move the first buffer up to an aligned address.
    // With alignment 16 and a block at 0x1008, the buffers start at 0x1010.
    size_t bytes = pool->stride * static_cast<size_t>(n) + pool->alignment;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, bytes, -1, 0, 0, "REDAFastBufferPool_grow",
                                               ZUV_OSAPI_HEAP_KIND_MEMORY, "REDAFastBufferPool buffers")) {
        return false;
    }
    uintptr_t base = reinterpret_cast<uintptr_t>(block);
    uintptr_t first = (base + pool->alignment - 1) & ~(static_cast<uintptr_t>(pool->alignment) - 1);
    std::vector<void *> made;
    made.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        void *buffer = reinterpret_cast<void *>(first + pool->stride * static_cast<size_t>(i));
        if (pool->initialize != nullptr && !pool->initialize(pool->initializeParam, buffer)) {
            // Only the buffers whose initializer succeeded are finalized, not the one that failed.
            // The pool's lists and counts have not been touched yet, so it stays as it was.
            if (pool->finalize != nullptr) {
                for (void *done : made) {
                    pool->finalize(pool->finalizeParam, done);
                }
            }
            ZUVOsapiHeap_freeMemoryInternal(block, 0, "REDAFastBufferPool_grow", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
            return false;
        }
        made.push_back(buffer);
    }
    try {
        // Room for every buffer the pool will hold, so returns never
        // allocate.
        pool->free.reserve(static_cast<size_t>(pool->count) + static_cast<size_t>(n));
        pool->blocks.push_back(block);
        pool->blockCounts.push_back(static_cast<size_t>(n));
        // Inserted in reverse because takes come from the back: the buffer at the lowest address
        // is handed out first.
        pool->free.insert(pool->free.end(), made.rbegin(), made.rend());
    } catch (const std::bad_alloc &) {
        return false;
    }
    pool->count += n;
    return true;
}

}  // namespace

extern "C" {

REDAFastBufferPool *REDAFastBufferPool_newWithInitializer(size_t bufferSize, int alignment,
                                                          const REDAFastBufferPoolGrowthProperty *growth,
                                                          REDAFastBufferPoolBufferInitializer initialize,
                                                          void *initializeParam,
                                                          REDAFastBufferPoolBufferFinalizer finalize,
                                                          void *finalizeParam) {
    size_t align = alignment <= 0 ? 8 : static_cast<size_t>(alignment);
    // The rounding masks used for the stride and the first buffer work only for powers of two. An
    // alignment of 0 or less has already become 8.
    if (bufferSize == 0 || (align & (align - 1)) != 0) {
        return nullptr;
    }
    REDAFastBufferPoolGrowthProperty g = REDA_FAST_BUFFER_POOL_GROWTH_PROPERTY_DEFAULT;
    if (growth != nullptr) {
        g = *growth;
    }
    // A bounded pool must have room for its initial buffers, or it is refused before anything is
    // allocated.
    if (g.initial < 0 || (g.maximal != REDA_FAST_BUFFER_POOL_UNLIMITED && g.maximal < g.initial)) {
        return nullptr;
    }
    void *memory = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&memory, REDAFastBufferPool)) {
        return nullptr;
    }
    auto *pool = new (memory) REDAFastBufferPool();
    pool->bufferSize = bufferSize;
    pool->alignment = align;
    // For example, 20 octets at alignment 8 give a stride of 24.
    pool->stride = (bufferSize + align - 1) & ~(align - 1);
    pool->growth = g;
    pool->initialize = initialize;
    pool->initializeParam = initializeParam;
    pool->finalize = finalize;
    pool->finalizeParam = finalizeParam;
    // With an initial count of 0 no block is made here; the first take makes it.
    if (g.initial > 0 && !grow(pool, g.initial)) {
        REDAFastBufferPool_delete(pool);
        return nullptr;
    }
    return pool;
}

REDAFastBufferPool *REDAFastBufferPool_new(size_t bufferSize, int alignment,
                                           const REDAFastBufferPoolGrowthProperty *growth) {
    return REDAFastBufferPool_newWithInitializer(bufferSize, alignment, growth, nullptr, nullptr, nullptr, nullptr);
}

void REDAFastBufferPool_delete(REDAFastBufferPool *self) {
    if (self == nullptr) {
        return;
    }
    // Goes by blocks and not by the free list, so buffers still taken are finalized and freed too.
    // No lock is held: the caller must make sure that nobody uses the pool or its buffers any
    // more.
    for (size_t b = 0; b < self->blocks.size(); ++b) {
        if (self->finalize != nullptr) {
            uintptr_t base = reinterpret_cast<uintptr_t>(self->blocks[b]);
            // Only the raw block address is kept, so this must round exactly as grow does to find
            // the same buffers.
            uintptr_t first = (base + self->alignment - 1) & ~(static_cast<uintptr_t>(self->alignment) - 1);
            for (size_t i = 0; i < self->blockCounts[b]; ++i) {
                self->finalize(self->finalizeParam, reinterpret_cast<void *>(first + self->stride * i));
            }
        }
        ZUVOsapiHeap_freeMemoryInternal(self->blocks[b], 0, "REDAFastBufferPool_delete", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                        -1);
    }
    self->~REDAFastBufferPool();
    ZUVOsapiHeap_freeStructure(self);
}

void *REDAFastBufferPool_getBuffer(REDAFastBufferPool *self) {
    if (self == nullptr) {
        return nullptr;
    }
    std::lock_guard<zuv::osapi::SpinLock> guard(self->mutex);
    if (self->free.empty()) {
        int room =
            self->growth.maximal == REDA_FAST_BUFFER_POOL_UNLIMITED ? INT32_MAX : self->growth.maximal - self->count;
        // Without a positive increment the pool doubles: 4 buffers become 8, and an empty pool
        // starts with 1. The step is then cut to the room left, so with 8 buffers and a maximal of
        // 10 just 2 are made.
        int n = self->growth.increment > 0 ? self->growth.increment : (self->count > 0 ? self->count : 1);
        if (n > room) {
            n = room;
        }
        if (!grow(self, n)) {
            return nullptr;
        }
    }
    void *buffer = self->free.back();
    self->free.pop_back();
    ++self->outstanding;
    return buffer;
}

void *REDAFastBufferPool_getBufferWithSize(REDAFastBufferPool *self, int size) {
    // A size of -1 asks for a buffer without a size check. Other negative sizes, and sizes above
    // bufferSize, get null.
    if (self == nullptr || (size >= 0 && static_cast<size_t>(size) > self->bufferSize) || size < -1) {
        return nullptr;
    }
    return REDAFastBufferPool_getBuffer(self);
}

void REDAFastBufferPool_returnBuffer(REDAFastBufferPool *self, void *buffer) {
    if (self == nullptr || buffer == nullptr) {
        return;
    }
    std::lock_guard<zuv::osapi::SpinLock> guard(self->mutex);
    if (self->outstanding == 0) {
        return;  // more returns than takes: nothing of ours
    }
    // The free list has room for every buffer made, so this never throws.
    self->free.push_back(buffer);
    --self->outstanding;
}

size_t REDAFastBufferPool_getBufferSize(const REDAFastBufferPool *self) {
    return self == nullptr ? 0 : self->bufferSize;
}

int REDAFastBufferPool_getBufferCount(const REDAFastBufferPool *self) {
    if (self == nullptr) {
        return 0;
    }
    // Counting changes nothing in the pool, but taking the lock does, hence the cast from const.
    std::lock_guard<zuv::osapi::SpinLock> guard(const_cast<REDAFastBufferPool *>(self)->mutex);
    return self->count;
}

int REDAFastBufferPool_getOutstandingBufferCount(const REDAFastBufferPool *self) {
    if (self == nullptr) {
        return 0;
    }
    std::lock_guard<zuv::osapi::SpinLock> guard(const_cast<REDAFastBufferPool *>(self)->mutex);
    return self->outstanding;
}

}  // extern "C"

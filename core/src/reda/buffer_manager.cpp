// Arenas: blocks cut from the front of one buffer, all taken back at once.
#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_buffer_manager.h"

namespace {

// Hands out memory by moving one offset through a single buffer: getBuffer aligns and advances
// used, returnBuffer can undo just the newest block, and a reset takes back everything. The plain
// manager works on memory its caller supplies, while the dynamic one gets its buffer from the
// ZUVOsapi heap and can swap it for one of another size. A swap carries no content over, so blocks
// handed out before a growing ensureCapacity or an effective trim must no longer be used.
const char *const BUFFER_LABEL = "REDADynamicBufferManager";

void freeBuffer(REDABufferManager *m) {
    if (m->buffer != nullptr) {
        ZUVOsapiHeap_freeMemoryInternal(m->buffer, 0, BUFFER_LABEL, ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
    }
    REDABufferManager_initialize(m, nullptr, 0);
}

// A fresh buffer of exactly capacity bytes in place of the old one.
bool replaceBuffer(REDADynamicBufferManager *me, uint32_t capacity) {
    // The new buffer is had before the old one is freed, so on failure the manager keeps its old
    // buffer and blocks. A capacity of 0 asks the heap for nothing and leaves the manager with a
    // null buffer.
    void *fresh = nullptr;
    if (capacity != 0 && !ZUVOsapiHeap_reallocateMemoryInternal(&fresh, capacity, -1, 0, 0, BUFFER_LABEL,
                                                                ZUV_OSAPI_HEAP_KIND_MEMORY, "char")) {
        return false;
    }
    freeBuffer(&me->manager);
    REDABufferManager_initialize(&me->manager, fresh, capacity);
    return true;
}

}  // namespace

extern "C" {

void REDABufferManager_initialize(REDABufferManager *me, void *buffer, uint32_t capacity) {
    me->buffer = static_cast<char *>(buffer);
    me->capacity = buffer != nullptr ? capacity : 0;
    me->used = 0;
    me->errorCount = 0;
}

void *REDABufferManager_getBuffer(REDABufferManager *me, uint32_t size, uint32_t alignment) {
    uintptr_t base = reinterpret_cast<uintptr_t>(me->buffer);
    uintptr_t at = base + me->used;
    // The address is aligned rather than the offset, and the mask needs a power of two. With base
    // 0x1004, used 3 and alignment 8, 0x1007 becomes 0x1008, which is offset 4.
    if (alignment > 1) at = (at + alignment - 1) & ~uintptr_t(alignment - 1);
    // Summed in 64 bits, so a size near the 32-bit limit cannot wrap round and seem to fit.
    uint64_t end = uint64_t(at - base) + size;
    if (me->buffer == nullptr || end > me->capacity) {
        ++me->errorCount;
        return nullptr;
    }
    me->used = uint32_t(end);
    return reinterpret_cast<void *>(at);
}

uint32_t REDABufferManager_getErrorCount(const REDABufferManager *me) { return me->errorCount; }

ZUVBoolean REDABufferManager_returnBuffer(REDABufferManager *me, void *block, uint32_t size) {
    auto *start = static_cast<char *>(block);
    if (me->buffer == nullptr || start < me->buffer || start > me->buffer + me->used) return ZUV_FALSE;
    // Only a block that ends exactly at used can go back, so blocks are returned newest first and
    // with the size they were asked for. Alignment padding ahead of the block stays used.
    if (uint64_t(start - me->buffer) + size != me->used) return ZUV_FALSE;
    me->used = uint32_t(start - me->buffer);
    return ZUV_TRUE;
}

void REDABufferManager_reset(REDABufferManager *me) {
    me->used = 0;
    me->errorCount = 0;
}

ZUVBoolean REDADynamicBufferManager_initialize(REDADynamicBufferManager *me,
                                               const REDADynamicBufferManagerProperty *property) {
    REDABufferManager_initialize(&me->manager, nullptr, 0);
    me->property = *property;
    return replaceBuffer(me, property->initialSize) ? ZUV_TRUE : ZUV_FALSE;
}

void REDADynamicBufferManager_finalize(REDADynamicBufferManager *me) { freeBuffer(&me->manager); }

void REDADynamicBufferManager_reset(REDADynamicBufferManager *me, ZUVBoolean clear) {
    // Clearing has to come before the reset, which sets used to 0 and so loses how much there is
    // to clear.
    if (clear && me->manager.used != 0) std::memset(me->manager.buffer, 0, me->manager.used);
    REDABufferManager_reset(&me->manager);
}

void *REDADynamicBufferManager_getBuffer(REDADynamicBufferManager *me, uint32_t size, uint32_t alignment) {
    return REDABufferManager_getBuffer(&me->manager, size, alignment);
}

ZUVBoolean REDADynamicBufferManager_ensureCapacity(REDADynamicBufferManager *me, uint32_t capacity) {
    if (capacity <= me->manager.capacity) return ZUV_TRUE;
    return replaceBuffer(me, capacity) ? ZUV_TRUE : ZUV_FALSE;
}

void REDADynamicBufferManager_trim(REDADynamicBufferManager *me) {
    if (!me->property.trimToSize || me->manager.capacity <= me->property.initialSize) return;
    // Should the smaller buffer not be had, the larger one serves on.
    replaceBuffer(me, me->property.initialSize);
}

uint32_t REDADynamicBufferManager_getCapacity(const REDADynamicBufferManager *me) { return me->manager.capacity; }

}  // extern "C"

// The inline memory manager: segments laid end to end in one logical
// space of 32-bit offsets.  A buffer's reference is its logical offset, so
// a block copy that puts every segment's content at the same logical
// offset keeps references valid.  Each buffer is led by a small header
// that says where its segment starts, and the segment's own header names
// the manager: a buffer can be released with nothing but its address.
#include "qolvcore/reda_inline_memory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "qolvcore/osapi.h"

namespace {

// Reserves variable-size buffers from segments that either come from an allocator or lie in
// storage the caller gave. A reserve first looks for a released buffer in the free lists, then
// cuts a new one from the end of a segment's used part, and adds a segment when none has room.
// Release finds its manager through the two headers and puts the buffer on a free list. Free lists
// are chained by reference and not by address, so REDAInlineMemory_copy can carry them over
// unchanged. Nothing here locks, so callers must serialize use of a manager.
constexpr uint32_t kManagerMagic = 0x52494d4du;
constexpr uint32_t kSegmentMagic = 0x52494d53u;
constexpr uint32_t kLiveMark = 0xb0ffe71eu;  // never a reference (those stay below 2^31)
// Cannot be mistaken for a real size, since reserveBufferI refuses requests above kLogicalLimit.
constexpr uint32_t kFreeSize = 0xffffffffu;
constexpr uint32_t kClassCount = 8;
constexpr uint32_t kEagerLimit = 1u << 20;  // larger initial sizes are taken as needed
constexpr uint32_t kMinSegment = 256;
constexpr uint64_t kLogicalLimit = 0x7fffffffu;
constexpr uint32_t kScanLimit = 8;  // free buffers looked at per class

struct SegmentHeader {
    REDAInlineMemory *manager;
    uint32_t start;  // logical offset of the segment's first data octet
    uint32_t magic;
};
static_assert(sizeof(SegmentHeader) == 16);

struct BufferHeader {
    uint32_t capacity;  // octets after the header
    uint32_t size;      // octets asked for; kFreeSize once released
    // Lets segmentOf step back from any buffer to the start of its segment, where the manager is
    // named.
    uint32_t back;      // offset of this header from its segment's data
    uint32_t link;      // kLiveMark while live, else the next free reference
};
static_assert(sizeof(BufferHeader) == 16);

struct Segment {
    char *data;
    uint32_t start;
    uint32_t size;
    uint32_t used;
    uint32_t reserved;
};

uint64_t round8(uint64_t v) { return (v + 7) & ~uint64_t(7); }

BufferHeader *headerOf(const void *buffer) {
    return reinterpret_cast<BufferHeader *>(const_cast<char *>(static_cast<const char *>(buffer)) -
                                            sizeof(BufferHeader));
}

SegmentHeader *segmentOf(const BufferHeader *h) {
    const char *data = reinterpret_cast<const char *>(h) - h->back;
    return reinterpret_cast<SegmentHeader *>(const_cast<char *>(data) - sizeof(SegmentHeader));
}

// Class 0 holds capacities up to 16, and each further class doubles the limit: 100 falls in class
// 3 (65 to 128). The last class, 7, takes everything above 1024.
uint32_t classOf(uint32_t capacity) {
    uint32_t k = 0;
    for (uint32_t limit = 16; capacity > limit && k + 1 < kClassCount; limit <<= 1) ++k;
    return k;
}

bool isLive(const BufferHeader *h) { return h->link == kLiveMark && h->size != kFreeSize; }

}  // namespace

struct REDAInlineMemory {
    uint32_t magic = kManagerMagic;
    uint32_t callerStorage = 0;
    uint32_t initialSize = 0;
    uint32_t maximumSize = uint32_t(kLogicalLimit);
    uint32_t growth = 50;
    uint32_t storageSize = 0;
    void *(*allocate)(size_t) = nullptr;
    void (*release)(void *) = nullptr;
    // Most octets that may be live at once, counted as asked for; 0 means no such bound.
    uint64_t liveBound = 0;
    uint64_t liveBytes = 0;
    uint64_t liveBuffers = 0;
    // Sum of the segments' data sizes, without their headers; growth and maximumSize are reckoned
    // from it.
    uint32_t held = 0;
    // The segment where bump starts looking for room.
    uint32_t current = 0;
    // First released buffer of each class, as a reference. 0 ends a chain and is never a real
    // reference, because the first buffer lies behind its 16-octet header and so has reference 16.
    uint32_t freeHeads[kClassCount] = {};
    // Points at inlineSegment until a second segment needs a larger table.
    Segment *segments = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    Segment inlineSegment{};
};

namespace {

const uint32_t kRecordSize = uint32_t(round8(sizeof(REDAInlineMemory)));

void *allocateBlock(const REDAInlineMemory *m, size_t bytes) {
    if (m->allocate != nullptr) return m->allocate(bytes);
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, bytes, -1, 0, 0, "REDAInlineMemory", ZUV_OSAPI_HEAP_KIND_MEMORY,
                                               "REDAInlineMemory segment")) {
        return nullptr;
    }
    return block;
}

void freeBlock(const REDAInlineMemory *m, void *block) {
    if (block == nullptr) return;
    if (m->release != nullptr) {
        m->release(block);
        return;
    }
    ZUVOsapiHeap_freeMemoryInternal(block, 0, "REDAInlineMemory", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

bool valid(const REDAInlineMemory *m) { return m != nullptr && m->magic == kManagerMagic; }

void freeSegments(REDAInlineMemory *m) {
    // The one segment in caller storage is not the manager's to free.
    if (m->callerStorage) return;
    // Each block begins at its segment header, just ahead of data. The free lists and live counts
    // are left alone here, so whoever goes on using the manager must also call clearBuffers.
    for (uint32_t i = 0; i < m->count; ++i) freeBlock(m, m->segments[i].data - sizeof(SegmentHeader));
    if (m->segments != &m->inlineSegment) freeBlock(m, m->segments);
    m->segments = &m->inlineSegment;
    m->capacity = 1;
    m->count = 0;
    m->held = 0;
}

void clearBuffers(REDAInlineMemory *m) {
    // The segments are kept and only rewound, so later reserves reuse them without allocating. The
    // free lists must be emptied with them, as their references would point into the rewound
    // space.
    for (uint32_t i = 0; i < m->count; ++i) m->segments[i].used = 0;
    std::fill(std::begin(m->freeHeads), std::end(m->freeHeads), 0u);
    m->liveBytes = 0;
    m->liveBuffers = 0;
    m->current = 0;
}

bool growTable(REDAInlineMemory *m) {
    if (m->count < m->capacity) return true;
    uint32_t wanted = m->capacity * 2;
    // The table moves when it grows, so a Segment pointer or reference taken before addSegment
    // must not be used after it.
    auto *table = static_cast<Segment *>(allocateBlock(m, sizeof(Segment) * wanted));
    if (table == nullptr) return false;
    std::memcpy(table, m->segments, sizeof(Segment) * m->count);
    if (m->segments != &m->inlineSegment) freeBlock(m, m->segments);
    m->segments = table;
    m->capacity = wanted;
    return true;
}

// A new segment's data: null when the block cannot be had.
char *newSegmentBlock(REDAInlineMemory *m, uint32_t size, uint32_t start) {
    auto *block = static_cast<char *>(allocateBlock(m, sizeof(SegmentHeader) + size));
    if (block == nullptr) return nullptr;
    auto *sh = reinterpret_cast<SegmentHeader *>(block);
    sh->manager = m;
    sh->start = start;
    sh->magic = kSegmentMagic;
    return block + sizeof(SegmentHeader);
}

uint64_t nextSegmentSize(const REDAInlineMemory *m, uint64_t need) {
    uint64_t size = m->count == 0 ? std::min<uint64_t>(m->initialSize, kEagerLimit)
                                  : std::max<uint64_t>(kMinSegment, uint64_t(m->held) * m->growth / 100);
    // With an initial size of 1024 and a growth of 50, the segments are 1024, then 512, then 768
    // octets (half of the 1536 held), unless a buffer needs more.
    size = round8(std::max(size, need));
    uint64_t room = m->maximumSize > m->held ? (m->maximumSize - m->held) & ~uint64_t(7) : 0;
    // The result may be smaller than need when maximumSize is nearly reached; addSegment checks
    // for that and gives up.
    return std::min(size, room);
}

bool addSegment(REDAInlineMemory *m, uint64_t need) {
    if (m->callerStorage) return false;
    uint64_t size = nextSegmentSize(m, need);
    // Each segment starts where the one before ends, so logical offsets run on without overlap
    // whatever the real addresses are.
    uint64_t start = m->count == 0 ? 0 : uint64_t(m->segments[m->count - 1].start) + m->segments[m->count - 1].size;
    if (size < need || start + size > kLogicalLimit || !growTable(m)) return false;
    char *data = newSegmentBlock(m, uint32_t(size), uint32_t(start));
    if (data == nullptr) return false;
    m->segments[m->count++] = Segment{data, uint32_t(start), uint32_t(size), 0, 0};
    m->held += uint32_t(size);
    return true;
}

BufferHeader *headerAt(const REDAInlineMemory *m, REDAInlineMemoryReference ref) {
    for (uint32_t i = 0; i < m->count; ++i) {
        const Segment &s = m->segments[i];
        // A reference points past a buffer's header, so the smallest one in a segment is start +
        // 16. The reference must be one this manager gave out: the header is taken from the octets
        // before it without checking that a buffer starts there.
        if (ref >= s.start + sizeof(BufferHeader) && ref < uint64_t(s.start) + s.used) {
            return headerOf(s.data + (ref - s.start));
        }
    }
    return nullptr;
}

BufferHeader *takeFree(REDAInlineMemory *m, uint32_t capacity) {
    // Begins in the request's own class, where a buffer may still be too small: 72 and 100 are
    // both in class 3. Higher classes follow, and a larger buffer is handed over whole, keeping
    // its capacity.
    for (uint32_t k = classOf(capacity); k < kClassCount; ++k) {
        // Points at the field that holds the current reference, be it the list head or a previous
        // buffer's link, so unlinking is the same for both.
        uint32_t *link = &m->freeHeads[k];
        for (uint32_t steps = 0; *link != 0 && steps < kScanLimit; ++steps) {
            BufferHeader *h = headerAt(m, *link);
            if (h == nullptr) {
                *link = 0;  // a broken chain is dropped rather than followed
                break;
            }
            if (h->capacity >= capacity) {
                *link = h->link;
                return h;
            }
            link = &h->link;
        }
    }
    return nullptr;
}

BufferHeader *bumpIn(Segment &s, uint32_t capacity) {
    // Two buffers of capacity 24 in an empty segment get headers at 0 and 40, and leave used at
    // 80.
    uint64_t need = sizeof(BufferHeader) + uint64_t(capacity);
    if (s.size - s.used < need) return nullptr;
    auto *h = reinterpret_cast<BufferHeader *>(s.data + s.used);
    h->capacity = capacity;
    h->back = s.used;
    s.used += uint32_t(need);
    return h;
}

BufferHeader *bump(REDAInlineMemory *m, uint32_t capacity) {
    for (uint32_t i = m->current; i < m->count; ++i) {
        if (BufferHeader *h = bumpIn(m->segments[i], capacity)) {
            // Segments passed over are not tried again until the buffers are cleared. The room
            // left at their ends is given up for quicker searches.
            m->current = i;
            return h;
        }
    }
    if (!addSegment(m, sizeof(BufferHeader) + uint64_t(capacity))) return nullptr;
    // Indexes the table afresh, since addSegment may have moved it.
    m->current = m->count - 1;
    return bumpIn(m->segments[m->current], capacity);
}

uint32_t extentOf(const REDAInlineMemory *m) {
    uint32_t extent = 0;
    for (uint32_t i = 0; i < m->count; ++i) {
        // Counted in logical offsets, so unused room at the end of an earlier segment is included:
        // a second segment starting at 1024 with 40 octets used gives 1064.
        if (m->segments[i].used != 0) extent = std::max(extent, m->segments[i].start + m->segments[i].used);
    }
    return extent;
}

// Gives dst one segment of at least extent octets; false, with dst as it
// was, when that cannot be had.
bool replaceSegments(REDAInlineMemory *dst, uint32_t extent) {
    if (dst->callerStorage || extent > dst->maximumSize) return false;
    uint32_t size = uint32_t(round8(std::max(extent, dst->initialSize > kEagerLimit ? 0u : dst->initialSize)));
    // Allocated before the old segments are freed, which is what leaves dst intact on failure.
    char *data = newSegmentBlock(dst, size, 0);
    if (data == nullptr) return false;
    freeSegments(dst);
    dst->segments[0] = Segment{data, 0, size, 0, 0};
    dst->count = 1;
    dst->held = size;
    return true;
}

// Copies one segment of src to the same logical place in dst's first
// segment, pointing every buffer header at its new segment.
void copySegment(Segment &target, const Segment &s) {
    char *to = target.data + s.start;
    std::memcpy(to, s.data, s.used);
    for (uint32_t o = 0; o < s.used;) {
        auto *h = reinterpret_cast<BufferHeader *>(to + o);
        // The target is one segment starting at 0, so back becomes the whole logical offset. A
        // header at 40 in a segment starting at 1024 gets 1064, and its buffer's reference is 1080
        // in both managers.
        h->back = s.start + o;
        o += uint32_t(sizeof(BufferHeader)) + h->capacity;
    }
}

REDAInlineMemory *newManager(const REDAInlineMemoryProperty &p) {
    void *block = nullptr;
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&block, sizeof(REDAInlineMemory), -1, 0, 0, "REDAInlineMemory_new",
                                               ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct REDAInlineMemory")) {
        return nullptr;
    }
    auto *m = new (block) REDAInlineMemory();
    // These casts rely on newWithProperty having refused negative values.
    m->initialSize = uint32_t(p.initialSize);
    m->maximumSize = uint32_t(p.maximumSize);
    m->growth = uint32_t(p.growthPercentage);
    m->allocate = p.allocate;
    m->release = p.free;
    m->segments = &m->inlineSegment;
    m->capacity = 1;
    return m;
}

void deleteManager(REDAInlineMemory *m) {
    // Comes first, because freeing the segments needs the release function kept in the record.
    freeSegments(m);
    m->magic = 0;
    m->~REDAInlineMemory();
    ZUVOsapiHeap_freeStructure(m);
}

}  // namespace

extern "C" {

REDAInlineMemory *REDAInlineMemory_newWithProperty(const REDAInlineMemoryProperty *property) {
    const REDAInlineMemoryProperty p =
        property ? *property : REDAInlineMemoryProperty REDA_INLINE_MEMORY_PROPERTY_DEFAULT;
    // The allocate and free functions come as a pair or not at all, since a block must go back to
    // where it came from.
    if (p.initialSize < 0 || p.maximumSize <= 0 || p.growthPercentage < 0 || p.initialSize > p.maximumSize ||
        (p.allocate == nullptr) != (p.free == nullptr)) {
        return nullptr;
    }
    REDAInlineMemory *m = newManager(p);
    if (m == nullptr) return nullptr;
    // An initial size above kEagerLimit takes no memory here. The first reserve then adds a
    // segment of at least kEagerLimit, as far as maximumSize allows.
    if (p.initialSize > 0 && uint32_t(p.initialSize) <= kEagerLimit && !addSegment(m, 0)) {
        deleteManager(m);
        return nullptr;
    }
    return m;
}

REDAInlineMemory *REDAInlineMemory_new(size_t maxBytes) {
    REDAInlineMemoryProperty p = REDA_INLINE_MEMORY_PROPERTY_DEFAULT;
    p.initialSize = 0;
    REDAInlineMemory *m = REDAInlineMemory_newWithProperty(&p);
    // The bound is on live octets as asked for, not on the memory held for headers and rounding.
    if (m != nullptr) m->liveBound = maxBytes;
    return m;
}

int REDAInlineMemory_delete(REDAInlineMemory *self) {
    if (self == nullptr) return 1;
    // Refuses while buffers are live, so release them, or call reset or finalize, first. A manager
    // in caller storage is ended with finalize instead.
    if (!valid(self) || self->callerStorage || self->liveBuffers != 0) return 0;
    deleteManager(self);
    return 1;
}

uint32_t REDAInlineMemory_minManagerSizeToHoldBuffer(uint32_t size) {
    // The record, both headers and the rounded data: a size of 100 needs 136 octets beyond the
    // record. A size of 0 counts as 1 and takes 8.
    return kRecordSize + uint32_t(sizeof(SegmentHeader) + sizeof(BufferHeader)) +
           uint32_t(round8(std::max<uint32_t>(size, 1)));
}

REDAInlineMemory *REDAInlineMemory_initialize(void *storage, uint32_t size) {
    if (storage == nullptr || reinterpret_cast<uintptr_t>(storage) % 8 != 0 ||
        size < REDAInlineMemory_minManagerSizeToHoldBuffer(0)) {
        return nullptr;
    }
    // The manager sits at the front of the storage, followed by the header and data of its single
    // segment. Both hold absolute pointers into the storage, so it must stay where it is while in
    // use.
    auto *m = new (storage) REDAInlineMemory();
    m->callerStorage = 1;
    m->storageSize = size;
    m->initialSize = m->maximumSize = size;
    char *segment = static_cast<char *>(storage) + kRecordSize;
    auto *sh = reinterpret_cast<SegmentHeader *>(segment);
    sh->manager = m;
    sh->start = 0;
    sh->magic = kSegmentMagic;
    // Rounded down to a multiple of 8. This segment is all there will be: addSegment refuses
    // caller storage, so a reserve fails once neither a free buffer nor room is left.
    uint32_t dataSize = (size - kRecordSize - uint32_t(sizeof(SegmentHeader))) & ~7u;
    m->inlineSegment = Segment{segment + sizeof(SegmentHeader), 0, dataSize, 0, 0};
    m->segments = &m->inlineSegment;
    m->count = m->capacity = 1;
    m->held = dataSize;
    return m;
}

void REDAInlineMemory_finalize(REDAInlineMemory *self) {
    if (!valid(self)) return;
    // A heap manager is only emptied here: it keeps its segments, stays usable and still needs
    // REDAInlineMemory_delete.
    clearBuffers(self);
    if (self->callerStorage) {
        self->magic = 0;
        self->~REDAInlineMemory();
    }
}

int REDAInlineMemory_isInCallerStorage(const REDAInlineMemory *self) { return valid(self) && self->callerStorage; }

void *REDAInlineMemory_reserveBufferI(REDAInlineMemory *self, size_t size, int zero) {
    if (!valid(self) || size > kLogicalLimit) return nullptr;
    // Written as a subtraction so the sum cannot overflow. With a bound of 100 and 60 live, a
    // request for 50 is refused because 60 is above 100 - 50.
    if (self->liveBound != 0 && (size > self->liveBound || self->liveBytes > self->liveBound - size)) return nullptr;
    // A size of 0 still gets 8 octets, and so an address and a reference of its own.
    auto capacity = uint32_t(round8(std::max<size_t>(size, 1)));
    BufferHeader *h = takeFree(self, capacity);
    if (h == nullptr) h = bump(self, capacity);
    if (h == nullptr) return nullptr;
    h->size = uint32_t(size);
    h->link = kLiveMark;
    self->liveBytes += size;
    ++self->liveBuffers;
    char *buffer = reinterpret_cast<char *>(h + 1);
    // Clears the octets asked for, not the rounding after them; a reused buffer otherwise keeps
    // old content.
    if (zero) std::memset(buffer, 0, size);
    return buffer;
}

// Reads the 16 octets before the address, so these must be readable even when the buffer is not a
// manager's.
int REDAInlineMemBuffer_isFromManager(const void *buffer) { return buffer != nullptr && isLive(headerOf(buffer)); }

void REDAInlineMemBuffer_release(void *buffer) {
    if (!REDAInlineMemBuffer_isFromManager(buffer)) return;
    BufferHeader *h = headerOf(buffer);
    SegmentHeader *sh = segmentOf(h);
    REDAInlineMemory *m = sh->manager;
    // Takes off the size that was asked for, so it must come before size is overwritten with
    // kFreeSize.
    m->liveBytes -= h->size;
    --m->liveBuffers;
    uint32_t k = classOf(h->capacity);
    h->size = kFreeSize;
    // Replaces the live mark, so a second release does nothing as long as the buffer has not been
    // reserved again.
    h->link = m->freeHeads[k];
    m->freeHeads[k] = sh->start + h->back + uint32_t(sizeof(BufferHeader));
}

size_t REDAInlineMemBuffer_getSize(const void *buffer) {
    return REDAInlineMemBuffer_isFromManager(buffer) ? headerOf(buffer)->size : 0;
}

void REDAInlineMemory_reset(REDAInlineMemory *self) {
    // Buffers handed out earlier must not be used or released afterwards, since their space is
    // handed out again from the start.
    if (valid(self)) clearBuffers(self);
}

int REDAInlineMemory_copy(REDAInlineMemory *dst, const REDAInlineMemory *src) {
    if (!valid(dst) || !valid(src)) return 0;
    if (dst == src) return 1;
    uint32_t extent = extentOf(src);
    // Everything goes into the first segment, however many src has, so that segment alone must
    // hold the whole extent.
    bool fits = dst->count > 0 && dst->segments[0].size >= extent;
    if (!fits && !replaceSegments(dst, extent)) return 0;
    // On success dst's own buffers are gone. Only segment data is copied, so the segment header
    // still names dst and the copied buffers are released to it.
    clearBuffers(dst);
    for (uint32_t i = 0; i < src->count; ++i) {
        if (src->segments[i].used != 0) copySegment(dst->segments[0], src->segments[i]);
    }
    // Reaching the full extent lets headerAt accept the copied references and makes new buffers
    // start behind them.
    if (dst->count > 0) dst->segments[0].used = extent;
    std::copy(std::begin(src->freeHeads), std::end(src->freeHeads), std::begin(dst->freeHeads));
    dst->liveBytes = src->liveBytes;
    dst->liveBuffers = src->liveBuffers;
    return 1;
}

REDAInlineMemoryReference REDAInlineMemory_getReferenceFromBuffer(const REDAInlineMemory *self, const void *buffer) {
    if (buffer == nullptr || !isLive(headerOf(buffer))) return 0;
    const BufferHeader *h = headerOf(buffer);
    const SegmentHeader *sh = segmentOf(h);
    // A null self accepts a buffer of any manager; otherwise another manager's buffer gives 0.
    if (self != nullptr && sh->manager != self) return 0;
    return sh->start + h->back + uint32_t(sizeof(BufferHeader));
}

void *REDAInlineMemory_getBufferFromReference(const REDAInlineMemory *self, REDAInlineMemoryReference reference) {
    if (reference == 0 || !valid(self)) return nullptr;
    BufferHeader *h = headerAt(self, reference);
    // A released buffer still has a header that can be found, so it has to be live as well.
    return h != nullptr && isLive(h) ? h + 1 : nullptr;
}

uint32_t REDAInlineMemory_size(const REDAInlineMemory *self) {
    if (!valid(self)) return 0;
    if (self->callerStorage) return self->storageSize;
    return kRecordSize + self->held + self->count * uint32_t(sizeof(SegmentHeader));
}

uint32_t REDAInlineMemory_userDataSize(const REDAInlineMemory *self) {
    // Held at the 32-bit maximum rather than wrapped; REDAInlineMemory_getLiveBytes returns it as
    // a size_t.
    return valid(self) ? uint32_t(std::min<uint64_t>(self->liveBytes, UINT32_MAX)) : 0;
}

size_t REDAInlineMemory_getLiveBufferCount(const REDAInlineMemory *self) {
    return valid(self) ? size_t(self->liveBuffers) : 0;
}

size_t REDAInlineMemory_getLiveBytes(const REDAInlineMemory *self) { return valid(self) ? size_t(self->liveBytes) : 0; }

}  // extern "C"

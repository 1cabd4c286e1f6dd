// The core heap: every block carries a header with a magic word, its kind,
// its usable size and its type name, so that frees of the wrong kind and
// frees of foreign pointers are caught, and copies can check capacity.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "qolvcore/log.h"
#include "osapi/heap_block.h"
#include "osapi/heap_monitoring.h"
#include "qolvcore/osapi.h"

namespace {

using qolv::heap::BlockHeader;
using qolv::heap::headerOf;
constexpr uint32_t kMagic = qolv::heap::kLiveMagic;
constexpr uint32_t kDeadMagic = qolv::heap::kDeadMagic;

std::atomic<uint64_t> g_liveBlocks{0};
std::atomic<uint64_t> g_liveBytes{0};
std::atomic<uint64_t> g_totalAllocations{0};
std::atomic<uint64_t> g_kindMismatches{0};
std::atomic<uint64_t> g_foreignFrees{0};

// Failure injection: the allocation whose ordinal equals g_failAt fails.
std::atomic<uint64_t> g_allocationCounter{0};
std::atomic<uint64_t> g_failAt{0};
std::atomic<bool> g_failEveryAfter{false};

bool injectFailure() {
    uint64_t at = g_failAt.load(std::memory_order_relaxed);
    if (at == 0) return false;
    uint64_t n = g_allocationCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n == at) return true;
    return n > at && g_failEveryAfter.load(std::memory_order_relaxed);
}

const char *kindName(uint32_t kind) {
    switch (kind) {
        case ZUV_OSAPI_HEAP_KIND_STRUCTURE: return "structure";
        case ZUV_OSAPI_HEAP_KIND_STRING: return "string";
        case ZUV_OSAPI_HEAP_KIND_ARRAY: return "array";
        case ZUV_OSAPI_HEAP_KIND_MEMORY: return "memory";
        default: return "unknown";
    }
}

void *allocateBlock(size_t size, uint32_t kind, const char *typeName) {
    if (size > SIZE_MAX - sizeof(BlockHeader) || injectFailure()) return nullptr;
    auto *h = static_cast<BlockHeader *>(std::calloc(1, sizeof(BlockHeader) + size));
    if (h == nullptr) return nullptr;
    h->magic = kMagic;
    h->kind = kind;
    h->size = size;
    h->typeName = typeName;
    h->monitoringTag = qolv::heap::countIfMonitoring(typeName, size);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    g_liveBytes.fetch_add(size, std::memory_order_relaxed);
    g_totalAllocations.fetch_add(1, std::memory_order_relaxed);
    return h + 1;
}

}  // namespace

extern "C" {

int ZUVOsapiHeap_reallocateMemoryInternal(void **block, size_t size, int /*alignment*/, int /*resizeFlag*/,
                                          int /*unused*/, const char *label, ZUVOsapiHeapBlockKind kind,
                                          const char *typeName) {
    if (block == nullptr) return 0;
    if (*block == nullptr) {
        void *p = allocateBlock(size, kind, typeName);
        if (p == nullptr) return 0;
        *block = p;
        return 1;
    }
    BlockHeader *old = headerOf(*block);
    if (old->magic != kMagic || old->kind != static_cast<uint32_t>(kind)) {
        g_kindMismatches.fetch_add(1, std::memory_order_relaxed);
        ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, 0, __FILE__, __LINE__, label, ZUV_LOG_ANY_FAILURE_s,
                                      "reallocate a heap block of another kind");
        return 0;
    }
    if (size > SIZE_MAX - sizeof(BlockHeader) || injectFailure()) return 0;
    size_t oldSize = old->size;
    const char *oldTypeName = old->typeName;
    auto *h = static_cast<BlockHeader *>(std::realloc(old, sizeof(BlockHeader) + size));
    if (h == nullptr) return 0;
    if (size > oldSize) std::memset(reinterpret_cast<char *>(h + 1) + oldSize, 0, size - oldSize);
    h->size = size;
    if (typeName != nullptr) h->typeName = typeName;
    qolv::heap::recountBlock(h->monitoringTag, oldTypeName, oldSize, h->typeName, size);
    g_liveBytes.fetch_add(size, std::memory_order_relaxed);
    g_liveBytes.fetch_sub(oldSize, std::memory_order_relaxed);
    *block = h + 1;
    return 1;
}

void ZUVOsapiHeap_freeMemoryInternal(void *block, int, const char *label, ZUVOsapiHeapBlockKind kind, int) {
    if (block == nullptr) return;
    BlockHeader *h = headerOf(block);
    if (h->magic != kMagic) {
        g_foreignFrees.fetch_add(1, std::memory_order_relaxed);
        ZUVLogMessage_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, 0, __FILE__, __LINE__, label, ZUV_LOG_ANY_FAILURE_s,
                                      h->magic == kDeadMagic ? "free a block twice" : "free a block not from the heap");
        return;
    }
    if (h->kind != static_cast<uint32_t>(kind)) {
        g_kindMismatches.fetch_add(1, std::memory_order_relaxed);
        ZUVLogMessageParamString_printWithParams(-1, ZUV_LOG_BIT_EXCEPTION, 0, __FILE__, __LINE__, label,
                                                 ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, "%s block (%s) released as %s",
                                                 kindName(h->kind), h->typeName != nullptr ? h->typeName : "?",
                                                 kindName(kind));
        return;
    }
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    g_liveBytes.fetch_sub(h->size, std::memory_order_relaxed);
    qolv::heap::uncountBlock(h->monitoringTag, h->typeName, h->size);
    h->magic = kDeadMagic;
    std::free(h);
}

void *ZUVOsapiHeap_malloc(size_t size) { return allocateBlock(size, ZUV_OSAPI_HEAP_KIND_MEMORY, "memory"); }

void *ZUVOsapiHeap_calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return allocateBlock(count * size, ZUV_OSAPI_HEAP_KIND_MEMORY, "memory");
}

void ZUVOsapiHeap_free(void *block) {
    ZUVOsapiHeap_freeMemoryInternal(block, 0, "ZUVOsapiHeap_free", ZUV_OSAPI_HEAP_KIND_MEMORY, -1);
}

void *ZUVOsapiHeap_allocateStructureFunc(size_t size, const char *typeName) {
    return allocateBlock(size, ZUV_OSAPI_HEAP_KIND_STRUCTURE, typeName);
}

size_t ZUVOsapiHeap_getBlockSize(const void *block) { return qolv::heap::blockRoom(block); }

namespace {

// A header that may start on the page before the block's: false when that
// page is not mapped (msync refuses an unmapped range).  Out of line: few
// blocks start this close to a page's beginning, and the probe's common
// road saves no registers for it.  Yet a reader's road meets one now and
// then (which addresses it gets is chance, and a profile seldom sees it):
// kept hot, with the roads' code.
__attribute__((noinline, hot)) bool headerPageMapped(uintptr_t address) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    if (address % page >= sizeof(BlockHeader)) return true;
    return address >= page && msync(reinterpret_cast<void *>(address - address % page - page), page, MS_ASYNC) == 0;
}

}  // namespace

// Asked about pointers that may not come from this heap: only a pointer
// aligned as every block is is looked at, when its header lies on a mapped
// page, through a byte copy that may read bytes outside any object the
// address sanitizer knows of.
__attribute__((no_sanitize("address"))) size_t ZUVOsapiHeap_probeBlockSize(const void *block) {
    auto address = reinterpret_cast<uintptr_t>(block);
    if (block == nullptr || address % alignof(BlockHeader) != 0) return 0;
    // Every page size is a multiple of the smallest (4 KiB): a header that
    // does not cross a 4 KiB boundary does not cross a page's, and the
    // page size is asked only for the few that do.
    constexpr uintptr_t kSmallestPage = 4096;
    if (address % kSmallestPage < sizeof(BlockHeader) && !headerPageMapped(address)) return 0;
    // Two word reads (no byte copy: the deserializers probe every string
    // and sequence they fill), the size only behind a live magic.
    const auto *h =
        reinterpret_cast<const volatile BlockHeader *>(static_cast<const char *>(block) - sizeof(BlockHeader));
    return h->magic == kMagic ? h->size : 0;
}

ZUVOsapiHeapBlockKind ZUVOsapiHeap_getBlockKind(const void *block) {
    return static_cast<ZUVOsapiHeapBlockKind>(block != nullptr ? headerOf(block)->kind : 0);
}

const char *ZUVOsapiHeap_getBlockTypeName(const void *block) {
    return block != nullptr ? headerOf(block)->typeName : nullptr;
}

void ZUVOsapiHeap_getStats(ZUVOsapiHeapStats *stats) {
    if (stats == nullptr) return;
    stats->liveBlocks = g_liveBlocks.load();
    stats->liveBytes = g_liveBytes.load();
    stats->totalAllocations = g_totalAllocations.load();
    stats->kindMismatches = g_kindMismatches.load();
    stats->foreignFrees = g_foreignFrees.load();
}

void ZUVOsapiHeap_failAllocation(uint64_t n, int everyAfter) {
    g_failAt.store(0);
    g_allocationCounter.store(0);
    g_failEveryAfter.store(everyAfter != 0);
    g_failAt.store(n);
}

}  // extern "C"

// Heap monitoring: live blocks and octets per allocation type name, counted
// while monitoring runs, and the snapshot file that lists them.
#include "osapi/heap_monitoring.h"

#include <cinttypes>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "qolvcore/osapi_heap_monitoring.h"

namespace qolv::heap {

// Keeps a table of live blocks and octets per type name while a monitoring run is on. Each run has
// its own tag, which the heap stores in the blocks counted under it; a later free or resize
// changes the table only if that tag is still the current run's. The allocation road reads the
// atomic tag without a lock and enters here only when it is not 0, while the table itself is read
// and changed under one mutex. A snapshot copies the table under that mutex and then writes the
// copy to a file.
std::atomic<uint64_t> g_countingTag{0};

namespace {

struct Usage {
    uint64_t blocks = 0;
    uint64_t octets = 0;
};

// Everything below is guarded by the mutex; g_countingTag mirrors
// (enabledTag unless paused) for the allocation fast path.
struct Monitor {
    std::mutex mutex;
    // Not reset when monitoring is disabled, so a new run cannot match blocks tagged by an earlier
    // one. The first run gets tag 1.
    uint64_t lastTag = 0;
    uint64_t enabledTag = 0;  // 0: monitoring disabled
    bool paused = false;
    ZUVOsapiHeapMonitoringParams params{};
    // Holds only types with at least one counted block, since subtract erases an entry at 0
    // blocks.
    std::map<std::string, Usage> usage;
};

Monitor &monitor() {
    static Monitor *instance = new Monitor();  // outlives every static block
    return *instance;
}

std::string nameOf(const char *typeName) { return typeName != nullptr ? typeName : "(unnamed)"; }

// The caller holds the mutex, here and in subtract. A name seen for the first time starts from a
// zeroed entry.
void add(Monitor &m, const char *typeName, size_t size) {
    Usage &u = m.usage[nameOf(typeName)];
    ++u.blocks;
    u.octets += size;
}

void subtract(Monitor &m, const char *typeName, size_t size) {
    auto it = m.usage.find(nameOf(typeName));
    if (it == m.usage.end()) return;
    if (it->second.blocks > 0) --it->second.blocks;
    // Clamped so that the unsigned count cannot wrap: taking 16 from 10 leaves 0.
    it->second.octets -= size < it->second.octets ? size : it->second.octets;
    if (it->second.blocks == 0) m.usage.erase(it);
}

bool validParams(const ZUVOsapiHeapMonitoringParams &p) {
    return (p.snapshotOutputFormat == ZUV_OSAPI_HEAP_SNAPSHOT_OUTPUT_FORMAT_STANDARD ||
            p.snapshotOutputFormat == ZUV_OSAPI_HEAP_SNAPSHOT_OUTPUT_FORMAT_COMPACT) &&
           (p.snapshotContentFormat == ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_DEFAULT ||
            p.snapshotContentFormat == ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_TOTAL_ONLY);
}

// Two blocks of 32 octets of type Foo give "Foo,2,64" in the compact format and "type: Foo,
// blocks: 2, octets: 64" in the standard one.
void writeLine(FILE *file, int32_t outputFormat, const char *name, const Usage &u) {
    if (outputFormat == ZUV_OSAPI_HEAP_SNAPSHOT_OUTPUT_FORMAT_COMPACT) {
        std::fprintf(file, "%s,%" PRIu64 ",%" PRIu64 "\n", name, u.blocks, u.octets);
    } else {
        std::fprintf(file, "type: %s, blocks: %" PRIu64 ", octets: %" PRIu64 "\n", name, u.blocks, u.octets);
    }
}

}  // namespace

uint64_t countBlock(const char *typeName, size_t size) {
    Monitor &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Looked at again under the mutex, because the run may have been paused or disabled after the
    // caller read g_countingTag.
    if (m.enabledTag == 0 || m.paused) return 0;
    add(m, typeName, size);
    return m.enabledTag;
}

void uncountBlock(uint64_t tag, const char *typeName, size_t size) {
    if (tag == 0) return;
    Monitor &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    // A pause leaves enabledTag as it is, so blocks freed meanwhile still leave the count. After a
    // disable the tags no longer match.
    if (tag == m.enabledTag) subtract(m, typeName, size);
}

void recountBlock(uint64_t tag, const char *oldTypeName, size_t oldSize, const char *typeName, size_t size) {
    if (tag == 0) return;
    Monitor &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (tag != m.enabledTag) return;
    // Old figures go out before the new ones come in: a lone Foo block growing from 16 to 48
    // octets loses its entry and gets a new one with 1 block and 48 octets.
    subtract(m, oldTypeName, oldSize);
    add(m, typeName, size);
}

}  // namespace qolv::heap

using qolv::heap::g_countingTag;
using qolv::heap::monitor;

extern "C" {

int ZUVOsapiHeap_enableMonitoring(void) {
    const ZUVOsapiHeapMonitoringParams defaults = {ZUV_OSAPI_HEAP_SNAPSHOT_OUTPUT_FORMAT_STANDARD,
                                                   ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_DEFAULT};
    return ZUVOsapiHeap_enableMonitoringWithParams(&defaults);
}

int ZUVOsapiHeap_enableMonitoringWithParams(const ZUVOsapiHeapMonitoringParams *params) {
    if (params == nullptr || !qolv::heap::validParams(*params)) return 0;
    auto &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    // A run already on, even a paused one, keeps its parameters and its table.
    if (m.enabledTag != 0) return 0;
    m.params = *params;
    m.enabledTag = ++m.lastTag;
    m.paused = false;
    // Relaxed order is enough, because countBlock decides from the fields behind the mutex.
    g_countingTag.store(m.enabledTag, std::memory_order_relaxed);
    return 1;
}

void ZUVOsapiHeap_disableMonitoring(void) {
    auto &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Makes the tags of blocks still alive stale, so their later frees change nothing. The counts
    // are dropped as well: take a snapshot before this call.
    m.enabledTag = 0;
    m.paused = false;
    m.usage.clear();
    g_countingTag.store(0, std::memory_order_relaxed);
}

int ZUVOsapiHeap_isMonitoringEnabled(void) {
    auto &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.enabledTag != 0;
}

int ZUVOsapiHeap_pauseMonitoring(void) {
    auto &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.enabledTag == 0) return 0;
    // Stops the counting of new blocks only; the tag and the table stay for the blocks already
    // counted.
    m.paused = true;
    g_countingTag.store(0, std::memory_order_relaxed);
    return 1;
}

int ZUVOsapiHeap_resumeMonitoring(void) {
    auto &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.enabledTag == 0) return 0;
    // Blocks allocated during the pause carry tag 0 and stay uncounted.
    m.paused = false;
    g_countingTag.store(m.enabledTag, std::memory_order_relaxed);
    return 1;
}

void ZUVOsapiHeap_getMonitoredUsage(const char *typeName, uint64_t *blocks, uint64_t *octets) {
    auto &m = monitor();
    std::lock_guard<std::mutex> lock(m.mutex);
    auto it = m.usage.find(qolv::heap::nameOf(typeName));
    // An unknown name gives 0 blocks and 0 octets, as does any name while monitoring is disabled,
    // because the table is then empty.
    if (blocks != nullptr) *blocks = it != m.usage.end() ? it->second.blocks : 0;
    if (octets != nullptr) *octets = it != m.usage.end() ? it->second.octets : 0;
}

int ZUVOsapiHeap_snapshot(const char *fileName, int printDetails, const char *header) {
    if (fileName == nullptr) return 0;
    auto &m = monitor();
    // Copy first: writing the file may allocate from this heap.
    std::map<std::string, qolv::heap::Usage> usage;
    ZUVOsapiHeapMonitoringParams params{};
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        // Leaves before the file is opened, so an existing snapshot is not truncated when
        // monitoring is off.
        if (m.enabledTag == 0) return 0;
        usage = m.usage;
        params = m.params;
    }
    FILE *file = std::fopen(fileName, "w");
    if (file == nullptr) return 0;
    std::fprintf(file, "%s\n", header != nullptr ? header : "");
    qolv::heap::Usage total;
    for (const auto &[name, u] : usage) {
        total.blocks += u.blocks;
        total.octets += u.octets;
        // Totals are summed either way; only the lines per type are left out.
        if (params.snapshotContentFormat != ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_TOTAL_ONLY) {
            qolv::heap::writeLine(file, params.snapshotOutputFormat, name.c_str(), u);
        }
    }
    if (printDetails || params.snapshotContentFormat == ZUV_OSAPI_HEAP_SNAPSHOT_CONTENT_TOTAL_ONLY) {
        qolv::heap::writeLine(file, params.snapshotOutputFormat, "total", total);
    }
    // Read before fclose, after which the stream may not be touched. The return then closes the
    // file even if a write failed, and a failed final flush also gives 0.
    const bool written = std::ferror(file) == 0;
    return (std::fclose(file) == 0 && written) ? 1 : 0;
}

}  // extern "C"

// Counting of heap blocks per type name while heap monitoring runs: the
// heap tags each block it counted, so that its free (or resize) reaches
// the same count even after monitoring was paused.
#ifndef QOLVCORE_SRC_OSAPI_HEAP_MONITORING_H
#define QOLVCORE_SRC_OSAPI_HEAP_MONITORING_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qolv::heap {

// Tag of the monitoring run that counts new blocks now; 0 when none does.
extern std::atomic<uint64_t> g_countingTag;

// Counts a new block; returns the tag to keep with it (0: not counted).
uint64_t countBlock(const char *typeName, size_t size);
// Takes a counted block out of its count (nothing for tag 0 or an old run).
void uncountBlock(uint64_t tag, const char *typeName, size_t size);
// A counted block changed size or type name.
void recountBlock(uint64_t tag, const char *oldTypeName, size_t oldSize, const char *typeName, size_t size);

inline uint64_t countIfMonitoring(const char *typeName, size_t size) {
    return g_countingTag.load(std::memory_order_relaxed) == 0 ? 0 : countBlock(typeName, size);
}

}  // namespace qolv::heap

#endif

// Counts every allocation of a program: the global operator new family is
// replaced here, and the core heap reports its own by its statistics.
//
// The replacements are definitions, not declarations: include this header
// from exactly one source file of a program (the one that measures).
#ifndef QOLV_TEST_COUNTING_NEW_H
#define QOLV_TEST_COUNTING_NEW_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "qolvcore/osapi.h"

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace qolvtest {

inline std::atomic<uint64_t> g_countedNews{0};

inline void *countedAllocate(std::size_t n, std::size_t alignment) {
    g_countedNews.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(n);
    return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}

// Every allocation so far: operator new and the core heap together.
inline uint64_t allocationCount() {
    ZUVOsapiHeapStats stats;
    ZUVOsapiHeap_getStats(&stats);
    return stats.totalAllocations + g_countedNews.load(std::memory_order_relaxed);
}

}  // namespace qolvtest

void *operator new(std::size_t n) {
    void *p = qolvtest::countedAllocate(n, 0);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n) { return operator new(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return qolvtest::countedAllocate(n, 0); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return qolvtest::countedAllocate(n, 0); }
void *operator new(std::size_t n, std::align_val_t a) {
    void *p = qolvtest::countedAllocate(n, std::size_t(a));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return qolvtest::countedAllocate(n, std::size_t(a));
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return qolvtest::countedAllocate(n, std::size_t(a));
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { std::free(p); }

#endif

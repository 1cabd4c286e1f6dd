// A warm writer and reader allocate nothing per sample: every allocation
// of this program is counted (operator new here, the core heap by its
// statistics).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "endpoints_fixture.h"
#include "qolvcore/osapi.h"

// The replacements below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<uint64_t> g_news{0};

void *counted(std::size_t n, std::size_t alignment) {
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (n == 0) n = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(n);
    return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}

}  // namespace

void *operator new(std::size_t n) {
    void *p = counted(n, 0);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n) { return operator new(n); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return counted(n, 0); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return counted(n, 0); }
void *operator new(std::size_t n, std::align_val_t a) {
    void *p = counted(n, std::size_t(a));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void *operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return counted(n, std::size_t(a));
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return counted(n, std::size_t(a));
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

namespace {

using namespace enginetest;

uint64_t allocations() {
    ZUVOsapiHeapStats stats;
    ZUVOsapiHeap_getStats(&stats);
    return stats.totalAllocations + g_news.load();
}

TEST(Allocation, NonePerSampleOnceWarm) {
    KeyedType type;
    Endpoints endpoints(type);
    LocalWriter *w = endpoints.writer(topicDescriptor(kReliable));
    LocalReader *r = endpoints.reader(topicDescriptor(kReliable), readerKeepAll());
    Keyed out[100];
    PRESSampleInfo infos[100];
    auto round = [&](int keys, bool lend) {
        for (int i = 0; i < keys; ++i) {
            Keyed k{i, i};
            ASSERT_EQ(w->write(&k, nullptr, nullptr), ZUV_RESULT_OK);
        }
        ReadRequest take;
        take.take = true;
        take.lend = lend;
        Loan *loan = nullptr;
        ASSERT_EQ(r->readOrTake(take, &loan), ZUV_RESULT_OK);
        ASSERT_NE(loan, nullptr);
        ASSERT_EQ(loan->count(), keys);
        if (!lend) {
            ASSERT_TRUE(r->copyOut(loan, out, sizeof(Keyed)));
        }
        for (int i = 0; i < keys; ++i) infos[i] = *loan->infos()[i];
        r->finish(loan, true);
    };
    for (bool lend : {false, true}) {
        for (int keys : {1, 100}) {
            for (int warm = 0; warm < 20; ++warm) round(keys, lend);
            const uint64_t before = allocations();
            for (int i = 0; i < 200; ++i) round(keys, lend);
            EXPECT_EQ(allocations() - before, 0u) << keys << " keys, lend " << lend;
        }
    }
}

}  // namespace

// A warm writer and reader allocate nothing per sample through the
// core's C families: every allocation of this program is counted
// (operator new here, the core heap by its statistics).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../ps_endpoints/ps_fixture.h"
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

using namespace pstest;

uint64_t allocations() {
    ZUVOsapiHeapStats stats;
    ZUVOsapiHeap_getStats(&stats);
    return stats.totalAllocations + g_news.load();
}

TEST(PsAllocation, NonePerSampleOnceWarm) {
    ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr);
    Finalized finalized;
    Side pub(0x6001, 44, &finalized);
    Side sub(0x6002, 44, &finalized);
    PRESPsWriter *w = pub.writer(pub.group(true), pub.topic("Alloc"));
    PRESPsReader *r = sub.reader(sub.group(false), sub.topic("Alloc"), readerProperty(1));
    ASSERT_TRUE(w && r);
    std::vector<Sample> in(100);
    for (int i = 0; i < 100; ++i) {
        in[size_t(i)].value.id = i;
        in[size_t(i)].value.value = i;
    }
    std::vector<QolvTestKeyed> buffer(100);
    for (auto &b : buffer) QolvTestKeyed_initialize(&b);
    auto round = [&](int keys, bool lend) {
        int reason = ZUV_RESULT_OK;
        for (int i = 0; i < keys; ++i) {
            ASSERT_TRUE(PRESPsWriter_writeInternal(w, 0, &reason, -1, nullptr, nullptr, &in[size_t(i)].value,
                                                   nullptr, nullptr));
        }
        void **samples = nullptr;
        PRESSampleInfo **infos = nullptr;
        int32_t count = 0;
        ASSERT_TRUE(PRESPsReader_take(r, &reason, &samples, &count, &infos, nullptr, -1, PRES_ANY_STATE_MASK,
                                      PRES_ANY_STATE_MASK, PRES_ANY_STATE_MASK, lend ? 1 : 0, nullptr));
        ASSERT_EQ(count, keys);
        if (!lend) {
            ASSERT_TRUE(PRESPsReader_copyToSampleArray(r, buffer.data(), samples, infos,
                                                       int32_t(sizeof(QolvTestKeyed)), count, nullptr));
        }
        ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    };
    for (bool lend : {false, true}) {
        for (int keys : {1, 100}) {
            for (int warm = 0; warm < 20; ++warm) round(keys, lend);
            const uint64_t before = allocations();
            for (int i = 0; i < 200; ++i) round(keys, lend);
            EXPECT_EQ(allocations() - before, 0u) << keys << " keys, lend " << lend;
        }
    }
    for (auto &b : buffer) QolvTestKeyed_finalize(&b);
}

}  // namespace

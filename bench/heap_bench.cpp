// Cost of the core heap's tagged allocation against the plain allocator.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "qolvcore/osapi.h"

// Each iteration takes one 64-octet block and gives it straight back, through the core heap's
// structure calls in one benchmark and through calloc and free in the other.
static void BM_HeapStructureAllocateFree(benchmark::State &state) {
    for (auto _ : state) {
        void *p = nullptr;
        if (!ZUVOsapiHeap_reallocateMemoryInternal(&p, 64, -1, 0, 0, "bench", ZUV_OSAPI_HEAP_KIND_STRUCTURE,
                                                   "struct Bench")) {
            state.SkipWithError("allocation failed");
            break;
        }
        benchmark::DoNotOptimize(p);
        ZUVOsapiHeap_freeStructure(p);
    }
}
BENCHMARK(BM_HeapStructureAllocateFree);

static void BM_MallocFree(benchmark::State &state) {
    for (auto _ : state) {
        void *p = std::calloc(1, 64);
        // Without this the compiler may remove the calloc and free pair, and the loop would time
        // nothing.
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree);

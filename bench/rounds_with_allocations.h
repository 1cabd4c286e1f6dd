// Benchmarks that report, beside the time of a round, the allocations
// (operator new and the core heap) each round made: the rounds are warmed
// first so that pools and buffers already hold what a steady round needs.
#ifndef QOLV_BENCH_ROUNDS_WITH_ALLOCATIONS_H
#define QOLV_BENCH_ROUNDS_WITH_ALLOCATIONS_H

#include <benchmark/benchmark.h>

#include <cstdint>

#include "counting_new.h"

namespace qolvbench {

template <class Round>
void measureRoundsWithAllocations(benchmark::State &state, Round round) {
    for (int i = 0; i < 1000; ++i) round();  // warm the pools and buffers
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) round();
    state.counters["allocs_per_round"] =
        benchmark::Counter(double(qolvtest::allocationCount() - before) / double(state.iterations()));
}

}  // namespace qolvbench

#endif

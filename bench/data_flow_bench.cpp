// Write-and-take cost per sample through the C interface: the cases of
// engine_bench (16 B, 1 KiB and 64 KiB of data; pingpong writes one sample
// and takes it, batch writes 1000 samples of distinct keys and takes them
// all) with a keyed octets writer and reader of one participant, both
// reliable, and fan-out: one 16 B sample written and taken by each of 1, 4
// and 16 readers (the figure is per delivery).  Every take copies into the
// caller's samples.  Allocations per sample (operator new and the core
// heap) are counted as well.
//
// When the comparison peer is built in (bench/peer), the same cases run
// against it and a summary prints both figures, their ratio and, per
// sample, the cost of two memcpy of the payload (into and out of the
// serialized sample: the floor for large data).  On a shared machine run
// with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "counting_new.h"
#include "data_flow_case.h"
#include "peer_summary.h"

namespace {

using qolvbench::FlowCase;
using qolvbench::kLargest;

void runFlow(benchmark::State &state, DDS_Long size, int samples, int readers) {
    FlowCase c(size, samples, readers);
    if (!c.ready()) {
        state.SkipWithError("could not set up the writer and reader");
        return;
    }
    for (int i = 0; i < 20; ++i) c.round();  // warm: pools and caches made
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        if (!c.round()) {
            state.SkipWithError("write or take failed");
            return;
        }
    }
    const int delivered = samples * readers;
    state.counters["allocs_per_sample"] =
        double(qolvtest::allocationCount() - before) / double(state.iterations() * uint64_t(delivered));
    state.counters["samples"] = delivered;
    state.SetItemsProcessed(int64_t(state.iterations()) * delivered);
}

void BM_DataFlow_PingPong(benchmark::State &state) { runFlow(state, DDS_Long(state.range(0)), 1, 1); }
void BM_DataFlow_Batch(benchmark::State &state) { runFlow(state, DDS_Long(state.range(0)), 1000, 1); }
void BM_DataFlow_FanOut(benchmark::State &state) { runFlow(state, 16, 1, int(state.range(0))); }

// The floor: the payload copied into a serialized sample and out of it
// into the caller's, per sample (distinct buffers per sample in a batch).
// The copies run in the order of a round: every sample in, then every
// sample out, so that a large batch reads back what has left the cache
// as the takes do.
void runTwoMemcpy(benchmark::State &state, int samples) {
    const size_t size = size_t(state.range(0));
    std::vector<char> payload(size, 0x5a);
    std::vector<std::vector<char>> wire(size_t(samples), std::vector<char>(size + 8, 0));
    std::vector<std::vector<char>> out(size_t(samples), std::vector<char>(size, 0));
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            std::memcpy(wire[size_t(i)].data() + 8, payload.data(), size);
            benchmark::DoNotOptimize(wire[size_t(i)].data());
        }
        for (int i = 0; i < samples; ++i) {
            std::memcpy(out[size_t(i)].data(), wire[size_t(i)].data() + 8, size);
            benchmark::DoNotOptimize(out[size_t(i)].data());
        }
    }
    state.counters["samples"] = samples;
    state.SetItemsProcessed(int64_t(state.iterations()) * samples);
}

void BM_TwoMemcpy_PingPong(benchmark::State &state) { runTwoMemcpy(state, 1); }
void BM_TwoMemcpy_Batch(benchmark::State &state) { runTwoMemcpy(state, 1000); }

}  // namespace

BENCHMARK(BM_DataFlow_PingPong)->Arg(16)->Arg(1024)->Arg(kLargest);
BENCHMARK(BM_DataFlow_Batch)->Arg(16)->Arg(1024)->Arg(kLargest);
BENCHMARK(BM_DataFlow_FanOut)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_TwoMemcpy_PingPong)->Arg(16)->Arg(1024)->Arg(kLargest);
BENCHMARK(BM_TwoMemcpy_Batch)->Arg(16)->Arg(1024)->Arg(kLargest);

int main(int argc, char **argv) {
    qolvbench::PeerSummaryReporter reporter("DataFlow", "Peer", "TwoMemcpy");
    return qolvbench::runWithPeerSummary(argc, argv, reporter);
}

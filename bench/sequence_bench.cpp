// Hot paths of the generic sequence: element access, copies into a
// reused target, and property look-up; and the fast buffer pool.
#include <benchmark/benchmark.h>

#include <string>

#include "dds_c/dds_c_property.h"
#include "dds_c/dds_c_sequence.h"
#include "qolvcore/reda_pool.h"

// Times four small library operations, each in its own Google Benchmark function. Setup and
// teardown stay outside the state loop, so the clock covers just the loop body, and DoNotOptimize
// keeps the compiler from dropping results nobody reads. The functions share no state, so they can
// be filtered or reordered freely.
static void BM_LongSeqGetReference(benchmark::State &state) {
    DDS_LongSeq seq = DDS_SEQUENCE_INITIALIZER;
    DDS_LongSeq_set_length(&seq, 1024);
    for (auto _ : state) {
        DDS_Long sum = 0;
        // One iteration makes 1024 accesses, so divide the reported time by 1024 for a single one.
        for (DDS_Long i = 0; i < 1024; ++i) {
            sum += *DDS_LongSeq_get_reference(&seq, i);
        }
        benchmark::DoNotOptimize(sum);
    }
    DDS_LongSeq_finalize(&seq);
}
BENCHMARK(BM_LongSeqGetReference);

static void BM_OctetSeqCopyIntoReusedTarget(benchmark::State &state) {
    DDS_OctetSeq src = DDS_SEQUENCE_INITIALIZER, dst = DDS_SEQUENCE_INITIALIZER;
    DDS_OctetSeq_set_length(&src, static_cast<DDS_Long>(state.range(0)));
    // dst outlives each iteration, so just the first copy meets an empty target.
    for (auto _ : state) {
        benchmark::DoNotOptimize(DDS_OctetSeq_copy(&dst, &src));
    }
    // Read after the loop, when the count is final: 1000 iterations at 4096 give 4,096,000 bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0));
    DDS_OctetSeq_finalize(&src);
    DDS_OctetSeq_finalize(&dst);
}
BENCHMARK(BM_OctetSeqCopyIntoReusedTarget)->Arg(64)->Arg(4096);

static void BM_PropertySeqLookup(benchmark::State &state) {
    DDS_PropertySeq seq = DDS_SEQUENCE_INITIALIZER;
    for (int i = 0; i < 32; ++i) {
        std::string name = "dds.transport.UDPv4.builtin.property" + std::to_string(i);
        DDS_PropertySeq_add_element(&seq, nullptr, name.c_str(), "1");
    }
    for (auto _ : state) {
        // The last name added (i = 31), sharing its long prefix with the other entries.
        benchmark::DoNotOptimize(DDS_PropertySeq_lookup_element(&seq, "dds.transport.UDPv4.builtin.property31"));
    }
    DDS_PropertySeq_finalize(&seq);
}
BENCHMARK(BM_PropertySeqLookup);

static void BM_FastBufferPoolGetReturn(benchmark::State &state) {
    REDAFastBufferPool *pool = REDAFastBufferPool_new(256, 0, nullptr);
    for (auto _ : state) {
        void *buffer = REDAFastBufferPool_getBuffer(pool);
        benchmark::DoNotOptimize(buffer);
        // Returned within the iteration, so at most one buffer is out at a time.
        REDAFastBufferPool_returnBuffer(pool, buffer);
    }
    REDAFastBufferPool_delete(pool);
}
BENCHMARK(BM_FastBufferPoolGetReturn);

// Serialization and deserialization through the interpreter: a struct of
// ten members (two strings), and a 64 KiB octet sequence against memcpy.
// When the comparison peer is built in (bench/peer), its CDR stream
// serializes and deserializes the same struct in the same run and a
// summary prints both figures and their ratio; on a shared machine run
// with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/cdr_typecode.h"
#include "qolvcore/osapi.h"
#include "peer_summary.h"

namespace {

// Type codes are put together by hand here, turned into interpreter programs by Fixture, and used
// to serialize and deserialize the plain structs Ten and Blob. The type codes refer to each other
// by pointer, so they live in deques, where adding an element never moves the earlier ones.
// Samples go through init, are filled from the library's heap and end in fini. Where allocations
// are counted, an untimed pass runs first, so that the counter shows what the steady state costs.
struct TypeCodes {
    std::deque<ZUVCdrTypeCode> tcs;
    std::deque<std::vector<ZUVCdrTypeCodeMember>> members;

    ZUVCdrTypeCode *make(uint32_t kind, uint32_t length = 0, ZUVCdrTypeCode *content = nullptr) {
        tcs.emplace_back();
        ZUVCdrTypeCode &t = tcs.back();
        std::memset(&t, 0, sizeof t);
        t.kind = kind;
        t.length = length;
        t.content_type = content;
        t.default_index = -1;
        (void)ZUVXCdrTypeCodeAnnotations_initialize(&t.annotations);
        return &t;
    }
    ZUVCdrTypeCode *finalStruct(std::vector<ZUVCdrTypeCode *> types) {
        ZUVCdrTypeCode *s = make(ZUV_CDR_TK_STRUCT | ZUV_CDR_TYPECODE_FLAG_FINAL);
        // Sized once and never grown, so the data() pointer stored in the struct below stays
        // valid.
        members.emplace_back(types.size());
        for (size_t i = 0; i < types.size(); ++i) {
            ZUVCdrTypeCodeMember &m = members.back()[i];
            std::memset(&m, 0, sizeof m);
            m.name = const_cast<char *>("m");
            // Ids follow position, 0 to 9 for Ten. They tell the members apart, since all share
            // the name "m".
            m.id = int32_t(i);
            m.bits = -1;
            m.type = types[i];
            m.flags = ZUV_CDR_MEMBER_FLAG_REQUIRED;
            m.representation_count = 1;
        }
        s->member_count = uint32_t(types.size());
        s->members = members.back().data();
        return s;
    }
};

// Must match tenType in order and width. No offsets are handed to the interpreter, so it can only
// work them out from the type codes: with usual 64-bit alignment b is at 4, c at 8, e at 24, h at
// 36 and s1 at 40.
struct Ten {
    int16_t a;
    int32_t b;
    int64_t c;
    float d;
    double e;
    uint8_t f;
    uint8_t g;
    uint32_t h;
    char *s1;
    char *s2;
};
struct Blob {
    ZUVXCdrSequence data;
};

struct Fixture {
    // Declared before the programs built from it, and destroyed after the destructor has finalized
    // them.
    TypeCodes t;
    ZUVXCdrInterpreterPrograms programs = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep{};
    explicit Fixture(ZUVCdrTypeCode *(*type)(TypeCodes &)) {
        (void)ZUVXCdrInterpreterPrograms_initialize(&programs, type(t), nullptr, ZUV_XCDR_PROGRAM_KIND_ALL);
        ep.programs = &programs;
    }
    ~Fixture() { ZUVXCdrInterpreterPrograms_finalize(&programs); }
    // Has to run on a zeroed sample before fillTen, which frees the strings it finds there before
    // putting in its own.
    void init(void *s) {
        ZUVXCdrAllocationOptions o{1, 0, 1};
        (void)ZUVXCdrSampleInterpreter_initializeSampleWInstruction(s, &programs, &o, -1, -1, nullptr);
    }
    void fini(void *s) { (void)ZUVXCdrSampleInterpreter_finalizeSample(s, &programs, nullptr); }
};

ZUVCdrTypeCode *tenType(TypeCodes &t) {
    return t.finalStruct({t.make(ZUV_CDR_TK_SHORT), t.make(ZUV_CDR_TK_LONG), t.make(ZUV_CDR_TK_LONGLONG),
                          t.make(ZUV_CDR_TK_FLOAT), t.make(ZUV_CDR_TK_DOUBLE), t.make(ZUV_CDR_TK_OCTET),
                          t.make(ZUV_CDR_TK_BOOLEAN), t.make(ZUV_CDR_TK_ULONG), t.make(ZUV_CDR_TK_STRING, 64),
                          t.make(ZUV_CDR_TK_STRING)});
}
ZUVCdrTypeCode *blobType(TypeCodes &t) {
    return t.finalStruct({t.make(ZUV_CDR_TK_SEQUENCE, 0, t.make(ZUV_CDR_TK_OCTET))});
}

char *heapString(const char *s) {
    char *p = nullptr;
    // The length passed leaves out the terminator, so the allocator must add room for the null
    // that strcpy writes.
    if (!ZUVOsapiHeap_allocateString(&p, std::strlen(s))) std::abort();
    std::strcpy(p, s);
    return p;
}

// A running total, so callers subtract two readings to count the allocations in between.
uint64_t allocations() {
    ZUVOsapiHeapStats st;
    ZUVOsapiHeap_getStats(&st);
    return st.totalAllocations;
}

void fillTen(Ten &v) {
    v.a = 1;
    v.b = 2;
    v.c = 3;
    v.d = 4.5f;
    v.e = 6.25;
    v.f = 7;
    v.g = 1;
    v.h = 8;
    // Whatever init put in the strings is released first, or it would leak when the pointers are
    // overwritten.
    ZUVOsapiHeap_freeString(v.s1);
    ZUVOsapiHeap_freeString(v.s2);
    v.s1 = heapString("a topic-sized string");
    v.s2 = heapString("another string of moderate length for the sample");
}

void BM_Cdr_SerializeTen(benchmark::State &state) {
    Fixture f(tenType);
    Ten v{};
    f.init(&v);
    fillTen(v);
    char buf[256];
    for (auto _ : state) {
        ZUVCdrStream s;
        // Puts the stream back at the start of the buffer; otherwise each iteration would write
        // after the last and soon run out of the 256 bytes.
        ZUVCdrStream_init(&s, buf, sizeof buf);
        if (!PRESTypePlugin_interpretedSerialize(&f.ep, &v, &s, 1, 1, 1, nullptr)) state.SkipWithError("serialize");
        benchmark::DoNotOptimize(buf);
    }
    f.fini(&v);
}
BENCHMARK(BM_Cdr_SerializeTen);

void BM_Cdr_DeserializeTen(benchmark::State &state) {
    Fixture f(tenType);
    Ten v{}, out{};
    f.init(&v);
    f.init(&out);
    fillTen(v);
    char buf[256];
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf, sizeof buf);
    (void)PRESTypePlugin_interpretedSerialize(&f.ep, &v, &s, 1, 1, 1, nullptr);
    uint32_t len = ZUVCdrStream_getCurrentPositionOffset(&s);
    // Limits the stream to the bytes really written, so deserialization cannot read on into the
    // unused rest of buf.
    ZUVCdrStream_init(&s, buf, len);
    (void)PRESTypePlugin_interpretedDeserialize(&f.ep, &out, &s, 1, 1, nullptr);  // warm the strings
    // Read after the untimed pass, so whatever out's strings needed the first time is not counted.
    uint64_t before = allocations();
    for (auto _ : state) {
        ZUVCdrStream_init(&s, buf, len);
        if (!PRESTypePlugin_interpretedDeserialize(&f.ep, &out, &s, 1, 1, nullptr)) state.SkipWithError("deserialize");
        benchmark::DoNotOptimize(out);
    }
    // The total over all iterations, not a figure per iteration.
    state.counters["allocations"] = double(allocations() - before);
    f.fini(&v);
    f.fini(&out);
}
BENCHMARK(BM_Cdr_DeserializeTen);

constexpr uint32_t kBlob = 64 * 1024;

void BM_Cdr_RoundTrip64KiB(benchmark::State &state) {
    Fixture f(blobType);
    Blob v{}, out{};
    f.init(&v);
    f.init(&out);
    // The buffer comes from the library's heap because fini hands the sample back to the library
    // to release.
    if (!ZUVOsapiHeap_reallocateMemoryInternal(&v.data.buffer, kBlob, -1, 0, 0, "bench", ZUV_OSAPI_HEAP_KIND_ARRAY,
                                               "o")) {
        std::abort();
    }
    std::memset(v.data.buffer, 0x5A, kBlob);
    // The buffer was set by hand, so maximum and length must be too; a length left at zero would
    // serialize an empty sequence.
    v.data.maximum = v.data.length = kBlob;
    // The spare 16 bytes hold what precedes the octets: a 4-byte encapsulation header and a 4-byte
    // length, with 8 to spare.
    std::vector<char> buf(kBlob + 16);
    ZUVCdrStream s;
    ZUVCdrStream_init(&s, buf.data(), uint32_t(buf.size()));
    (void)PRESTypePlugin_interpretedSerialize(&f.ep, &v, &s, 1, 1, 1, nullptr);
    ZUVCdrStream_init(&s, buf.data(), uint32_t(buf.size()));
    (void)PRESTypePlugin_interpretedDeserialize(&f.ep, &out, &s, 1, 1, nullptr);
    uint64_t before = allocations();
    for (auto _ : state) {
        ZUVCdrStream_init(&s, buf.data(), uint32_t(buf.size()));
        bool ok = PRESTypePlugin_interpretedSerialize(&f.ep, &v, &s, 1, 1, 1, nullptr);
        // The deserializer gets exactly the length this iteration wrote.
        uint32_t len = ZUVCdrStream_getCurrentPositionOffset(&s);
        ZUVCdrStream_init(&s, buf.data(), len);
        ok = ok && PRESTypePlugin_interpretedDeserialize(&f.ep, &out, &s, 1, 1, nullptr);
        if (!ok) state.SkipWithError("round trip");
        benchmark::DoNotOptimize(out.data.buffer);
    }
    state.counters["allocations"] = double(allocations() - before);
    // The payload is copied in and out, so one iteration counts as 2 x 65536 = 131072 bytes, the
    // same as in the baseline.
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlob * 2);
    f.fini(&v);
    f.fini(&out);
}
BENCHMARK(BM_Cdr_RoundTrip64KiB);

// Baseline: the two copies a round trip cannot avoid.
void BM_TwoMemcpy_RoundTrip64KiB(benchmark::State &state) {
    std::vector<char> a(kBlob, 0x5A), b(kBlob + 16), c(kBlob);
    for (auto _ : state) {
        // Copies to offset 8, where the octets of the serialized form begin, so that both
        // benchmarks copy to a like alignment.
        std::memcpy(b.data() + 8, a.data(), kBlob);
        benchmark::DoNotOptimize(b.data());
        std::memcpy(c.data(), b.data() + 8, kBlob);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlob * 2);
}
BENCHMARK(BM_TwoMemcpy_RoundTrip64KiB);

}  // namespace

// "Cdr" and "TwoMemcpy" also occur in the benchmark names above, so keep them in step when
// renaming a benchmark.
int main(int argc, char **argv) {
    qolvbench::PeerSummaryReporter reporter("Cdr", "Peer", "TwoMemcpy");
    return qolvbench::runWithPeerSummary(argc, argv, reporter);
}

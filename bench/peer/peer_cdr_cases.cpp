// The CDR benchmark's struct of ten members (two strings) through the
// peer's CDR stream: serialize into a buffer made once, deserialize into a
// sample whose strings are kept from one round to the next.  Both strings
// are pointers, as in the interpreter's sample, so the two sides read and
// write the same memory.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <dds/dds.h>
#include <dds/ddsi/ddsi_cdrstream.h>
#include <dds/ddsrt/heap.h>
#include <dds/ddsrt/string.h>

namespace {

struct PeerTen {
    int16_t a;
    int32_t b;
    int64_t c;
    float d;
    double e;
    uint8_t f;
    bool g;
    uint32_t h;
    char *s1;
    char *s2;
};

constexpr uint32_t u(uint32_t v) { return v; }
const uint32_t kOps[] = {
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_2BY) | DDS_OP_FLAG_SGN,
    offsetof(PeerTen, a),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_4BY) | DDS_OP_FLAG_SGN,
    offsetof(PeerTen, b),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_8BY) | DDS_OP_FLAG_SGN,
    offsetof(PeerTen, c),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_4BY) | DDS_OP_FLAG_FP,
    offsetof(PeerTen, d),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_8BY) | DDS_OP_FLAG_FP,
    offsetof(PeerTen, e),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_1BY),
    offsetof(PeerTen, f),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_BLN),
    offsetof(PeerTen, g),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_4BY),
    offsetof(PeerTen, h),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_STR),
    offsetof(PeerTen, s1),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_STR),
    offsetof(PeerTen, s2),
    u(DDS_OP_RTS),
};
constexpr uint32_t kXcdr1 = 1;

void fillTen(PeerTen &v) {
    v.a = 1;
    v.b = 2;
    v.c = 3;
    v.d = 4.5f;
    v.e = 6.25;
    v.f = 7;
    v.g = true;
    v.h = 8;
    v.s1 = ddsrt_strdup("a topic-sized string");
    v.s2 = ddsrt_strdup("another string of moderate length for the sample");
}

void freeTen(PeerTen &v) {
    ddsrt_free(v.s1);
    ddsrt_free(v.s2);
}

void BM_Peer_SerializeTen(benchmark::State &state) {
    PeerTen v{};
    fillTen(v);
    dds_ostream_t os;
    dds_ostream_init(&os, 256, kXcdr1);
    for (auto _ : state) {
        os.m_index = 0;
        if (dds_stream_write(&os, reinterpret_cast<const char *>(&v), kOps) == nullptr)
            state.SkipWithError("serialize");
        benchmark::DoNotOptimize(os.m_buffer);
    }
    dds_ostream_fini(&os);
    freeTen(v);
}
BENCHMARK(BM_Peer_SerializeTen);

void BM_Peer_DeserializeTen(benchmark::State &state) {
    PeerTen v{}, out{};
    fillTen(v);
    dds_ostream_t os;
    dds_ostream_init(&os, 256, kXcdr1);
    dds_stream_write(&os, reinterpret_cast<const char *>(&v), kOps);
    dds_istream_t is;
    dds_istream_init(&is, os.m_index, os.m_buffer, kXcdr1);
    dds_stream_read(&is, reinterpret_cast<char *>(&out), kOps);  // warm the strings
    for (auto _ : state) {
        is.m_index = 0;
        if (dds_stream_read(&is, reinterpret_cast<char *>(&out), kOps) == nullptr) state.SkipWithError("deserialize");
        benchmark::DoNotOptimize(out);
    }
    if (std::strcmp(out.s2, v.s2) != 0) state.SkipWithError("the strings did not come back");
    dds_istream_fini(&is);
    dds_ostream_fini(&os);
    freeTen(v);
    freeTen(out);
}
BENCHMARK(BM_Peer_DeserializeTen);

}  // namespace

// The engine benchmark's two cases against the peer's C API: one reliable
// writer and one reader (both KEEP_LAST 1, volatile) of the same keyed type
// { long id (key); sequence<octet> data; } in one participant; pingpong
// writes one sample and takes it, batch writes 1000 samples of distinct
// keys and takes them all, into samples the caller owns.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include <dds/dds.h>

#include "peer_loopback.h"

namespace {

struct PeerBlob {
    int32_t id;
    dds_sequence_t data;
};

constexpr uint32_t u(uint32_t v) { return v; }
const uint32_t kOps[] = {
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_4BY) | DDS_OP_FLAG_SGN | DDS_OP_FLAG_KEY | DDS_OP_FLAG_MU,
    offsetof(PeerBlob, id),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_SEQ) | u(DDS_OP_SUBTYPE_1BY),
    offsetof(PeerBlob, data),
    u(DDS_OP_RTS),
    // key list: the member at op 0
    u(DDS_OP_KOF) | 1u,
    0u,
    u(DDS_OP_RTS),
};
const dds_key_descriptor_t kKeys[1] = {{"id", 5, 0}};
const dds_topic_descriptor_t kDescriptor = {sizeof(PeerBlob),
                                            alignof(PeerBlob),
                                            DDS_TOPIC_FIXED_KEY | DDS_TOPIC_FIXED_KEY_XCDR2,
                                            1u,
                                            "bench::Blob",
                                            kKeys,
                                            4u,
                                            kOps,
                                            "",
                                            {nullptr, 0},
                                            {nullptr, 0},
                                            0u};

class PeerCase {
public:
    PeerCase(size_t size, int samples) : samples_(samples) {
        // The peer allocates per sample: with the C library's default
        // thresholds, 64 KiB blocks freed by the thousand are returned to
        // the system and faulted in again on every round, which costs far
        // more than the peer's own work.  Keep them in the heap.
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        qolvbench::keepPeerOnLoopback();
        participant_ = dds_create_participant(DDS_DOMAIN_DEFAULT, nullptr, nullptr);
        topic_ = dds_create_topic(participant_, &kDescriptor, "PeerBench", nullptr, nullptr);
        dds_qos_t *qos = dds_create_qos();
        dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_MSECS(100));
        dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 1);
        writer_ = dds_create_writer(participant_, topic_, qos, nullptr);
        reader_ = dds_create_reader(participant_, topic_, qos, nullptr);
        dds_delete_qos(qos);
        in_.resize(size_t(samples));
        out_.resize(size_t(samples));
        outPointers_.resize(size_t(samples));
        infos_.resize(size_t(samples));
        payload_.assign(size, 0x5a);
        for (int i = 0; i < samples; ++i) {
            in_[size_t(i)].id = i;
            in_[size_t(i)].data = dds_sequence_t{uint32_t(size), uint32_t(size), payload_.data(), false};
            std::memset(&out_[size_t(i)], 0, sizeof(PeerBlob));
            outPointers_[size_t(i)] = &out_[size_t(i)];
        }
    }
    ~PeerCase() {
        for (PeerBlob &b : out_) dds_sample_free(&b, &kDescriptor, DDS_FREE_CONTENTS);
        dds_delete(participant_);
    }
    bool ok() const { return participant_ > 0 && topic_ > 0 && writer_ > 0 && reader_ > 0; }

    bool round() {
        for (const PeerBlob &b : in_) {
            if (dds_write(writer_, &b) != DDS_RETCODE_OK) return false;
        }
        const dds_return_t n =
            dds_take(reader_, outPointers_.data(), infos_.data(), size_t(samples_), uint32_t(samples_));
        return n == samples_ && out_.back().data._length == in_.back().data._length;
    }

private:
    dds_entity_t participant_ = 0, topic_ = 0, writer_ = 0, reader_ = 0;
    std::vector<PeerBlob> in_;
    std::vector<PeerBlob> out_;
    std::vector<void *> outPointers_;
    std::vector<dds_sample_info_t> infos_;
    std::vector<uint8_t> payload_;
    int samples_;
};

void runPeer(benchmark::State &state, int samples) {
    PeerCase c(size_t(state.range(0)), samples);
    if (!c.ok()) {
        state.SkipWithError("peer entities could not be made");
        return;
    }
    for (int i = 0; i < 20; ++i) c.round();
    for (auto _ : state) {
        if (!c.round()) {
            state.SkipWithError("peer write or take failed");
            return;
        }
    }
    state.counters["samples"] = samples;
    state.SetItemsProcessed(int64_t(state.iterations()) * samples);
}

void BM_Peer_PingPong(benchmark::State &state) { runPeer(state, 1); }
void BM_Peer_Batch(benchmark::State &state) { runPeer(state, 1000); }

}  // namespace

BENCHMARK(BM_Peer_PingPong)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Peer_Batch)->Arg(16)->Arg(1024)->Arg(65536);

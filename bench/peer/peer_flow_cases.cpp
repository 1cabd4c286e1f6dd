// The C data flow benchmark's cases against the peer's C API, on the twin
// of the keyed octets type { string key (key); sequence<octet> value; }:
// one reliable writer (KEEP_LAST 1, volatile) and reliable readers of one
// participant.  Pingpong writes one sample and takes it, batch writes 1000
// samples of distinct keys and takes them all, fan-out writes one sample
// and takes it from each of several readers; every take copies into
// samples the caller owns.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <dds/dds.h>

#include "peer_loopback.h"

namespace {

struct PeerKeyedOctets {
    char *key;
    dds_sequence_t value;
};

constexpr uint32_t u(uint32_t v) { return v; }
const uint32_t kOps[] = {
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_STR) | DDS_OP_FLAG_KEY | DDS_OP_FLAG_MU,
    offsetof(PeerKeyedOctets, key),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_SEQ) | u(DDS_OP_SUBTYPE_1BY),
    offsetof(PeerKeyedOctets, value),
    u(DDS_OP_RTS),
    // key list: the member at op 0
    u(DDS_OP_KOF) | 1u,
    0u,
    u(DDS_OP_RTS),
};
const dds_key_descriptor_t kKeys[1] = {{"key", 5, 0}};
const dds_topic_descriptor_t kDescriptor = {sizeof(PeerKeyedOctets),
                                            alignof(PeerKeyedOctets),
                                            0u,
                                            1u,
                                            "bench::KeyedOctets",
                                            kKeys,
                                            4u,
                                            kOps,
                                            "",
                                            {nullptr, 0},
                                            {nullptr, 0},
                                            0u};

// One participant, a writer and `readers` readers of one topic, and the
// samples of one round with the caller's samples each take copies into.
class PeerFlowCase {
public:
    PeerFlowCase(size_t size, int samples, int readers) : samples_(samples) {
        // As in the engine's peer cases: keep large blocks in the heap so
        // the peer's per-sample allocations are not faulted in each round.
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        qolvbench::keepPeerOnLoopback();
        participant_ = dds_create_participant(DDS_DOMAIN_DEFAULT, nullptr, nullptr);
        topic_ = dds_create_topic(participant_, &kDescriptor, "PeerFlowBench", nullptr, nullptr);
        dds_qos_t *qos = dds_create_qos();
        dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_MSECS(100));
        dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 1);
        writer_ = dds_create_writer(participant_, topic_, qos, nullptr);
        for (int r = 0; r < readers; ++r) readers_.push_back(dds_create_reader(participant_, topic_, qos, nullptr));
        dds_delete_qos(qos);
        payload_.assign(size, 0x5a);
        keys_.reserve(size_t(samples));
        for (int i = 0; i < samples; ++i) {
            keys_.push_back("key-" + std::to_string(i));
            in_.push_back(PeerKeyedOctets{keys_.back().data(),
                                          dds_sequence_t{uint32_t(size), uint32_t(size), payload_.data(), false}});
        }
        out_.assign(size_t(samples), PeerKeyedOctets{});
        for (PeerKeyedOctets &o : out_) outPointers_.push_back(&o);
        infos_.resize(size_t(samples));
    }
    ~PeerFlowCase() {
        for (PeerKeyedOctets &o : out_) dds_sample_free(&o, &kDescriptor, DDS_FREE_CONTENTS);
        dds_delete(participant_);
    }
    PeerFlowCase(const PeerFlowCase &) = delete;
    PeerFlowCase &operator=(const PeerFlowCase &) = delete;

    bool ok() const {
        bool all = participant_ > 0 && topic_ > 0 && writer_ > 0;
        for (dds_entity_t r : readers_) all = all && r > 0;
        return all;
    }

    // Writes the samples, takes them from every reader; false on a failure.
    bool round() {
        for (const PeerKeyedOctets &s : in_) {
            if (dds_write(writer_, &s) != DDS_RETCODE_OK) return false;
        }
        for (dds_entity_t r : readers_) {
            const dds_return_t n =
                dds_take(r, outPointers_.data(), infos_.data(), size_t(samples_), uint32_t(samples_));
            if (n != samples_ || out_.back().value._length != in_.back().value._length) return false;
        }
        return true;
    }

private:
    int samples_;
    dds_entity_t participant_ = 0, topic_ = 0, writer_ = 0;
    std::vector<dds_entity_t> readers_;
    std::vector<uint8_t> payload_;
    std::vector<std::string> keys_;
    std::vector<PeerKeyedOctets> in_;
    std::vector<PeerKeyedOctets> out_;
    std::vector<void *> outPointers_;
    std::vector<dds_sample_info_t> infos_;
};

void runPeer(benchmark::State &state, size_t size, int samples, int readers) {
    PeerFlowCase c(size, samples, readers);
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
    state.counters["samples"] = samples * readers;
    state.SetItemsProcessed(int64_t(state.iterations()) * samples * readers);
}

void BM_Peer_PingPong(benchmark::State &state) { runPeer(state, size_t(state.range(0)), 1, 1); }
void BM_Peer_Batch(benchmark::State &state) { runPeer(state, size_t(state.range(0)), 1000, 1); }
void BM_Peer_FanOut(benchmark::State &state) { runPeer(state, 16, 1, int(state.range(0))); }

}  // namespace

BENCHMARK(BM_Peer_PingPong)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Peer_Batch)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Peer_FanOut)->Arg(1)->Arg(4)->Arg(16);

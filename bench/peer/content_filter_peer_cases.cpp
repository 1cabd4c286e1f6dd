// The content-filter benchmark's cases against the peer's C API: a reliable
// writer and a reader (KEEP_LAST 1) of { long id (key); long x; string
// name; sequence<octet> payload; } in one participant reaching only
// loopback, the reader's topic with or without the peer's content filter
// function (x > 10 and a name starting with 'a', which every sample
// passes); pingpong writes one sample, to one of 16 instances in turn,
// and takes it into a sample the caller owns.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dds/dds.h>

#include "peer_loopback.h"

namespace {

// The op table tells the peer how this struct is laid out, and the topic descriptor ties the two
// together. PeerFilterFlow makes the entities from that descriptor and keeps one sample to write
// and one to take into. runPeer checks that the entities exist, runs untimed rounds and then times
// the same round; the two benchmarks differ only in whether the filter is set on the topic.
struct PeerReading {
    int32_t id;
    int32_t x;
    char *name;
    dds_sequence_t payload;
};

constexpr uint32_t u(uint32_t v) { return v; }
// Each member takes two words, its op and its offset in PeerReading, so a change to the struct has
// to be made here as well.
const uint32_t kOps[] = {
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_4BY) | DDS_OP_FLAG_SGN | DDS_OP_FLAG_KEY | DDS_OP_FLAG_MU,
    offsetof(PeerReading, id),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_4BY) | DDS_OP_FLAG_SGN,
    offsetof(PeerReading, x),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_STR),
    offsetof(PeerReading, name),
    u(DDS_OP_ADR) | u(DDS_OP_TYPE_SEQ) | u(DDS_OP_SUBTYPE_1BY),
    offsetof(PeerReading, payload),
    u(DDS_OP_RTS),
    // key list: the member at op 0
    u(DDS_OP_KOF) | 1u,
    0u,
    u(DDS_OP_RTS),
};
// The 9 is the index in kOps of the key list: four members of two words fill 0 to 7 and the RTS is
// word 8. Another two-word member before it would make this 11.
const dds_key_descriptor_t kKeys[1] = {{"id", 9, 0}};
const int32_t kPeerInstances = 16;
const dds_topic_descriptor_t kDescriptor = {sizeof(PeerReading),
                                            alignof(PeerReading),
                                            DDS_TOPIC_FIXED_KEY | DDS_TOPIC_FIXED_KEY_XCDR2,
                                            1u,
                                            "bench::FilteredReading",
                                            kKeys,
                                            6u,
                                            kOps,
                                            "",
                                            {nullptr, 0},
                                            {nullptr, 0},
                                            0u};

bool passes(const void *sample) {
    const auto *r = static_cast<const PeerReading *>(sample);
    // The bound is strict, so 10 fails and the 11 written here passes. An empty name fails too, as
    // its first character is the null.
    return r->x > 10 && r->name != nullptr && r->name[0] == 'a';
}

void loopbackOnly() { qolvbench::keepPeerOnLoopback(); }

class PeerFilterFlow {
public:
    PeerFilterFlow(size_t size, bool filtered) {
        loopbackOnly();
        participant_ = dds_create_participant(DDS_DOMAIN_DEFAULT, nullptr, nullptr);
        topic_ = dds_create_topic(participant_, &kDescriptor, "PeerFilteredReadings", nullptr, nullptr);
        // The filter goes on while the topic has no reader or writer yet.
        if (filtered && topic_ > 0) {
            dds_topic_filter filter{};
            filter.mode = DDS_TOPIC_FILTER_SAMPLE;
            filter.f.sample = passes;
            filter.arg = nullptr;
            dds_set_topic_filter_extended(topic_, &filter);
        }
        dds_qos_t *qos = dds_create_qos();
        dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_MSECS(100));
        dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 1);
        writer_ = dds_create_writer(participant_, topic_, qos, nullptr);
        reader_ = dds_create_reader(participant_, topic_, qos, nullptr);
        dds_delete_qos(qos);
        payload_.assign(size, 0x5a);
        in_.id = 0;
        in_.x = 11;
        in_.name = const_cast<char *>("apple");
        // The sequence borrows payload_ (false: it does not own the buffer), so the vector must
        // not be resized from here on.
        in_.payload = dds_sequence_t{uint32_t(size), uint32_t(size), payload_.data(), false};
        std::memset(&out_, 0, sizeof out_);
    }
    ~PeerFilterFlow() {
        // Frees the name and payload that takes left in out_, but not the struct, which is a
        // member. in_ is left out because it points to a literal and to payload_.
        dds_sample_free(&out_, &kDescriptor, DDS_FREE_CONTENTS);
        dds_delete(participant_);
    }
    bool ok() const { return participant_ > 0 && topic_ > 0 && writer_ > 0 && reader_ > 0; }

    bool round() {
        // The first round goes from 0 to 1, and 16 wraps to 16 % 16 + 1 = 1.
        in_.id = in_.id % kPeerInstances + 1;  // the same round of instances as the library's case
        if (dds_write(writer_, &in_) != DDS_RETCODE_OK) return false;
        void *samples[1] = {&out_};
        dds_sample_info_t info;
        // There is no wait, so the sample has to be in the reader once the write returns;
        // comparing ids catches a different one.
        return dds_take(reader_, samples, &info, 1, 1) == 1 && out_.id == in_.id;
    }

private:
    dds_entity_t participant_ = 0, topic_ = 0, writer_ = 0, reader_ = 0;
    PeerReading in_{};
    PeerReading out_{};
    std::vector<uint8_t> payload_;
};

void runPeer(benchmark::State &state, bool filtered) {
    PeerFilterFlow flow(size_t(state.range(0)), filtered);
    if (!flow.ok()) {
        state.SkipWithError("peer entities could not be made");
        return;
    }
    // Fifty rounds pass the 16 instances three times and two more, so each instance has been
    // written before timing starts.
    for (int i = 0; i < 50; ++i) {
        if (!flow.round()) {
            state.SkipWithError("peer write or take failed while warming");
            return;
        }
    }
    for (auto _ : state) {
        if (!flow.round()) {
            state.SkipWithError("peer write or take failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_Peer_PlainReader_PingPong(benchmark::State &state) { runPeer(state, false); }
void BM_Peer_FilteredReader_PingPong(benchmark::State &state) { runPeer(state, true); }

}  // namespace

BENCHMARK(BM_Peer_PlainReader_PingPong)->Arg(16)->Arg(1024);
BENCHMARK(BM_Peer_FilteredReader_PingPong)->Arg(16)->Arg(1024);

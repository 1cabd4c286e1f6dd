// A received datagram goes through what a participant does with it: the
// message parser, then the discovery payloads of its DATA submessages
// (secure participants' tokens and security info among them), the
// protected submessages it frames, whether whole-message protection lets
// it through clear, and the reassembly of its fragments.  What is parsed must stay within the
// datagram, what discovery reads must read back the same once written
// again, and fragments fill their sample no further than its size.
//
// Input: one datagram.
#include <cstdint>
#include <vector>

#include "disc/discovery_data.h"
#include "mig/message_parser.h"
#include "mig/parameter_list.h"
#include "rtps/fragment_assembly.h"
#include "rtps/message_guard.h"
#include "sample_checks.h"

namespace {

using namespace zuv;

struct Handler : mig::MessageHandler {
    const uint8_t *begin;
    const uint8_t *end;
    uint64_t touched = 0;

    void within(const uint8_t *p, size_t n) {
        QOLV_FUZZ_CHECK(p >= begin && p + n <= end);
        for (size_t i = 0; i < n; ++i) touched += p[i];
    }
    void onData(const mig::ReceiveContext &, const mig::DataIn &d) override {
        QOLV_FUZZ_CHECK(d.sequenceNumber >= 1);
        if (d.payload == nullptr) return;
        within(d.payload, d.payloadSize);
        readParticipant(d);
        readEndpoint(d, true);
        readEndpoint(d, false);
        PRESGuid key{};
        disc::decodeKey(d.payload, d.payloadSize, mig::kPidEndpointGuid, &key);
    }
    void onHeartbeat(const mig::ReceiveContext &, const mig::HeartbeatIn &h) override {
        QOLV_FUZZ_CHECK(h.first >= 1 && h.last >= h.first - 1);
    }
    void onAckNack(const mig::ReceiveContext &, const mig::AckNackIn &a) override {
        QOLV_FUZZ_CHECK(a.state.base >= 1 && a.state.numBits <= mig::SequenceNumberSet::kMaxBits);
    }
    void onGap(const mig::ReceiveContext &, const mig::GapIn &g) override {
        QOLV_FUZZ_CHECK(g.start >= 1 && g.list.numBits <= mig::SequenceNumberSet::kMaxBits);
    }
    // A protected submessage is handed on framed whole, within the datagram.
    void onSecureSubmessage(const mig::ReceiveContext &, const uint8_t *octets, size_t length) override {
        QOLV_FUZZ_CHECK(length >= 3 * 4 && octets[0] == mig::kSecPrefix);
        within(octets, length);
    }

    void onDataFrag(const mig::ReceiveContext &c, const mig::DataFragIn &d) override {
        QOLV_FUZZ_CHECK(d.sequenceNumber >= 1 && d.fragmentStart >= 1 && d.fragmentCount >= 1);
        within(d.fragments, d.fragmentsSize);
        rtps::FragmentLimits limits;
        limits.maxSampleSize = 1u << 20;
        if (!rtps::PartialSample::allowed(d, limits)) return;
        rtps::PartialSample sample(d);
        uint32_t repeated = 0;
        QOLV_FUZZ_CHECK(sample.add(c, d, &repeated) && repeated == 0);
        QOLV_FUZZ_CHECK(sample.add(c, d, &repeated) && repeated == d.fragmentCount);
        const mig::FragmentNumberSet missing = sample.missingUpTo(UINT32_MAX);
        QOLV_FUZZ_CHECK(sample.complete() == (missing.numBits == 0));
        if (sample.complete()) QOLV_FUZZ_CHECK(sample.whole(d).payloadSize <= d.sampleSize);
    }
    void onHeartbeatFrag(const mig::ReceiveContext &, const mig::HeartbeatFragIn &h) override {
        QOLV_FUZZ_CHECK(h.sequenceNumber >= 1 && h.lastFragment >= 1);
    }
    void onNackFrag(const mig::ReceiveContext &, const mig::NackFragIn &n) override {
        QOLV_FUZZ_CHECK(n.missing.base >= 1 && n.missing.numBits <= mig::FragmentNumberSet::kMaxBits);
    }

    static void readParticipant(const mig::DataIn &d) {
        disc::ParticipantAnnouncement p;
        if (!disc::decodeParticipant(d.payload, d.payloadSize, &p)) return;
        const std::vector<uint8_t> again = disc::encodeParticipant(p);
        disc::ParticipantAnnouncement back;
        QOLV_FUZZ_CHECK(disc::decodeParticipant(again.data(), again.size(), &back));
        QOLV_FUZZ_CHECK(back.guid.instanceId == p.guid.instanceId && back.domainTag == p.domainTag);
        QOLV_FUZZ_CHECK(back.metatrafficUnicast.size() == p.metatrafficUnicast.size());
        // A secure participant's security reads back as announced (tokens
        // of a little-endian list only: they are its byte order's CDR).
        QOLV_FUZZ_CHECK(back.securityAttributes == p.securityAttributes &&
                        back.securityPluginAttributes == p.securityPluginAttributes);
        if (p.tokensLittleEndian) {
            QOLV_FUZZ_CHECK(back.identityToken == p.identityToken && back.permissionsToken == p.permissionsToken);
        }
    }
    static void readEndpoint(const mig::DataIn &d, bool writer) {
        disc::EndpointAnnouncement e;
        if (!disc::decodeEndpoint(d.payload, d.payloadSize, writer, &e)) return;
        const std::vector<uint8_t> again = disc::encodeEndpoint(e);
        disc::EndpointAnnouncement back;
        QOLV_FUZZ_CHECK(disc::decodeEndpoint(again.data(), again.size(), writer, &back));
        QOLV_FUZZ_CHECK(back.topicName == e.topicName && back.typeName == e.typeName);
        QOLV_FUZZ_CHECK(back.partitions == e.partitions && back.reliability == e.reliability);
        QOLV_FUZZ_CHECK(back.representations == e.representations);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Handler h;
    h.begin = data;
    h.end = data + size;
    mig::ParseStatistics stats;
    const mig::ParseOutcome outcome = mig::parseMessage(data, size, h, &stats);
    QOLV_FUZZ_CHECK((outcome == mig::ParseOutcome::kNotRtps) == (stats.notRtps.load() == 1));
    QOLV_FUZZ_CHECK((outcome == mig::ParseOutcome::kMalformed) == (stats.malformed.load() == 1));
    // A protected message is never one of the kinds that go clear.
    const bool exempt = rtps::exemptFromMessageProtection(data, size);
    QOLV_FUZZ_CHECK(!(exempt && rtps::protectedWhole(data, size)));
    return 0;
}

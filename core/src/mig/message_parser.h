// Parses one received RTPS message.  Every length is checked against the
// datagram before it is used; a malformed submessage drops the rest of
// the datagram, an unknown one is skipped, one whose sequence or fragment
// numbers leave their range is dropped alone, and all are counted.  What is
// well formed reaches the handler as views into the datagram, valid only
// during the call.
#ifndef QOLVCORE_MIG_MESSAGE_PARSER_H
#define QOLVCORE_MIG_MESSAGE_PARSER_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "mig/rtps_wire.h"

namespace zuv::mig {

// What the submessages before the current one said.
struct ReceiveContext {
    GuidPrefix source{};
    uint8_t version[2] = {};  // the protocol version the message header (or INFO_SRC) gives
    uint8_t vendor[2] = {};
    bool hasDestination = false;  // false: to anybody
    GuidPrefix destination{};
    bool hasTimestamp = false;
    ZUVNtpTime timestamp{};
};

// Whom a sample is for, as its inline QoS says: the readers a directed
// sample names (as many as are kept here; readerCount counts them all),
// and, from this system's own writers alone, the topic query it answers,
// the reader a request names and the readers that must not deliver it.
struct DirectedQos {
    static constexpr uint32_t kKeptReaders = 4;
    uint32_t readerCount = 0;
    PRESGuid readers[kKeptReaders] = {};
    bool answersQuery = false;
    uint8_t queryGuid[16] = {};
    int64_t originalSequenceNumber = 0;  // of the kept sample the answer copies
    bool hasRelatedReader = false;       // the reader a request names (this system's own)
    uint8_t relatedReaderGuid[16] = {};
    // Readers that must not deliver it (this system's own; as many as kept).
    uint32_t excludedCount = 0;
    PRESGuid excluded[kKeptReaders] = {};

    bool directed() const { return readerCount > 0; }
    // Whether a directed sample names the reader (an undirected one is for
    // every reader).
    bool isFor(const PRESGuid &reader) const {
        if (listed(excluded, excludedCount, reader)) return false;
        return readerCount == 0 || listed(readers, readerCount, reader);
    }
    static bool listed(const PRESGuid *list, uint32_t count, const PRESGuid &reader) {
        for (uint32_t i = 0; i < std::min(count, kKeptReaders); ++i) {
            const PRESGuid &g = list[i];
            if (g.hostId == reader.hostId && g.appId == reader.appId && g.instanceId == reader.instanceId &&
                g.objectId == reader.objectId) {
                return true;
            }
        }
        return false;
    }
};

struct DataIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    int64_t sequenceNumber = 0;
    const uint8_t *payload = nullptr;  // encapsulation header first; null: none
    uint32_t payloadSize = 0;          // without the padding the header announces
    bool keyOnly = false;
    uint32_t statusInfo = 0;
    bool hasKeyHash = false;
    uint8_t keyHash[16] = {};
    // The content-filter info's value, in the datagram (valid during the
    // call; null: none), in the submessage's byte order.
    const uint8_t *filterInfo = nullptr;
    uint16_t filterInfoSize = 0;
    bool filterInfoLittle = true;
    DirectedQos directed;
};

// Some fragments of a sample: fragment k holds the payload's octets
// [(k-1)*fragmentSize, min(k*fragmentSize, sampleSize)).  The numbers and
// sizes hold together with the sample size and the octets given.
struct DataFragIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    int64_t sequenceNumber = 0;
    uint32_t fragmentStart = 1;  // 1-based
    uint32_t fragmentCount = 0;  // in this submessage
    uint32_t fragmentSize = 0;
    uint32_t sampleSize = 0;  // the whole payload, encapsulation header first
    const uint8_t *fragments = nullptr;
    uint32_t fragmentsSize = 0;  // exactly the octets of the fragments
    bool keyOnly = false;
    uint32_t statusInfo = 0;
    bool hasKeyHash = false;
    uint8_t keyHash[16] = {};
    DirectedQos directed;  // told by the first fragment
};

struct HeartbeatFragIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    int64_t sequenceNumber = 0;
    uint32_t lastFragment = 0;
    int32_t count = 0;
};

struct NackFragIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    int64_t sequenceNumber = 0;
    FragmentNumberSet missing;
    int32_t count = 0;
};

struct HeartbeatIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    int64_t first = 0;
    int64_t last = 0;
    int32_t count = 0;
    bool final = false;
    bool liveliness = false;
};

struct AckNackIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    SequenceNumberSet state;
    int32_t count = 0;
    bool final = false;
};

struct GapIn {
    uint32_t readerId = 0;
    uint32_t writerId = 0;
    int64_t start = 0;
    SequenceNumberSet list;
};

// A locator ping of this system (or its answer): the ping's number and the
// locator it was sent to, which the answer repeats.
struct LocatorPingIn {
    bool answer = false;
    uint32_t nonce = 0;
    PRESLocator locator{};
};

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    virtual void onData(const ReceiveContext &context, const DataIn &data) = 0;
    virtual void onHeartbeat(const ReceiveContext &context, const HeartbeatIn &heartbeat) = 0;
    virtual void onAckNack(const ReceiveContext &context, const AckNackIn &ackNack) = 0;
    virtual void onGap(const ReceiveContext &context, const GapIn &gap) = 0;
    // Fragments are ignored by handlers that take whole samples only.
    virtual void onDataFrag(const ReceiveContext &, const DataFragIn &) {}
    virtual void onHeartbeatFrag(const ReceiveContext &, const HeartbeatFragIn &) {}
    virtual void onNackFrag(const ReceiveContext &, const NackFragIn &) {}
    // A protected submessage: the octets from its SEC_PREFIX through its
    // SEC_POSTFIX, whole (the framing holds together; what it protects is
    // not looked at).  Handlers that open none skip it.
    virtual void onSecureSubmessage(const ReceiveContext &, const uint8_t * /*octets*/, size_t /*length*/) {}
    virtual void onLocatorPing(const ReceiveContext &, const LocatorPingIn &) {}
};

// Counts of what a receiver saw and refused.
struct ParseStatistics {
    std::atomic<uint64_t> messages{0};   // parsed (perhaps in part)
    std::atomic<uint64_t> notRtps{0};    // too short for a header, another protocol or version
    std::atomic<uint64_t> malformed{0};  // a submessage that did not hold together: the rest dropped
    std::atomic<uint64_t> unknown{0};    // submessages skipped as not understood
    // Submessages dropped for numbers outside their range: a sample
    // numbered 0, negative or 2^63-1, a set reaching past the last sample
    // number, a GAP starting after its list, a heartbeat ending before it
    // starts.
    std::atomic<uint64_t> outOfRange{0};
};

enum class ParseOutcome { kParsed, kNotRtps, kMalformed };

ParseOutcome parseMessage(const uint8_t *datagram, size_t length, MessageHandler &handler, ParseStatistics *statistics);

}  // namespace zuv::mig

#endif

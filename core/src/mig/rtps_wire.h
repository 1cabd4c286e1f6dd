// The vocabulary of RTPS messages: identifiers, flags, entity ids, the
// sequence-number set and the conversions between the core's GUID words
// and the octets on the wire.
#ifndef QOLVCORE_MIG_RTPS_WIRE_H
#define QOLVCORE_MIG_RTPS_WIRE_H

#include <array>
#include <cstdint>
#include <cstring>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"

namespace zuv::mig {

using GuidPrefix = std::array<uint8_t, 12>;

constexpr size_t kHeaderSize = 20;
constexpr size_t kSubmessageHeaderSize = 4;
constexpr uint8_t kProtocolMajor = 2;
constexpr uint8_t kProtocolMinor = 3;
constexpr uint8_t kVendorId[2] = {0x00, 0x00};

enum SubmessageId : uint8_t {
    kPad = 0x01,
    kAckNack = 0x06,
    kHeartbeat = 0x07,
    kGap = 0x08,
    kInfoTs = 0x09,
    kInfoSrc = 0x0c,
    kInfoDst = 0x0e,
    kNackFrag = 0x12,
    kHeartbeatFrag = 0x13,
    kData = 0x15,
    kDataFrag = 0x16,
    kSecBody = 0x30,
    kSecPrefix = 0x31,
    kSecPostfix = 0x32,
    // This system's own (the vendor range): a locator ping and its answer,
    // read only in messages of this vendor.
    kLocatorPing = 0x81,
    kLocatorPingAnswer = 0x82,
};

enum : uint8_t {
    kFlagEndianness = 0x01,
    kFlagFinal = 0x02,        // ACKNACK, HEARTBEAT
    kFlagLiveliness = 0x04,   // HEARTBEAT
    kFlagInvalidate = 0x02,   // INFO_TS
    kFlagInlineQos = 0x02,    // DATA, DATA_FRAG
    kFlagData = 0x04,         // DATA
    kFlagKey = 0x08,          // DATA
    kFlagFragmentKey = 0x04,  // DATA_FRAG
};

// Entity ids as numbers: the three key octets then the kind octet.
enum : uint32_t {
    kEntityUnknown = 0x00000000u,
    kEntityParticipant = 0x000001c1u,
    kEntitySpdpWriter = 0x000100c2u,
    kEntitySpdpReader = 0x000100c7u,
    kEntityPublicationsWriter = 0x000003c2u,
    kEntityPublicationsReader = 0x000003c7u,
    kEntitySubscriptionsWriter = 0x000004c2u,
    kEntitySubscriptionsReader = 0x000004c7u,
    kEntityTopicsWriter = 0x000002c2u,
    kEntityTopicsReader = 0x000002c7u,
    // Participant messages: the liveliness the participant asserts for its
    // writers, in clear or (where its liveliness is protected) sealed.
    kEntityParticipantMessageWriter = 0x000200c2u,
    kEntityParticipantMessageReader = 0x000200c7u,
    kEntityParticipantMessageSecureWriter = 0xff0200c2u,
    kEntityParticipantMessageSecureReader = 0xff0200c7u,
    // The built-in endpoints of secure participants: the handshake's
    // (never protected), the key exchange's and the protected twins of
    // endpoint discovery.
    kEntityStatelessWriter = 0x000201c3u,
    kEntityStatelessReader = 0x000201c4u,
    kEntityVolatileSecureWriter = 0xff0202c3u,
    kEntityVolatileSecureReader = 0xff0202c4u,
    kEntityPublicationsSecureWriter = 0xff0003c2u,
    kEntityPublicationsSecureReader = 0xff0003c7u,
    kEntitySubscriptionsSecureWriter = 0xff0004c2u,
    kEntitySubscriptionsSecureReader = 0xff0004c7u,
};

// Bits of the built-in endpoint set this system announces.
enum : uint32_t {
    kBuiltinParticipantAnnouncer = 0x1,
    kBuiltinParticipantDetector = 0x2,
    kBuiltinPublicationsAnnouncer = 0x4,
    kBuiltinPublicationsDetector = 0x8,
    kBuiltinSubscriptionsAnnouncer = 0x10,
    kBuiltinSubscriptionsDetector = 0x20,
    kBuiltinParticipantMessageWriter = 0x400,
    kBuiltinParticipantMessageReader = 0x800,
    kBuiltinPublicationsSecureAnnouncer = 0x00010000,
    kBuiltinPublicationsSecureDetector = 0x00020000,
    kBuiltinSubscriptionsSecureAnnouncer = 0x00040000,
    kBuiltinSubscriptionsSecureDetector = 0x00080000,
    kBuiltinParticipantMessageSecureWriter = 0x00100000,
    kBuiltinParticipantMessageSecureReader = 0x00200000,
    kBuiltinStatelessAnnouncer = 0x00400000,
    kBuiltinStatelessDetector = 0x00800000,
    kBuiltinVolatileSecureAnnouncer = 0x01000000,
    kBuiltinVolatileSecureDetector = 0x02000000,
    kBuiltinTopicsAnnouncer = 0x10000000,
    kBuiltinTopicsDetector = 0x20000000,
};

// Whether an entity id names a writer or a reader (its kind octet; 0x0c
// and 0x0d are this system's writers and readers of a group's own, the
// instance-state endpoints of a publisher and a subscriber).
inline bool isWriterEntity(uint32_t id) {
    const uint8_t kind = uint8_t(id) & 0x3f;
    return kind == 0x02 || kind == 0x03 || kind == 0x0c;
}
inline bool isReaderEntity(uint32_t id) {
    const uint8_t kind = uint8_t(id) & 0x3f;
    return kind == 0x04 || kind == 0x07 || kind == 0x0d;
}

// The GUID words hold their octets big-endian.
inline GuidPrefix prefixOf(const PRESGuid &g) {
    GuidPrefix p;
    const uint32_t words[3] = {g.hostId, g.appId, g.instanceId};
    for (int w = 0; w < 3; ++w) {
        for (int b = 0; b < 4; ++b) p[size_t(4 * w + b)] = uint8_t(words[w] >> (24 - 8 * b));
    }
    return p;
}

inline PRESGuid guidOf(const GuidPrefix &p, uint32_t entityId) {
    auto word = [&p](int w) {
        return uint32_t(p[size_t(4 * w)]) << 24 | uint32_t(p[size_t(4 * w + 1)]) << 16 |
               uint32_t(p[size_t(4 * w + 2)]) << 8 | uint32_t(p[size_t(4 * w + 3)]);
    };
    return PRESGuid{word(0), word(1), word(2), entityId};
}

inline bool samePrefix(const PRESGuid &a, const PRESGuid &b) {
    return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId;
}

// A set of numbers from a base, as sequence-number and fragment-number
// sets carry them: bit i stands for base + i, most significant bit first.
template <typename Number>
struct NumberSet {
    static constexpr uint32_t kMaxBits = 256;
    Number base = 1;
    uint32_t numBits = 0;
    uint32_t bits[kMaxBits / 32] = {};

    bool test(uint32_t i) const { return i < numBits && (bits[i / 32] & (0x80000000u >> (i % 32))) != 0; }
    void set(uint32_t i) {
        if (i >= kMaxBits) return;
        if (i >= numBits) numBits = i + 1;
        bits[i / 32] |= 0x80000000u >> (i % 32);
    }
    uint32_t words() const { return (numBits + 31) / 32; }
};

using SequenceNumberSet = NumberSet<int64_t>;
// Fragment numbers start at 1.
using FragmentNumberSet = NumberSet<uint32_t>;

// Sequence numbers run from 1 to 2^63-1.  A sample bears at most one less:
// both ends keep the number after the last sample they handled (the next
// one owed, everything below acknowledged), which must be one too.
constexpr int64_t kSequenceNumberMax = INT64_MAX;
constexpr int64_t kSampleNumberMax = kSequenceNumberMax - 1;

inline bool isSequenceNumber(int64_t sn) { return sn >= 1; }  // every int64_t is at most the largest
inline bool isSampleNumber(int64_t sn) { return sn >= 1 && sn <= kSampleNumberMax; }
// A set's base is a sequence number and every number its bitmap covers a
// sample's, so base + i never leaves the range.
inline bool inRange(const SequenceNumberSet &s) {
    return isSequenceNumber(s.base) && s.numBits <= SequenceNumberSet::kMaxBits &&
           (s.numBits == 0 || s.base <= kSampleNumberMax - int64_t(s.numBits - 1));
}
inline bool inRange(const FragmentNumberSet &s) {
    return s.base >= 1 && s.numBits <= FragmentNumberSet::kMaxBits &&
           (s.numBits == 0 || uint64_t(s.base) + s.numBits - 1 <= UINT32_MAX);
}

// Source times on the wire: seconds and 2^-32 fractions in 32 bits each.
struct WireTime {
    int32_t seconds = 0;
    uint32_t fraction = 0;
};

inline WireTime wireTimeOf(const ZUVNtpTime &t) {
    // 0xffffffff in the fraction marks an invalid time: never send it.
    return WireTime{int32_t(t.sec), t.frac == 0xffffffffu ? 0xfffffffeu : t.frac};
}

}  // namespace zuv::mig

#endif

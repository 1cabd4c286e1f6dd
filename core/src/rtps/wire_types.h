// The records that cross between the participant's endpoints and the wire
// protocol: a sample to send (a view of the serialized sample the writer
// made, kept alive by its holder), a sample received, and a remote
// endpoint with the locators it is reached at.
#ifndef QOLVCORE_RTPS_WIRE_TYPES_H
#define QOLVCORE_RTPS_WIRE_TYPES_H

#include <cstdint>
#include <memory>
#include <vector>

#include "qolvcore/base_types.h"
#include "qolvcore/core_types.h"
#include "rtps/sample_buffer.h"

namespace zuv::rtps {

// Keeps a sample's octets valid while the wire may still send them.
struct SampleHolder {
    void *object = nullptr;
    void (*retain)(void *object) = nullptr;
    void (*release)(void *object) = nullptr;
};

// What a sample says besides its payload: a dispose, an unregister.
enum : uint32_t { kStatusDisposed = 0x1, kStatusUnregistered = 0x2 };

// What a writer that filters for remote readers decided of one sample:
// the readers it does not pass (sent a GAP for it, or nothing when best
// effort, unless a reader at the same locator needs the DATA) and the
// content-filter info its DATA carries so that the readers filtered for
// take the writer's result.
//
// A directed sample (a topic query's answer) is for one reader alone: every
// other reader is turned away from it (a GAP), and its DATA names the
// reader.  The parameters of extraQos ride in its inline QoS (this
// system's own: the directed write's, an answer's, a related reader).
struct FilterVerdicts {
    std::vector<PRESGuid> filteredOut;
    std::vector<uint8_t> info;
    bool directed = false;
    PRESGuid directedTo{};
    std::vector<uint8_t> extraQos;  // whole parameters, little-endian
    static bool same(const PRESGuid &a, const PRESGuid &b) {
        return a.hostId == b.hostId && a.appId == b.appId && a.instanceId == b.instanceId && a.objectId == b.objectId;
    }
    bool filteredOutFor(const PRESGuid &reader) const {
        if (directed) return !same(reader, directedTo);
        for (const PRESGuid &g : filteredOut) {
            if (same(g, reader)) return true;
        }
        return false;
    }
};

// A writer's verdict on a received sample for the receiving reader's
// content filter, from the DATA's content-filter info.
enum class WriterFilterVerdict : uint8_t { kNone, kPassed, kFilteredOut };

// What a remote writer's submessage says of its liveliness: it wrote, it
// sent a heartbeat, or a heartbeat that asserts its liveliness.
enum class WriterSign : uint8_t { kData, kHeartbeat, kLivelinessHeartbeat };

struct OutgoingSample {
    int64_t sequenceNumber = 0;
    const uint8_t *payload = nullptr;  // encapsulation header first
    uint32_t size = 0;
    bool keyOnly = false;
    uint32_t statusInfo = 0;
    bool hasKeyHash = false;
    uint8_t keyHash[16] = {};
    ZUVNtpTime sourceTimestamp{};
    SampleHolder holder;
    std::shared_ptr<const FilterVerdicts> filter;  // null: sent to every reader
};

struct IncomingSample {
    PRESGuid writer{};
    int64_t sequenceNumber = 0;
    const uint8_t *payload = nullptr;  // null: none
    uint32_t size = 0;
    // The buffer the payload lies in when the wire held it (null: the
    // datagram's octets, valid only during the call); the sink may adopt it.
    SampleBuffer *buffer = nullptr;
    bool keyOnly = false;
    uint32_t statusInfo = 0;
    bool hasKeyHash = false;
    uint8_t keyHash[16] = {};
    bool hasTimestamp = false;
    ZUVNtpTime sourceTimestamp{};
    WriterFilterVerdict writerVerdict = WriterFilterVerdict::kNone;
    // The topic query it answers (from this system's writers alone): its
    // GUID and the kept sample's sequence number.
    bool answersQuery = false;
    uint8_t queryGuid[16] = {};
    int64_t originalSequenceNumber = 0;
    // The reader a request names (from this system's writers alone).
    bool hasRelatedReader = false;
    uint8_t relatedReaderGuid[16] = {};
};

// A remote endpoint as a local one is matched with it.
struct RemoteEndpoint {
    PRESGuid guid{};
    std::vector<PRESLocator> locators;  // unicast, in preference order
    bool reliable = false;
    // A reader that wants what was written before it matched (of a writer
    // given to a reader: the reader does).
    bool durable = false;
    // A reader that takes the instance of a dispose or unregister from the
    // key hash of the inline QoS alone and misreads a short key payload:
    // such samples go to it without their payload.
    bool keyByHash = false;
};

}  // namespace zuv::rtps

#endif

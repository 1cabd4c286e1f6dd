// The participant message that carries liveliness between processes: a
// participant's GUID prefix, what kind of assertion it is and an opaque
// octet sequence, keyed by prefix and kind (one instance per kind).
#ifndef QOLVCORE_DISC_PARTICIPANT_MESSAGE_H
#define QOLVCORE_DISC_PARTICIPANT_MESSAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mig/rtps_wire.h"

namespace zuv::disc {

enum : uint32_t {
    kParticipantMessageUnknown = 0,
    kAutomaticLivelinessUpdate = 1,
    kManualLivelinessUpdate = 2,
};

struct ParticipantMessage {
    mig::GuidPrefix prefix{};
    uint32_t kind = kParticipantMessageUnknown;
};

// Little-endian CDR, encapsulation first, with no data octets.
std::vector<uint8_t> encodeParticipantMessage(const ParticipantMessage &message);
// Either byte order; false when the payload is too short or not CDR.
bool decodeParticipantMessage(const uint8_t *payload, size_t size, ParticipantMessage *out);
// The instance key as a GUID (prefix, then the kind where the entity id
// goes): its key hash is the key's octets.
PRESGuid participantMessageKey(const ParticipantMessage &message);

}  // namespace zuv::disc

#endif

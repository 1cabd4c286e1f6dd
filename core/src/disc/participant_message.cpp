// Encoding of the participant message: the prefix and the kind are octet
// arrays (the kind reads big-endian whatever the encapsulation), the data
// a sequence whose length follows the encapsulation's byte order.
#include "disc/participant_message.h"

#include <cstring>

namespace zuv::disc {

namespace {

constexpr size_t kEncapsulation = 4;
constexpr size_t kFixed = kEncapsulation + 12 + 4 + 4;  // prefix, kind, data length

}  // namespace

std::vector<uint8_t> encodeParticipantMessage(const ParticipantMessage &message) {
    std::vector<uint8_t> out(kFixed, 0);
    out[1] = 0x01;  // CDR_LE, options 0
    std::memcpy(out.data() + kEncapsulation, message.prefix.data(), 12);
    for (int b = 0; b < 4; ++b) out[kEncapsulation + 12 + size_t(b)] = uint8_t(message.kind >> (24 - 8 * b));
    // The data sequence stays empty (length 0).
    return out;
}

bool decodeParticipantMessage(const uint8_t *payload, size_t size, ParticipantMessage *out) {
    if (payload == nullptr || size < kFixed - 4 || payload[0] != 0x00 || payload[1] > 0x01) return false;
    std::memcpy(out->prefix.data(), payload + kEncapsulation, 12);
    const uint8_t *kind = payload + kEncapsulation + 12;
    out->kind = uint32_t(kind[0]) << 24 | uint32_t(kind[1]) << 16 | uint32_t(kind[2]) << 8 | kind[3];
    return true;
}

PRESGuid participantMessageKey(const ParticipantMessage &message) { return mig::guidOf(message.prefix, message.kind); }

}  // namespace zuv::disc

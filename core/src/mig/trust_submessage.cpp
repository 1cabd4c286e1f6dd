// The secure submessages that frame protected content, written and read
// in a caller's buffer.  Lengths come from peers: each is checked against
// the window before anything is read or written, and the window moves only
// once a whole submessage was handled, so a refused call leaves it as it
// was.
#include "qolvcore/mig_trust_submessage.h"

#include <cstring>

namespace {

// Bit 0 of the flags octet. It governs the byte order of the length field in the submessage
// header. The counts inside the secure submessages are big-endian whether or not it is set.
constexpr uint8_t kFlagLittleEndian = 0x01;
constexpr uint32_t kHeader = MIG_RTPS_TRUST_SUBMESSAGE_HEADER_SIZE;
constexpr uint32_t kCryptoHeader = MIG_RTPS_TRUST_CRYPTO_HEADER_SIZE;
constexpr uint32_t kTag = MIG_RTPS_TRUST_TAG_SIZE;
// A receiver-specific tag: its key id, then the tag.
constexpr uint32_t kReceiverTag = 4 + kTag;
// The largest body a submessage header can announce.
constexpr uint32_t kBodyMax = 0xffffu;

// Two pairs of ids share one layout, so the prefix calls take either prefix id and the postfix
// calls either postfix id. Matching a prefix with the postfix of its own pair is left to the
// caller.
bool isPrefix(uint8_t id) { return id == MIG_RTPS_SEC_PREFIX || id == MIG_RTPS_SRTPS_PREFIX; }
bool isPostfix(uint8_t id) { return id == MIG_RTPS_SEC_POSTFIX || id == MIG_RTPS_SRTPS_POSTFIX; }

// Stores octet by octet, so neither the alignment of the target nor the byte order of the host
// matters. With little set, 0x1234 becomes 34 12, otherwise 12 34.
void put16(uint8_t *at, uint16_t v, bool little) {
    at[little ? 0 : 1] = uint8_t(v);
    at[little ? 1 : 0] = uint8_t(v >> 8);
}

void put32(uint8_t *at, uint32_t v, bool little) {
    for (int i = 0; i < 4; ++i) at[little ? i : 3 - i] = uint8_t(v >> (8 * i));
}

uint16_t get16(const uint8_t *at, bool little) {
    return little ? uint16_t(at[0] | at[1] << 8) : uint16_t(at[1] | at[0] << 8);
}

uint32_t get32(const uint8_t *at, bool little) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(at[little ? i : 3 - i]) << (8 * i);
    return v;
}

// Room for a submessage of the body size given; writes its header.
uint8_t *beginSubmessage(MIGRtpsTrustStream *s, uint8_t id, uint32_t body, bool little) {
    // The order of the tests matters: body is limited to 0xffff before it is added to kHeader, so
    // the sum cannot wrap around and pass the comparison with remaining. The position stays put
    // here, and callers advance only after they have filled the body.
    if (s == nullptr || s->position == nullptr || body > kBodyMax || s->remaining < kHeader + body) return nullptr;
    uint8_t *at = s->position;
    at[0] = id;
    at[1] = little ? kFlagLittleEndian : 0;
    put16(at + 2, uint16_t(body), little);
    return at + kHeader;
}

// Does no checking of its own. The caller must already have shown that octets fit in remaining, or
// the unsigned subtraction would wrap to a huge window.
void advance(MIGRtpsTrustStream *s, uint32_t octets) {
    s->position += octets;
    s->remaining -= octets;
}

// The submessage starting the window, of the id given; its body and body
// size.  Nothing moves.
const uint8_t *submessageOf(const MIGRtpsTrustStream *s, uint8_t id, MIGRtpsTrustSubmessageHeader *h) {
    // The header read has already proved that the whole body lies inside the window, so callers
    // need only compare h->octetsToNextHeader with the fields they want to read.
    if (!MIGRtpsTrustSubmessage_deserializeSubMsgHeader(s, h) || h->submessageId != id) return nullptr;
    return s->position + kHeader;
}

bool little(const MIGRtpsTrustSubmessageHeader &h) { return (h.flags & kFlagLittleEndian) != 0; }

// Only the length and the four magic octets are tested. The length test comes first so that
// memcmp, and the later copies from offset 4, stay inside the header.
bool isRtpsHeader(const uint8_t *header, uint32_t length) {
    return header != nullptr && length >= MIG_RTPS_TRUST_RTPS_HEADER_SIZE && std::memcmp(header, "RTPS", 4) == 0;
}

}  // namespace

extern "C" {

int MIGRtpsTrustSubmessage_serializePrefix(MIGRtpsTrustStream *stream, uint8_t submessageId,
                                           const uint8_t transformationKind[4], const uint8_t keyId[4],
                                           const uint8_t sessionId[4], const uint8_t ivSuffix[8],
                                           int32_t extensionLength, int littleEndian) {
    // The sign of extensionLength is tested before its conversion to unsigned. Its upper limit
    // leaves room for the crypto header, so the body still fits a 16-bit length. Multiples of 4
    // keep the next submessage on a 4-octet boundary.
    if (!isPrefix(submessageId) || transformationKind == nullptr || keyId == nullptr || sessionId == nullptr ||
        ivSuffix == nullptr || extensionLength < 0 || extensionLength % 4 != 0 ||
        uint32_t(extensionLength) > kBodyMax - kCryptoHeader) {
        return 0;
    }
    const uint32_t body = kCryptoHeader + uint32_t(extensionLength);
    uint8_t *at = beginSubmessage(stream, submessageId, body, littleEndian != 0);
    if (at == nullptr) return 0;
    // The four fields are octet arrays and go out in the order given, whatever littleEndian says.
    // They take 4 + 4 + 4 + 8 octets, at offsets 0, 4, 8 and 12, and deserializePrefix reads them
    // back from the same offsets.
    std::memcpy(at, transformationKind, 4);
    std::memcpy(at + 4, keyId, 4);
    std::memcpy(at + 8, sessionId, 4);
    std::memcpy(at + 12, ivSuffix, 8);
    // The extension is reserved and zeroed, so old buffer contents do not go out as part of the
    // message.
    std::memset(at + kCryptoHeader, 0, uint32_t(extensionLength));
    advance(stream, kHeader + body);
    return 1;
}

int MIGRtpsTrustSubmessage_serializePostfix(MIGRtpsTrustStream *stream, uint8_t submessageId, const uint8_t tag[16],
                                            int littleEndian) {
    if (!isPostfix(submessageId) || tag == nullptr) return 0;
    // The body is the common tag and a 4-octet count. The count is written as zero, so no
    // receiver-specific tags follow.
    const uint32_t body = kTag + 4;
    uint8_t *at = beginSubmessage(stream, submessageId, body, littleEndian != 0);
    if (at == nullptr) return 0;
    std::memcpy(at, tag, kTag);
    put32(at + kTag, 0, false);  // the receiver-tag count: big-endian whatever the flags
    advance(stream, kHeader + body);
    return 1;
}

int MIGRtpsTrustSubmessage_serializeBody(MIGRtpsTrustStream *stream, const uint8_t *content, uint32_t length,
                                         int littleEndian) {
    // The limit leaves 4 octets for the length word and up to 3 for padding, so neither the
    // rounding nor the body size can pass 0xffff. The longest content is 65528 octets, which gives
    // a body of 65532.
    if ((content == nullptr && length != 0) || length > kBodyMax - 4 - 3) return 0;
    // Rounds up to a multiple of 4: a length of 5 gives 8, and 8 stays 8. The length word keeps
    // the unpadded value, which is how the reader tells content from padding.
    const uint32_t padded = (length + 3u) & ~3u;
    uint8_t *at = beginSubmessage(stream, MIG_RTPS_SEC_BODY, 4 + padded, littleEndian != 0);
    if (at == nullptr) return 0;
    put32(at, length, false);  // big-endian whatever the flags, as peers read it
    // The content may already sit where it goes.
    if (length != 0) std::memmove(at + 4, content, length);
    std::memset(at + 4 + length, 0, padded - length);
    advance(stream, kHeader + 4 + padded);
    return 1;
}

int MIGRtpsTrustSubmessage_deserializeSubMsgHeader(const MIGRtpsTrustStream *stream,
                                                   MIGRtpsTrustSubmessageHeader *header) {
    if (stream == nullptr || stream->position == nullptr || header == nullptr || stream->remaining < kHeader) return 0;
    const uint8_t *at = stream->position;
    // The flags have to be in h before the length is read, because they decide the byte order of
    // that length.
    MIGRtpsTrustSubmessageHeader h{at[0], at[1], 0};
    const uint32_t rest = stream->remaining - kHeader;
    uint32_t body = get16(at + 2, little(h));
    // A length of zero means the submessage runs to the end of the window: with 40 octets after
    // the header, body becomes 40. If more than 0xffff octets follow, body is set one past the
    // limit so that the next test refuses it, rather than letting the 16-bit cast cut it short.
    if (body == 0) body = rest > kBodyMax ? kBodyMax + 1 : rest;
    if (body > rest || body > kBodyMax) return 0;
    h.octetsToNextHeader = uint16_t(body);
    *header = h;
    return 1;
}

int MIGRtpsTrustSubmessage_deserializePrefix(MIGRtpsTrustStream *stream, uint8_t submessageId,
                                             MIGRtpsTrustPrefix *prefix) {
    // The fields are copied out, but prefix->extension points into the stream's buffer and is
    // valid only as long as that buffer is. It is null when the extension is empty.
    MIGRtpsTrustSubmessageHeader h{};
    if (!isPrefix(submessageId) || prefix == nullptr) return 0;
    const uint8_t *at = submessageOf(stream, submessageId, &h);
    if (at == nullptr || h.octetsToNextHeader < kCryptoHeader) return 0;
    std::memcpy(prefix->transformationKind, at, 4);
    std::memcpy(prefix->keyId, at + 4, 4);
    std::memcpy(prefix->sessionId, at + 8, 4);
    std::memcpy(prefix->ivSuffix, at + 12, 8);
    prefix->extensionLength = h.octetsToNextHeader - kCryptoHeader;
    prefix->extension = prefix->extensionLength != 0 ? at + kCryptoHeader : nullptr;
    // Steps over the extension as well, so the window then starts at the next submessage.
    advance(stream, kHeader + h.octetsToNextHeader);
    return 1;
}

int MIGRtpsTrustSubmessage_deserializePostfix(MIGRtpsTrustStream *stream, uint8_t submessageId, uint8_t tag[16]) {
    MIGRtpsTrustSubmessageHeader h{};
    if (!isPostfix(submessageId) || tag == nullptr) return 0;
    const uint8_t *at = submessageOf(stream, submessageId, &h);
    if (at == nullptr || h.octetsToNextHeader < kTag + 4) return 0;
    const uint32_t receivers = get32(at + kTag, false);
    // Dividing the space that is left, instead of multiplying the peer's count, avoids a 32-bit
    // overflow that could make a huge count look small. The subtraction cannot wrap, because the
    // body was just shown to hold the tag and the count.
    if (receivers > (h.octetsToNextHeader - kTag - 4) / kReceiverTag) return 0;
    // Only the common tag is handed back. Receiver-specific tags are counted against the body size
    // and then stepped over with it.
    std::memcpy(tag, at, kTag);
    advance(stream, kHeader + h.octetsToNextHeader);
    return 1;
}

// Nothing is copied: on success content points into the stream's buffer, so it must not outlive
// that buffer. The advance covers the padding too, while length leaves it out.
int MIGRtpsTrustSubmessage_deserializeBody(MIGRtpsTrustStream *stream, const uint8_t **content, uint32_t *length) {
    MIGRtpsTrustSubmessageHeader h{};
    if (content == nullptr || length == nullptr) return 0;
    const uint8_t *at = submessageOf(stream, MIG_RTPS_SEC_BODY, &h);
    if (at == nullptr || h.octetsToNextHeader < 4) return 0;
    const uint32_t n = get32(at, false);
    // The announced length may be smaller than the body, as padding follows the content, but never
    // larger. The header check guarantees at least 4 octets, so the subtraction cannot wrap.
    if (n > h.octetsToNextHeader - 4u) return 0;
    *content = at + 4;
    *length = n;
    advance(stream, kHeader + h.octetsToNextHeader);
    return 1;
}

int MIGRtpsTrustSubmessage_skipToSubmessage(MIGRtpsTrustStream *stream, uint8_t submessageId) {
    if (stream == nullptr) return 0;
    // The search runs on a copy, so the caller's window stays where it was if the id is not found.
    // On a match the window starts at that submessage's header, ready for the deserialize call of
    // its kind.
    MIGRtpsTrustStream s = *stream;
    MIGRtpsTrustSubmessageHeader h{};
    // Each round takes at least the 4 header octets, so the loop ends. It also ends at the first
    // header whose length does not fit the window, and the result is then 0.
    while (MIGRtpsTrustSubmessage_deserializeSubMsgHeader(&s, &h)) {
        if (h.submessageId == submessageId) {
            *stream = s;
            return 1;
        }
        advance(&s, kHeader + h.octetsToNextHeader);
    }
    return 0;
}

int MIGRtpsTrustSubmessage_serializeInfoSrcFromRtpsBuffer(MIGRtpsTrustStream *stream, const uint8_t *rtpsHeader,
                                                          uint32_t rtpsHeaderLength, int littleEndian) {
    if (!isRtpsHeader(rtpsHeader, rtpsHeaderLength)) return 0;
    // The body is 4 zero octets followed by the 16 octets that come after "RTPS" in the message
    // header.
    const uint32_t body = MIG_RTPS_TRUST_INFO_SRC_SIZE - kHeader;
    uint8_t *at = beginSubmessage(stream, MIG_RTPS_INFO_SRC, body, littleEndian != 0);
    if (at == nullptr) return 0;
    std::memset(at, 0, 4);
    // Version, vendor and GUID prefix, as the header has them.
    std::memcpy(at + 4, rtpsHeader + 4, 16);
    advance(stream, kHeader + body);
    return 1;
}

int MIGRtpsTrustSubmessage_validateInfoSrc(MIGRtpsTrustStream *stream, const uint8_t *rtpsHeader,
                                           uint32_t rtpsHeaderLength) {
    MIGRtpsTrustSubmessageHeader h{};
    if (!isRtpsHeader(rtpsHeader, rtpsHeaderLength)) return 0;
    const uint8_t *at = submessageOf(stream, MIG_RTPS_INFO_SRC, &h);
    // The length must match exactly. The first 4 body octets are not compared, only the version,
    // vendor and GUID prefix that must equal those of the message header.
    if (at == nullptr || h.octetsToNextHeader != MIG_RTPS_TRUST_INFO_SRC_SIZE - kHeader ||
        std::memcmp(at + 4, rtpsHeader + 4, 16) != 0) {
        return 0;
    }
    advance(stream, kHeader + h.octetsToNextHeader);
    return 1;
}

}  // extern "C"

// Which messages go clear where whole messages are protected, read from
// their submessages: every length is checked against the message first.
#include "rtps/message_guard.h"

#include <cstring>

#include "mig/rtps_wire.h"

namespace zuv::rtps {

namespace {

// Tells whether a message is already wrapped whole, and whether one may go clear although whole
// messages are protected. The second answer comes from a walk over all submessages: informational
// ones are passed over, those with entity ids must name an exempt reader or writer, and a
// protected run must use key id 0. Whatever is malformed or not recognized makes the answer false.
constexpr size_t kHeaderSize = 20;
constexpr size_t kSubmessageHeaderSize = 4;
constexpr uint8_t kPad = 0x01;
constexpr uint8_t kAckNack = 0x06;
constexpr uint8_t kHeartbeat = 0x07;
constexpr uint8_t kGap = 0x08;
constexpr uint8_t kInfoTs = 0x09;
constexpr uint8_t kInfoSrc = 0x0c;
constexpr uint8_t kInfoReplyIp4 = 0x0d;
constexpr uint8_t kInfoDst = 0x0e;
constexpr uint8_t kInfoReply = 0x0f;
constexpr uint8_t kNackFrag = 0x12;
constexpr uint8_t kHeartbeatFrag = 0x13;
constexpr uint8_t kData = 0x15;
constexpr uint8_t kDataFrag = 0x16;
constexpr uint8_t kSecPrefix = 0x31;
constexpr uint8_t kSecPostfix = 0x32;
constexpr uint8_t kSrtpsPrefix = 0x33;
constexpr uint8_t kVendorFirst = 0x80;

// Entity ids are read with the high octet first, whatever byte order the submessage's flag names.
uint32_t entityAt(const uint8_t *at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

bool exemptEntity(uint32_t id) {
    switch (id) {
        case mig::kEntitySpdpWriter:
        case mig::kEntitySpdpReader:
        case mig::kEntityStatelessWriter:
        case mig::kEntityStatelessReader:
        case mig::kEntityVolatileSecureWriter:
        case mig::kEntityVolatileSecureReader: return true;
        default: return false;
    }
}

bool isInformation(uint8_t id) {
    return id == kPad || id == kInfoTs || id == kInfoSrc || id == kInfoReplyIp4 || id == kInfoDst || id == kInfoReply ||
           id >= kVendorFirst;
}

// The reader and writer ids of an entity submessage: after the flags and
// inline-QoS offset for DATA and DATA_FRAG, first for the others.
bool entitiesOf(uint8_t id, const uint8_t *body, size_t length, uint32_t *reader, uint32_t *writer) {
    size_t at = 0;
    if (id == kData || id == kDataFrag) {
        at = 4;
    } else if (id != kAckNack && id != kHeartbeat && id != kGap && id != kNackFrag && id != kHeartbeatFrag) {
        // Unlisted kinds end here, among them a SEC_POSTFIX with no prefix before it, and so the
        // message is not exempt.
        return false;
    }
    if (length < at + 8) return false;
    *reader = entityAt(body + at);
    *writer = entityAt(body + at + 4);
    return true;
}

}  // namespace

bool protectedWhole(const uint8_t *message, size_t length) {
    // The length test comes first, as the id read lies just behind the 20-octet header.
    return message != nullptr && length >= kHeaderSize + kSubmessageHeaderSize &&
           std::memcmp(message, "RTPS", 4) == 0 && message[kHeaderSize] == kSrtpsPrefix;
}

bool exemptFromMessageProtection(const uint8_t *message, size_t length) {
    if (message == nullptr || length < kHeaderSize || std::memcmp(message, "RTPS", 4) != 0) return false;
    bool underExchangeKey = false;  // inside a SEC_PREFIX ... SEC_POSTFIX of key id 0
    for (size_t at = kHeaderSize; at < length;) {
        if (length - at < kSubmessageHeaderSize) return false;
        const uint8_t id = message[at];
        const bool little = (message[at + 1] & 0x01) != 0;
        // The flag's low bit picks the length's byte order: octets 10 00 (hex) mean 16 when it is
        // set and 4096 when it is clear.
        size_t body =
            little ? size_t(message[at + 2] | message[at + 3] << 8) : size_t(message[at + 3] | message[at + 2] << 8);
        // A length of zero is taken to reach the message's end: at 20 in a message of 60 octets,
        // the body becomes 36 and the walk ends.
        if (body == 0) body = length - at - kSubmessageHeaderSize;
        // The test above leaves room for the header, so this subtraction cannot wrap around.
        if (body > length - at - kSubmessageHeaderSize) return false;
        const uint8_t *b = message + at + kSubmessageHeaderSize;
        if (underExchangeKey) {
            // Up to the postfix only the lengths are checked, not the ids inside.
            underExchangeKey = id != kSecPostfix;
        } else if (id == kSecPrefix) {
            // The crypto header's key id: 0 names the key-exchange key.
            if (body < 20 || entityAt(b + 4) != 0) return false;
            underExchangeKey = true;
        } else if (!isInformation(id)) {
            uint32_t reader = 0;
            uint32_t writer = 0;
            if (!entitiesOf(id, b, body, &reader, &writer) || !(exemptEntity(writer) || exemptEntity(reader))) {
                return false;
            }
        }
        at += kSubmessageHeaderSize + body;
    }
    // A prefix whose postfix never came makes the message not exempt.
    return !underExchangeKey;
}

}  // namespace zuv::rtps

// Whole-message protection of a secure participant between processes: what
// the session sends is handed to the guard, which protects it (under the
// participant's message key) or lets it go as it is; what it receives is
// handed to the guard first, which opens a protected message, lets through
// what may arrive clear, and drops the rest.  The messages that go clear
// even where whole messages are protected are those of participant
// announcements, of the handshake and of the key exchange (already sealed
// under the pair's key): a peer needs them before it holds any message key.
#ifndef QOLVCORE_RTPS_MESSAGE_GUARD_H
#define QOLVCORE_RTPS_MESSAGE_GUARD_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/uio.h>

namespace zuv::rtps {

class MessageGuard {
public:
    virtual ~MessageGuard() = default;
    enum class Verdict {
        kAsIs,       // goes (is taken) as it is
        kProtected,  // the protected form (or the opened message) is in out
        kDropped,    // must not go (or was refused, and counted)
    };
    // A message (header first) to be sent; its protected form may take
    // several messages of at most limit octets each, to be sent in order.
    virtual Verdict outgoing(const uint8_t *message, size_t length, size_t limit,
                             std::vector<std::vector<uint8_t>> *out) = 0;
    // A message received.
    virtual Verdict incoming(const uint8_t *message, size_t length, std::vector<uint8_t> *out) = 0;
    // Whether a message to be sent (header first, in pieces) goes as it
    // is, as outgoing would answer kAsIs, told without gathering it: whole
    // messages are not protected and none of its submessages is of a
    // local endpoint that seals them.  The session then sends it as an
    // open one does (a batch of datagrams in one call, each pointing into
    // the sample).  False when unsure.
    virtual bool leavesAsIs(const iovec *, size_t) { return false; }
};

// Whether a message (header first) carries only what goes clear where
// whole messages are protected: information submessages, vendor
// submessages, and submessages of the participant announcement, handshake
// and key-exchange endpoints (the last sealed under the key-exchange key,
// key id 0).  False for a message that does not hold together.
bool exemptFromMessageProtection(const uint8_t *message, size_t length);

// Whether a message is protected whole: SRTPS_PREFIX follows its header.
bool protectedWhole(const uint8_t *message, size_t length);

}  // namespace zuv::rtps

#endif

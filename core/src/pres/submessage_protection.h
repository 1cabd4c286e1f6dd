// Submessage protection between processes: in a message a secure
// participant sends, each DATA, DATA_FRAG, HEARTBEAT, HEARTBEAT_FRAG and
// GAP of a local writer (ACKNACK and NACK_FRAG of a local reader) whose
// topic protects submessages is replaced by its protected form (SEC_PREFIX,
// SEC_BODY or the submessage in clear, SEC_POSTFIX) under the endpoint's
// key; in a message received from an authenticated peer, each protected
// submessage under one of the peer's endpoint keys is opened in place, and
// a clear one of a peer's endpoint that a protected local endpoint is
// paired with is dropped.  Information submessages stay as they are, and
// so do those under the key-exchange key (key id 0), which the key
// exchange opens itself.
#ifndef QOLVCORE_SRC_PRES_SUBMESSAGE_PROTECTION_H
#define QOLVCORE_SRC_PRES_SUBMESSAGE_PROTECTION_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/uio.h>

struct PRESParticipant;
struct PRESTrustPluginsForwarder;

namespace zuv::pres {

// The message with its protected endpoints' submessages sealed, in out
// (*changed false: out untouched, the message goes as it is).  False when
// one that must be sealed could not be: the message must not go.
bool sealEndpointSubmessages(const uint8_t *message, size_t length, std::vector<uint8_t> *out, bool *changed);

// Whether sealEndpointSubmessages would seal any submessage of the
// message given in pieces (header first), told without gathering it.
bool sealsAnySubmessage(const iovec *pieces, size_t count);

// What opening a received message's submessages came to.
struct SubmessageTally {
    uint32_t opened = 0;
    // Protected ones that did not open or named an endpoint other than
    // the one their key belongs to, and clear ones of protected pairs:
    // dropped.
    uint32_t refused = 0;
};
// What a message's protected submessages are opened with: the receiving
// participant's security table and crypto handle, and the sending peer's
// participant handle (null for a peer not authenticated).
struct SubmessageKeys {
    PRESParticipant *participant = nullptr;
    const PRESTrustPluginsForwarder *table = nullptr;
    void *localCrypto = nullptr;
    void *peerCrypto = nullptr;
};
// The message with its protected submessages opened and what may not come
// clear dropped, in out; *changed false when nothing changed (out
// untouched: the message is taken as it is).
void openEndpointSubmessages(const SubmessageKeys &keys, const uint8_t *message, size_t length,
                             std::vector<uint8_t> *out, bool *changed, SubmessageTally *tally);

}  // namespace zuv::pres

#endif

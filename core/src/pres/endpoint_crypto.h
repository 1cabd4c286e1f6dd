// The cryptography plug-in's view of a secure participant's local
// endpoints: each is registered when it is enabled and unregistered when
// it is deleted, so the plug-in keeps key material exactly for the
// endpoints that exist; a protected pair exchanges its tokens as it
// matches.
#ifndef QOLVCORE_SRC_PRES_ENDPOINT_CRYPTO_H
#define QOLVCORE_SRC_PRES_ENDPOINT_CRYPTO_H

#include <cstdint>

#include "qolvcore/base_types.h"

struct PRESParticipant;
struct PRESTrustPluginsForwarder;
struct REDAWorker;

namespace zuv::pres {

struct PsEndpoint;

// Registers an endpoint of a secure participant that access control gave
// attributes, and gives a payload-protected one its protection.  One the
// plug-in refuses is kept without key material (a protected one then
// neither writes nor keeps samples).
void registerEndpointCrypto(PsEndpoint *endpoint, REDAWorker *worker);
// Gives the endpoint's handle back (pre-unregistered first where the
// plug-in does so).  Idempotent.
void unregisterEndpointCrypto(PsEndpoint *endpoint, REDAWorker *worker);

// A built-in endpoint whose submessages are protected (the secure twins
// of endpoint discovery, where the participant's discovery is protected):
// registered with key material of its own (encrypted or signed), its
// submessages sealed and its pairs with a peer's twins keyed as a
// protected user endpoint's are.  False when the plug-in gives it no key
// material (the twin must then not talk to other processes).
bool registerBuiltinEndpointCrypto(PRESParticipant *participant, const PRESGuid &endpoint, bool writer, bool encrypted);
// Gives such an endpoint's key material and its pairs back.  Idempotent.
void unregisterBuiltinEndpointCrypto(PRESParticipant *participant, const PRESGuid &endpoint);

// Whether a writer and a reader that are about to match still lack each
// other's tokens: both hold key material, one of them protects what they
// exchange, and the two have not exchanged tokens yet.
bool pairAwaitsTokens(const PRESGuid &writer, const PRESGuid &reader);
// Each side registers the other endpoint and installs the other's tokens
// (once per pair); false when that cannot be done (nothing is kept then).
// Calls the plug-ins: the caller holds no lock of the matching.
bool exchangePairTokens(const PRESGuid &writer, const PRESGuid &reader);

// Pairs of a local endpoint and one of an authenticated peer of another
// process.  Each side registers the other endpoint against the peer's
// participant handle and sends its own endpoint's tokens over the pair's
// key exchange; the pair serves samples once the peer's tokens are in.
struct RemoteEndpointSide {
    PRESGuid guid{};
    bool writer = false;
    // What the peer announced the endpoint asks of security.
    uint32_t securityAttributes = 0;
};
// Whether the local endpoint waits for the remote one's tokens (a reader
// for a writer's where the pair protects anything, a writer for a
// reader's where it protects submessages) and they are not in yet.
bool remotePairAwaitsTokens(const PRESGuid &local, const RemoteEndpointSide &remote);
// Whether the local endpoint of a protected pair has not sent its tokens
// yet (each side of a pair that protects anything sends them).
bool remotePairOffersTokens(const PRESGuid &local, const RemoteEndpointSide &remote);
// Registers the remote endpoint and sends the local endpoint's tokens to
// it (once per pair).  Calls the plug-ins: the caller holds no lock of
// the matching.
void offerRemotePairTokens(const PRESGuid &local, const RemoteEndpointSide &remote);
// The peer's tokens for the local endpoint (a generic message of the
// plug-ins' kind), installed: taken, refused (by the plug-ins, or the
// peer is not authenticated), or addressed to no endpoint of this kind
// with key material here (peers send tokens for built-in endpoints a
// participant may not have: ignored).
enum class TokensTaken { kTaken, kRefused, kNoSuchEndpoint };
TokensTaken takeRemotePairTokens(const PRESGuid &local, const RemoteEndpointSide &remote, const void *message);
// The remote endpoint went (or the pair ended): its handle goes back, a
// reader's once no sample of the writer is left to open.
void forgetRemotePair(const PRESGuid &local, const RemoteEndpointSide &remote);
// Every pair of the local participant's endpoints with the peer's: the
// peer is no longer trusted, or went.
void forgetRemotePairsOfPeer(const PRESGuid &localParticipant, const PRESGuid &remoteParticipant);
// What protects the traffic of a pair with a remote endpoint whose tokens
// are in: the local endpoint's key material and its handle for the
// remote one.
struct RemoteEndpointCrypto {
    PRESParticipant *participant = nullptr;
    const PRESTrustPluginsForwarder *table = nullptr;
    void *localCrypto = nullptr;
    void *remoteCrypto = nullptr;
};
bool remoteEndpointCryptoOf(const PRESGuid &local, const PRESGuid &remote, bool remoteWriter,
                            RemoteEndpointCrypto *out);
// Whether the session protects the submessages of pairs with peers of
// other processes; until it does, pairs that ask for it do not match
// there, as their submessages would leave in clear.
bool submessagesProtectedBetweenProcesses();
// A local endpoint whose submessages are protected: what seals them (no
// remote handle); false for one whose submessages go clear.
bool localSubmessageCryptoOf(const PRESGuid &local, RemoteEndpointCrypto *out);
// The pair with a peer's endpoint whose handle (as the local endpoint's
// record of it) is given: the local and the remote endpoint; false when
// no pair of a local endpoint with a peer of another process holds it.
bool pairOfRemoteHandle(const void *remoteCrypto, PRESGuid *local, PRESGuid *remote);
// Whether a local endpoint paired with the peer's endpoint has its
// submessages protected: the peer's clear submessages of that endpoint
// are then refused.
bool pairedWithProtectedSubmessages(const PRESGuid &remote);

}  // namespace zuv::pres

#endif

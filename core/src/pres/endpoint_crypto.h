// The cryptography plug-in's view of a secure participant's local
// endpoints: each is registered when it is enabled and unregistered when
// it is deleted, so the plug-in keeps key material exactly for the
// endpoints that exist; a protected pair exchanges its tokens as it
// matches.
#ifndef QOLVCORE_SRC_PRES_ENDPOINT_CRYPTO_H
#define QOLVCORE_SRC_PRES_ENDPOINT_CRYPTO_H

struct PRESGuid;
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

// Whether a writer and a reader that are about to match still lack each
// other's tokens: both hold key material, one of them protects what they
// exchange, and the two have not exchanged tokens yet.
bool pairAwaitsTokens(const PRESGuid &writer, const PRESGuid &reader);
// Each side registers the other endpoint and installs the other's tokens
// (once per pair); false when that cannot be done (nothing is kept then).
// Calls the plug-ins: the caller holds no lock of the matching.
bool exchangePairTokens(const PRESGuid &writer, const PRESGuid &reader);

}  // namespace zuv::pres

#endif

// The cryptography plug-in's view of a secure participant's local
// endpoints: each is registered when it is enabled and unregistered when
// it is deleted, so the plug-in keeps key material exactly for the
// endpoints that exist.
#ifndef QOLVCORE_SRC_PRES_ENDPOINT_CRYPTO_H
#define QOLVCORE_SRC_PRES_ENDPOINT_CRYPTO_H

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

}  // namespace zuv::pres

#endif

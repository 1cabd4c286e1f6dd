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
// attributes; false when the plug-in refuses one (nothing is kept).  True
// with nothing done for every other endpoint.
bool registerEndpointCrypto(PsEndpoint *endpoint, REDAWorker *worker);
// Gives the endpoint's handle back (pre-unregistered first where the
// plug-in does so).  Idempotent.
void unregisterEndpointCrypto(PsEndpoint *endpoint, REDAWorker *worker);

}  // namespace zuv::pres

#endif

// Local endpoints of a secure participant registered with and released
// from its cryptography plug-in through the participant's security table.
#include "pres/endpoint_crypto.h"

#include "pres/participant_trust.h"
#include "pres/ps_entities.h"
#include "qolvcore/pres_participant_trust.h"
#include "qolvcore/pres_trust_forwarder.h"

namespace zuv::pres {

namespace {

// The endpoint's attribute word and properties, as it was created with.
struct EndpointSecurity {
    uint32_t attributes = 0;
    const PRESSequenceProperty *properties = nullptr;
};

EndpointSecurity securityOf(PsEndpoint *e) {
    if (e->writer) {
        auto *w = static_cast<PRESPsWriter *>(e);
        return {w->property.securityAttributes, &w->property.property};
    }
    auto *r = static_cast<PRESPsReader *>(e);
    return {r->property.securityAttributes, &r->property.property};
}

}  // namespace

bool registerEndpointCrypto(PsEndpoint *e, REDAWorker *worker) {
    PRESParticipantTrust trust{};
    if (e->crypto != nullptr || !trustRecordOf(e->participant, &trust) || trust.crypto == nullptr) return true;
    const EndpointSecurity security = securityOf(e);
    // Only endpoints access control described (user endpoints) have key
    // material of their own.
    if ((security.attributes & PRES_ENDPOINT_SECURITY_VALID) == 0) return true;
    PRESEndpointSecurityAttributes attributes{};
    attributes.mask = security.attributes;
    PRESEndpointTrustAlgorithmInfo algorithms{};
    const PRESTrustPluginsForwarder &table = *trust.forwarder;
    e->crypto = e->writer ? table.registerLocalDataWriter(e->participant, &algorithms, trust.crypto,
                                                          security.properties, &attributes, &e->head.guid, worker)
                          : table.registerLocalDataReader(e->participant, &algorithms, trust.crypto,
                                                          security.properties, &attributes, &e->head.guid, worker);
    return e->crypto != nullptr;
}

void unregisterEndpointCrypto(PsEndpoint *e, REDAWorker *worker) {
    PRESParticipantTrust trust{};
    if (e->crypto == nullptr || !trustRecordOf(e->participant, &trust)) return;
    const PRESTrustPluginsForwarder &table = *trust.forwarder;
    if (trust.supportsPreunregister != 0) {
        (void)(e->writer ? table.preunregisterDataWriter(e->participant, e->crypto, worker)
                         : table.preunregisterDataReader(e->participant, e->crypto, worker));
    }
    (void)(e->writer ? table.unregisterDataWriter(e->participant, e->crypto, worker)
                     : table.unregisterDataReader(e->participant, e->crypto, worker));
    e->crypto = nullptr;
}

}  // namespace zuv::pres

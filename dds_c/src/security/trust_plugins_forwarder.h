// The forwarders the core reaches a secure participant's plug-ins
// through, the table it is given, and the helpers that fill the headers
// of the messages they produce.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_FORWARDER_H
#define DDS_C_SECURITY_TRUST_PLUGINS_FORWARDER_H

#include "dds_c/dds_c_participant_generic_message.h"
#include "qolvcore/pres_trust_forwarder.h"

extern "C" {

extern const struct PRESTrustPluginsForwarder DDS_DOMAIN_PARTICIPANT_TRUST_PLUGINS_FORWARDER;

// The header of a message to the remote participant from the local
// stateless writer, with one data holder and the kind's class id.
DDS_Boolean DDS_DomainParticipantTrustPluginsForwarderHelper_populateHandshakeMessageSample(
    DDS_ParticipantGenericMessage *sample, struct PRESParticipant *core, const struct PRESGuid *remote, DDS_Long kind,
    struct REDAWorker *worker);
// Whether a signed value or state (its 32-bit length first) is empty.
DDS_Boolean DDS_DomainParticipantTrustPlugins_isEmptySignedValue(const void *value);

int DDS_DomainParticipantTrustPlugins_forwardReturnIdentityHandle(struct PRESParticipant *core, void *identity,
                                                                  struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardLog(struct PRESParticipant *core, int32_t level, const char *message,
                                                 const char *category, const char *extra, struct REDAWorker *worker);
}

#endif

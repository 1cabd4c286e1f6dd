// The endpoint forwarders of the core's security table: attributes of
// local endpoints, access checks of remote ones, and cryptographic
// registration of both.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_ENDPOINT_FORWARDERS_H
#define DDS_C_SECURITY_TRUST_PLUGINS_ENDPOINT_FORWARDERS_H

#include "qolvcore/pres_trust_forwarder.h"

extern "C" {

// Returns 1 with attributes filled, 0 otherwise. An objectId that is neither reader nor writer, or
// null attributes, is refused. A filled result is to be handed back through
// forwardReturnEndpointAttributes.
int DDS_DomainParticipantTrustPlugins_forwardGetEndpointAttributes(
    struct PRESParticipant *core, struct PRESEndpointSecurityAttributes *attributes,
    const struct DISCParticipantTrustAlgorithmInfo *algorithms, void *permissions, const char *topicName,
    uint32_t objectId, struct REDAWorker *worker);
// type has to match the kind the attributes were obtained for. Returns 1 on success and 0 on
// failure.
int DDS_DomainParticipantTrustPlugins_forwardReturnEndpointAttributes(struct PRESParticipant *core,
                                                                      struct PRESEndpointSecurityAttributes *attributes,
                                                                      int32_t type, struct REDAWorker *worker);
// Optional in the plug-in: where the operation is absent, the call returns 1 without doing
// anything.
int DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataReader(struct PRESParticipant *core, void *crypto,
                                                                     struct REDAWorker *worker);
// crypto must be a writer's handle; the kind is not checked.
int DDS_DomainParticipantTrustPlugins_forwardPreunregisterDataWriter(struct PRESParticipant *core, void *crypto,
                                                                     struct REDAWorker *worker);
// Returns 0 if the plug-in fails, after logging its message.
int DDS_DomainParticipantTrustPlugins_forwardUnregisterDataReader(struct PRESParticipant *core, void *crypto,
                                                                  struct REDAWorker *worker);
int DDS_DomainParticipantTrustPlugins_forwardUnregisterDataWriter(struct PRESParticipant *core, void *crypto,
                                                                  struct REDAWorker *worker);
// A null reader, or one without a topic name, gives 0. A topic that is not read-protected gives 1
// without an access check.
int DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataReader(struct PRESParticipant *core,
                                                                   void *remotePermissions,
                                                                   const struct DISCSubscriptionDiscoveryData *reader,
                                                                   struct REDAWorker *worker);
// remotePermissions matters only when the topic is write-protected; otherwise the writer is
// accepted without it.
int DDS_DomainParticipantTrustPlugins_forwardCheckRemoteDataWriter(struct PRESParticipant *core,
                                                                   void *remotePermissions,
                                                                   const struct DISCPublicationDiscoveryData *writer,
                                                                   struct REDAWorker *worker);
// algorithms, properties and guid may be null. Null algorithms still gives a handle, but the masks
// are lost and an error is logged. Returns null on failure.
void *DDS_DomainParticipantTrustPlugins_forwardRegisterLocalDataReader(
    struct PRESParticipant *core, struct PRESEndpointTrustAlgorithmInfo *algorithms, void *participantCrypto,
    const struct PRESSequenceProperty *properties, const struct PRESEndpointSecurityAttributes *attributes,
    const struct PRESGuid *guid, struct REDAWorker *worker);
// The handle is to be released through the writer forwarders above, not the reader ones.
void *DDS_DomainParticipantTrustPlugins_forwardRegisterLocalDataWriter(
    struct PRESParticipant *core, struct PRESEndpointTrustAlgorithmInfo *algorithms, void *participantCrypto,
    const struct PRESSequenceProperty *properties, const struct PRESEndpointSecurityAttributes *attributes,
    const struct PRESGuid *guid, struct REDAWorker *worker);
// remoteKind is the kind of the remote endpoint, not of the local one. Returns null on failure.
void *DDS_DomainParticipantTrustPlugins_forwardRegisterMatchedRemoteEndpoint(struct PRESParticipant *core,
                                                                             void *localEndpointCrypto,
                                                                             void *remoteParticipantCrypto,
                                                                             void *sharedSecret, int32_t remoteKind,
                                                                             struct REDAWorker *worker);
}

#endif

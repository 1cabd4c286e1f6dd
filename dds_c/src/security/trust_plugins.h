// What a participant keeps of a security plug-in set: the trust plug-ins
// record and the secure generic-message channel.  Both stay zero while the
// participant runs without security; loading a plug-in set fills them.
#ifndef DDS_C_SECURITY_TRUST_PLUGINS_H
#define DDS_C_SECURITY_TRUST_PLUGINS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_trust_plugins.h"

struct PRESParticipant;
struct PRESEndpointSecurityAttributes;
struct PRESGuid;
struct DDS_ParticipantBuiltinTopicDataPool;
struct DDS_PublicationBuiltinTopicDataPool;
struct DDS_SubscriptionBuiltinTopicDataPool;
struct DDS_DomainParticipantResourceLimitsQosPolicy;
struct REDAWorkerFactory;

// The local participant's security state as the core reads it.
struct DDS_LocalParticipantTrustState {
    DDS_Long allow_unauthenticated_participants;
    DDS_Long is_access_protected;
    DDS_Long is_non_secure_participant_discovery_mutable;
    DDS_Long has_discovery_protection_key;
    DDS_Long supports_preunregister;
    // Bit 0 RTPS, bit 1 discovery, bit 2 liveliness protected, bit 3 key
    // revision in use, bit 4 RTPS protected with a preshared secret, bit
    // 31 valid.
    DDS_UnsignedLong attributes_mask;
    DDS_UnsignedLong plugin_participant_attributes;
    DDS_ParticipantTrustAlgorithmInfo algorithm_info;
    DDS_UnsignedLong extra_words[2];
    // Which built-in channels run protected: 0x1 service requests, 0x8
    // instance-state consistency messages.  Set by their secure
    // endpoints; 0 while there are none.
    DDS_UnsignedLong protection_mask;
};

// What the plug-ins gave the local participant: its handles, tokens,
// protection overheads and state.
struct DDS_LocalParticipantTrustRecords {
    DDS_TrustHandle crypto;
    DDS_TrustHandle identity;
    DDS_TrustHandle permissions;
    DDS_DataHolder identity_token;
    DDS_DataHolder permissions_token;
    // Submessage, RTPS message, RTPS message with a preshared secret.
    DDS_Long overheads[3];
    struct DDS_LocalParticipantTrustState state;
};

struct DDS_DomainParticipantTrustPlugins {
    // The loaded suite; null when none was created.
    struct DDS_TrustPluginSuite *suite;
    // The local permissions credential token the access-control plug-in
    // filled; handed back to it at finalize.
    DDS_DataHolder permissions_credential_token;
    // Buffers for permission checks of remote participants, writers and
    // readers.
    struct DDS_ParticipantBuiltinTopicDataPool *participant_pool;
    struct DDS_PublicationBuiltinTopicDataPool *publication_pool;
    struct DDS_SubscriptionBuiltinTopicDataPool *subscription_pool;
    // The plug-in library when it was opened by name.
    void *library;
    DDS_Boolean allow_unauthenticated_participants;
    DDS_Boolean rtps_psk_enabled;
    // Set once the access-control plug-in gave the credential token out:
    // only then is it handed back.
    DDS_Boolean permissions_credential_token_held;
    // Filled by getLocalParticipantSecurityState; given back at finalize
    // while held.
    struct DDS_LocalParticipantTrustRecords local;
    DDS_Boolean local_state_held;
};

struct DDS_DomainParticipantTrustPluginsChannel {
    // The core participant the channel belongs to.
    struct PRESParticipant *participant;
    void *generic_message_pool;
    void *data_holder_pool;
    // The core's security channel.
    void *channel;
};

struct DDS_DomainParticipantImpl;
struct REDAWorker;

extern "C" {

// Loads the plug-in set the participant QoS names in its load-plugin
// property, and checks it.  On failure the suite or library may be left
// set: the caller finalizes the record.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_initialize(struct DDS_DomainParticipantTrustPlugins *self,
                                                              const DDS_PropertyQosPolicy *properties,
                                                              struct REDAWorkerFactory *workerFactory,
                                                              DDS_UnsignedLong workerKey, struct REDAWorker *worker);
// Hands the plug-ins the properties of a participant QoS change.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_setupSecureProperties(struct DDS_DomainParticipantTrustPlugins *self,
                                                                         const DDS_PropertyQosPolicy *properties,
                                                                         struct REDAWorker *worker);
// Asks the plug-ins for the local participant's identity, permissions and
// cryptography registration (into self->local); the GUID becomes the one
// authentication adjusts.  On failure everything obtained is given back.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalParticipantSecurityState(
    struct DDS_DomainParticipantTrustPlugins *self, struct PRESGuid *guid, DDS_Long domain_id,
    const struct DDS_DomainParticipantQos *qos, struct REDAWorker *worker);
// Gives both local tokens, then the three handles, back.
void DDS_DomainParticipantTrustPlugins_returnLocalParticipantSecurityState(
    struct DDS_DomainParticipantTrustPlugins *self, struct REDAWorker *worker);
// The overhead named by a participant property, else the largest the set
// operations give, else base + extra; rounded up to 4; 0xFFFFFFFF when
// above 1,000,000.
DDS_UnsignedLong DDS_DomainParticipantTrustPlugins_getOverhead(const DDS_PropertyQosPolicy *properties,
                                                               const char *property, DDS_UnsignedLong base,
                                                               DDS_UnsignedLong extra,
                                                               struct DDS_TrustInterceptorPlugin *interceptor,
                                                               int count, const DDS_TrustOverheadFunction *functions);
// The three remote-permission pools, sized from the participant's
// resource limits: participant, publication, subscription, stopping at
// the first that cannot be made (which leaves its slot null).
DDS_Boolean DDS_DomainParticipantTrustPlugins_initializePools(
    struct DDS_DomainParticipantTrustPlugins *self, const struct DDS_DomainParticipantResourceLimitsQosPolicy *limits,
    struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_initializeParticipantPool(
    struct DDS_DomainParticipantTrustPlugins *self, const struct DDS_DomainParticipantResourceLimitsQosPolicy *limits,
    struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_initializePublicationPool(
    struct DDS_DomainParticipantTrustPlugins *self, const struct DDS_DomainParticipantResourceLimitsQosPolicy *limits,
    struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_initializeSubscriptionPool(
    struct DDS_DomainParticipantTrustPlugins *self, const struct DDS_DomainParticipantResourceLimitsQosPolicy *limits,
    struct REDAWorker *worker);
// Releases whichever pools exist (subscription, publication, participant)
// and clears their slots.
void DDS_DomainParticipantTrustPlugins_finalizePools(struct DDS_DomainParticipantTrustPlugins *self);
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_shutdown(struct DDS_DomainParticipantTrustPlugins *self,
                                                            struct REDAWorker *worker);
// Detaches the participant from the security log (its set-participant
// operation given null) before the participant is taken apart; ERROR when
// the log refuses.
DDS_ReturnCode_t DDS_DomainParticipantTrustPlugins_releaseLogging(struct DDS_DomainParticipantTrustPlugins *self,
                                                                  struct REDAWorker *worker);
// Returns the record to empty, whatever initialize left; true when
// everything was released without error.
DDS_Boolean DDS_DomainParticipantTrustPlugins_finalize(struct DDS_DomainParticipantTrustPlugins *self,
                                                       struct REDAWorker *worker);

// The security state of a local writer or reader about to be created, in
// the core's compact form: the protection bits (bit 31 marks them valid),
// the access-control plug-in's own word and the algorithm masks; no
// property record (the plug-in's attributes are given back at once).
// Without a loaded plug-in set nothing is protected: all 0 and TRUE.  A
// loaded set that cannot be asked gives FALSE.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalDataWriterSecurityState(
    struct DDS_DomainParticipantTrustPlugins *self, struct PRESEndpointSecurityAttributes *attributes,
    void *participant_security, DDS_UnsignedLong domain_id, const char *topic_name, const void *first_extra,
    const void *second_extra, DDS_UnsignedLong object_id, struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalDataReaderSecurityState(
    struct DDS_DomainParticipantTrustPlugins *self, struct PRESEndpointSecurityAttributes *attributes,
    void *participant_security, DDS_UnsignedLong domain_id, const char *topic_name, const void *first_extra,
    const void *second_extra, DDS_UnsignedLong object_id, struct REDAWorker *worker);
// Both kinds in one: writer or reader.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getLocalEndpointSecurityState(
    struct DDS_DomainParticipantTrustPlugins *self, struct PRESEndpointSecurityAttributes *attributes,
    DDS_Boolean writer, DDS_Long domain_id, const char *topic_name, const void *first_extra, const void *second_extra,
    DDS_UnsignedLong object_id, struct REDAWorker *worker);
// Whether access control lets the participant create the topic; true
// without security.
DDS_Boolean DDS_DomainParticipantTrustPlugins_checkCreateTopic(struct DDS_DomainParticipantTrustPlugins *self,
                                                               DDS_Long domain_id, const char *topic_name,
                                                               const void *qos, struct REDAWorker *worker);
// The protection of the topic's data as its writers get it: 0 none, 1
// signed (payload), 2 encrypted (payload and key).
DDS_Boolean DDS_DomainParticipantTrustPlugins_getDataProtectionKind(struct DDS_DomainParticipantTrustPlugins *self,
                                                                    const char *topic_name, DDS_Long *kind);
// Endpoint types by the low six bits of an object id's kind.
#define DDS_TRUST_ENDPOINT_NEITHER 0
#define DDS_TRUST_ENDPOINT_READER  1
#define DDS_TRUST_ENDPOINT_WRITER  2
DDS_Long DDS_DomainParticipantTrustPlugins_getEndpointTypeFromOid(DDS_UnsignedLong object_id);
// An endpoint's attributes as access control gives them for the topic,
// with the algorithm masks of its type; the caller gives them back.  A
// reader unless the object id names a writer.
DDS_Boolean DDS_DomainParticipantTrustPlugins_getEndpointSecAttributes(
    struct DDS_DomainParticipantTrustPlugins *self, DDS_EndpointTrustAttributes *attributes,
    const DDS_ParticipantTrustInterceptorAlgorithmInfo *algorithms, DDS_TrustHandle permissions, const char *topic_name,
    DDS_UnsignedLong object_id, struct REDAWorker *worker);
// Kind DDS_TRUST_ENDPOINT_READER gives them back as a reader's, any other
// as a writer's.
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnEndpointSecAttributes(
    struct DDS_DomainParticipantTrustPlugins *self, DDS_EndpointTrustAttributes *attributes, DDS_Long kind,
    DDS_TrustPluginException *ex);
// The authentication plug-in's subject-name handle of a name; null (the
// plug-in's exception filled) when it cannot read the name, or without a
// plug-in set.  The caller gives it back.
DDS_TrustHandle DDS_DomainParticipantTrustPlugins_getSubjectNameHandle(struct DDS_DomainParticipantTrustPlugins *self,
                                                                       const char *name, DDS_TrustPluginException *ex);
// Whether the identity's subject is the name the handle holds, as the
// plug-in compares them.
DDS_Boolean DDS_DomainParticipantTrustPlugins_identityMatchesSubjectName(struct DDS_DomainParticipantTrustPlugins *self,
                                                                         DDS_TrustHandle identity,
                                                                         DDS_TrustHandle subject);
DDS_Boolean DDS_DomainParticipantTrustPlugins_returnSubjectNameHandle(struct DDS_DomainParticipantTrustPlugins *self,
                                                                      DDS_TrustHandle subject,
                                                                      DDS_TrustPluginException *ex);
// The public name of a built-in topic the core names internally.
const char *DDS_DomainParticipantTrustPlugins_getExternalTopicName(const char *name);
// The participant's forms: its trust plug-ins record and domain id put in.
DDS_Boolean DDS_DomainParticipant_getLocalDataWriterSecurityState(struct DDS_DomainParticipantImpl *self,
                                                                  struct PRESEndpointSecurityAttributes *attributes,
                                                                  void *participant_security, const char *topic_name,
                                                                  const void *first_extra, const void *second_extra,
                                                                  DDS_UnsignedLong object_id,
                                                                  struct REDAWorker *worker);
DDS_Boolean DDS_DomainParticipant_getLocalDataReaderSecurityState(struct DDS_DomainParticipantImpl *self,
                                                                  struct PRESEndpointSecurityAttributes *attributes,
                                                                  void *participant_security, const char *topic_name,
                                                                  const void *first_extra, const void *second_extra,
                                                                  DDS_UnsignedLong object_id,
                                                                  struct REDAWorker *worker);
}

#endif

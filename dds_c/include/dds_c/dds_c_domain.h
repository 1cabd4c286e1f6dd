/* Domain participants: the participant listener, the factory's operations
 * on participants, and the participant's own operations. */
#ifndef dds_c_domain_h
#define dds_c_domain_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_topic.h"

DDS_C_BEGIN_DECLS

struct DDS_InvalidLocalIdentityAdvanceNoticeStatus;
struct MIGGeneratorListener;

/* A domain: 0 to 2147483647. */
typedef DDS_Long DDS_DomainId_t;

typedef void (*DDS_DomainParticipantListener_InvalidLocalIdentityAdvanceNoticeCallback)(
    void *listener_data, DDS_DomainParticipant *participant,
    const struct DDS_InvalidLocalIdentityAdvanceNoticeStatus *status);

/* A participant listener serves the topics, writers, readers and
 * subscribers of its participant whose own listeners do not take a status,
 * and the participant's own identity status.  Each part has its own
 * listener data. */
struct DDS_DomainParticipantListener {
    struct DDS_TopicListener as_topiclistener;
    struct DDS_PublisherListener as_publisherlistener;
    struct DDS_SubscriberListener as_subscriberlistener;
    DDS_DomainParticipantListener_InvalidLocalIdentityAdvanceNoticeCallback
        on_invalid_local_identity_status_advance_notice;
};
typedef struct DDS_DomainParticipantListener DDS_DomainParticipantListener;

#define DDS_DomainParticipantListener_INITIALIZER \
    { DDS_TopicListener_INITIALIZER, DDS_PublisherListener_INITIALIZER, DDS_SubscriberListener_INITIALIZER, NULL }

DDS_DLLEXPORT void DDS_DomainParticipantListener_on_invalid_local_identity_status_advance_notice_noop(
    void *listener_data, DDS_DomainParticipant *participant,
    const struct DDS_InvalidLocalIdentityAdvanceNoticeStatus *status);

typedef DDS_DomainParticipant *DDS_DomainParticipantPtr;
DDS_SEQUENCE_DECLARE(DDS_DomainParticipantSeq, DDS_DomainParticipantPtr);

/* ---- Participants of the factory ----
 * Creation resolves DDS_PARTICIPANT_QOS_DEFAULT to the factory's default
 * participant QoS, checks the QoS and the listener against the mask, runs
 * the factory's entity-listener hooks and enables the participant when
 * the factory QoS says so (create_participant) or never
 * (create_participant_disabled).  Null on failure. */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant(
    DDS_DomainParticipantFactory *self, DDS_DomainId_t domain_id, const DDS_DomainParticipantQos *qos,
    const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_create_participant_disabled(
    DDS_DomainParticipantFactory *self, DDS_DomainId_t domain_id, const DDS_DomainParticipantQos *qos,
    const struct DDS_DomainParticipantListener *listener, DDS_StatusMask mask);
/* A participant whose children are gone; null is OK.  A participant with
 * user publishers, subscribers or topics is refused
 * (DDS_RETCODE_PRECONDITION_NOT_MET) and stays as it was. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory *self,
                                                                               DDS_DomainParticipant *participant);
/* The newest application participant of the domain, or null. */
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant(
    DDS_DomainParticipantFactory *self, DDS_DomainId_t domain_id);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant_by_builtin_topic_key(
    DDS_DomainParticipantFactory *self, const DDS_BuiltinTopicKey_t *key);
/* Newest first.  An owned sequence grows as needed; a loaned one that is
 * too short keeps what fits and gives DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participants(DDS_DomainParticipantFactory *self,
                                                                             struct DDS_DomainParticipantSeq *participants);
DDS_DLLEXPORT DDS_Long DDS_DomainParticipantFactory_get_participant_count(DDS_DomainParticipantFactory *self);

/* ---- The participant ---- */
/* The participant seen as its entity (enable, status condition, instance
 * handle, lock). */
DDS_DLLEXPORT DDS_Entity *DDS_DomainParticipant_as_entity(DDS_DomainParticipant *self);
DDS_DLLEXPORT DDS_DomainId_t DDS_DomainParticipant_get_domain_id(DDS_DomainParticipant *self);
/* Every QoS member, variable-length ones included. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_qos(DDS_DomainParticipant *self,
                                                             DDS_DomainParticipantQos *qos);

/* The listener by value (all null on a null participant). */
DDS_DLLEXPORT struct DDS_DomainParticipantListener DDS_DomainParticipant_get_listener(DDS_DomainParticipant *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_listenerX(DDS_DomainParticipant *self,
                                                                   struct DDS_DomainParticipantListener *listener);
/* Null removes the listener; every status of the mask needs its callback. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_listener(DDS_DomainParticipant *self,
                                                                  const struct DDS_DomainParticipantListener *listener,
                                                                  DDS_StatusMask mask);
/* Installs (or, with null, removes) the listener told about tampered
 * messages. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_tampering_listener(
    DDS_DomainParticipant *self, const struct MIGGeneratorListener *listener);

/* Deletes the participant's topics, publishers and subscribers with their
 * writers and readers; the implicit publisher and subscriber are
 * forgotten. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_contained_entities(DDS_DomainParticipant *self);

/* The five characters that name the participant's threads ("#####" for a
 * null participant). */
DDS_DLLEXPORT const char *DDS_DomainParticipant_get_thread_participant_id(DDS_DomainParticipant *self);
/* Shuts the participant's core down ahead of deletion (for plug-ins). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_disableI(DDS_DomainParticipant *self);

/* ---- Security and transport queries ---- */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_isSecurityEnabled(DDS_DomainParticipant *self);
/* The protection of a topic's data: 0 none, 1 signed, 2 encrypted. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_topic_data_protection_kindI(DDS_DomainParticipant *self,
                                                                                     DDS_Long *protection_kind,
                                                                                     const char *topic_name);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_is_transport_enabled(DDS_DomainParticipant *self,
                                                                     DDS_Long transport_class_id);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_getRemoteEndpointUnicastLocators(
    DDS_DomainParticipant *self, struct DDS_LocatorSeq *locators, const DDS_GUID_t *remote_endpoint);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_isServiceRequestProtected(DDS_DomainParticipant *self);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_isInstanceStateConsistencyProtected(DDS_DomainParticipant *self);
/* Installs the check of remote participants in the loaded security
 * plug-ins; FALSE without them. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_set_check_remote_participant(DDS_DomainParticipant *self,
                                                                             void *check_function);

DDS_C_END_DECLS

#endif

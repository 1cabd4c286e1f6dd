/* Domain participants: the participant listener, the factory's operations
 * on participants, and the participant's own operations. */
#ifndef DDS_C_DOMAIN_H
#define DDS_C_DOMAIN_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_flow_controller.h"
#include "dds_c/dds_c_participant_protocol_status.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_locator.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_topic.h"
#include "dds_c/dds_c_topic_qos.h"
#include "dds_c/dds_c_typecode.h"

DDS_C_BEGIN_DECLS

struct MIGGeneratorListener;

/* The participant's identity credential expires soon. */
struct DDS_InvalidLocalIdentityAdvanceNoticeStatus {
    DDS_Time_t expiration_time;
};
typedef struct DDS_InvalidLocalIdentityAdvanceNoticeStatus DDS_InvalidLocalIdentityAdvanceNoticeStatus;

/* A zero expiration time; DDS_RETCODE_BAD_PARAMETER (logged) for null
 * arguments.  The record owns no memory: finalize only checks it. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_InvalidLocalIdentityAdvanceNoticeStatus_initialize(DDS_InvalidLocalIdentityAdvanceNoticeStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_InvalidLocalIdentityAdvanceNoticeStatus_copy(
    DDS_InvalidLocalIdentityAdvanceNoticeStatus *self, const DDS_InvalidLocalIdentityAdvanceNoticeStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_InvalidLocalIdentityAdvanceNoticeStatus_finalize(DDS_InvalidLocalIdentityAdvanceNoticeStatus *self);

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
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant(DDS_DomainParticipantFactory *self,
                                                                                     DDS_DomainId_t domain_id);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_DomainParticipantFactory_lookup_participant_by_builtin_topic_key(
    DDS_DomainParticipantFactory *self, const DDS_BuiltinTopicKey_t *key);
/* The participant or the entity of one of its participants with that
 * built-in topic key, or null. */
DDS_DLLEXPORT DDS_Entity *DDS_DomainParticipantFactory_lookup_entity(DDS_DomainParticipantFactory *self,
                                                                     const DDS_BuiltinTopicKey_t *key);
/* Newest first.  An owned sequence grows as needed; a loaned one that is
 * too short keeps what fits and gives DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipantFactory_get_participants(
    DDS_DomainParticipantFactory *self, struct DDS_DomainParticipantSeq *participants);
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
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipant_set_tampering_listener(DDS_DomainParticipant *self, const struct MIGGeneratorListener *listener);

/* Deletes the participant's topics, publishers and subscribers with their
 * writers and readers; the implicit publisher and subscriber are
 * forgotten. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_contained_entities(DDS_DomainParticipant *self);

/* The five characters that name the participant's threads ("#####" for a
 * null participant). */
DDS_DLLEXPORT const char *DDS_DomainParticipant_get_thread_participant_id(DDS_DomainParticipant *self);
/* Shuts the participant's core down ahead of deletion (for plug-ins). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_disableI(DDS_DomainParticipant *self);

/* ---- Topics of the participant ----
 * Names have at most 255 characters.  DDS_TOPIC_QOS_DEFAULT stands for the
 * participant's default topic QoS for the topic's name.  The type must be
 * registered.  The topic is enabled when the participant is and its QoS
 * enables what it creates.  Null on failure. */
DDS_DLLEXPORT DDS_Topic *DDS_DomainParticipant_create_topic(DDS_DomainParticipant *self, const char *topic_name,
                                                            const char *type_name, const DDS_TopicQos *qos,
                                                            const struct DDS_TopicListener *listener,
                                                            DDS_StatusMask mask);
/* With the topic QoS a profile gives for the topic's name (a null name
 * stands for the participant's default, then the factory's). */
DDS_DLLEXPORT DDS_Topic *DDS_DomainParticipant_create_topic_with_profile(
    DDS_DomainParticipant *self, const char *topic_name, const char *type_name, const char *library_name,
    const char *profile_name, const struct DDS_TopicListener *listener, DDS_StatusMask mask);
/* Refused (DDS_RETCODE_PRECONDITION_NOT_MET) for a topic of another
 * participant and for a topic writers or readers still use. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_topic(DDS_DomainParticipant *self, DDS_Topic *topic);
/* Waits up to timeout until the participant (enabled) has a topic of the
 * name (and type, when type_name is not null); null after the timeout. */
DDS_DLLEXPORT DDS_Topic *DDS_DomainParticipant_find_topic(DDS_DomainParticipant *self, const char *topic_name,
                                                          const DDS_Duration_t *timeout);
DDS_DLLEXPORT DDS_Topic *DDS_DomainParticipant_find_topic_w_type_name(DDS_DomainParticipant *self,
                                                                      const char *topic_name, const char *type_name,
                                                                      const DDS_Duration_t *timeout);
/* The description of that name, or null; never waits. */
DDS_DLLEXPORT DDS_TopicDescription *DDS_DomainParticipant_lookup_topicdescription(DDS_DomainParticipant *self,
                                                                                  const char *name);
/* The application's topics in creation order (owned sequences grow; a
 * loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_topics(DDS_DomainParticipant *self,
                                                                struct DDS_TopicSeq *topics);

/* The participant's own topic, publisher, subscriber, writer or reader
 * of that key (a topic as its entity), or null. */
DDS_DLLEXPORT DDS_Entity *DDS_DomainParticipant_lookup_entity(DDS_DomainParticipant *self,
                                                              const DDS_BuiltinTopicKey_t *key);

/* ---- Types ----
 * The participant keeps its own copy of the plug-in record.  The same
 * type again under its name is no error; another type under a name in use
 * gives DDS_RETCODE_PRECONDITION_NOT_MET. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_register_type(DDS_DomainParticipant *self, const char *type_name,
                                                                   const struct PRESTypePlugin *type_plugin,
                                                                   void *registration_data);
/* Refused (DDS_RETCODE_ERROR) while topics use the type. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_unregister_type(DDS_DomainParticipant *self,
                                                                     const char *type_name);
/* The registered type's type code, or null (it belongs to the participant). */
DDS_DLLEXPORT DDS_TypeCode *DDS_DomainParticipant_get_typecode(DDS_DomainParticipant *self, const char *type_name);

/* ---- Default QoS of the children ----
 * Each kind's sentinel (DDS_TOPIC_QOS_DEFAULT, ...) given to a setter
 * resets the default; a refused QoS leaves it as it was. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_topic_qos(DDS_DomainParticipant *self,
                                                                           DDS_TopicQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_topic_qos_w_topic_name(DDS_DomainParticipant *self,
                                                                                        DDS_TopicQos *qos,
                                                                                        const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_topic_qos(DDS_DomainParticipant *self,
                                                                           const DDS_TopicQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_publisher_qos(DDS_DomainParticipant *self,
                                                                               DDS_PublisherQos *qos);
/* Asynchronous batching with a blocking kind is DDS_RETCODE_UNSUPPORTED. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_publisher_qos(DDS_DomainParticipant *self,
                                                                               const DDS_PublisherQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_subscriber_qos(DDS_DomainParticipant *self,
                                                                                DDS_SubscriberQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_subscriber_qos(DDS_DomainParticipant *self,
                                                                                const DDS_SubscriberQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_datawriter_qos(DDS_DomainParticipant *self,
                                                                                DDS_DataWriterQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(
    DDS_DomainParticipant *self, DDS_DataWriterQos *qos, const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_datawriter_qos(DDS_DomainParticipant *self,
                                                                                const DDS_DataWriterQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_datareader_qos(DDS_DomainParticipant *self,
                                                                                DDS_DataReaderQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(
    DDS_DomainParticipant *self, DDS_DataReaderQos *qos, const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_datareader_qos(DDS_DomainParticipant *self,
                                                                                const DDS_DataReaderQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_default_flowcontroller_property(
    DDS_DomainParticipant *self, struct DDS_FlowControllerProperty_t *property);
/* DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT keeps the property as it is. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_set_default_flowcontroller_property(
    DDS_DomainParticipant *self, const struct DDS_FlowControllerProperty_t *property);

/* ---- Remote entities, liveliness, time ----
 * The ignore operations take the handle of another participant of the
 * domain, or of one of its topics, writers or readers: from then on the
 * participant's endpoints do not match what is ignored.  They need an
 * enabled participant (DDS_RETCODE_NOT_ENABLED). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_ignore_participant(DDS_DomainParticipant *self,
                                                                        const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_ignore_topic(DDS_DomainParticipant *self,
                                                                  const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_ignore_publication(DDS_DomainParticipant *self,
                                                                        const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_ignore_subscription(DDS_DomainParticipant *self,
                                                                         const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_assert_liveliness(DDS_DomainParticipant *self);
/* The participant's external clock. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_current_time(DDS_DomainParticipant *self,
                                                                      DDS_Time_t *current_time);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_builtin_topic_key(DDS_DomainParticipant *self,
                                                                           DDS_BuiltinTopicKey_t *key);
/* Endpoint discovery with the remote participant of that handle (a
 * participant's handle only). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_resume_endpoint_discovery(
    DDS_DomainParticipant *self, const DDS_InstanceHandle_t *remote_participant_handle);
/* How often peers given by host name are looked up again: infinite, or
 * 1 s to one year. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DomainParticipant_set_dns_tracker_polling_period(DDS_DomainParticipant *self, const DDS_Duration_t *polling_period);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_dns_tracker_polling_period(DDS_DomainParticipant *self,
                                                                                    DDS_Duration_t *polling_period);
/* The built-in endpoints the participant announces (a mask of bits). */
DDS_DLLEXPORT DDS_UnsignedLong DDS_DomainParticipant_get_builtin_endpoint_mask(DDS_DomainParticipant *self);
/* The subscriber of the discovery readers ("DCPSParticipant",
 * "DCPSPublication", "DCPSSubscription", "DCPSTopic"), made and enabled on
 * first request; each reader appears on its first lookup. */
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_get_builtin_subscriber(DDS_DomainParticipant *self);
/* The publisher of the participant's internal writers, made on first
 * request. */
DDS_DLLEXPORT DDS_Publisher *DDS_DomainParticipant_get_builtin_publisher(DDS_DomainParticipant *self);

/* ---- Security and transport queries ---- */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_isSecurityEnabled(DDS_DomainParticipant *self);
/* The participant's security plug-in records, for plug-in sets (null for
 * a null participant).  Their contents stay zero without security. */
struct DDS_DomainParticipantTrustPlugins;
struct DDS_DomainParticipantTrustPluginsChannel;
DDS_DLLEXPORT struct DDS_DomainParticipantTrustPlugins *DDS_DomainParticipant_getTrustPlugins(
    DDS_DomainParticipant *self);
DDS_DLLEXPORT struct DDS_DomainParticipantTrustPluginsChannel *DDS_DomainParticipant_getTrustPluginsChannel(
    DDS_DomainParticipant *self);
/* What the type registered for the topic's type name allows: whether it
 * uses the FlatData language binding (false when the type is not
 * registered), and its data representations (a type without type code
 * allows XCDR and XCDR2; flat_data may be null).  False after a message
 * when the type is not registered. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_is_flat_data_topic(DDS_DomainParticipant *self,
                                                                   DDS_TopicDescription *topic);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_is_flat_data_type_plugin(DDS_DomainParticipant *self,
                                                                         DDS_TopicDescription *topic);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_get_topic_allowed_data_representation(DDS_DomainParticipant *self,
                                                                                      DDS_TopicDescription *topic,
                                                                                      DDS_DataRepresentationMask *mask,
                                                                                      DDS_Boolean *flat_data);
/* The protection of a topic's data: 0 none, 1 signed, 2 encrypted. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_topic_data_protection_kindI(DDS_DomainParticipant *self,
                                                                                     DDS_Long *protection_kind,
                                                                                     const char *topic_name);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_is_transport_enabled(DDS_DomainParticipant *self,
                                                                     DDS_Long transport_class_id);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_getRemoteEndpointUnicastLocators(DDS_DomainParticipant *self,
                                                                                 struct DDS_LocatorSeq *locators,
                                                                                 const DDS_GUID_t *remote_endpoint);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_isServiceRequestProtected(DDS_DomainParticipant *self);
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_isInstanceStateConsistencyProtected(DDS_DomainParticipant *self);
/* Installs the check of remote participants in the loaded security
 * plug-ins; FALSE without them. */
DDS_DLLEXPORT DDS_Boolean DDS_DomainParticipant_set_check_remote_participant(DDS_DomainParticipant *self,
                                                                             void *check_function);

DDS_C_END_DECLS

#endif

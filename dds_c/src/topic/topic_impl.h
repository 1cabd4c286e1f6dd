// The topic record, the topic-description base every description kind
// embeds, and the operations the participant, the writers and the readers
// use on them.
//
// A topic record is not allocated by this library: it is the user object
// of its core topic, which reserves it (with the application's area after
// it), zero-fills it and frees it after the participant's topic finalize
// hook ran.
#ifndef DDS_C_TOPIC_TOPIC_IMPL_H
#define DDS_C_TOPIC_TOPIC_IMPL_H

#include "dds_c/dds_c_monitoring_listener.h"
#include "dds_c/dds_c_topic.h"
#include "infrastructure/entity_impl.h"
#include "infrastructure/listener_latch.h"

struct PRESInconsistentTopicStatus;
struct PRESTopic;
struct PRESTypePlugin;
struct REDAWorker;

// Kinds of description.
#define DDS_TOPIC_DESCRIPTION_KIND_TOPIC                0
#define DDS_TOPIC_DESCRIPTION_KIND_MULTITOPIC           1
#define DDS_TOPIC_DESCRIPTION_KIND_CONTENTFILTEREDTOPIC 2

struct DDS_TopicDescriptionImpl {
    DDS_Long _kind;
    // The core topic (kind 0), the core content-filtered topic (kind 2),
    // null for a multi-topic.
    void *_presentation_topic;
    DDS_DomainParticipant *_participant;
    // The application's area after the owner's record, or null.
    void *_user_object;
    DDS_Long _key_kind;  // 0: the type has no key
    // The core type plug-in's string.
    const char *_endpoint_type_name;
};

struct DDS_TopicImpl {
    DDS_Entity *as_entity;                       // &entity
    DDS_TopicDescription *as_topic_description;  // &description
    struct DDS_TopicImpl *self;
    struct DDS_EntityImpl entity;
    struct DDS_TopicDescriptionImpl description;
    struct DDS_MonitoringListener *monitoring_listener;  // the participant's, or null
    // All null when none; written under the entity lock, and read and
    // written through listener_latch only.
    struct DDS_TopicListener listener;
    qolv::ListenerLatch listener_latch;
    DDS_Boolean vendor_specific_entity;              // fixed at creation
    DDS_DataRepresentationQosPolicy representation;  // owned; the core does not keep it
    DDS_Boolean initialized;                         // set last by creation
};

extern "C" {

// ---- Life cycle (the participant's create, delete and teardown) ----------------

// The participant has resolved the default QoS, checked it and run its
// hooks.  needs_enable (may be null) tells whether the caller must enable
// the topic.  entity_kind 0 lets the QoS choose (0x0A, or 0x4A for a
// vendor-specific topic).  Null on failure, with nothing left behind.
DDS_Topic *DDS_Topic_createI(DDS_Boolean *needs_enable, DDS_DomainParticipant *participant, const char *topic_name,
                             const char *type_name, const DDS_TopicQos *qos, DDS_Boolean vendor_specific_entity,
                             const struct DDS_TopicListener *listener, DDS_StatusMask mask,
                             DDS_UnsignedLong entity_kind, struct DDS_MonitoringListener *monitoring_listener);
// A null topic gives DDS_RETCODE_OK.  Refused by the core while writers,
// readers or filtered topics use the topic.
DDS_ReturnCode_t DDS_Topic_destroyI(DDS_Topic *self);
// The core's finalize hook of topics (finalizer: the factory's DDS_EntityFinalizeListener, or
// null; extra: the core's worker).
// Its type is the core's PRESEntityFinalizeCallback, the type the core calls it through.
void DDS_Topic_finalizeI(void *finalizer, void *topic, struct REDAWorker *worker);
DDS_Boolean DDS_Topic_is_initialized(DDS_Topic *self);

// The entity operations installed in the entity base.
DDS_ReturnCode_t DDS_Topic_enableI(DDS_Entity *self);
DDS_StatusMask DDS_Topic_get_status_changesI(DDS_Entity *self);
int DDS_Topic_is_enabledI(DDS_Entity *self);
DDS_InstanceHandle_t DDS_Topic_get_instance_handleI(DDS_Entity *self);

// ---- Accessors for writers, readers and the participant ---------------------------

DDS_Entity *DDS_Topic_as_entityI(DDS_Topic *self);
DDS_Topic *DDS_Topic_from_entityI(DDS_Entity *entity);
struct PRESTopic *DDS_Topic_get_presentation_topicI(DDS_Topic *self);
DDS_DomainParticipant *DDS_Topic_get_participantI(DDS_Topic *self);
// The core's strings, valid while the topic lives.
const char *DDS_Topic_get_nameI(DDS_Topic *self);
const char *DDS_Topic_get_type_nameI(DDS_Topic *self);
// The participant's copy of the type's plug-in record.
const struct PRESTypePlugin *DDS_Topic_get_type_pluginI(DDS_Topic *self);
// The topic behind a core topic (its user object), or null.
DDS_Topic *DDS_Topic_get_facadeI(struct PRESTopic *core);

// The QoS without prepared topic data (prepare FALSE) for the endpoints.
DDS_ReturnCode_t DDS_Topic_get_qosI(DDS_Topic *self, DDS_TopicQos *qos, DDS_Boolean prepare);
DDS_ReturnCode_t DDS_Topic_set_listenerI(DDS_Topic *self, const struct DDS_TopicListener *listener, DDS_StatusMask mask,
                                         DDS_Boolean strict);
DDS_ReturnCode_t DDS_Topic_get_listenerXI(DDS_Topic *self, struct DDS_TopicListener *listener);

// The core calls it through DDS_Topic_PRESENTATION_LISTENER.
void DDS_Topic_forwardOnInconsistentTopicI(void *listener_data, struct PRESTopic *topic,
                                           const struct PRESInconsistentTopicStatus *status, struct REDAWorker *worker);

// ---- Descriptions ---------------------------------------------------------------

// Stores the core object first; the key kind and endpoint type name come
// from the type's plug-in, when the participant has it.
void DDS_TopicDescription_initializeI(DDS_TopicDescription *self, DDS_DomainParticipant *participant, DDS_Long kind,
                                      const char *type_name, void *presentation_topic, void *user_object);
void *DDS_TopicDescription_get_user_objectI(DDS_TopicDescription *self);
void *DDS_TopicDescription_get_presentation_topicI(DDS_TopicDescription *self);

}  // extern "C"

#endif

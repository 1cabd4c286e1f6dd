/* Topics and topic descriptions: the listener, the inconsistent-topic
 * status, and the operations of topics and descriptions. */
#ifndef DDS_C_TOPIC_H
#define DDS_C_TOPIC_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_topic_qos.h"

DDS_C_BEGIN_DECLS

struct PRESInconsistentTopicStatus;

/* How many topics of the same name and another type were found in the
 * domain, and how many since the status was last read. */
struct DDS_InconsistentTopicStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
};
typedef struct DDS_InconsistentTopicStatus DDS_InconsistentTopicStatus;

#define DDS_InconsistentTopicStatus_INITIALIZER \
    { 0, 0 }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_InconsistentTopicStatus_initialize(DDS_InconsistentTopicStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_InconsistentTopicStatus_copy(DDS_InconsistentTopicStatus *self,
                                                                const DDS_InconsistentTopicStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_InconsistentTopicStatus_finalize(DDS_InconsistentTopicStatus *self);
/* Two nulls are equal. */
DDS_DLLEXPORT DDS_Boolean DDS_InconsistentTopicStatus_equals(const DDS_InconsistentTopicStatus *left,
                                                             const DDS_InconsistentTopicStatus *right);
/* Field for field, without argument checks. */
DDS_DLLEXPORT void DDS_InconsistentTopicStatus_from_presentation_status(DDS_InconsistentTopicStatus *self,
                                                                        const struct PRESInconsistentTopicStatus *src);
DDS_DLLEXPORT void DDS_InconsistentTopicStatus_to_presentation_status(const DDS_InconsistentTopicStatus *self,
                                                                      struct PRESInconsistentTopicStatus *dst);

typedef void (*DDS_TopicListener_InconsistentTopicCallback)(void *listener_data, DDS_Topic *topic,
                                                            const struct DDS_InconsistentTopicStatus *status);

/* What a topic calls back; a null callback is not called.  The record
 * owns nothing: listener_data is handed back to every callback. */
struct DDS_TopicListener {
    void *listener_data;
    DDS_TopicListener_InconsistentTopicCallback on_inconsistent_topic;
};
typedef struct DDS_TopicListener DDS_TopicListener;

#define DDS_TopicListener_INITIALIZER \
    { NULL, NULL }

/* Does nothing; the callback of the topic's no-op listener. */
DDS_DLLEXPORT void DDS_TopicListener_on_inconsistent_topic_noop(void *listener_data, DDS_Topic *topic,
                                                                const struct DDS_InconsistentTopicStatus *status);

/* Whether the listener can serve the mask: every status of the mask needs
 * its callback.  A null listener or an empty mask passes (with strict set,
 * a listener with an empty mask is warned about). */
DDS_DLLEXPORT DDS_Boolean DDS_Topic_check_listener_maskI(const struct DDS_TopicListener *listener, DDS_StatusMask mask,
                                                         DDS_Boolean strict);

/* The core topic-listener record installed on the core topic of every
 * topic that has a listener. */
struct PRESTopicListener;
extern DDS_DLLEXPORT const struct PRESTopicListener DDS_Topic_PRESENTATION_LISTENER;

typedef DDS_Topic *DDS_TopicPtr;
DDS_SEQUENCE_DECLARE(DDS_TopicSeq, DDS_TopicPtr);

/* ---- Topic descriptions ----
 * What topics, content-filtered topics and multi-topics share.  The
 * strings belong to the description and live as long as it does. */
DDS_DLLEXPORT const char *DDS_TopicDescription_get_type_name(DDS_TopicDescription *self);
DDS_DLLEXPORT const char *DDS_TopicDescription_get_name(DDS_TopicDescription *self);
/* The type name endpoints of the description announce. */
DDS_DLLEXPORT const char *DDS_TopicDescription_get_endpoint_type_name(DDS_TopicDescription *self);
/* 0 when the type has no key.  A null description gives DDS_RETCODE_ERROR. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicDescription_get_key_kind(DDS_TopicDescription *self, DDS_Long *key_kind);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_TopicDescription_get_participant(DDS_TopicDescription *self);
DDS_DLLEXPORT DDS_Boolean DDS_TopicDescription_is_topic(DDS_TopicDescription *self);
DDS_DLLEXPORT DDS_Boolean DDS_TopicDescription_is_multitopic(DDS_TopicDescription *self);
DDS_DLLEXPORT DDS_Boolean DDS_TopicDescription_is_contentfiltered_topic(DDS_TopicDescription *self);

/* ---- Topics ---- */
/* The topic seen as its description, or as its entity. */
DDS_DLLEXPORT DDS_TopicDescription *DDS_Topic_as_topicdescription(DDS_Topic *self);
DDS_DLLEXPORT DDS_Entity *DDS_Topic_as_entity(DDS_Topic *self);
/* Null when the description (the entity) is not a topic. */
DDS_DLLEXPORT DDS_Topic *DDS_Topic_narrow(DDS_TopicDescription *self);
DDS_DLLEXPORT DDS_Topic *DDS_Topic_narrow_from_entity(DDS_Entity *self);

/* The plain getter resets the change count; the _ex form only when reset
 * is TRUE. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_get_inconsistent_topic_status(DDS_Topic *self,
                                                                       DDS_InconsistentTopicStatus *status);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_get_inconsistent_topic_status_ex(DDS_Topic *self,
                                                                          DDS_InconsistentTopicStatus *status,
                                                                          DDS_Boolean reset);
/* Overwrites the status of an enabled topic (for tests). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_set_inconsistent_topic_statusT(DDS_Topic *self,
                                                                        const DDS_InconsistentTopicStatus *status);

/* DDS_TOPIC_QOS_DEFAULT stands for the participant's default topic QoS
 * for this topic's name.  Once enabled, only deadline, latency budget,
 * transport priority, lifespan and topic data may change. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_set_qos(DDS_Topic *self, const DDS_TopicQos *qos);
/* The topic QoS a profile gives for the topic's name; null names stand for
 * the participant's defaults, then the factory's. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_set_qos_with_profile(DDS_Topic *self, const char *library_name,
                                                              const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_get_qos(DDS_Topic *self, DDS_TopicQos *qos);

/* A null listener removes it; every status of the mask needs its
 * callback. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_set_listener(DDS_Topic *self, const struct DDS_TopicListener *listener,
                                                      DDS_StatusMask mask);
/* By value; all null for a null topic. */
DDS_DLLEXPORT struct DDS_TopicListener DDS_Topic_get_listener(DDS_Topic *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_get_listenerX(DDS_Topic *self, struct DDS_TopicListener *listener);
/* Makes the core call the listener for the masked statuses (for tests). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_call_listenerT(DDS_Topic *self, DDS_StatusMask mask);

DDS_DLLEXPORT DDS_ReturnCode_t DDS_Topic_get_builtin_topic_key(DDS_Topic *self, DDS_BuiltinTopicKey_t *key);

DDS_C_END_DECLS

#endif

/* Subscribers: the participant's operations on them, and their own QoS
 * and default reader QoS. */
#ifndef DDS_C_SUBSCRIBER_H
#define DDS_C_SUBSCRIBER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_topic_qos.h"

DDS_C_BEGIN_DECLS

typedef DDS_Subscriber *DDS_SubscriberPtr;
DDS_SEQUENCE_DECLARE(DDS_SubscriberSeq, DDS_SubscriberPtr);

/* ---- The participant's subscribers ----
 * DDS_SUBSCRIBER_QOS_DEFAULT stands for the participant's default
 * subscriber QoS at the time of the call.  The new subscriber is enabled
 * when the participant is enabled and its entity-factory QoS asks for it.
 * Null on failure. */
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_create_subscriber(DDS_DomainParticipant *self,
                                                                      const DDS_SubscriberQos *qos,
                                                                      const struct DDS_SubscriberListener *listener,
                                                                      DDS_StatusMask mask);
/* With the subscriber QoS a profile gives (null names stand for the
 * participant's defaults, then the factory's). */
DDS_DLLEXPORT DDS_Subscriber *DDS_DomainParticipant_create_subscriber_with_profile(
    DDS_DomainParticipant *self, const char *library_name, const char *profile_name,
    const struct DDS_SubscriberListener *listener, DDS_StatusMask mask);
/* The subscribers of a subscriber configuration, as
 * DDS_DomainParticipant_create_publishers_from_config. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_create_subscribers_from_config(DDS_DomainParticipant *self,
                                                                                    DDS_SubscriberSeq *subscribers,
                                                                                    const char *configuration_name);
/* DDS_RETCODE_PRECONDITION_NOT_MET for a subscriber of another participant
 * or one that still has readers. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_delete_subscriber(DDS_DomainParticipant *self,
                                                                       DDS_Subscriber *subscriber);
/* The application's subscribers.  An owned sequence grows as needed; a
 * loaned one that is too short keeps what fits and gives
 * DDS_RETCODE_OUT_OF_RESOURCES. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DomainParticipant_get_subscribers(DDS_DomainParticipant *self,
                                                                     struct DDS_SubscriberSeq *subscribers);

/* ---- The subscriber ---- */
DDS_DLLEXPORT DDS_Entity *DDS_Subscriber_as_entity(DDS_Subscriber *self);
DDS_DLLEXPORT DDS_DomainParticipant *DDS_Subscriber_get_participant(DDS_Subscriber *self);
/* DDS_SUBSCRIBER_QOS_DEFAULT stands for the participant's default
 * subscriber QoS.  exclusive_area and protocol.vendor_specific_entity
 * cannot change (DDS_RETCODE_IMMUTABLE_POLICY); neither can presentation
 * once enabled. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_qos(DDS_Subscriber *self, const DDS_SubscriberQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_qos(DDS_Subscriber *self, DDS_SubscriberQos *qos);
/* The subscriber QoS of a profile; null names stand for the subscriber's
 * defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_qos_with_profile(DDS_Subscriber *self, const char *library_name,
                                                                   const char *profile_name);
/* What readers created with DDS_DATAREADER_QOS_DEFAULT get.  Setting
 * DDS_DATAREADER_QOS_DEFAULT restores the built-in default. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_default_datareader_qos(DDS_Subscriber *self, DDS_DataReaderQos *qos);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_default_datareader_qos_w_topic_name(DDS_Subscriber *self,
                                                                                      DDS_DataReaderQos *qos,
                                                                                      const char *topic_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_default_datareader_qos(DDS_Subscriber *self,
                                                                         const DDS_DataReaderQos *qos);
/* Remembers the profile: readers created with DDS_DATAREADER_QOS_DEFAULT
 * read it again with their topic's name.  Null names stand for the
 * subscriber's defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_default_datareader_qos_with_profile(DDS_Subscriber *self,
                                                                                      const char *library_name,
                                                                                      const char *profile_name);
/* The subscriber's default QoS library and profile, else the
 * participant's (not copies; null when neither has one). */
DDS_DLLEXPORT const char *DDS_Subscriber_get_default_profile(DDS_Subscriber *self);
DDS_DLLEXPORT const char *DDS_Subscriber_get_default_profile_library(DDS_Subscriber *self);
DDS_DLLEXPORT const char *DDS_Subscriber_get_default_library(DDS_Subscriber *self);
/* Null clears the subscriber's name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_default_profile(DDS_Subscriber *self, const char *library_name,
                                                                  const char *profile_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_default_library(DDS_Subscriber *self, const char *library_name);
/* Overlays the topic's policies on the reader QoS. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_copy_from_topic_qos(DDS_Subscriber *self,
                                                                  DDS_DataReaderQos *datareader_qos,
                                                                  const DDS_TopicQos *topic_qos);
/* ---- The subscriber's listener ----
 * Serves the reader statuses its readers do not take themselves and data
 * on readers, which, when taken, comes instead of the readers' data
 * available (DDS_Subscriber_notify_datareaders then calls them).  listener
 * null removes it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_set_listener(DDS_Subscriber *self,
                                                           const struct DDS_SubscriberListener *listener,
                                                           DDS_StatusMask mask);
DDS_DLLEXPORT struct DDS_SubscriberListener DDS_Subscriber_get_listener(DDS_Subscriber *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_listenerX(DDS_Subscriber *self,
                                                            struct DDS_SubscriberListener *listener);
/* Testing: has the listener called now for the changed statuses of mask. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_call_listenerT(DDS_Subscriber *self, DDS_StatusMask mask);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Subscriber_get_builtin_topic_key(DDS_Subscriber *self, DDS_BuiltinTopicKey_t *key);

DDS_C_END_DECLS

#endif

// The registry of the entities the system creates inside a participant:
// the built-in subscriber with its discovery readers, the meta subscriber
// with the internal service and message readers, the built-in publisher
// with their writers, and the built-in topics they use.  The participant
// owns every entity; the record only points at them.
#ifndef QOLV_DDS_C_BUILTIN_BUILTIN_REGISTRY_H
#define QOLV_DDS_C_BUILTIN_BUILTIN_REGISTRY_H

#include "dds_c/dds_c_builtin.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_topic.h"
#include "qolvcore/disc.h"
#include "qolvcore/pres_participant.h"

// Object-id kinds of the built-in groups and topics.
#define DDS_BUILTIN_SUBSCRIBER_KIND      62
#define DDS_BUILTIN_META_SUBSCRIBER_KIND 137
#define DDS_BUILTIN_PUBLISHER_KIND       136
#define DDS_BUILTIN_TOPIC_KIND           63
#define DDS_BUILTIN_MESSAGE_TOPIC_KIND   138
// The object-id kind of a discovery reader.
#define DDS_BUILTIN_READER_KIND 0x3D

extern "C" {

struct DDS_Builtin {
    DDS_Subscriber *subscriber;
    DDS_Subscriber *meta_subscriber;
    DDS_Publisher *publisher;
    DDS_Topic *participant_topic;
    DDS_Topic *publication_topic;
    DDS_Topic *subscription_topic;
    DDS_Topic *topic_topic;
    DDS_Topic *internal_service_request_topic;
    DDS_Topic *internal_secure_service_request_topic;
    DDS_Topic *service_request_topic;
    DDS_Topic *instance_state_response_topic;
    DDS_Topic *secure_instance_state_response_topic;
    DDS_Topic *user_instance_state_response_topic;
    DDS_Topic *stateless_message_topic;
    DDS_Topic *volatile_message_secure_topic;
    DDS_DataReader *participant_reader;
    DDS_DataReader *publication_reader;
    DDS_DataReader *subscription_reader;
    DDS_DataReader *topic_reader;
    DDS_DataReader *service_request_reader;
    DDS_DataReader *secure_service_request_reader;
    DDS_DataReader *service_request_user_reader;
    DDS_DataReader *stateless_message_reader;
    DDS_DataReader *volatile_message_secure_reader;
    DDS_DataWriter *service_request_writer;
    DDS_DataWriter *secure_service_request_writer;
    DDS_DataWriter *stateless_message_writer;
    DDS_DataWriter *volatile_message_secure_writer;
    DDS_Long user_reader_service_id;  // 0: every service id
    // The core's hook of recovering pairs, installed with the channel.
    struct PRESPsServiceInstanceStateListener instance_state_listener;
};

extern const struct DDS_SubscriberListener DDS_BUILTIN_SUBSCRIBER_LISTENER_GLOBAL;
extern const struct DDS_TopicListener DDS_BUILTIN_TOPIC_LISTENER_GLOBAL;

// ---- Record and references ----
void DDS_Builtin_initializeI(struct DDS_Builtin *self);
void DDS_Builtin_set_entities_nullI(struct DDS_Builtin *self, DDS_Boolean all);
DDS_Subscriber *DDS_Builtin_lookup_subscriberI(const struct DDS_Builtin *self, DDS_Long kind);
void DDS_Builtin_set_subscriberI(struct DDS_Builtin *self, DDS_Long kind, DDS_Subscriber *subscriber);
DDS_Topic *DDS_Builtin_lookup_topicI(const struct DDS_Builtin *self, const char *topic_name);
int DDS_Builtin_set_topicI(struct DDS_Builtin *self, const char *topic_name, DDS_Topic *topic);
DDS_DataReader *DDS_Builtin_lookup_datareaderI(const struct DDS_Builtin *self, const char *topic_name);
int DDS_Builtin_set_datareaderI(struct DDS_Builtin *self, const char *topic_name, DDS_DataReader *reader);
DDS_DataWriter *DDS_Builtin_lookup_datawriterI(const struct DDS_Builtin *self, const char *topic_name,
                                               DDS_Boolean secure);
DDS_DataReader *DDS_Builtin_get_core_service_request_reader(const struct DDS_Builtin *self, DDS_Boolean secure);

// ---- Names, kinds and types ----
DDS_Boolean DDS_Builtin_is_builtin_topicI(const char *topic_name);
// The two message topics of the secure channel: a secure participant makes
// them with itself and their endpoints when it is enabled; a lookup never
// makes one, so a participant without security has none of them.
DDS_Boolean DDS_Builtin_is_secure_channel_topicI(const char *topic_name);
DDS_Boolean DDS_Builtin_is_builtin_internal_topicI(const char *topic_name);
DDS_UnsignedLong DDS_Builtin_get_topic_suffixI(const char *topic_name);
DDS_Boolean DDS_Builtin_get_topic_kindI(DDS_Long *kind, const char *topic_name);
DISCBuiltinTopicTransform DDS_Builtin_get_transform_functionI(DDS_Long kind);
const char *DDS_Builtin_get_type_nameI(const char *topic_name);
// The channel forwarder handed to the core (DDS_BUILTIN_CHANNEL_FORWARDER).
const void *DDS_Builtin_get_forwarderI(void);
DDS_ReturnCode_t DDS_Builtin_register_typesI(DDS_DomainParticipant *participant, DDS_Boolean all);
// Whether the service-request type is known to the participant: until it
// is, the service-request channel's entities are not made.
DDS_Boolean DDS_Builtin_has_service_request_typeI(DDS_DomainParticipant *participant);

// ---- Entities ----
DDS_ReturnCode_t DDS_Builtin_enableI(struct DDS_Builtin *self, DDS_DomainParticipant *participant,
                                     DDS_Boolean enable_discovery_entities);
DDS_Boolean DDS_Builtin_assert_service_request_internal_topics(struct DDS_Builtin *self,
                                                               DDS_DomainParticipant *participant);
DDS_Boolean DDS_Builtin_create_service_request_datareader(struct DDS_Builtin *self, DDS_DomainParticipant *participant,
                                                          DDS_Boolean secure);
DDS_DataWriter *DDS_Builtin_create_service_request_datawriter(struct DDS_Builtin *self,
                                                              DDS_DomainParticipant *participant, DDS_Boolean secure);
DDS_ReturnCode_t DDS_Builtin_delete_non_user_entities(struct DDS_Builtin *self, DDS_DomainParticipant *participant);
DDS_ReturnCode_t DDS_Builtin_shutdownI(struct DDS_Builtin *self, DDS_DomainParticipant *participant);
DDS_Boolean DDS_Builtin_copy_to_string_seq_from_pointersI(DDS_StringSeq *seq, const char *const *strings, char ***slots,
                                                          char **chars, DDS_Long count);

// ---- QoS of the built-in entities ----
DDS_ReturnCode_t DDS_Builtin_get_default_subscriber_qosI(DDS_SubscriberQos *qos);
DDS_ReturnCode_t DDS_Builtin_get_default_publisher_qosI(DDS_PublisherQos *qos);
DDS_ReturnCode_t DDS_Builtin_get_default_topic_qosI(DDS_TopicQos *qos);
DDS_Boolean DDS_Builtin_get_default_datareader_qosI(void *ignored, DDS_DataReaderQos *qos,
                                                    DDS_DomainParticipant *participant, const char *topic_name);
DDS_Boolean DDS_Builtin_get_default_datawriter_qosI(void *ignored, DDS_DataWriterQos *qos, const char *topic_name,
                                                    DDS_Boolean secure);
DDS_Boolean DDS_Builtin_get_service_request_datareader_qosI(DDS_DataReaderQos *qos, DDS_DomainParticipant *participant,
                                                            DDS_Boolean secure);
DDS_Boolean DDS_Builtin_get_service_request_datawriter_qosI(void *ignored, DDS_DataWriterQos *qos,
                                                            DDS_DomainParticipant *participant, DDS_Boolean secure);
DDS_Boolean DDS_Builtin_get_participant_stateless_datareader_qosI(struct DDS_Builtin *self, DDS_DataReaderQos *qos,
                                                                  DDS_DomainParticipant *participant);
DDS_Boolean DDS_Builtin_get_participant_stateless_datawriter_qosI(struct DDS_Builtin *self, DDS_DataWriterQos *qos,
                                                                  DDS_DomainParticipant *participant);
DDS_Boolean DDS_Builtin_get_participant_secure_volatile_message_datareader_qosI(struct DDS_Builtin *self,
                                                                                DDS_DataReaderQos *qos,
                                                                                DDS_DomainParticipant *participant);
DDS_Boolean DDS_Builtin_get_participant_secure_volatile_message_datawriter_qosI(struct DDS_Builtin *self,
                                                                                DDS_DataWriterQos *qos,
                                                                                DDS_DomainParticipant *participant);
// The participant-reader sizing properties, in order: user data, property
// list, property string, transport info, partition characters, partitions.
DDS_Boolean DDS_Builtin_create_participant_propertiesI(DDS_PropertyQosPolicy *policy, DDS_Long user_data,
                                                       DDS_Long property_list, DDS_Long property_string,
                                                       DDS_Long transport_info, DDS_Long partition_length,
                                                       DDS_Long max_partitions);
// The endpoint-reader sizing properties (the seventeen limits in the
// order of the record).
struct DDS_BuiltinEndpointLimits {
    DDS_Long user_data;
    DDS_Long group_data;
    DDS_Long topic_data;
    DDS_Long max_partitions;
    DDS_Long partition_length;
    DDS_Long type_code;
    DDS_Long type_object_serialized;
    DDS_Long serialized_type_object_threshold;
    DDS_Long type_object_deserialized;
    DDS_Long deserialized_type_object_threshold;
    DDS_Long property_list;
    DDS_Long property_string;
    DDS_Long data_tag_list;
    DDS_Long data_tag_string;
    DDS_Long content_filter_property;
    DDS_Long channel_seq;
    DDS_Long channel_filter_expression;
};
DDS_Boolean DDS_Builtin_create_endpoint_propertiesI(DDS_PropertyQosPolicy *policy,
                                                    const struct DDS_BuiltinEndpointLimits *limits);
DDS_Boolean DDS_Builtin_create_topic_propertiesI(DDS_PropertyQosPolicy *policy, DDS_Long topic_data_max_length);

}  // extern "C"

#endif

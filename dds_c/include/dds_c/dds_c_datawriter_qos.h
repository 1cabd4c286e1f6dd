/* The QoS of a data writer: its delivery contract, history and resource
 * limits, protocol and transport settings, and what it announces. */
#ifndef DDS_C_DATAWRITER_QOS_H
#define DDS_C_DATAWRITER_QOS_H

#include "dds_c/dds_c_availability.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_multi_channel.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_topic_qos.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESPsWriterProperty;

typedef struct DDS_DataWriterQos {
    DDS_DurabilityQosPolicy durability;
    DDS_DurabilityServiceQosPolicy durability_service;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_HistoryQosPolicy history;
    DDS_ResourceLimitsQosPolicy resource_limits;
    DDS_TransportPriorityQosPolicy transport_priority;
    DDS_LifespanQosPolicy lifespan;
    DDS_UserDataQosPolicy user_data;
    DDS_OwnershipQosPolicy ownership;
    DDS_OwnershipStrengthQosPolicy ownership_strength;
    DDS_WriterDataLifecycleQosPolicy writer_data_lifecycle;
    DDS_DataRepresentationQosPolicy representation;
    DDS_DataTagQosPolicy data_tags;
    DDS_DataWriterResourceLimitsQosPolicy writer_resource_limits;
    DDS_DataWriterProtocolQosPolicy protocol;
    DDS_TransportSelectionQosPolicy transport_selection;
    DDS_TransportUnicastQosPolicy unicast;
    DDS_TransportEncapsulationQosPolicy encapsulation;
    DDS_PublishModeQosPolicy publish_mode;
    DDS_PropertyQosPolicy property;
    DDS_ServiceQosPolicy service;
    DDS_BatchQosPolicy batch;
    DDS_MultiChannelQosPolicy multi_channel;
    DDS_AvailabilityQosPolicy availability;
    DDS_EntityNameQosPolicy publication_name;
    DDS_TopicQueryDispatchQosPolicy topic_query_dispatch;
    DDS_DataWriterTransferModeQosPolicy transfer_mode;
    DDS_TypeSupportQosPolicy type_support;
} DDS_DataWriterQos;

/* The initial value: every policy's own initial value, except reliable
 * reliability and a source-timestamp tolerance of 100 ms.  Its address
 * stands for the publisher's default writer QoS. */
extern DDS_DLLEXPORT const DDS_DataWriterQos DDS_DATAWRITER_QOS_DEFAULT;
/* The same value; its address asks for the default writer QoS overlaid
 * with the topic's policies. */
extern DDS_DLLEXPORT const DDS_DataWriterQos DDS_DATAWRITER_QOS_USE_TOPIC_QOS;
/* As the base of DDS_DataWriterQos_to_string_w_params: write every member. */
extern DDS_DLLEXPORT const DDS_DataWriterQos *DDS_DATAWRITER_QOS_PRINT_ALL;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_initialize(DDS_DataWriterQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_finalize(DDS_DataWriterQos *self);
/* Releases what the (initialized) record owns and writes the defaults:
 * the initial value with the default publish mode and multi-channel
 * filter and the writer's default representation. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_get_defaultI(DDS_DataWriterQos *self);
/* Deep copy; a failure leaves the members before the failing one copied. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_copy(DDS_DataWriterQos *self, const DDS_DataWriterQos *source);
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterQos_equals(const DDS_DataWriterQos *left, const DDS_DataWriterQos *right);
/* Two nulls are equal; log prints the first policy that differs. */
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterQos_equals_w_params(const DDS_DataWriterQos *left,
                                                            const DDS_DataWriterQos *right, DDS_Boolean log);
/* Takes the topic-level policies of the topic QoS; a representation list
 * of more than one identifier is cut to its first. */
DDS_DLLEXPORT void DDS_DataWriterQos_copy_from_topic_qosI(DDS_DataWriterQos *self, const DDS_TopicQos *topic_qos);

/* The combinations and ranges a writer accepts, against the participant's
 * limits, the topic's type (topic may be null) and, for a writer that
 * exists (writer may be null), the properties it may no longer change.
 * object_id_is_automatic (may be null) tells whether the writer's object
 * id was chosen automatically.  Logs the rule that failed. */
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterQos_is_consistentI(const DDS_DataWriterQos *self, DDS_DataWriter *writer,
                                                           DDS_DomainParticipant *participant,
                                                           const DDS_Boolean *object_id_is_automatic,
                                                           DDS_TopicDescription *topic);
/* FALSE (logged) for the combinations this build cannot run: the durable
 * writer history with batching or with channels. */
DDS_DLLEXPORT DDS_Boolean DDS_DataWriterQos_is_supportedI(const DDS_DataWriterQos *self);

/* Into the core's writer property, which the caller started from its
 * template.  participant and topic may be null.  Refused
 * (DDS_RETCODE_ERROR) for a stateless writer whose object id is not the
 * participant stateless-message writer's.  What the conversion attached
 * is released with DDS_DataWriterQos_finalize_presentation_qosI and
 * DDS_DataWriterQos_free_presentation_qosI. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_to_presentation_qosI(const DDS_DataWriterQos *self,
                                                                      struct PRESPsWriterProperty *property,
                                                                      DDS_DomainParticipant *participant,
                                                                      DDS_UnsignedLong object_id,
                                                                      DDS_TopicDescription *topic);
/* Back from the core; transport_selection, unicast, encapsulation,
 * multi_channel and transfer_mode are left as they are. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_from_presentation_qos(DDS_DataWriterQos *self,
                                                                       const struct PRESPsWriterProperty *property,
                                                                       DDS_DomainParticipant *participant);
/* Prepares the property's bounded buffers to receive a writer's QoS from
 * the core, within the participant's limits given. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_setup_presentation_qosI(
    DDS_DataWriterQos *self, struct PRESPsWriterProperty *property, DDS_Long user_data_max_length,
    DDS_Long property_list_max_length, DDS_Long property_string_max_length, DDS_Long data_tag_list_max_length,
    DDS_Long data_tag_string_max_length, DDS_Long endpoint_group_max_length, DDS_Long endpoint_group_string_max_length);
/* Releases what setup attached. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_finalize_presentation_qosI(struct PRESPsWriterProperty *property);
/* Releases the arrays a conversion into the core attached. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_free_presentation_qosI(struct PRESPsWriterProperty *property);
/* The writer's unicast locators (when it names transports or unicast
 * settings) and, when convert_encapsulation is set, its encapsulations,
 * computed on the participant's transports into the core property.  The
 * enabled transport aliases are the ones already in the property. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQosHelper_transport_qos_policies_to_presentation_qos(
    struct PRESPsWriterProperty *property, const DDS_TransportSelectionQosPolicy *transport_selection,
    const DDS_TransportUnicastQosPolicy *unicast, const DDS_TransportEncapsulationQosPolicy *encapsulation,
    DDS_DomainParticipant *participant, DDS_Boolean meta_entity, DDS_Boolean convert_encapsulation);

/* Element "datawriter_qos" (with a name attribute when name is not null)
 * holding what differs from base (everything without a base).  A
 * standalone format wraps it in a whole document. */
DDS_DLLEXPORT void DDS_DataWriterQos_save(const DDS_DataWriterQos *self, const DDS_DataWriterQos *base,
                                          const char *name, struct ZUVXMLSaveContext *context,
                                          const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_to_string_w_params(const DDS_DataWriterQos *self, char *buffer,
                                                                    DDS_UnsignedLong *size,
                                                                    const DDS_DataWriterQos *base,
                                                                    const DDS_QosPrintFormat *format);
/* The members that differ from the initial value. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_to_string(const DDS_DataWriterQos *self, char *buffer,
                                                           DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_print(const DDS_DataWriterQos *self);
/* Prints the record when local-status logging of publication is on
 * (participant is not read). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataWriterQos_log(const DDS_DataWriterQos *self, DDS_DomainParticipant *participant);
DDS_DLLEXPORT const DDS_DataWriterQos *DDS_DataWriterQos_get_print_all_sentinelI(void);

DDS_C_END_DECLS

#endif

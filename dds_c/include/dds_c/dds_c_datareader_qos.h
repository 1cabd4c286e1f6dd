/* The QoS of a data reader: its delivery contract, cache limits, protocol
 * and transport settings, and what it announces. */
#ifndef DDS_C_DATAREADER_QOS_H
#define DDS_C_DATAREADER_QOS_H

#include "dds_c/dds_c_availability.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_policy_property.h"
#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_topic_qos.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESPsReaderProperty;

typedef struct DDS_DataReaderQos {
    DDS_DurabilityQosPolicy durability;
    DDS_DeadlineQosPolicy deadline;
    DDS_LatencyBudgetQosPolicy latency_budget;
    DDS_LivelinessQosPolicy liveliness;
    DDS_ReliabilityQosPolicy reliability;
    DDS_DestinationOrderQosPolicy destination_order;
    DDS_HistoryQosPolicy history;
    DDS_ResourceLimitsQosPolicy resource_limits;
    DDS_UserDataQosPolicy user_data;
    DDS_OwnershipQosPolicy ownership;
    DDS_TimeBasedFilterQosPolicy time_based_filter;
    DDS_ReaderDataLifecycleQosPolicy reader_data_lifecycle;
    DDS_DataRepresentationQosPolicy representation;
    DDS_TypeConsistencyEnforcementQosPolicy type_consistency;
    DDS_DataTagQosPolicy data_tags;
    DDS_DataReaderResourceLimitsQosPolicy reader_resource_limits;
    DDS_DataReaderProtocolQosPolicy protocol;
    DDS_TransportSelectionQosPolicy transport_selection;
    DDS_TransportUnicastQosPolicy unicast;
    DDS_TransportMulticastQosPolicy multicast;
    DDS_TransportEncapsulationQosPolicy encapsulation;
    DDS_PropertyQosPolicy property;
    DDS_ServiceQosPolicy service;
    DDS_AvailabilityQosPolicy availability;
    DDS_EntityNameQosPolicy subscription_name;
    DDS_TransportPriorityQosPolicy transport_priority;
    DDS_TypeSupportQosPolicy type_support;
} DDS_DataReaderQos;

/* The initial value: every policy's own initial value and an empty
 * representation list.  Its address stands for the subscriber's default
 * reader QoS. */
extern DDS_DLLEXPORT const DDS_DataReaderQos DDS_DATAREADER_QOS_DEFAULT;
/* The same value; its address asks for the default reader QoS overlaid
 * with the topic's policies. */
extern DDS_DLLEXPORT const DDS_DataReaderQos DDS_DATAREADER_QOS_USE_TOPIC_QOS;
/* As the base of DDS_DataReaderQos_to_string_w_params: write every member. */
extern DDS_DLLEXPORT const DDS_DataReaderQos *DDS_DATAREADER_QOS_PRINT_ALL;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_initialize(DDS_DataReaderQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_finalize(DDS_DataReaderQos *self);
/* Releases what the (initialized) record owns and writes the defaults,
 * the representation being the reader's default. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_get_defaultI(DDS_DataReaderQos *self);
/* Deep copy; a failure leaves the members before the failing one copied. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_copy(DDS_DataReaderQos *self, const DDS_DataReaderQos *source);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderQos_equals(const DDS_DataReaderQos *left, const DDS_DataReaderQos *right);
/* Two nulls are equal; log prints the first policy that differs. */
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderQos_equals_w_params(const DDS_DataReaderQos *left,
                                                            const DDS_DataReaderQos *right, DDS_Boolean log);
/* Takes the topic-level policies of the topic QoS. */
DDS_DLLEXPORT void DDS_DataReaderQos_copy_from_topic_qosI(DDS_DataReaderQos *self, const DDS_TopicQos *topic_qos);

/* The combinations and ranges a reader accepts, against the participant's
 * limits, the topic's type (topic may be null) and, for a reader that
 * exists (reader may be null), the properties it may no longer change.
 * Logs the rule that failed. */
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderQos_is_consistentI(const DDS_DataReaderQos *self, DDS_DataReader *reader,
                                                           DDS_DomainParticipant *participant,
                                                           DDS_TopicDescription *topic);

/* Into the core's reader property, which the caller started from its
 * template; multicast receives the multicast policy the reader keeps.
 * participant and topic may be null.  Refused (DDS_RETCODE_ERROR) for a
 * stateless reader with an object id of no supported stateless reader,
 * and when the multicast policy cannot be resolved.  What the conversion
 * attached is released with DDS_DataReaderQos_finalize_presentation_qosI
 * and DDS_DataReaderQos_free_presentation_qosI. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_to_presentation_qos(
    const DDS_DataReaderQos *self, DDS_TransportMulticastQosPolicy *multicast, struct PRESPsReaderProperty *property,
    const char *topic_name, DDS_DomainParticipant *participant, DDS_UnsignedLong object_id,
    DDS_TopicDescription *topic);
/* Back from the core; transport_selection, unicast, multicast and
 * encapsulation are left as they are. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_from_presentation_qos(DDS_DataReaderQos *self,
                                                                       const struct PRESPsReaderProperty *property);
/* Prepares the property's bounded buffers to receive a reader's QoS from
 * the core, within the participant's limits given. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_setup_presentation_qosI(
    DDS_DataReaderQos *self, struct PRESPsReaderProperty *property, DDS_Long user_data_max_length,
    DDS_Long property_list_max_length, DDS_Long property_string_max_length, DDS_Long data_tag_list_max_length,
    DDS_Long data_tag_string_max_length, DDS_Long endpoint_group_max_length, DDS_Long endpoint_group_string_max_length);
/* Releases what setup attached. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_finalize_presentation_qosI(struct PRESPsReaderProperty *property);
/* Releases the arrays a conversion into the core attached. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_free_presentation_qosI(struct PRESPsReaderProperty *property);
/* The reader's unicast locators (when it names transports or unicast
 * settings), its multicast locators from the multicast policy given (the one
 * the conversion resolved) and, when convert_encapsulation is set, the
 * encapsulations of those locators, computed on the participant's
 * transports into the core property.  The enabled transport aliases are
 * the ones already in the property. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQosHelper_transport_qos_policies_to_presentation_qos(
    struct PRESPsReaderProperty *property, const DDS_TransportSelectionQosPolicy *transport_selection,
    const DDS_TransportUnicastQosPolicy *unicast, const DDS_TransportMulticastQosPolicy *multicast,
    const DDS_TransportEncapsulationQosPolicy *encapsulation, DDS_DomainParticipant *participant,
    DDS_Boolean meta_entity, DDS_Boolean convert_encapsulation);

/* Element "datareader_qos" (with a name attribute when name is not null)
 * holding what differs from base (everything without a base).  A
 * standalone format wraps it in a whole document. */
DDS_DLLEXPORT void DDS_DataReaderQos_save(const DDS_DataReaderQos *self, const DDS_DataReaderQos *base,
                                          const char *name, struct ZUVXMLSaveContext *context,
                                          const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_to_string_w_params(const DDS_DataReaderQos *self, char *buffer,
                                                                    DDS_UnsignedLong *size,
                                                                    const DDS_DataReaderQos *base,
                                                                    const DDS_QosPrintFormat *format);
/* The members that differ from the initial value. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_to_string(const DDS_DataReaderQos *self, char *buffer,
                                                           DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_print(const DDS_DataReaderQos *self);
/* Prints the record when local-status logging of subscription is on. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderQos_log(const DDS_DataReaderQos *self);
DDS_DLLEXPORT const DDS_DataReaderQos *DDS_DataReaderQos_get_print_all_sentinelI(void);

DDS_C_END_DECLS

#endif

/* The QoS of a topic: the policies its writers and readers take when told
 * to use the topic's QoS, its topic data and its data representation. */
#ifndef DDS_C_TOPIC_QOS_H
#define DDS_C_TOPIC_QOS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_qos_policy.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESTopicProperty;

typedef struct DDS_TopicQos {
    DDS_TopicDataQosPolicy topic_data;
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
    DDS_OwnershipQosPolicy ownership;
    DDS_DataRepresentationQosPolicy representation;
    DDS_TopicProtocolQosPolicy protocol;
} DDS_TopicQos;

/* The initial value (every policy's default, an empty representation
 * list).  Its address stands for the participant's default topic QoS
 * wherever a topic QoS is accepted. */
extern DDS_DLLEXPORT const DDS_TopicQos DDS_TOPIC_QOS_DEFAULT;
/* As the base of DDS_TopicQos_to_string_w_params: write every member. */
extern DDS_DLLEXPORT const DDS_TopicQos *const DDS_TOPIC_QOS_PRINT_ALL;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_initialize(DDS_TopicQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_finalize(DDS_TopicQos *self);
/* Releases what the (initialized) record owns and writes the defaults,
 * the representation being the topic default (a single automatic one). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_get_defaultI(DDS_TopicQos *self);
/* Deep copy; a failure leaves the members before the failing one copied. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_copy(DDS_TopicQos *out, const DDS_TopicQos *in);
DDS_DLLEXPORT DDS_Boolean DDS_TopicQos_equals(const DDS_TopicQos *left, const DDS_TopicQos *right);
/* Two nulls are equal; report prints the first policy that differs. */
DDS_DLLEXPORT DDS_Boolean DDS_TopicQos_equals_w_params(const DDS_TopicQos *left, const DDS_TopicQos *right,
                                                       DDS_Boolean report);
/* The rules of the record against the participant's limits; logs the
 * rule that failed. */
DDS_DLLEXPORT DDS_Boolean DDS_TopicQos_is_consistentI(const DDS_TopicQos *self, DDS_DomainParticipant *participant);

/* Into the core's topic property.  The property's durability then owns
 * copies of the storage strings (DDS_DurabilityQosPolicy_finalize_
 * presentation_policy releases them) and its topic data borrows the
 * QoS's octets. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_to_presentation_qos(const DDS_TopicQos *self,
                                                                DDS_Boolean vendor_specific_entity,
                                                                struct PRESTopicProperty *property);
/* Back from the core; protocol is left to the caller. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_from_presentation_qos(DDS_TopicQos *self,
                                                                  const struct PRESTopicProperty *property);
/* Lends the QoS's topic-data buffer (grown to max_length) to the property
 * so that the core writes straight into it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_setup_presentation_qosI(DDS_TopicQos *self,
                                                                    struct PRESTopicProperty *property,
                                                                    DDS_Long topic_data_max_length);

/* Element "topic_qos" (with a name attribute when name is not null)
 * holding what differs from base (everything without a base).  A
 * standalone format wraps it in a whole document. */
DDS_DLLEXPORT void DDS_TopicQos_save(const DDS_TopicQos *self, const DDS_TopicQos *base, const char *name,
                                     struct ZUVXMLSaveContext *context, const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_to_string_w_params(const DDS_TopicQos *self, char *buffer,
                                                               DDS_UnsignedLong *size, const DDS_TopicQos *base,
                                                               const DDS_QosPrintFormat *format);
/* The members that differ from the initial value. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_to_string(const DDS_TopicQos *self, char *buffer, DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_print(const DDS_TopicQos *self);
/* Prints the record when local-status logging of topics is on. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_TopicQos_log(const DDS_TopicQos *self);
DDS_DLLEXPORT const DDS_TopicQos *DDS_TopicQos_get_print_all_sentinelI(void);

DDS_C_END_DECLS

#endif

/* The QoS of a subscriber: presentation, partitions, group data, automatic
 * enabling of its readers, its exclusive area and its name. */
#ifndef DDS_C_SUBSCRIBER_QOS_H
#define DDS_C_SUBSCRIBER_QOS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_qos_policy.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESPsReaderGroupProperty;

typedef struct DDS_SubscriberQos {
    DDS_PresentationQosPolicy presentation;
    DDS_PartitionQosPolicy partition;
    DDS_GroupDataQosPolicy group_data;
    DDS_EntityFactoryQosPolicy entity_factory;
    DDS_ExclusiveAreaQosPolicy exclusive_area;
    DDS_SubscriberProtocolQosPolicy protocol;
    DDS_EntityNameQosPolicy subscriber_name;
} DDS_SubscriberQos;

/* The defaults.  Its address stands for the participant's default
 * subscriber QoS where a subscriber QoS is accepted. */
extern DDS_DLLEXPORT const DDS_SubscriberQos DDS_SUBSCRIBER_QOS_DEFAULT;
/* As the base of DDS_SubscriberQos_to_string_w_params: write every member. */
extern DDS_DLLEXPORT const DDS_SubscriberQos *const DDS_SUBSCRIBER_QOS_PRINT_ALL;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_initialize(DDS_SubscriberQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_finalize(DDS_SubscriberQos *self);
/* Releases what the (initialized) record owns and writes the defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_get_defaultI(DDS_SubscriberQos *self);
/* Deep copy; a failure leaves the members before the failing one copied. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_copy(DDS_SubscriberQos *out, const DDS_SubscriberQos *in);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriberQos_equals(const DDS_SubscriberQos *left, const DDS_SubscriberQos *right);
/* Two nulls are equal; report prints the first policy that differs. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriberQos_equals_w_params(const DDS_SubscriberQos *left,
                                                            const DDS_SubscriberQos *right, DDS_Boolean report);
/* The rules of the record against the participant's limits; logs the
 * rule that failed. */
DDS_DLLEXPORT DDS_Boolean DDS_SubscriberQos_is_consistentI(const DDS_SubscriberQos *self,
                                                           DDS_DomainParticipant *participant);

/* Into the core's reader-group property.  The partition is joined into
 * the property's own (lent) buffer, the group data is borrowed and the
 * entity name copied into buffers the property owns
 * (DDS_SubscriberQos_finalize_presentation_qosI releases them). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_to_presentation_qos(const DDS_SubscriberQos *self,
                                                                     DDS_Boolean vendor_specific_entity,
                                                                     struct PRESPsReaderGroupProperty *property);
/* Back from the core; exclusive_area and protocol are the caller's. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_SubscriberQos_from_presentation_qos(DDS_SubscriberQos *self, const struct PRESPsReaderGroupProperty *property);
/* Prepares the property to receive the group data (into the QoS's buffer,
 * grown to group_data_max_length) and the entity name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_setup_presentation_qosI(DDS_SubscriberQos *self,
                                                                         struct PRESPsReaderGroupProperty *property,
                                                                         DDS_Long group_data_max_length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_finalize_presentation_qosI(struct PRESPsReaderGroupProperty *property);

/* Element "subscriber_qos" (with a name attribute when name is not null)
 * holding what differs from base (everything without a base).  A
 * standalone format wraps it in a whole document. */
DDS_DLLEXPORT void DDS_SubscriberQos_save(const DDS_SubscriberQos *self, const DDS_SubscriberQos *base,
                                          const char *name, struct ZUVXMLSaveContext *context,
                                          const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_to_string_w_params(const DDS_SubscriberQos *self, char *buffer,
                                                                    DDS_UnsignedLong *size,
                                                                    const DDS_SubscriberQos *base,
                                                                    const DDS_QosPrintFormat *format);
/* The members that differ from the defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_to_string(const DDS_SubscriberQos *self, char *buffer,
                                                           DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_print(const DDS_SubscriberQos *self);
/* Prints the record when local-status logging of subscription is on. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriberQos_log(const DDS_SubscriberQos *self);
DDS_DLLEXPORT const DDS_SubscriberQos *DDS_SubscriberQos_get_print_all_sentinelI(void);

DDS_C_END_DECLS

#endif

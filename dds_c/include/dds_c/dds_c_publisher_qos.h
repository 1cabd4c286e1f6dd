/* The QoS of a publisher: presentation, partitions, group data, automatic
 * enabling of its writers, asynchronous publishing threads, its exclusive
 * area and its name. */
#ifndef DDS_C_PUBLISHER_QOS_H
#define DDS_C_PUBLISHER_QOS_H

#include "dds_c/dds_c_asynchronous_publisher.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_entity_policies.h"
#include "dds_c/dds_c_policy_data.h"
#include "dds_c/dds_c_qos_policy.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESPsWriterGroupProperty;

typedef struct DDS_PublisherQos {
    DDS_PresentationQosPolicy presentation;
    DDS_PartitionQosPolicy partition;
    DDS_GroupDataQosPolicy group_data;
    DDS_EntityFactoryQosPolicy entity_factory;
    DDS_AsynchronousPublisherQosPolicy asynchronous_publisher;
    DDS_ExclusiveAreaQosPolicy exclusive_area;
    DDS_PublisherProtocolQosPolicy protocol;
    DDS_EntityNameQosPolicy publisher_name;
} DDS_PublisherQos;

/* The defaults.  Its address stands for the participant's default
 * publisher QoS where a publisher QoS is accepted. */
extern DDS_DLLEXPORT const DDS_PublisherQos DDS_PUBLISHER_QOS_DEFAULT;
/* As the base of DDS_PublisherQos_to_string_w_params: write every member. */
extern DDS_DLLEXPORT const DDS_PublisherQos *const DDS_PUBLISHER_QOS_PRINT_ALL;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_initialize(DDS_PublisherQos *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_finalize(DDS_PublisherQos *self);
/* Releases what the (initialized) record owns and writes the defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_get_defaultI(DDS_PublisherQos *self);
/* Deep copy; a failure leaves the members before the failing one copied. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_copy(DDS_PublisherQos *out, const DDS_PublisherQos *in);
DDS_DLLEXPORT DDS_Boolean DDS_PublisherQos_equals(const DDS_PublisherQos *left, const DDS_PublisherQos *right);
/* Two nulls are equal; report prints the first policy that differs. */
DDS_DLLEXPORT DDS_Boolean DDS_PublisherQos_equals_w_params(const DDS_PublisherQos *left, const DDS_PublisherQos *right,
                                                           DDS_Boolean report);
/* The rules of the record against the participant's limits; logs the
 * rule that failed. */
DDS_DLLEXPORT DDS_Boolean DDS_PublisherQos_is_consistentI(const DDS_PublisherQos *self,
                                                          DDS_DomainParticipant *participant);

/* Into the core's writer-group property.  The partition is joined into
 * the property's own (lent) buffer, the group data is borrowed and the
 * entity name copied into buffers the property owns
 * (DDS_PublisherQos_finalize_presentation_qosI releases them). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_to_presentation_qos(const DDS_PublisherQos *self,
                                                                    DDS_Boolean vendor_specific_entity,
                                                                    struct PRESPsWriterGroupProperty *property);
/* Back from the core; exclusive_area and protocol are the caller's. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_from_presentation_qos(DDS_PublisherQos *self,
                                                                      const struct PRESPsWriterGroupProperty *property);
/* Prepares the property to receive the group data (into the QoS's buffer,
 * grown to group_data_max_length) and the entity name. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_setup_presentation_qosI(DDS_PublisherQos *self,
                                                                        struct PRESPsWriterGroupProperty *property,
                                                                        DDS_Long group_data_max_length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_finalize_presentation_qosI(struct PRESPsWriterGroupProperty *property);

/* Element "publisher_qos" (with a name attribute when name is not null)
 * holding what differs from base (everything without a base).  A
 * standalone format wraps it in a whole document. */
DDS_DLLEXPORT void DDS_PublisherQos_save(const DDS_PublisherQos *self, const DDS_PublisherQos *base, const char *name,
                                         struct ZUVXMLSaveContext *context, const DDS_QosPrintFormat *format);
/* The XML text into buffer of *size characters; a null buffer only sets
 * *size to the size needed.  A buffer too small gives
 * DDS_RETCODE_BAD_PARAMETER and the size needed in *size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_to_string_w_params(const DDS_PublisherQos *self, char *buffer,
                                                                   DDS_UnsignedLong *size, const DDS_PublisherQos *base,
                                                                   const DDS_QosPrintFormat *format);
/* The members that differ from the defaults. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_to_string(const DDS_PublisherQos *self, char *buffer,
                                                          DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_print(const DDS_PublisherQos *self);
/* Prints the record when local-status logging of publication is on. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PublisherQos_log(const DDS_PublisherQos *self);
DDS_DLLEXPORT const DDS_PublisherQos *DDS_PublisherQos_get_print_all_sentinelI(void);

DDS_C_END_DECLS

#endif

/* When a writer's data counts as available: required groups of matched
 * endpoints and waiting times. */
#ifndef DDS_C_AVAILABILITY_H
#define DDS_C_AVAILABILITY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_records.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;
struct PRESAvailabilityQosPolicy;

typedef struct DDS_AvailabilityQosPolicy {
    DDS_Boolean enable_required_subscriptions;
    DDS_Duration_t max_data_availability_waiting_time;
    DDS_Duration_t max_endpoint_availability_waiting_time;
    DDS_EndpointGroupSeq required_matched_endpoint_groups;
} DDS_AvailabilityQosPolicy;

/* Disabled, both waiting times automatic, no groups. */
DDS_DLLEXPORT void DDS_AvailabilityQosPolicy_initialize(DDS_AvailabilityQosPolicy *self);
DDS_DLLEXPORT void DDS_AvailabilityQosPolicy_get_default(DDS_AvailabilityQosPolicy *self);
DDS_DLLEXPORT void DDS_AvailabilityQosPolicy_finalize(DDS_AvailabilityQosPolicy *self);
/* Deep copy; null on a null argument or an allocation failure. */
DDS_DLLEXPORT DDS_AvailabilityQosPolicy *DDS_AvailabilityQosPolicy_copy(DDS_AvailabilityQosPolicy *self,
                                                                        const DDS_AvailabilityQosPolicy *src);
DDS_DLLEXPORT DDS_Boolean DDS_AvailabilityQosPolicy_equals(const DDS_AvailabilityQosPolicy *left,
                                                           const DDS_AvailabilityQosPolicy *right);
/* is_writer: a writer's groups need enable_required_subscriptions.  The
 * limits come from the participant's resource limits. */
DDS_DLLEXPORT DDS_Boolean DDS_AvailabilityQosPolicy_is_consistentI(const DDS_AvailabilityQosPolicy *self,
                                                                   DDS_Boolean is_writer, DDS_Long max_endpoint_groups,
                                                                   DDS_Long max_endpoint_group_cumulative_characters);
/* The core's group array is allocated here (role names borrowed from self)
 * and freed by the caller with ZUVOsapiHeap_freeArray. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AvailabilityQosPolicy_to_presentation_qos_policy(
    const DDS_AvailabilityQosPolicy *self, struct PRESAvailabilityQosPolicy *dst);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_AvailabilityQosPolicy_from_presentation_qos_policy(
    DDS_AvailabilityQosPolicy *self, const struct PRESAvailabilityQosPolicy *src);
/* One buffer for max_groups groups followed by a string area; 1 on failure. */
DDS_DLLEXPORT int DDS_AvailabilityQosPolicy_setup_presentation_policyI(struct PRESAvailabilityQosPolicy *policy,
                                                                       DDS_Long max_groups, DDS_Long string_area_size);
DDS_DLLEXPORT void DDS_AvailabilityQosPolicy_finalize_presentation_policyI(struct PRESAvailabilityQosPolicy *policy);
DDS_DLLEXPORT void DDS_AvailabilityQosPolicy_save(const DDS_AvailabilityQosPolicy *self,
                                                  const DDS_AvailabilityQosPolicy *base,
                                                  struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif

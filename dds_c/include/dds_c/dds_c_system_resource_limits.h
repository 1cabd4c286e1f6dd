/* The participant factory's limit on the objects each thread's worker
 * may hold. */
#ifndef DDS_C_SYSTEM_RESOURCE_LIMITS_H
#define DDS_C_SYSTEM_RESOURCE_LIMITS_H

#include "dds_c/dds_c_basic_types.h"

DDS_C_BEGIN_DECLS

struct DDS_SystemResourceLimitsQosPolicy {
    DDS_Long max_objects_per_thread;     /* default 261120 */
    DDS_Long initial_objects_per_thread; /* default 1024 */
};

#define DDS_SYSTEM_RESOURCE_LIMITS_QOS_POLICY_DEFAULT \
    { 261120, 1024 }

DDS_DLLEXPORT void DDS_SystemResourceLimitsQosPolicy_get_default(struct DDS_SystemResourceLimitsQosPolicy *self);
DDS_DLLEXPORT DDS_Boolean DDS_SystemResourceLimitsQosPolicy_copy(struct DDS_SystemResourceLimitsQosPolicy *self,
                                                                 const struct DDS_SystemResourceLimitsQosPolicy *other);
DDS_DLLEXPORT DDS_Boolean DDS_SystemResourceLimitsQosPolicy_equals(
    const struct DDS_SystemResourceLimitsQosPolicy *left, const struct DDS_SystemResourceLimitsQosPolicy *right);

/* max_objects_per_thread in 1..261120, initial_objects_per_thread in
 * 1..max_objects_per_thread. */
DDS_DLLEXPORT DDS_Boolean
DDS_SystemResourceLimitsQosPolicy_is_consistentI(const struct DDS_SystemResourceLimitsQosPolicy *self);
/* With enforce, FALSE (and a message per member) when requested changes
 * a member of current. */
DDS_DLLEXPORT DDS_Boolean DDS_SystemResourceLimitsQosPolicy_check_immutableI(
    const struct DDS_SystemResourceLimitsQosPolicy *current, const struct DDS_SystemResourceLimitsQosPolicy *requested,
    DDS_Boolean enforce);
struct ZUVXMLSaveContext;
/* Element "resource_limits", inside a comment when commented is TRUE. */
DDS_DLLEXPORT void DDS_SystemResourceLimitsQosPolicy_save(const struct DDS_SystemResourceLimitsQosPolicy *self,
                                                          const struct DDS_SystemResourceLimitsQosPolicy *base,
                                                          DDS_Boolean commented, struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif

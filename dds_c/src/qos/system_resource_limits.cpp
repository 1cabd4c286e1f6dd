// The system resource limits record.
#include "qos/system_resource_limits.h"

extern "C" {

void DDS_SystemResourceLimitsQosPolicy_get_default(DDS_SystemResourceLimitsQosPolicy *self) {
    if (self == nullptr) return;
    *self = DDS_SystemResourceLimitsQosPolicy DDS_SYSTEM_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
}

DDS_Boolean DDS_SystemResourceLimitsQosPolicy_copy(DDS_SystemResourceLimitsQosPolicy *self,
                                                   const DDS_SystemResourceLimitsQosPolicy *other) {
    if (self == nullptr || other == nullptr) return DDS_BOOLEAN_FALSE;
    *self = *other;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_SystemResourceLimitsQosPolicy_equals(const DDS_SystemResourceLimitsQosPolicy *left,
                                                     const DDS_SystemResourceLimitsQosPolicy *right) {
    if (left == nullptr || right == nullptr) return left == right;
    return left->max_objects_per_thread == right->max_objects_per_thread &&
           left->initial_objects_per_thread == right->initial_objects_per_thread;
}

void DDS_SystemResourceLimitsQosPolicy_to_worker_factory_property(REDAWorkerFactoryProperty *property,
                                                                  const DDS_SystemResourceLimitsQosPolicy *self) {
    property->maxObjectsPerThread = self->max_objects_per_thread;
    property->initialObjectsPerThread = self->initial_objects_per_thread;
}

}  // extern "C"

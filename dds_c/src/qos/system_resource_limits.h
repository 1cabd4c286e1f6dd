// Conversion of the system resource limits to the core's worker-factory
// settings.
#ifndef DDS_C_QOS_SYSTEM_RESOURCE_LIMITS_H
#define DDS_C_QOS_SYSTEM_RESOURCE_LIMITS_H

#include "dds_c/dds_c_system_resource_limits.h"
#include "qolvcore/reda_worker.h"

extern "C" void DDS_SystemResourceLimitsQosPolicy_to_worker_factory_property(
    struct REDAWorkerFactoryProperty *property, const struct DDS_SystemResourceLimitsQosPolicy *self);

#endif

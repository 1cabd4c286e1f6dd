// Deleting entities while the monitoring library holds their resources:
// their metrics are paused first (the library reads none of them while
// they go), the deletion runs, and their resources are deleted after it;
// no collect runs meanwhile (the handle is read once none can).
#ifndef DDS_C_MONITORING_MONITORING_CONTAINED_H
#define DDS_C_MONITORING_MONITORING_CONTAINED_H

#include "dds_c/dds_c_monitoring.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_collect.h"
#include "runtime/log_private.h"

namespace qolv::monitoring {

// destroy() returns the deletion's result; a refused pause deletes
// nothing and fails with DDS_RETCODE_ERROR.
template <typename Destroy>
DDS_ReturnCode_t deleteContainedWhilePaused(DDS_Entity *parent, uint32_t submodule, const char *method,
                                            Destroy destroy) {
    const DeletionScope deleting;
    const ZUV_MonitoringResourceHandle handle = DDS_Entity_get_monitoring_resource_handle(parent);
    if (!ZUV_Monitoring_pause_resource_children_metrics(&handle)) {
        DDSLog_exceptionTemplate(submodule, method, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                 "Pausing monitoring resource children");
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = destroy();
    if (result == DDS_RETCODE_OK) ZUV_Monitoring_delete_resource_children(0, &handle);
    return result;
}

// Deleting one entity: its metrics are paused first (a refused pause keeps
// it and fails with DDS_RETCODE_ERROR), then destroy() runs and the
// resource goes whatever its result.
template <typename Destroy>
DDS_ReturnCode_t deleteWhilePaused(DDS_Entity *entity, uint32_t submodule, const char *method, Destroy destroy) {
    const DeletionScope deleting;
    const ZUV_MonitoringResourceHandle handle = DDS_Entity_get_monitoring_resource_handle(entity);
    if (!ZUV_Monitoring_pause_resource_metrics(0, &handle)) {
        DDSLog_exceptionTemplate(submodule, method, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s",
                                 "Pausing monitoring resource");
        return DDS_RETCODE_ERROR;
    }
    const DDS_ReturnCode_t result = destroy();
    ZUV_Monitoring_delete_resource(0, &handle);
    return result;
}

}  // namespace qolv::monitoring

#endif

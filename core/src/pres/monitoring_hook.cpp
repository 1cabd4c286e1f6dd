// The process-monitoring hook: set and cleared by the monitoring glue,
// read by the engine whenever a monitored status changes.
#include "qolvcore/pres_monitoring.h"

extern "C" {

PRESMonitoringPushEventMetricFunction PRESMonitoring_g_pushEventMetricToDdsFunction = nullptr;

void PRESMonitoring_setPushEventMetricFunction(PRESMonitoringPushEventMetricFunction function) {
    __atomic_store_n(&PRESMonitoring_g_pushEventMetricToDdsFunction, function, __ATOMIC_RELEASE);
}

PRESMonitoringPushEventMetricFunction PRESMonitoring_getPushEventMetricFunction(void) {
    return __atomic_load_n(&PRESMonitoring_g_pushEventMetricToDdsFunction, __ATOMIC_ACQUIRE);
}

}  // extern "C"

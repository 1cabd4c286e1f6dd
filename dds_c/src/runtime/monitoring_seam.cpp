// The logger's view of monitoring while no monitoring glue is linked in:
// every lock answers "disabled", nothing is attached, nothing is posted.
#include "runtime/monitoring_seam.h"

extern "C" {

__attribute__((weak)) int ZUV_Monitoring_lockI(int, int, DDS_Boolean, DDS_Boolean, const DDS_Duration_t *) {
    return ZUV_MONITORING_LOCK_DISABLED;
}

__attribute__((weak)) int ZUV_Monitoring_unlockI(int, int, DDS_Boolean) {
    return ZUV_MONITORING_LOCK_DISABLED;
}

__attribute__((weak)) void ZUV_Monitoring_notify_logging_collection_change(void) {}

__attribute__((weak)) void ZUV_Monitoring_post_log_message(const char *, int, unsigned int,
                                                           const DDS_Duration_t *, int, void *, int) {}

__attribute__((weak)) DDS_Boolean ZUV_Monitoring_is_attachedI(void) { return DDS_BOOLEAN_FALSE; }

__attribute__((weak)) int ZUV_Monitoring_configureFromQosPolicy(DDS_DomainParticipantFactoryImpl *,
                                                               const DDS_MonitoringQosPolicy *) {
    return 1;
}

}  // extern "C"

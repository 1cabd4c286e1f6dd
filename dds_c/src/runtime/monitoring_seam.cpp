// Monitoring while no monitoring glue is linked in: every lock answers
// "disabled", nothing is attached, nothing is posted, and participants are
// not monitored.
#include "runtime/monitoring_seam.h"

extern "C" {

__attribute__((weak)) int ZUV_Monitoring_lockI(int, int, DDS_Boolean, DDS_Boolean, const DDS_Duration_t *) {
    return ZUV_MONITORING_LOCK_DISABLED;
}

__attribute__((weak)) int ZUV_Monitoring_unlockI(int, int, DDS_Boolean) { return ZUV_MONITORING_LOCK_DISABLED; }

__attribute__((weak)) void ZUV_Monitoring_notify_logging_collection_change(void) {}

__attribute__((weak)) void ZUV_Monitoring_post_log_message(const char *, int, unsigned int, const DDS_Duration_t *, int,
                                                           void *, int) {}

__attribute__((weak)) DDS_Boolean ZUV_Monitoring_is_attachedI(void) { return DDS_BOOLEAN_FALSE; }

__attribute__((weak)) int ZUV_Monitoring_configureFromQosPolicy(DDS_DomainParticipantFactoryImpl *,
                                                                const DDS_MonitoringQosPolicy *) {
    return 1;
}

__attribute__((weak)) int DDS_DomainParticipantMonitoring_initializeI(DDS_DomainParticipantMonitoring *self,
                                                                      DDS_Registry *, DDS_DomainParticipant *,
                                                                      const DDS_DomainParticipantQos *) {
    *self = DDS_DomainParticipantMonitoring{nullptr, 0};
    return 0;
}

__attribute__((weak)) DDS_ReturnCode_t DDS_DomainParticipantMonitoring_enableI(DDS_DomainParticipantMonitoring *,
                                                                               DDS_DomainParticipant *) {
    return DDS_RETCODE_OK;
}

__attribute__((weak)) int DDS_DomainParticipantMonitoring_shutdownI(DDS_DomainParticipantMonitoring *,
                                                                    DDS_DomainParticipant *) {
    return 0;
}

__attribute__((weak)) void DDS_DomainParticipantMonitoring_finalizeI(DDS_DomainParticipantMonitoring *) {}

__attribute__((weak)) void DDS_DomainParticipantMonitoring_participantNotifyEnableContainedEntities(
    DDS_DomainParticipantMonitoring *, DDS_DomainParticipant *) {}

__attribute__((weak)) DDS_Boolean ZUV_Monitoring_collectParticipantEntities(DDS_DomainParticipant *, int) {
    return DDS_BOOLEAN_TRUE;
}

__attribute__((weak)) DDS_Boolean ZUV_Monitoring_pause_resource_metrics(int, const ZUV_MonitoringResourceHandle *) {
    return DDS_BOOLEAN_TRUE;
}

__attribute__((weak)) void ZUV_Monitoring_delete_resource(int, const ZUV_MonitoringResourceHandle *) {}

}  // extern "C"

// What participants ask of monitoring beyond the process glue: until the
// participant monitoring library and resource collection are linked in,
// participants have nothing to monitor and register nothing.
#include "runtime/monitoring_seam.h"

extern "C" {

__attribute__((weak)) int DDS_DomainParticipantMonitoring_initializeI(DDS_DomainParticipantMonitoring *self,
                                                                      DDS_Registry *, DDS_DomainParticipant *,
                                                                      const DDS_DomainParticipantQos *) {
    *self = DDS_DomainParticipantMonitoring{};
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

}  // extern "C"

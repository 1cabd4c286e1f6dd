// What the logger, the factory and the participants need of monitoring.
// The participant's own monitoring has weak definitions in
// monitoring_seam.cpp (nothing to monitor) until it is linked in.
#ifndef DDS_C_RUNTIME_MONITORING_SEAM_H
#define DDS_C_RUNTIME_MONITORING_SEAM_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "monitoring/monitoring_globals.h"

struct DDS_DomainParticipantFactoryImpl;
struct DDS_Registry;

// The monitoring glue's record of one participant; zero while the
// participant is not monitored.
struct DDS_DomainParticipantMonitoring {
    void *resources;
    DDS_Long state;
    // Previous sample of each transport-utilisation group (21, 24, ..., 42):
    // a zero time means none yet.
    struct {
        DDS_LongLong sec;
        DDS_UnsignedLong frac;
        DDS_UnsignedLongLong value;
    } utilization[8];
};

extern "C" {

// True while a monitoring class is installed.
DDS_Boolean ZUV_Monitoring_is_attachedI(void);
// Reconfigures process-wide monitoring from the factory's policy.  It may
// read the factory QoS, so it is called without the factory mutex.
// Non-zero on success.
int ZUV_Monitoring_configureFromQosPolicy(struct DDS_DomainParticipantFactoryImpl *factory,
                                          const DDS_MonitoringQosPolicy *policy);

// The participant's monitoring: initialize and shutdown answer 0 on
// success; without monitoring each succeeds and does nothing.
int DDS_DomainParticipantMonitoring_initializeI(struct DDS_DomainParticipantMonitoring *self,
                                                struct DDS_Registry *registry, DDS_DomainParticipant *participant,
                                                const DDS_DomainParticipantQos *qos);
DDS_ReturnCode_t DDS_DomainParticipantMonitoring_enableI(struct DDS_DomainParticipantMonitoring *self,
                                                         DDS_DomainParticipant *participant);
int DDS_DomainParticipantMonitoring_shutdownI(struct DDS_DomainParticipantMonitoring *self,
                                              DDS_DomainParticipant *participant);
void DDS_DomainParticipantMonitoring_finalizeI(struct DDS_DomainParticipantMonitoring *self);
void DDS_DomainParticipantMonitoring_participantNotifyEnableContainedEntities(
    struct DDS_DomainParticipantMonitoring *self, DDS_DomainParticipant *participant);
// Registers the participant and every entity it contains as monitoring
// resources; TRUE when nothing is monitored or all were registered.
DDS_Boolean ZUV_Monitoring_collectParticipantEntities(DDS_DomainParticipant *participant, int flags);
}

#endif

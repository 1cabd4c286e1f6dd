// What the logger and the participants need of monitoring.  Until the
// monitoring glue is linked in, the weak definitions in
// monitoring_seam.cpp answer as with no monitoring library attached (lock
// result 2, "disabled"; participants have nothing to monitor); the glue's
// own definitions replace them.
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
};

extern "C" {

// Lock results.
#define ZUV_MONITORING_LOCK_OK       0
#define ZUV_MONITORING_LOCK_ERROR    1
#define ZUV_MONITORING_LOCK_DISABLED 2
#define ZUV_MONITORING_LOCK_TIMEOUT  3
// Lock kinds.
#define ZUV_MONITORING_LOCK_KIND_MAIN    0
#define ZUV_MONITORING_LOCK_KIND_EVENT   1
#define ZUV_MONITORING_LOCK_KIND_LOGGING 2

// timeout: null waits for ever (honoured for the main mutex only).
int ZUV_Monitoring_lockI(int kind, int index, DDS_Boolean checkEnabled, DDS_Boolean logDisabled,
                         const DDS_Duration_t *timeout);
int ZUV_Monitoring_unlockI(int kind, int index, DDS_Boolean checkEnabled);
void ZUV_Monitoring_notify_logging_collection_change(void);
void ZUV_Monitoring_post_log_message(const char *text, int level, unsigned int messageId,
                                     const DDS_Duration_t *timestamp, int flag, void *pointer, int value);
// True while a monitoring library is attached.
DDS_Boolean ZUV_Monitoring_is_attachedI(void);
// Reconfigures process-wide monitoring from the factory's policy.  It may
// read the factory QoS, so it is called without the factory mutex.
// Non-zero on success; with no glue there is nothing to reconfigure.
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
// Pauses the metric collection of an entity's resource (flag 0 takes the
// monitoring lock): TRUE when nothing is monitored or the library paused
// it.  Deleting a nil or stale handle does nothing.
DDS_Boolean ZUV_Monitoring_pause_resource_metrics(int flag, const struct ZUV_MonitoringResourceHandle *handle);
void ZUV_Monitoring_delete_resource(int flags, const struct ZUV_MonitoringResourceHandle *handle);
}

#endif

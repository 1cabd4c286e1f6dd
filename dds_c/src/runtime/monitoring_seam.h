// What the logger, the factory and the participants need of monitoring:
// process monitoring, the participant's utilisation readings, and the
// participant monitoring library a participant may name.
#ifndef DDS_C_RUNTIME_MONITORING_SEAM_H
#define DDS_C_RUNTIME_MONITORING_SEAM_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_entity.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "monitoring/monitoring_globals.h"

struct DDS_DomainParticipantFactoryImpl;
struct DDS_Registry;
struct DDS_DomainParticipantMonitoringClass;
struct ZUVOsapiLibrary;

// The participant's transport-utilisation readings for process
// monitoring: the previous sample of each group (21, 24, ..., 42), a zero
// time meaning none yet.
struct DDS_DomainParticipantMonitoringState {
    struct {
        DDS_LongLong sec;
        DDS_UnsignedLong frac;
        DDS_UnsignedLongLong value;
    } utilization[8];
};

// One loaded participant monitoring library, shared through the factory's
// registry under its name.
struct DDS_DomainParticipantMonitoringValue {
    char *library_name;
    struct DDS_DomainParticipantMonitoringClass *monitoring_class;
    struct ZUVOsapiLibrary *library;  // null when the create function came as a pointer
};

// The participant's link to its monitoring library; value null when the
// participant names none.
struct DDS_DomainParticipantMonitoring {
    struct DDS_DomainParticipantMonitoringValue *value;
    void *instance;
    DDS_DomainParticipantFactory *factory;
};

extern "C" {

// True while a monitoring class is installed.
DDS_Boolean ZUV_Monitoring_is_attachedI(void);
// Reconfigures process-wide monitoring from the factory's policy.  It may
// read the factory QoS, so it is called without the factory mutex.
// Non-zero on success.
int ZUV_Monitoring_configureFromQosPolicy(struct DDS_DomainParticipantFactoryImpl *factory,
                                          const DDS_MonitoringQosPolicy *policy);

// The participant's monitoring library: initialize and shutdown answer 0
// on success; without a library each succeeds and does nothing.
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
void DDS_DomainParticipantMonitoring_participantNotifyDeleteContainedEntities(
    struct DDS_DomainParticipantMonitoring *self, DDS_DomainParticipant *participant);
void DDS_DomainParticipantMonitoring_publisherNotifyEnableContainedEntities(
    struct DDS_DomainParticipantMonitoring *self, DDS_Publisher *publisher);
void DDS_DomainParticipantMonitoring_publisherNotifyDeleteContainedEntities(
    struct DDS_DomainParticipantMonitoring *self, DDS_Publisher *publisher);
void DDS_DomainParticipantMonitoring_subscriberNotifyEnableContainedEntities(
    struct DDS_DomainParticipantMonitoring *self, DDS_Subscriber *subscriber);
void DDS_DomainParticipantMonitoring_subscriberNotifyDeleteContainedEntities(
    struct DDS_DomainParticipantMonitoring *self, DDS_Subscriber *subscriber);
// A new listener record (the 25 callbacks, self as listener data), or null.
struct DDS_MonitoringListener *DDS_DomainParticipantMonitoring_create_listener(
    struct DDS_DomainParticipantMonitoring *self);
void DDS_DomainParticipantMonitoringListener_notify_library(struct DDS_DomainParticipantMonitoring *self,
                                                            DDS_Entity *entity, DDS_UnsignedLong code, void *extra);
// Registers the participant and every entity it contains as monitoring
// resources; TRUE when nothing is monitored or all were registered.
DDS_Boolean ZUV_Monitoring_collectParticipantEntities(DDS_DomainParticipant *participant, int flags);
}

#endif

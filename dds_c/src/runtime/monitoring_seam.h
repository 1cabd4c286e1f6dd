// What the logger needs of monitoring.  Until the monitoring glue is
// linked in, the weak definitions in monitoring_seam.cpp answer as with no
// monitoring library attached (lock result 2, "disabled"); the glue's own
// definitions replace them.
#ifndef DDS_C_RUNTIME_MONITORING_SEAM_H
#define DDS_C_RUNTIME_MONITORING_SEAM_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_monitoring_policy.h"

struct DDS_DomainParticipantFactoryImpl;

extern "C" {

// Lock results.
#define ZUV_MONITORING_LOCK_OK 0
#define ZUV_MONITORING_LOCK_ERROR 1
#define ZUV_MONITORING_LOCK_DISABLED 2
#define ZUV_MONITORING_LOCK_TIMEOUT 3
// Lock kinds.
#define ZUV_MONITORING_LOCK_KIND_MAIN 0
#define ZUV_MONITORING_LOCK_KIND_EVENT 1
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
}

#endif

/* The hook through which the engine hands status changes of topics,
 * writers and readers to process monitoring.  While it is set, every
 * change of a monitored status is reported once on the participant's
 * listener thread, with a copy of the status record taken there (so the
 * hook runs with no lock of the endpoint held and may read the entity). */
#ifndef QOLVCORE_PRES_MONITORING_H
#define QOLVCORE_PRES_MONITORING_H

#include <stdint.h>

#include "qolvcore/core_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The kind of entity the core object of a report is. */
#define PRES_MONITORING_CLASS_TOPIC      0x0C689B9Du
#define PRES_MONITORING_CLASS_DATAWRITER 0x087D172Cu
#define PRES_MONITORING_CLASS_DATAREADER 0x0AB57F51u

/* status: the core status record of the group (a PRES...Status); entity:
 * the PRESTopic, PRESPsWriter or PRESPsReader; group: the status's metric
 * group index (topic 3; reader 1 sample rejected, 2 liveliness changed, 3
 * requested deadline missed, 4 requested incompatible QoS, 5 sample lost,
 * 7 subscription matched; writer 1 liveliness lost, 2 offered deadline
 * missed, 3 offered incompatible QoS, 5 publication matched, 6 reliable
 * reader activity changed). */
typedef void (*PRESMonitoringPushEventMetricFunction)(const void *status, void *entity, uint32_t resourceClass,
                                                      uint32_t group);

/* Null while nothing is monitored. */
ZUV_CORE_EXPORT extern PRESMonitoringPushEventMetricFunction PRESMonitoring_g_pushEventMetricToDdsFunction;

ZUV_CORE_EXPORT void PRESMonitoring_setPushEventMetricFunction(PRESMonitoringPushEventMetricFunction function);
ZUV_CORE_EXPORT PRESMonitoringPushEventMetricFunction PRESMonitoring_getPushEventMetricFunction(void);

#ifdef __cplusplus
}
#endif

#endif

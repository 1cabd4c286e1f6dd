// Registering publishers and subscribers with their writers and readers
// as monitoring resources under a parent (the participant's handle).
#ifndef DDS_C_MONITORING_MONITORING_COLLECT_H
#define DDS_C_MONITORING_MONITORING_COLLECT_H

#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_publisher.h"
#include "dds_c/dds_c_subscriber.h"

extern "C" {
// TRUE when nothing is to be registered (monitoring off, a nil or stale
// parent, a publisher not enabled) or all were registered.
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_collectPublisherEntities(DDS_Publisher *publisher, DDS_Boolean alreadyLocked,
                                                                  ZUV_MonitoringResourceHandle parent);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_collectSubscriberEntities(DDS_Subscriber *subscriber,
                                                                   DDS_Boolean alreadyLocked,
                                                                   ZUV_MonitoringResourceHandle parent);
}

#endif

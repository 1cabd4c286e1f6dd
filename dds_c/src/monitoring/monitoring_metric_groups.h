// The metric-group readers a monitoring library reaches through the
// forwarder of each resource, one pair per entity kind.
#ifndef DDS_C_MONITORING_MONITORING_METRIC_GROUPS_H
#define DDS_C_MONITORING_MONITORING_METRIC_GROUPS_H

#include "dds_c/dds_c_monitoring.h"

struct DDS_DomainParticipantImpl;

extern "C" {
// FALSE at the first reading of a group (nothing to compare yet).
DDS_DLLEXPORT DDS_Boolean
ZUV_Monitoring_getTransportUtilizationStatistics(struct ZUV_MonitoringTransportUtilization *group,
                                                 struct DDS_DomainParticipantImpl *participant, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_getDomainParticipantMetricGroup(void **group, void *entity,
                                                                         DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_getTopicMetricGroup(void **group, void *entity, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_returnTopicMetricGroup(void *group, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_getPublisherMetricGroup(void **group, void *entity, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_getSubscriberMetricGroup(void **group, void *entity, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_getDataWriterMetricGroup(void **group, void *entity, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_returnDataWriterMetricGroup(void *group, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_getDataReaderMetricGroup(void **group, void *entity, DDS_UnsignedLong index);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_returnDataReaderMetricGroup(void *group, DDS_UnsignedLong index);
// The forwarder of a resource class, or null for an unknown class.
DDS_DLLEXPORT const ZUV_MonitoringResourceForwarder *ZUV_Monitoring_forwarderOfClassI(DDS_UnsignedLong resourceClass);
}

#endif

/* The monitoring listener: entity life-cycle callbacks that a monitoring
 * library installs on a participant before it is enabled.  Every
 * callback takes the entity and the listener data; a null callback is
 * skipped. */
#ifndef DDS_C_MONITORING_LISTENER_H
#define DDS_C_MONITORING_LISTENER_H

#include "dds_c/dds_c_basic_types.h"

DDS_C_BEGIN_DECLS

typedef void (*DDS_MonitoringListener_EntityCallback)(void *entity, void *listener_data);

struct DDS_MonitoringListener {
    DDS_MonitoringListener_EntityCallback participant_enable_after;
    DDS_MonitoringListener_EntityCallback participant_qos_change_after;
    DDS_MonitoringListener_EntityCallback participant_delete_contained_entities_before;
    DDS_MonitoringListener_EntityCallback topic_create_after;
    DDS_MonitoringListener_EntityCallback topic_enable_after;
    DDS_MonitoringListener_EntityCallback topic_qos_change_after;
    DDS_MonitoringListener_EntityCallback topic_delete_before;
    DDS_MonitoringListener_EntityCallback publisher_create_after;
    DDS_MonitoringListener_EntityCallback publisher_enable_after;
    DDS_MonitoringListener_EntityCallback publisher_qos_change_after;
    DDS_MonitoringListener_EntityCallback publisher_delete_before;
    DDS_MonitoringListener_EntityCallback publisher_delete_contained_entities_before;
    DDS_MonitoringListener_EntityCallback subscriber_create_after;
    DDS_MonitoringListener_EntityCallback subscriber_enable_after;
    DDS_MonitoringListener_EntityCallback subscriber_qos_change_after;
    DDS_MonitoringListener_EntityCallback subscriber_delete_before;
    DDS_MonitoringListener_EntityCallback subscriber_delete_contained_entities_before;
    DDS_MonitoringListener_EntityCallback datawriter_create_after;
    DDS_MonitoringListener_EntityCallback datawriter_enable_after;
    DDS_MonitoringListener_EntityCallback datawriter_qos_change_after;
    DDS_MonitoringListener_EntityCallback datawriter_delete_before;
    DDS_MonitoringListener_EntityCallback datareader_create_after;
    DDS_MonitoringListener_EntityCallback datareader_enable_after;
    DDS_MonitoringListener_EntityCallback datareader_qos_change_after;
    DDS_MonitoringListener_EntityCallback datareader_delete_before;
    void *listener_data;
};
typedef struct DDS_MonitoringListener DDS_MonitoringListener;

DDS_C_END_DECLS

#endif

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

/* ---- Participant monitoring libraries ------------------------------------
 * A library named by the participant property "zuv.monitor.library" is
 * loaded once per factory; its create function (named by
 * "zuv.monitor.create_function", or given in code as the address text
 * "zuv.monitor.create_function_ptr") returns its class, and the class
 * makes one instance per participant that it then notifies of every
 * entity's life cycle. */

/* Status a library returns for success. */
#define DDS_MONITORING_LIBRARY_STATUS_OK 2

/* Notification codes: entity kind * 0x100 + event * 0x10 + phase. */
#define DDS_MONITORING_NOTIFY_CODE(kind, event, phase) (((kind) << 8) | ((event) << 4) | (phase))

typedef struct DDS_DomainParticipantMonitoringClass DDS_DomainParticipantMonitoringClass;
struct DDS_DomainParticipantMonitoringClass {
    void *reserved;
    void (*finalize)(DDS_DomainParticipantMonitoringClass *self);
    /* status: DDS_MONITORING_LIBRARY_STATUS_OK when attached. */
    void *(*create_instance)(int *status, DDS_DomainParticipantMonitoringClass *self, void *participant);
    /* DDS_MONITORING_LIBRARY_STATUS_OK when detached. */
    int (*detach_instance)(void *instance);
    /* entity: a DDS_Entity of the participant. */
    void (*notify)(void *instance, DDS_UnsignedLong code, void *entity, void *extra);
};

/* status is preset to 1; version holds the product version's four octets. */
typedef DDS_DomainParticipantMonitoringClass *(*DDS_DomainParticipantMonitoringCreateFunction)(
    int *status, void *factory, DDS_UnsignedLong version);

DDS_C_END_DECLS

#endif

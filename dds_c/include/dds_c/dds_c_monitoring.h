/* Process monitoring: the property a monitoring library is enabled with,
 * the class record such a library hands back, the process globals that
 * hold it, the locks that serialise every call into it, and the resource
 * handles entities keep. */
#ifndef DDS_C_MONITORING_H
#define DDS_C_MONITORING_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_monitoring_policy.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_thread_settings.h"

DDS_C_BEGIN_DECLS

struct DDS_DataWriterQos;
struct DDS_DomainParticipantQos;
struct DDS_PublisherQos;
struct DDS_SampleInfo;
struct QOLV_Config_Logger;
struct ZUVOsapiSemaphore;
struct ZUVOsapiLibrary;
struct ZUVClock;
struct ZUVOsapiThreadTssFactory;

/* ---- Property ---------------------------------------------------------- */

/* Syslog levels of the messages forwarded, per facility. */
typedef struct ZUV_MonitoringLoggingVerbositySetting_t {
    DDS_Long middleware_forwarding_level;     /* 31 */
    DDS_Long security_event_forwarding_level; /* 31 */
    DDS_Long service_forwarding_level;        /* 31 */
    DDS_Long user_forwarding_level;           /* 31 */
} ZUV_MonitoringLoggingVerbositySetting_t;

typedef struct ZUV_MonitoringPeriodicProperty_t {
    DDS_Duration_t polling_period; /* 5 s */
    DDS_ThreadSettings_t thread_setting;
    struct DDS_DataWriterQos *writer_qos; /* null: the library's default */
} ZUV_MonitoringPeriodicProperty_t;

typedef struct ZUV_MonitoringEventProperty_t {
    DDS_Duration_t publication_period; /* 1 s */
    DDS_ThreadSettings_t thread_setting;
    struct DDS_DataWriterQos *writer_qos;
    DDS_UnsignedLong concurrency_level; /* 5 */
    DDS_Long initial_memory_size;       /* 10240 */
    DDS_UnsignedLong gc_threshold;      /* 10 */
    DDS_Long extra_settings[2];         /* 3, 0 */
} ZUV_MonitoringEventProperty_t;

typedef struct ZUV_MonitoringLoggingProperty_t {
    ZUV_MonitoringLoggingVerbositySetting_t verbosity;
    DDS_ThreadSettings_t thread_setting;
    struct DDS_DataWriterQos *writer_qos;
    DDS_Duration_t publication_period;  /* 1 s */
    DDS_UnsignedLong concurrency_level; /* 5 */
    DDS_Long initial_memory_size;       /* 10240 */
    DDS_UnsignedLong gc_threshold;      /* 10 */
    DDS_Long max_logs_per_update;       /* 1024 */
    DDS_Long max_historical_logs;       /* 128 */
} ZUV_MonitoringLoggingProperty_t;

typedef struct ZUV_MonitoringCommandDispatcherProperty_t {
    DDS_Long limits[6]; /* 10, 0, 2, 0, 15, 0 */
    DDS_ThreadSettings_t thread_setting;
} ZUV_MonitoringCommandDispatcherProperty_t;

typedef struct ZUV_MonitoringProperty_t {
    DDS_Long domain_id; /* 2 */
    char *application_name;
    struct DDS_DomainParticipantQos *participant_qos;
    struct DDS_PublisherQos *publisher_qos;
    ZUV_MonitoringLoggingProperty_t logging;
    ZUV_MonitoringPeriodicProperty_t periodic;
    ZUV_MonitoringEventProperty_t event;
    ZUV_MonitoringCommandDispatcherProperty_t command_dispatcher;
    struct DDS_MonitoringMetricSelectionSeq metric_selection_list;
    struct DDS_StringSeq collector_initial_peers;
} ZUV_MonitoringProperty_t;

extern DDS_DLLEXPORT const ZUV_MonitoringProperty_t ZUV_MonitoringProperty_t_DEFAULT;

/* initialize / finalize / plain copy / equals of every record; a plain
 * copy shares the QoS records it points at. */
#define ZUV_MONITORING_PROPERTY_OPERATIONS(T)          \
    DDS_DLLEXPORT void T##_initialize(T *self);        \
    DDS_DLLEXPORT void T##_finalize(T *self);          \
    DDS_DLLEXPORT T *T##_copy(T *self, const T *from); \
    DDS_DLLEXPORT DDS_Boolean T##_equals(const T *left, const T *right)

ZUV_MONITORING_PROPERTY_OPERATIONS(ZUV_MonitoringLoggingVerbositySetting_t);
ZUV_MONITORING_PROPERTY_OPERATIONS(ZUV_MonitoringPeriodicProperty_t);
ZUV_MONITORING_PROPERTY_OPERATIONS(ZUV_MonitoringEventProperty_t);
ZUV_MONITORING_PROPERTY_OPERATIONS(ZUV_MonitoringLoggingProperty_t);
ZUV_MONITORING_PROPERTY_OPERATIONS(ZUV_MonitoringCommandDispatcherProperty_t);
ZUV_MONITORING_PROPERTY_OPERATIONS(ZUV_MonitoringProperty_t);

/* shallow FALSE: the destination gets QoS records of its own. */
DDS_DLLEXPORT ZUV_MonitoringLoggingProperty_t *ZUV_MonitoringLoggingProperty_t_copy_ex(
    ZUV_MonitoringLoggingProperty_t *self, const ZUV_MonitoringLoggingProperty_t *from, DDS_Boolean shallow);
DDS_DLLEXPORT ZUV_MonitoringProperty_t *ZUV_MonitoringProperty_t_copy_ex(ZUV_MonitoringProperty_t *self,
                                                                         const ZUV_MonitoringProperty_t *from,
                                                                         DDS_Boolean shallow);
/* shallow FALSE also finalizes and frees the QoS records the property
 * owns. */
DDS_DLLEXPORT void ZUV_MonitoringProperty_t_finalize_ex(ZUV_MonitoringProperty_t *self, DDS_Boolean shallow);
DDS_DLLEXPORT void ZUV_MonitoringLoggingVerbositySetting_t_get_from_logger(
    ZUV_MonitoringLoggingVerbositySetting_t *self, struct QOLV_Config_Logger *logger);
/* The checks enable makes; each failure is logged. */
DDS_DLLEXPORT DDS_Boolean ZUV_MonitoringProperty_t_is_consistent(const ZUV_MonitoringProperty_t *self);
/* Fills property from the factory's MONITORING policy, resolving its
 * profile names with the QoS provider; property is untouched on failure. */
DDS_DLLEXPORT DDS_Boolean ZUV_MonitoringProperty_fromMonitoringQosPolicy(ZUV_MonitoringProperty_t *property,
                                                                         const DDS_MonitoringQosPolicy *policy,
                                                                         void *qos_provider);

/* ---- Resources ----------------------------------------------------------- */

/* An entity's monitoring resource; all zero is nil.  A handle made under
 * an earlier generation is inert. */
typedef struct ZUV_MonitoringResourceHandle {
    void *resource;
    DDS_UnsignedLong concurrencyIndex;
    DDS_UnsignedLongLong generation;
} ZUV_MonitoringResourceHandle;

extern DDS_DLLEXPORT const ZUV_MonitoringResourceHandle ZUV_MONITORING_RESOURCE_HANDLE_NIL;

typedef DDS_Boolean (*ZUV_MonitoringGetMetricGroupFunction)(void **metric_group, void *entity,
                                                            DDS_UnsignedLong metric_group_index);
typedef DDS_Boolean (*ZUV_MonitoringReturnMetricGroupFunction)(void *metric_group, DDS_UnsignedLong metric_group_index);

typedef struct ZUV_MonitoringResourceForwarder {
    ZUV_MonitoringGetMetricGroupFunction get_metric_group_function;
    ZUV_MonitoringReturnMetricGroupFunction return_metric_group_function; /* may be null */
} ZUV_MonitoringResourceForwarder;

/* One transport-utilisation metric group of a participant: the traffic
 * over the period since the previous reading and its rate per second
 * (the same rate three times). */
typedef struct ZUV_MonitoringTransportUtilization {
    DDS_UnsignedLong periodMs;
    DDS_UnsignedLongLong count;
    float rate[3];
} ZUV_MonitoringTransportUtilization;

/* Resource class identifiers. */
#define ZUV_MONITORING_RESOURCE_CLASS_PARTICIPANT 0x05EA8ECBu
#define ZUV_MONITORING_RESOURCE_CLASS_TOPIC       0x0C689B9Du
#define ZUV_MONITORING_RESOURCE_CLASS_PUBLISHER   0x06EDAD52u
#define ZUV_MONITORING_RESOURCE_CLASS_SUBSCRIBER  0x05A96793u
#define ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER  0x087D172Cu
#define ZUV_MONITORING_RESOURCE_CLASS_DATAREADER  0x0AB57F51u

/* ---- The monitoring class ------------------------------------------------ */

struct ZUV_MonitoringClass;
typedef struct ZUV_MonitoringClass ZUV_MonitoringClass;

/* What a monitoring library provides; the operations marked optional may
 * be null and are then skipped as if they had succeeded. */
struct ZUV_MonitoringClass {
    void *owner;        /* the factory it was created for */
    void *rootResource; /* parent of participant resources */
    DDS_Boolean (*pre_finalize)(ZUV_MonitoringClass *self);
    void (*finalize)(ZUV_MonitoringClass *self);
    DDS_Boolean (*is_shared_library)(void);
    void *(*assert_resource)(ZUV_MonitoringClass *self, DDS_UnsignedLong *concurrency_index, const DDS_GUID_t *guid,
                             DDS_UnsignedLong resource_class, const char *name, void *entity, void *parent,
                             const ZUV_MonitoringResourceForwarder *forwarder);  /* optional */
    void (*delete_resource)(ZUV_MonitoringClass *self, void *resource);          /* optional */
    void (*delete_resource_children)(ZUV_MonitoringClass *self, void *resource); /* optional */
    DDS_Boolean (*push_event_metric)(ZUV_MonitoringClass *self, void *metric_group, void *resource,
                                     DDS_UnsignedLong metric_group_index);      /* optional */
    DDS_Boolean (*notify_logging_collection_change)(ZUV_MonitoringClass *self); /* optional */
    void *reserved;
    DDS_Boolean (*dispatch_command)(ZUV_MonitoringClass *self, const void *request, const struct DDS_SampleInfo *info);
    DDS_Boolean (*pause_resource_metrics)(ZUV_MonitoringClass *self, void *resource);          /* optional */
    DDS_Boolean (*pause_resource_children_metrics)(ZUV_MonitoringClass *self, void *resource); /* optional */
    DDS_Boolean (*resume_resource_metrics)(ZUV_MonitoringClass *self, void *resource);         /* optional */
    DDS_Boolean (*post_log_message)(ZUV_MonitoringClass *self, const char *text, int level, unsigned int message_id,
                                    const DDS_Duration_t *timestamp, int flag, void *pointer, int value,
                                    DDS_UnsignedLong queue_index); /* optional */
};

typedef ZUV_MonitoringClass *(*ZUV_MonitoringCreateClassFunction)(void *factory,
                                                                  const ZUV_MonitoringProperty_t *property);
typedef DDS_Boolean (*ZUV_MonitoringUserResourcesFunction)(ZUV_MonitoringClass *monitoring_class);

/* ---- Globals and locks --------------------------------------------------- */

typedef struct ZUV_MonitoringGlobalsConcurrency {
    struct ZUVOsapiSemaphore **mutexes;
    DDS_UnsignedLong count;
} ZUV_MonitoringGlobalsConcurrency;

typedef struct ZUV_MonitoringGlobals {
    ZUV_MonitoringCreateClassFunction createClass; /* registered by the library's entry */
    struct ZUVOsapiLibrary *library;               /* opened by enable, or null */
    ZUV_MonitoringClass *monitoringClass;          /* non-null exactly while enabled */
    struct ZUVOsapiSemaphore *mainMutex;
    ZUV_MonitoringGlobalsConcurrency eventConcurrency;
    ZUV_MonitoringGlobalsConcurrency loggingConcurrency;
    DDS_UnsignedLongLong generation; /* advanced at every enable */
    struct ZUVClock *clock;
    struct ZUVOsapiThreadTssFactory *tssFactory;
    unsigned int inEnableTssKey;
} ZUV_MonitoringGlobals;

/* Lock results. */
#define ZUV_MONITORING_LOCK_OK       0
#define ZUV_MONITORING_LOCK_ERROR    1
#define ZUV_MONITORING_LOCK_DISABLED 2
#define ZUV_MONITORING_LOCK_TIMEOUT  3
/* Lock kinds. */
#define ZUV_MONITORING_LOCK_KIND_MAIN    0
#define ZUV_MONITORING_LOCK_KIND_EVENT   1
#define ZUV_MONITORING_LOCK_KIND_LOGGING 2

DDS_DLLEXPORT DDS_Boolean ZUV_MonitoringGlobals_initialize(ZUV_MonitoringGlobals *self, struct ZUVClock *clock,
                                                           struct ZUVOsapiThreadTssFactory *tssFactory);
DDS_DLLEXPORT void ZUV_MonitoringGlobals_finalize(ZUV_MonitoringGlobals *self);
DDS_DLLEXPORT ZUV_MonitoringGlobals *ZUV_MonitoringGlobals_get_instance(void);
DDS_DLLEXPORT DDS_Boolean ZUV_MonitoringGlobalsConcurrency_initialize(ZUV_MonitoringGlobalsConcurrency *self,
                                                                      DDS_UnsignedLong level);
DDS_DLLEXPORT void ZUV_MonitoringGlobalsConcurrency_finalize(ZUV_MonitoringGlobalsConcurrency *self);

/* timeout: null waits for ever (honoured for the main mutex only).
 * Results 0 ok, 1 error, 2 disabled, 3 timeout. */
DDS_DLLEXPORT int ZUV_Monitoring_lockI(int kind, int index, DDS_Boolean checkEnabled, DDS_Boolean logDisabled,
                                       const DDS_Duration_t *timeout);
DDS_DLLEXPORT int ZUV_Monitoring_unlockI(int kind, int index, DDS_Boolean checkEnabled);

/* factory: a DDS_DomainParticipantFactory. */
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_enable(void *factory);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_enable_with_property(void *factory, const ZUV_MonitoringProperty_t *property,
                                                              ZUV_MonitoringUserResourcesFunction userResources);
DDS_DLLEXPORT void ZUV_Monitoring_disable(void);
/* Disables only when factory is null or owns the installed class. */
DDS_DLLEXPORT void ZUV_Monitoring_disableI(void *factory);

/* ---- Resources, events, logs and commands -------------------------------- */

/* Nil on failure. */
DDS_DLLEXPORT ZUV_MonitoringResourceHandle ZUV_Monitoring_assert_resource(
    const DDS_GUID_t *guid, DDS_UnsignedLong resourceClass, const char *name, void *entity,
    const ZUV_MonitoringResourceForwarder *forwarder, ZUV_MonitoringResourceHandle parent, DDS_Boolean alreadyLocked);
DDS_DLLEXPORT void ZUV_Monitoring_delete_resource(int alreadyLocked, const ZUV_MonitoringResourceHandle *handle);
DDS_DLLEXPORT void ZUV_Monitoring_delete_resource_children(int alreadyLocked,
                                                           const ZUV_MonitoringResourceHandle *handle);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_pause_resource_metrics(int alreadyLocked,
                                                                const ZUV_MonitoringResourceHandle *handle);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_pause_resource_children_metrics(const ZUV_MonitoringResourceHandle *handle);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_resume_resource_metrics(const ZUV_MonitoringResourceHandle *handle);
DDS_DLLEXPORT DDS_Boolean ZUV_MonitoringResourceHandle_is_nil(const ZUV_MonitoringResourceHandle *handle);
/* Not nil and made under the current generation. */
DDS_DLLEXPORT DDS_Boolean ZUV_MonitoringResourceHandle_is_usable(const ZUV_MonitoringResourceHandle *handle);

/* The core's event hook while monitoring is on: status is the core's copy
 * of a topic, writer or reader status, core the core's topic, writer or
 * reader, group the status's metric group index. */
DDS_DLLEXPORT void ZUV_Monitoring_pushEventMetricToDds(const void *status, void *core, DDS_UnsignedLong resourceClass,
                                                       DDS_UnsignedLong group);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_push_event_metric(void *metric_group, DDS_UnsignedLong metric_group_index,
                                                           ZUV_MonitoringResourceHandle handle);
DDS_DLLEXPORT void ZUV_Monitoring_post_log_message(const char *text, int level, unsigned int messageId,
                                                   const DDS_Duration_t *timestamp, int flag, void *pointer, int value);
DDS_DLLEXPORT void ZUV_Monitoring_notify_logging_collection_change(void);
DDS_DLLEXPORT DDS_Boolean ZUV_Monitoring_dispatch_command(const void *request, const struct DDS_SampleInfo *info);

DDS_C_END_DECLS

#endif

/* The monitoring policy of the participant factory: whether telemetry is
 * on, how it is distributed (a dedicated participant, event, periodic and
 * logging writers with their threads) and which metrics and log levels
 * are sent. */
#ifndef DDS_C_MONITORING_POLICY_H
#define DDS_C_MONITORING_POLICY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_thread_settings.h"

/* Declares the value records that hold a participant factory's monitoring settings, together with
   their static defaults, value operations and XML save functions. The policy embeds its
   distribution and telemetry parts by value, and those embed smaller records in turn, so one
   policy object carries the whole tree, with strings and sequences hanging off it. Defaults are
   built the same way: the initializer macro of each outer record expands those of the records
   inside it. Saving compares a record with a base and writes the differences, so a profile can be
   stored relative to another. */
DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

/* Holds a string pointer and a sequence, so a plain struct assignment would leave two records
   sharing the same profile name; the copy operation is the way to duplicate it. */
typedef struct DDS_MonitoringDedicatedParticipantSettings {
    DDS_Boolean enable;                 /* TRUE */
    DDS_Long domain_id;                 /* 2 */
    char *participant_qos_profile_name; /* null */
    struct DDS_StringSeq collector_initial_peers;
} DDS_MonitoringDedicatedParticipantSettings;

typedef struct DDS_MonitoringEventDistributionSettings {
    /* The default of 5 lies inside the allowed 1 to 100; a zero-filled record would fall outside
       it, so start from the initializer or the initialize function. */
    DDS_UnsignedLong concurrency_level; /* 1 to 100; 5 */
    char *datawriter_qos_profile_name;
    DDS_ThreadSettings_t thread;
    DDS_Duration_t publication_period; /* 1 s */
} DDS_MonitoringEventDistributionSettings;

/* Unlike the event and logging records, it has no concurrency level, and its interval is a polling
   period rather than a publication period. */
typedef struct DDS_MonitoringPeriodicDistributionSettings {
    char *datawriter_qos_profile_name;
    DDS_ThreadSettings_t thread;
    DDS_Duration_t polling_period; /* 5 s */
} DDS_MonitoringPeriodicDistributionSettings;

typedef struct DDS_MonitoringLoggingDistributionSettings {
    DDS_UnsignedLong concurrency_level;   /* 1 to 100; 5 */
    /* Sits directly after concurrency_level with the same type, so swapping the two values in a
       positional initializer compiles silently and yields a concurrency of 128, beyond its limit
       of 100. */
    DDS_UnsignedLong max_historical_logs; /* 128 */
    char *datawriter_qos_profile_name;
    DDS_ThreadSettings_t thread;
    DDS_Duration_t publication_period; /* 1 s */
} DDS_MonitoringLoggingDistributionSettings;

typedef struct DDS_MonitoringDistributionSettings {
    DDS_MonitoringDedicatedParticipantSettings dedicated_participant;
    char *publisher_qos_profile_name;
    DDS_MonitoringEventDistributionSettings event_settings;
    DDS_MonitoringPeriodicDistributionSettings periodic_settings;
    DDS_MonitoringLoggingDistributionSettings logging_settings;
} DDS_MonitoringDistributionSettings;

/* Syslog levels: 0 SILENT, 1 EMERGENCY, 3 ALERT, 7 CRITICAL, 15 ERROR,
 * 31 WARNING, 63 NOTICE, 127 INFORMATIONAL, 255 DEBUG. */
typedef struct DDS_MonitoringLoggingForwardingSettings {
    /* Each level above SILENT is one less than a power of two, so a more verbose level contains
       the bits of the more severe ones: WARNING is 31, and 31 & 15 gives 15, which is ERROR. A
       value between the listed ones, such as 32, has no name and makes the policy's save fail. */
    DDS_Long middleware_forwarding_level;     /* 31 */
    DDS_Long security_event_forwarding_level; /* 31 */
    DDS_Long service_forwarding_level;        /* 31 */
    DDS_Long user_forwarding_level;           /* 31 */
} DDS_MonitoringLoggingForwardingSettings;

typedef struct DDS_MonitoringMetricSelection {
    char *resource_selection;
    struct DDS_StringSeq enabled_metrics_selection;
    struct DDS_StringSeq disabled_metrics_selection;
} DDS_MonitoringMetricSelection;

/* Must come after the element type and before DDS_MonitoringTelemetryData, which embeds the
   sequence by value and therefore needs its complete type. */
DDS_SEQUENCE_DECLARE(DDS_MonitoringMetricSelectionSeq, DDS_MonitoringMetricSelection);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_MonitoringMetricSelectionSeq);

typedef struct DDS_MonitoringTelemetryData {
    struct DDS_MonitoringMetricSelectionSeq metrics;
    DDS_MonitoringLoggingForwardingSettings logs;
} DDS_MonitoringTelemetryData;

/* Monitoring is off by default although the nested dedicated participant is enabled by default;
   the two switches are separate fields. */
typedef struct DDS_MonitoringQosPolicy {
    DDS_Boolean enable; /* FALSE */
    char *application_name;
    DDS_MonitoringDistributionSettings distribution_settings;
    DDS_MonitoringTelemetryData telemetry_data;
} DDS_MonitoringQosPolicy;

/* Static forms of the defaults. */
#define DDS_MonitoringDedicatedParticipantSettings_INITIALIZER \
    { DDS_BOOLEAN_TRUE, 2, NULL, DDS_SEQUENCE_INITIALIZER }
/* Values are positional, here concurrency, profile name, thread, then a period of 1 second and 0
   nanoseconds. Reordering or inserting a field in the struct requires the same change here. */
#define DDS_MonitoringEventDistributionSettings_INITIALIZER   \
    {                                                         \
        5u, NULL, DDS_ThreadSettings_t_INITIALIZER, { 1, 0u } \
    }
/* Begins with the null profile name because this record has no leading count; the period is 5
   seconds and 0 nanoseconds. */
#define DDS_MonitoringPeriodicDistributionSettings_INITIALIZER \
    {                                                          \
        NULL, DDS_ThreadSettings_t_INITIALIZER, { 5, 0u }      \
    }
#define DDS_MonitoringLoggingDistributionSettings_INITIALIZER       \
    {                                                               \
        5u, 128u, NULL, DDS_ThreadSettings_t_INITIALIZER, { 1, 0u } \
    }
/* The lone NULL is publisher_qos_profile_name, which stands between the dedicated participant and
   the event settings in the struct. */
#define DDS_MonitoringDistributionSettings_INITIALIZER                \
    {                                                                 \
        DDS_MonitoringDedicatedParticipantSettings_INITIALIZER, NULL, \
            DDS_MonitoringEventDistributionSettings_INITIALIZER,      \
            DDS_MonitoringPeriodicDistributionSettings_INITIALIZER,   \
            DDS_MonitoringLoggingDistributionSettings_INITIALIZER     \
    }
#define DDS_MonitoringLoggingForwardingSettings_INITIALIZER \
    { 31, 31, 31, 31 }
#define DDS_MonitoringTelemetryData_INITIALIZER \
    { DDS_SEQUENCE_INITIALIZER, DDS_MonitoringLoggingForwardingSettings_INITIALIZER }
/* Expands to nested braces only, so it can initialize objects with static storage as well as
   locals. */
#define DDS_MonitoringQosPolicy_INITIALIZER \
    { DDS_BOOLEAN_FALSE, NULL, DDS_MonitoringDistributionSettings_INITIALIZER, DDS_MonitoringTelemetryData_INITIALIZER }

/* Const and shared by its users; take a modifiable policy from it through the copy operation
   rather than by casting or assigning the struct. */
extern DDS_DLLEXPORT const DDS_MonitoringQosPolicy DDS_MONITORING_QOS_POLICY_DEFAULT;

/* initialize / finalize / copy / equals of every record. */
#define DDS_MONITORING_RECORD_OPERATIONS(T)            \
    DDS_DLLEXPORT void T##_initialize(T *self);        \
    DDS_DLLEXPORT void T##_finalize(T *self);          \
    DDS_DLLEXPORT T *T##_copy(T *self, const T *from); \
    DDS_DLLEXPORT DDS_Boolean T##_equals(const T *left, const T *right)

/* Token pasting turns the type name into four prototypes, for example
   DDS_MonitoringQosPolicy_copy. The macro leaves the last prototype without its semicolon, so each
   use supplies it. */
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringQosPolicy);
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringDistributionSettings);
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringDedicatedParticipantSettings);
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringEventDistributionSettings);
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringPeriodicDistributionSettings);
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringLoggingDistributionSettings);
DDS_MONITORING_RECORD_OPERATIONS(DDS_MonitoringTelemetryData);

/* Written out instead of using the macro because initialize and copy return a DDS_Boolean here,
   where the macro's versions return void and a pointer; callers should check the result. */
DDS_DLLEXPORT DDS_Boolean DDS_MonitoringMetricSelection_initialize(DDS_MonitoringMetricSelection *self);
DDS_DLLEXPORT void DDS_MonitoringMetricSelection_finalize(DDS_MonitoringMetricSelection *self);
DDS_DLLEXPORT DDS_Boolean DDS_MonitoringMetricSelection_copy(DDS_MonitoringMetricSelection *self,
                                                             const DDS_MonitoringMetricSelection *from);
DDS_DLLEXPORT DDS_Boolean DDS_MonitoringMetricSelection_equals(const DDS_MonitoringMetricSelection *left,
                                                               const DDS_MonitoringMetricSelection *right);
/* The record is four plain integers with no pointers, so struct assignment copies it completely
   and there is nothing to finalize. */
DDS_DLLEXPORT DDS_Boolean DDS_MonitoringLoggingForwardingSettings_equals(
    const DDS_MonitoringLoggingForwardingSettings *left, const DDS_MonitoringLoggingForwardingSettings *right);

/* With copy_metrics FALSE the destination keeps its metric selections. */
DDS_DLLEXPORT DDS_MonitoringQosPolicy *DDS_MonitoringQosPolicy_copyI(DDS_MonitoringQosPolicy *self,
                                                                     const DDS_MonitoringQosPolicy *from,
                                                                     DDS_Boolean copy_metrics);
/* Takes a const record, so it reports a verdict and does not clamp values into range; distribution
   settings can be checked without a surrounding policy. */
DDS_DLLEXPORT DDS_Boolean
DDS_MonitoringDistributionSettings_is_consistent(const DDS_MonitoringDistributionSettings *self);
DDS_DLLEXPORT DDS_Boolean DDS_MonitoringQosPolicy_is_consistent(const DDS_MonitoringQosPolicy *self);

/* Element "monitoring" with what differs from base (everything without a
 * base); nothing when base is given and equal.  print_private is handed
 * to the thread settings.  A forwarding level without a name fails the
 * save (the context's error flag is set). */
DDS_DLLEXPORT void DDS_MonitoringQosPolicy_save(const DDS_MonitoringQosPolicy *self,
                                                const DDS_MonitoringQosPolicy *base, DDS_Boolean print_private,
                                                struct ZUVXMLSaveContext *context);
/* Has no print_private parameter, since telemetry data contains no thread settings to pass it to. */
DDS_DLLEXPORT void DDS_MonitoringTelemetryData_save(const DDS_MonitoringTelemetryData *self,
                                                    const DDS_MonitoringTelemetryData *base,
                                                    struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif

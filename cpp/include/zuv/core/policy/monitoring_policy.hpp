// The factory's monitoring policy: whether the application publishes its
// monitoring data, how that data is distributed and which telemetry is
// collected.  Each class is its C record and nothing else.
#ifndef ZUV_CORE_POLICY_MONITORING_POLICY_HPP
#define ZUV_CORE_POLICY_MONITORING_POLICY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"
#include "zuv/core/policy/extension_policy_kind.hpp"
#include "zuv/core/thread_settings.hpp"

namespace zuv {
namespace core {

// Presents the C monitoring policy as a tree of value classes, each stored as its C record and
// edited through accessors that the ZUV_NATIVE_ macros generate. policy::Monitoring is the root:
// distribution_settings holds the participant and the event, periodic and logging settings, and
// telemetry_data holds metric selections and log forwarding levels. This macro forms the adapter a
// class needs by pasting _initialize, _finalize, _copy and _equals onto the C record's name, so
// all four functions must exist under those names. Nested classes come before the classes that
// embed them, because the accessors name them as types.
#define ZUV_MONITORING_ADAPTER(NAME, RECORD) \
    using NAME##Adapter = RecordAdapter<RECORD, RECORD##_initialize, RECORD##_finalize, RECORD##_copy, RECORD##_equals>

// Declares MonitoringDedicatedParticipantSettingsAdapter, a RecordAdapter over the C record and
// its four functions. The macro leaves out the final semicolon, so each use supplies it.
ZUV_MONITORING_ADAPTER(MonitoringDedicatedParticipantSettings, DDS_MonitoringDedicatedParticipantSettings);

// The participant, apart from the application's, that publishes the data.
class MonitoringDedicatedParticipantSettings : public NativeValue<MonitoringDedicatedParticipantSettingsAdapter> {
public:
    // No default is written in C++: the starting values are those of the adapter's initialize
    // function, so a changed C default needs no edit here.
    MonitoringDedicatedParticipantSettings() = default;
    ZUV_NATIVE_BOOL(MonitoringDedicatedParticipantSettings, enable)
    ZUV_NATIVE_INT(MonitoringDedicatedParticipantSettings, domain_id)
    ZUV_NATIVE_OPTIONAL_STRING(MonitoringDedicatedParticipantSettings, participant_qos_profile_name)
    ZUV_NATIVE_STRING_LIST(MonitoringDedicatedParticipantSettings, collector_initial_peers)
};

ZUV_MONITORING_ADAPTER(MonitoringEventDistributionSettings, DDS_MonitoringEventDistributionSettings);

// Shares the profile name and thread with the periodic settings, but adds a concurrency_level and
// is timed by publication_period.
class MonitoringEventDistributionSettings : public NativeValue<MonitoringEventDistributionSettingsAdapter> {
public:
    MonitoringEventDistributionSettings() = default;
    ZUV_NATIVE_UINT(MonitoringEventDistributionSettings, concurrency_level)
    ZUV_NATIVE_OPTIONAL_STRING(MonitoringEventDistributionSettings, datawriter_qos_profile_name)
    ZUV_NATIVE_RECORD(MonitoringEventDistributionSettings, thread, ThreadSettings)
    ZUV_NATIVE_DURATION(MonitoringEventDistributionSettings, publication_period)
};

ZUV_MONITORING_ADAPTER(MonitoringPeriodicDistributionSettings, DDS_MonitoringPeriodicDistributionSettings);

// Has polling_period where the event and logging settings have publication_period, and no
// concurrency_level.
class MonitoringPeriodicDistributionSettings : public NativeValue<MonitoringPeriodicDistributionSettingsAdapter> {
public:
    MonitoringPeriodicDistributionSettings() = default;
    ZUV_NATIVE_OPTIONAL_STRING(MonitoringPeriodicDistributionSettings, datawriter_qos_profile_name)
    ZUV_NATIVE_RECORD(MonitoringPeriodicDistributionSettings, thread, ThreadSettings)
    ZUV_NATIVE_DURATION(MonitoringPeriodicDistributionSettings, polling_period)
};

ZUV_MONITORING_ADAPTER(MonitoringLoggingDistributionSettings, DDS_MonitoringLoggingDistributionSettings);

// The same fields as the event settings plus max_historical_logs.
class MonitoringLoggingDistributionSettings : public NativeValue<MonitoringLoggingDistributionSettingsAdapter> {
public:
    MonitoringLoggingDistributionSettings() = default;
    ZUV_NATIVE_UINT(MonitoringLoggingDistributionSettings, concurrency_level)
    ZUV_NATIVE_UINT(MonitoringLoggingDistributionSettings, max_historical_logs)
    ZUV_NATIVE_OPTIONAL_STRING(MonitoringLoggingDistributionSettings, datawriter_qos_profile_name)
    ZUV_NATIVE_RECORD(MonitoringLoggingDistributionSettings, thread, ThreadSettings)
    ZUV_NATIVE_DURATION(MonitoringLoggingDistributionSettings, publication_period)
};

ZUV_MONITORING_ADAPTER(MonitoringDistributionSettings, DDS_MonitoringDistributionSettings);

// Gathers the three distribution paths. Each path has its own thread, writer profile and period,
// so tuning one leaves the others as they were; the dedicated participant and the publisher
// profile stand once for all three.
class MonitoringDistributionSettings : public NativeValue<MonitoringDistributionSettingsAdapter> {
public:
    MonitoringDistributionSettings() = default;
    ZUV_NATIVE_RECORD(MonitoringDistributionSettings, dedicated_participant, MonitoringDedicatedParticipantSettings)
    ZUV_NATIVE_OPTIONAL_STRING(MonitoringDistributionSettings, publisher_qos_profile_name)
    ZUV_NATIVE_RECORD(MonitoringDistributionSettings, event_settings, MonitoringEventDistributionSettings)
    ZUV_NATIVE_RECORD(MonitoringDistributionSettings, periodic_settings, MonitoringPeriodicDistributionSettings)
    ZUV_NATIVE_RECORD(MonitoringDistributionSettings, logging_settings, MonitoringLoggingDistributionSettings)
};

namespace detail {
// Every level at the C default.
inline void initialize_logging_forwarding(DDS_MonitoringLoggingForwardingSettings *self) {
    *self = DDS_MonitoringLoggingForwardingSettings DDS_MonitoringLoggingForwardingSettings_INITIALIZER;
}
}  // namespace detail

using MonitoringLoggingForwardingSettingsAdapter =
    RecordAdapter<DDS_MonitoringLoggingForwardingSettings, detail::initialize_logging_forwarding, nullptr, nullptr,
                  DDS_MonitoringLoggingForwardingSettings_equals>;

// The lowest level of each origin's log messages that is forwarded.
class MonitoringLoggingForwardingSettings : public NativeValue<MonitoringLoggingForwardingSettingsAdapter> {
public:
    MonitoringLoggingForwardingSettings() = default;

// Generates a getter and a chainable setter for one C field, whose name must be exactly NAME. The
// field is a plain number in the record: the getter casts it to the enumeration, from which the
// SyslogVerbosity is built, and the setter stores underlying(). Setting WARNING thus stores
// QOLV_CONFIG_SYSLOG_LEVEL_WARNING.
#define ZUV_FORWARDING_LEVEL(NAME)                                                                            \
    config::SyslogVerbosity NAME() const { return static_cast<config::SyslogVerbosity::type>(native_.NAME); } \
    MonitoringLoggingForwardingSettings &NAME(const config::SyslogVerbosity &level) {                         \
        native_.NAME = level.underlying();                                                                    \
        return *this;                                                                                         \
    }
    // One level for each origin, held in separate fields, so lowering the threshold for user
    // messages does not let more middleware messages through.
    ZUV_FORWARDING_LEVEL(middleware_forwarding_level)
    ZUV_FORWARDING_LEVEL(security_event_forwarding_level)
    ZUV_FORWARDING_LEVEL(service_forwarding_level)
    ZUV_FORWARDING_LEVEL(user_forwarding_level)
#undef ZUV_FORWARDING_LEVEL
};

using MonitoringMetricSelectionAdapter =
    RecordAdapter<DDS_MonitoringMetricSelection, DDS_MonitoringMetricSelection_initialize,
                  DDS_MonitoringMetricSelection_finalize, DDS_MonitoringMetricSelection_copy,
                  DDS_MonitoringMetricSelection_equals>;

// Which metrics of the resources a selection names are collected.
class MonitoringMetricSelection : public NativeValue<MonitoringMetricSelectionAdapter> {
public:
    MonitoringMetricSelection() = default;
    ZUV_NATIVE_STRING(MonitoringMetricSelection, resource_selection)
    ZUV_NATIVE_STRING_LIST(MonitoringMetricSelection, enabled_metrics_selection)
    ZUV_NATIVE_STRING_LIST(MonitoringMetricSelection, disabled_metrics_selection)
};

ZUV_MONITORING_ADAPTER(MonitoringTelemetryData, DDS_MonitoringTelemetryData);

class MonitoringTelemetryData : public NativeValue<MonitoringTelemetryDataAdapter> {
public:
    MonitoringTelemetryData() = default;
    // Copies, in order; empty without a buffer.
    std::vector<MonitoringMetricSelection> metrics() const;
    // The getter returns a new vector, so editing its elements leaves this record as it was. To
    // change one selection, read the vector, edit the element and pass the whole vector back here.
    MonitoringTelemetryData &metrics(const std::vector<MonitoringMetricSelection> &metrics);
    ZUV_NATIVE_RECORD(MonitoringTelemetryData, logs, MonitoringLoggingForwardingSettings)
};

namespace policy {

// The policy's class name and its C record differ by more than the DDS_ prefix, which is why the
// macro takes both names. The alias lands in namespace policy, while RecordAdapter is found by
// lookup in the enclosing namespaces.
ZUV_MONITORING_ADAPTER(Monitoring, DDS_MonitoringQosPolicy);

// Off by default.
class Monitoring : public NativeValue<MonitoringAdapter> {
public:
    Monitoring() = default;
    // Distinct from the enable of the dedicated participant, which is a field of a nested record;
    // setting one does not set the other.
    ZUV_NATIVE_BOOL(Monitoring, enable)
    ZUV_NATIVE_OPTIONAL_STRING(Monitoring, application_name)
    ZUV_NATIVE_RECORD(Monitoring, distribution_settings, MonitoringDistributionSettings)
    ZUV_NATIVE_RECORD(Monitoring, telemetry_data, MonitoringTelemetryData)
};

}  // namespace policy

#undef ZUV_MONITORING_ADAPTER

}  // namespace core
}  // namespace zuv

#endif

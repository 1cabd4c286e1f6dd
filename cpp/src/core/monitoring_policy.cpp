// The monitoring telemetry's list of metric selections.
#include "zuv/core/policy/monitoring_policy.hpp"

#include "core/record_sequences.hpp"

namespace zuv::core {

// Copies the metric selections out of the C telemetry record as a vector and assigns them back,
// with getter and setter naming the same sequence type and field.
std::vector<MonitoringMetricSelection> MonitoringTelemetryData::metrics() const {
    return QOLV_RECORDS_OF(MonitoringMetricSelection, DDS_MonitoringMetricSelectionSeq, native_.metrics);
}

MonitoringTelemetryData &MonitoringTelemetryData::metrics(const std::vector<MonitoringMetricSelection> &metrics) {
    QOLV_ASSIGN_RECORDS(MonitoringMetricSelection, DDS_MonitoringMetricSelectionSeq, native_.metrics, metrics);
    return *this;
}

}  // namespace zuv::core

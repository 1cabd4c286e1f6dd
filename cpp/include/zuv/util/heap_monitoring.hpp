// Heap monitoring: live blocks and octets per type name, written to a file
// on demand.  Every operation reports failure by returning false.
#ifndef ZUV_UTIL_HEAP_MONITORING_HPP
#define ZUV_UTIL_HEAP_MONITORING_HPP

#include <cstdint>
#include <string>

#include "dds/core/safe_enumeration.hpp"
#include "dds_c/dds_c_utility.h"

namespace zuv {
namespace util {
namespace heap_monitoring {

// Declares the heap monitoring switches and a parameter object that wraps the C library's own
// record. The enumerators take their values from the C constants, so setters and getters convert
// by plain casts without a mapping table, and native() can hand out the stored record as it is.
struct SnapshotOutputFormat_def {
    enum type : int32_t {
        STANDARD = QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_DEFAULT,
        COMPRESSED = QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_COMPACT
    };
};
using SnapshotOutputFormat = dds::core::safe_enum<SnapshotOutputFormat_def>;

struct SnapshotContentFormat_def {
    enum type : int32_t {
        DEFAULT = QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_DEFAULT,
        TOTAL_ONLY = QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_TOTAL_ONLY
    };
};
using SnapshotContentFormat = dds::core::safe_enum<SnapshotContentFormat_def>;

// The C record.
class HeapMonitoringParams {
public:
    // Starts with the C default constants, the same values as STANDARD and DEFAULT.
    HeapMonitoringParams()
        : native_{QOLV_HEAP_MONITORING_SNAPSHOT_OUTPUT_DEFAULT, QOLV_HEAP_MONITORING_SNAPSHOT_CONTENT_DEFAULT} {}
    // The braces fill the C record by position, so the output format has to stay its first field
    // and the content format its second.
    HeapMonitoringParams(SnapshotOutputFormat output_format, SnapshotContentFormat content_format)
        : native_{static_cast<QOLV_Utility_HeapMonitoringSnapshotOutputFormat>(output_format.underlying()),
                  static_cast<QOLV_Utility_HeapMonitoringSnapshotContentFormat>(content_format.underlying())} {}

    SnapshotOutputFormat snapshot_output_format() const {
        // The cast checks nothing; it relies on native_ being written only by the constructors and
        // setters of this class.
        return static_cast<SnapshotOutputFormat::type>(native_.snapshot_output_format);
    }
    // Returns the object itself, so setters can be chained, as in
    // params.snapshot_output_format(a).snapshot_content_format(b).
    HeapMonitoringParams &snapshot_output_format(SnapshotOutputFormat format) {
        native_.snapshot_output_format =
            static_cast<QOLV_Utility_HeapMonitoringSnapshotOutputFormat>(format.underlying());
        return *this;
    }
    SnapshotContentFormat snapshot_content_format() const {
        return static_cast<SnapshotContentFormat::type>(native_.snapshot_content_format);
    }
    HeapMonitoringParams &snapshot_content_format(SnapshotContentFormat format) {
        native_.snapshot_content_format =
            static_cast<QOLV_Utility_HeapMonitoringSnapshotContentFormat>(format.underlying());
        return *this;
    }

    // A reference into this object: it ends with the object, and later setter calls show through
    // it.
    const QOLV_Utility_HeapMonitoringParams_t &native() const { return native_; }

private:
    QOLV_Utility_HeapMonitoringParams_t native_;
};

bool enable();
bool enable(const HeapMonitoringParams &params);
void disable();
bool pause();
bool resume();
bool take_snapshot(const std::string &file_name, bool print_details);

}  // namespace heap_monitoring
}  // namespace util
}  // namespace zuv

#endif

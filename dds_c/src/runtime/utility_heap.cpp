// Heap monitoring and snapshots for applications, the function-history
// switch (not available), and the console set-up for log output.
#include <cstring>

#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_utility.h"
#include "qolvcore/log_console.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_heap_monitoring.h"
#include "qolvcore/vers.h"
#include "runtime/log_private.h"

// Checks and converts the application's arguments, passes them to the core's heap functions and
// turns their int results into DDS booleans. Nothing is kept here between calls; whether
// monitoring is on or paused is left to the core.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

// Any non-zero core result becomes true, so 1 and -1 both give DDS_BOOLEAN_TRUE.
DDS_Boolean toBoolean(int value) { return value != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

}  // namespace

extern "C" {

DDS_Boolean QOLV_Utility_take_heap_snapshot(const char *filename, DDS_Boolean print_details) {
    const char *method = "QOLV_Utility_take_heap_snapshot";
    if (filename == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "filename");
        return DDS_BOOLEAN_FALSE;
    }
    char header[512];
    // The size passed is 511, one less than the buffer. A negative result ends the call before the
    // snapshot, so none is requested without its version header.
    if (ZUVOsapiUtility_snprintf(header, sizeof(header) - 1, "Product Version: %s",
                                 VERSLibraryVersion_getBuildNumberString()) < 0) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "heap snapshot header");
        return DDS_BOOLEAN_FALSE;
    }
    // Any non-zero print_details reaches the core as exactly 1.
    return toBoolean(ZUVOsapiHeap_snapshot(filename, print_details ? 1 : 0, header));
}

DDS_Boolean QOLV_Utility_enable_heap_monitoring(void) { return toBoolean(ZUVOsapiHeap_enableMonitoring()); }

DDS_Boolean QOLV_Utility_enable_heap_monitoring_w_params(const QOLV_Utility_HeapMonitoringParams_t *params) {
    if (params == nullptr) {
        DDSLog_exception(SUBMODULE, "QOLV_Utility_enable_heap_monitoring_w_params", DDS_LOG_BAD_PARAMETER_s, "params");
        return DDS_BOOLEAN_FALSE;
    }
    // Read as plain integers: a C caller may store any value in the enums,
    // and the core refuses the ones it does not know.
    ZUVOsapiHeapMonitoringParams core{};
    // The copies below take their length from the core's fields, so an enum of another size would
    // copy the wrong number of bytes; this stops the build instead.
    static_assert(sizeof(params->snapshot_output_format) == sizeof(core.snapshotOutputFormat));
    std::memcpy(&core.snapshotOutputFormat, &params->snapshot_output_format, sizeof(core.snapshotOutputFormat));
    std::memcpy(&core.snapshotContentFormat, &params->snapshot_content_format, sizeof(core.snapshotContentFormat));
    return toBoolean(ZUVOsapiHeap_enableMonitoringWithParams(&core));
}

void QOLV_Utility_disable_heap_monitoring(void) { ZUVOsapiHeap_disableMonitoring(); }

DDS_Boolean QOLV_Utility_pause_heap_monitoring(void) { return toBoolean(ZUVOsapiHeap_pauseMonitoring()); }

DDS_Boolean QOLV_Utility_resume_heap_monitoring(void) { return toBoolean(ZUVOsapiHeap_resumeMonitoring()); }

DDS_Boolean QOLV_Utility_enable_function_history(void) { return QOLV_Config_Logger_enableFunctionHistory(); }

void DDS_DomainParticipantUtility_setup_consoleI(void) { ZUVLog_AllocateWindowsConsole(); }

}  // extern "C"

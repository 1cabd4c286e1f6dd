// Network-capture parameters: default, copy and conversion to and from the
// core's capture parameters.
#include "dds_c/dds_c_network_capture.h"

#include <cstring>

#include "dds_c/dds_c_sequence_util.h"
#include "qolvcore/netio_capture.h"
#include "qos/policy_convention.h"

using namespace qolv::qos;

extern "C" {

// Values are matched to fields by position, so a field added to or moved in the record needs its
// value moved here as well. Neighbouring numeric fields would otherwise swap values without a type
// error.
const QOLV_Utility_NetworkCaptureParams_t QOLV_UTILITY_NETWORK_CAPTURE_PARAMETERS_DEFAULT = {
    DDS_SEQUENCE_INITIALIZER,
    0,
    3,
    DDS_BOOLEAN_FALSE,
    {DDS_THREAD_SETTINGS_STDIO, DDS_THREAD_SETTINGS_PRIORITY_DEFAULT, -1, DDS_SEQUENCE_INITIALIZER,
     DDS_THREAD_SETTINGS_CPU_NO_ROTATION, 0},
    2097152,
};

// Overwrites whatever params held without releasing it. On a record already in use, call finalize
// first, or the buffers its sequences own are lost.
DDS_Boolean QOLV_Utility_NetworkCaptureParams_t_initialize(QOLV_Utility_NetworkCaptureParams_t *params) {
    if (params == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "params");
        return DDS_BOOLEAN_FALSE;
    }
    // The default's sequences are empty: the copy shares no buffer.
    *params = QOLV_UTILITY_NETWORK_CAPTURE_PARAMETERS_DEFAULT;
    return DDS_BOOLEAN_TRUE;
}

// Releases both nested resources even when the first one fails, and only then combines the two
// outcomes, so a failure on transports does not keep the thread settings from being finalized.
DDS_Boolean QOLV_Utility_NetworkCaptureParams_t_finalize(QOLV_Utility_NetworkCaptureParams_t *params) {
    if (params == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "params");
        return DDS_BOOLEAN_FALSE;
    }
    const bool transports = DDS_StringSeq_finalize(&params->transports) != DDS_BOOLEAN_FALSE;
    if (!transports) {
        QosLog_exception(DDS_LOG_SEQUENCE_NOT_OWNER);
    }
    // Asked before the thread settings are finalized, because afterwards the list no longer tells
    // the state it came in with. A maximum of 0 passes without an ownership question; a maximum of
    // 4 on a buffer the list does not own makes the result false.
    const bool cpus = DDS_LongSeq_get_maximum(&params->checkpoint_thread_settings.cpu_list) == 0 ||
                      DDS_LongSeq_has_ownership(&params->checkpoint_thread_settings.cpu_list);
    DDS_ThreadSettings_t_finalize(&params->checkpoint_thread_settings);
    return toBoolean(transports && cpus);
}

// Copies in field order and stops at the first failure, without rolling back. If transports fails,
// the fields after it keep their old values; if the thread settings fail, transports and the three
// plain fields are already new while frame_queue_size is still old.
QOLV_Utility_NetworkCaptureParams_t *QOLV_Utility_NetworkCaptureParams_t_copy(
    QOLV_Utility_NetworkCaptureParams_t *dst, const QOLV_Utility_NetworkCaptureParams_t *src) {
    if (dst == nullptr || src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, dst == nullptr ? "dst" : "src");
        return nullptr;
    }
    if (DDS_StringSeq_copy(&dst->transports, &src->transports) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "transports");
        return nullptr;
    }
    dst->dropped_content = src->dropped_content;
    dst->traffic = src->traffic;
    dst->parse_encrypted_content = src->parse_encrypted_content;
    if (DDS_ThreadSettings_t_copy(&dst->checkpoint_thread_settings, &src->checkpoint_thread_settings) == nullptr) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "checkpoint_thread_settings");
        return nullptr;
    }
    dst->frame_queue_size = src->frame_queue_size;
    return dst;
}

// Transports are converted first, so when they fail the other fields of core are untouched.
DDS_Boolean ZUVNetioCapParams_fromUtilityParams(ZUVNetioCapParams *core,
                                                const QOLV_Utility_NetworkCaptureParams_t *params) {
    if (core == nullptr || params == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, core == nullptr ? "core" : "params");
        return DDS_BOOLEAN_FALSE;
    }
    // The names are joined with commas into the fixed array inside core, whose size bounds the
    // write: "udpv4" and "shmem" become "udpv4,shmem".
    if (DDS_StringSeq_to_delimited_string(&params->transports, core->transports, sizeof(core->transports), ',') !=
        DDS_RETCODE_OK) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "StringSeq to delimited string");
        return DDS_BOOLEAN_FALSE;
    }
    core->droppedContent = params->dropped_content;
    core->traffic = params->traffic;
    // Folds whatever non-zero value the flag has into 1.
    core->parseEncryptedContent = params->parse_encrypted_content != DDS_BOOLEAN_FALSE ? 1 : 0;
    core->frameQueueSize = params->frame_queue_size;
    core->checkpointThreadMask = params->checkpoint_thread_settings.mask;
    core->checkpointThreadPriority = params->checkpoint_thread_settings.priority;
    core->checkpointThreadStackSize = params->checkpoint_thread_settings.stack_size;
    return DDS_BOOLEAN_TRUE;
}

// Reverse of the conversion above, splitting at the same comma. Of the thread settings it writes
// just mask, priority and stack size; cpu_list keeps what it held, so params must be initialized
// beforehand.
DDS_Boolean ZUVNetioCapParams_toUtilityParams(const ZUVNetioCapParams *core,
                                              QOLV_Utility_NetworkCaptureParams_t *params) {
    if (core == nullptr || params == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, core == nullptr ? "core" : "params");
        return DDS_BOOLEAN_FALSE;
    }
    // The field is the core's: never read past it, whatever it holds.
    if (std::memchr(core->transports, '\0', sizeof(core->transports)) == nullptr ||
        DDS_StringSeq_from_delimited_string(&params->transports, core->transports, ',') != DDS_RETCODE_OK) {
        QosLog_exception(DDS_LOG_COPY_FAILURE_s, "StringSeq from delimited string");
        return DDS_BOOLEAN_FALSE;
    }
    params->dropped_content = core->droppedContent;
    params->traffic = core->traffic;
    params->parse_encrypted_content = toBoolean(core->parseEncryptedContent != 0);
    params->frame_queue_size = core->frameQueueSize;
    params->checkpoint_thread_settings.mask = core->checkpointThreadMask;
    params->checkpoint_thread_settings.priority = core->checkpointThreadPriority;
    params->checkpoint_thread_settings.stack_size = core->checkpointThreadStackSize;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"

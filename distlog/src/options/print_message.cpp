// The logger's scale of levels and the printer of its diagnostics.
#include <cstdio>
#include <cstring>

#include "distlog/distlog_options.h"

namespace {

// Turns numeric log levels into short labels and prints one-line diagnostics on standard output.
// Both the printer and the translation into a caller's buffer take their label from levelText, so
// the two agree; a number outside the listed levels becomes "DL Silent" rather than an error. The
// small getters give C callers the level constants as function results.
const char *levelText(DDS_Long level) {
    switch (level) {
        case ZUV_DL_FATAL_LEVEL: return "DL Fatal";
        case ZUV_DL_SEVERE_LEVEL: return "DL Severe";
        case ZUV_DL_ERROR_LEVEL: return "DL Error";
        case ZUV_DL_WARNING_LEVEL: return "DL Warning";
        case ZUV_DL_NOTICE_LEVEL: return "DL Notice";
        case ZUV_DL_INFO_LEVEL: return "DL Info";
        case ZUV_DL_DEBUG_LEVEL: return "DL Debug";
        case ZUV_DL_TRACE_LEVEL: return "DL Trace";
        default: return "DL Silent";
    }
}

}  // namespace

extern "C" {

DDS_Long ZUV_DL_DistLogger_get_fatal_log_level(void) { return ZUV_DL_FATAL_LEVEL; }
DDS_Long ZUV_DL_DistLogger_get_error_log_level(void) { return ZUV_DL_ERROR_LEVEL; }
DDS_Long ZUV_DL_DistLogger_get_warning_log_level(void) { return ZUV_DL_WARNING_LEVEL; }
DDS_Long ZUV_DL_DistLogger_get_notice_log_level(void) { return ZUV_DL_NOTICE_LEVEL; }
DDS_Long ZUV_DL_DistLogger_get_info_log_level(void) { return ZUV_DL_INFO_LEVEL; }
DDS_Long ZUV_DL_DistLogger_get_debug_log_level(void) { return ZUV_DL_DEBUG_LEVEL; }

DDS_ReturnCode_t ZUV_DL_DistLogger_printMessage(const char *message, const char *operation, DDS_Long level) {
    static const char *const kSelf = "ZUV_DL_DistLogger_printMessage";
    if (message == nullptr || operation == nullptr) {
        std::printf("DL Error: %s: String passed as parameter is NULL.\n", kSelf);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The empty case must return before the last character is read: with length 0, length - 1
    // would wrap round to the largest size_t.
    const size_t length = std::strlen(message);
    if (length == 0) {
        std::printf("DL Error: %s: Message to print is empty.\n", kSelf);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Ends the output with a newline without doubling one: "full" and "full\n" from operation
    // "push" at the error level both print "DL Error: push: full" and one line end.
    const char *end = message[length - 1] == '\n' ? "" : "\n";
    std::printf("%s: %s: %s%s", levelText(level), operation, message, end);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t ZUV_DL_translateFromDLLogLevelToString(DDS_Long level, char *buffer) {
    if (buffer == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    // The buffer should have room for ZUV_DL_LEVEL_TEXT_MAX_LENGTH bytes, terminator included; a
    // longer label would be cut to fit.
    std::snprintf(buffer, ZUV_DL_LEVEL_TEXT_MAX_LENGTH, "%s", levelText(level));
    return DDS_RETCODE_OK;
}

}  // extern "C"

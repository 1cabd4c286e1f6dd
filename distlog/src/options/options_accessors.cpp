// The accessors of the options record.  Each checks the record first
// (getters give their error value, setters DDS_RETCODE_NO_DATA), then the
// value; strings are replaced by copies.
#include <cstring>

#include "common/diagnostics.h"
#include "dds_c/dds_c_string.h"

using zuv::dl::report;

namespace {

// Gives C callers guarded access, one field at a time, to an options record they hold. Every entry
// point runs missing, which reports a null record under the operation's name; setters that
// restrict their value answer a bad one through refused. Text setters share replaceText, which
// leaves an owned copy in the record, while text getters hand out that stored pointer itself.
// Apart from the thread settings, which are copied in place, a refused value leaves its field as
// it was. No lock is taken here, so threads sharing a record must order their calls themselves.
constexpr size_t kApplicationKindMax = 256;

// True means the caller has to stop: the null record is already reported and nothing may be read
// through the pointer. The getters rely on this in their conditional expressions, which touch the
// field only in the branch for false.
bool missing(const ZUV_DL_Options *options, const char *operation) {
    if (options != nullptr) return false;
    report(operation, "ZUV_DL_Options is null");
    return true;
}

// Hands rc back unchanged, so that a check can report and leave in one return statement.
DDS_ReturnCode_t refused(const char *operation, const char *message, DDS_ReturnCode_t rc) {
    report(operation, message);
    return rc;
}

// Replaces the string in slot by a copy of text (checked not null).
DDS_ReturnCode_t replaceText(char **slot, const char *text, const char *operation, const char *nullMessage,
                             const char *memoryMessage) {
    if (text == nullptr) return refused(operation, nullMessage, DDS_RETCODE_BAD_PARAMETER);
    // The copy comes before the free for two reasons. If it fails, the slot still holds its old
    // string; and text may be the very pointer in the slot, as when a getter's result is passed
    // back to its setter, so freeing first would mean copying released memory.
    char *copy = DDS_String_dup(text);
    if (copy == nullptr) return refused(operation, memoryMessage, DDS_RETCODE_ERROR);
    DDS_String_free(*slot);
    *slot = copy;
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// A null result means either no record, which is reported, or a record whose participant is null,
// which is not.
DDS_DomainParticipant *ZUV_DL_Options_getDomainParticipant(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getDomainParticipant") ? nullptr : options->participant;
}

DDS_ReturnCode_t ZUV_DL_Options_setDomainParticipant(ZUV_DL_Options *options, DDS_DomainParticipant *participant) {
    static const char *const kSelf = "ZUV_DL_Options_setDomainParticipant";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    if (participant == nullptr) return refused(kSelf, "domainParticipant is null", DDS_RETCODE_BAD_PARAMETER);
    // Only the pointer is stored, so the participant must stay alive for as long as it is used
    // through this record.
    options->participant = participant;
    return DDS_RETCODE_OK;
}

DDS_Boolean ZUV_DL_Options_isRemoteAdministrationEnabled(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_isRemoteAdministrationEnabled") ? DDS_BOOLEAN_FALSE
                                                                            : options->remote_administration_enabled;
}

DDS_ReturnCode_t ZUV_DL_Options_setRemoteAdministrationEnabled(ZUV_DL_Options *options, DDS_Boolean enabled) {
    if (missing(options, "ZUV_DL_Options_setRemoteAdministrationEnabled")) return DDS_RETCODE_NO_DATA;
    options->remote_administration_enabled = enabled;
    return DDS_RETCODE_OK;
}

// The error value -1 cannot be confused with a level stored by the setter, which refuses negative
// numbers.
DDS_Long ZUV_DL_Options_getFilterLevel(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getFilterLevel") ? -1 : options->filter_level;
}

DDS_ReturnCode_t ZUV_DL_Options_setFilterLevel(ZUV_DL_Options *options, DDS_Long level) {
    static const char *const kSelf = "ZUV_DL_Options_setFilterLevel";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    // Only the lower end is checked: 0 and 1000 are both stored, -1 is refused.
    if (level < 0) return refused(kSelf, "Filter Level must be positive or zero", DDS_RETCODE_BAD_PARAMETER);
    options->filter_level = level;
    return DDS_RETCODE_OK;
}

DDS_Long ZUV_DL_Options_getDomainId(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_hetDomainId") ? -1 : options->domain_id;
}

DDS_ReturnCode_t ZUV_DL_Options_setDomainId(ZUV_DL_Options *options, DDS_Long domain_id) {
    static const char *const kSelf = "ZUV_DL_Options_setDomainId";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    if (domain_id < 0) return refused(kSelf, "Domain Id must be positive or zero", DDS_RETCODE_BAD_PARAMETER);
    options->domain_id = domain_id;
    return DDS_RETCODE_OK;
}

// The string still belongs to the record: the caller must not free it, and the pointer dangles
// after the next successful ZUV_DL_Options_setQosLibrary.
const char *ZUV_DL_Options_getQosLibrary(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getQoSLibrary") ? nullptr : options->qos_library;
}

DDS_ReturnCode_t ZUV_DL_Options_setQosLibrary(ZUV_DL_Options *options, const char *library) {
    static const char *const kSelf = "ZUV_DL_Options_setQoSLibrary";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    return replaceText(&options->qos_library, library, kSelf, "QoS Library is NULL",
                       "Unable to allocate memory for qosLibrary");
}

const char *ZUV_DL_Options_getQosProfile(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getQoSProfile") ? nullptr : options->qos_profile;
}

DDS_ReturnCode_t ZUV_DL_Options_setQosProfile(ZUV_DL_Options *options, const char *profile) {
    static const char *const kSelf = "ZUV_DL_Options_setQoSProfile";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    return replaceText(&options->qos_profile, profile, kSelf, "QoS Profile is NULL",
                       "Unable to allocate memory for qosProfile");
}

DDS_Long ZUV_DL_Options_getQueueSize(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getQueueSize") ? -1 : options->queue_size;
}

DDS_ReturnCode_t ZUV_DL_Options_setQueueSize(ZUV_DL_Options *options, DDS_Long size) {
    static const char *const kSelf = "ZUV_DL_Options_setQueueSize";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    // Zero is refused here, unlike for the filter level and the domain id, because
    // ZUV_DL_MessageQueue_new makes no queue with a capacity below 1.
    if (size <= 0) return refused(kSelf, "Queue Size must be positive", DDS_RETCODE_BAD_PARAMETER);
    options->queue_size = size;
    return DDS_RETCODE_OK;
}

// Points into the record rather than at a copy, so it shows later changes by the setter and is
// valid only while the record exists.
const DDS_ThreadSettings_t *ZUV_DL_Options_getThreadSettings(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getThreadSettings") ? nullptr : &options->thread_settings;
}

DDS_ReturnCode_t ZUV_DL_Options_setThreadSettings(ZUV_DL_Options *options, const DDS_ThreadSettings_t *settings) {
    static const char *const kSelf = "ZUV_DL_Options_setThreadSettings";
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    // The null test must stay first, as it keeps the copy from being called without a source. Both
    // cases give DDS_RETCODE_ERROR, whereas a null participant or string gives
    // DDS_RETCODE_BAD_PARAMETER.
    if (settings == nullptr || DDS_ThreadSettings_t_copy(&options->thread_settings, settings) == nullptr) {
        return refused(kSelf, "couldn't copy thread settings", DDS_RETCODE_ERROR);
    }
    return DDS_RETCODE_OK;
}

const char *ZUV_DL_Options_getApplicationKind(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getApplicationKind") ? nullptr : options->application_kind;
}

DDS_ReturnCode_t ZUV_DL_Options_setApplicationKind(ZUV_DL_Options *options, const char *kind) {
    static const char *const kSelf = "ZUV_DL_Options_setApplicationKind";
    // The limit counts characters without the terminator: 256 pass, 257 are refused. This test
    // runs before the one for the record, so an overlong kind gives DDS_RETCODE_ERROR even when
    // options is null.
    if (kind != nullptr && std::strlen(kind) > kApplicationKindMax) {
        return refused(kSelf, "Application Kind exceeded the maximum size", DDS_RETCODE_ERROR);
    }
    if (missing(options, kSelf)) return DDS_RETCODE_NO_DATA;
    // A null kind skips the length test and is refused in this call, with
    // DDS_RETCODE_BAD_PARAMETER.
    return replaceText(&options->application_kind, kind, kSelf, "application kind is NULL",
                       "Unable to allocate memory for Application Kind");
}

DDS_Boolean ZUV_DL_Options_getEchoToStdout(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getEchoToStdout") ? DDS_BOOLEAN_FALSE : options->echo_to_stdout;
}

DDS_ReturnCode_t ZUV_DL_Options_setEchoToStdout(ZUV_DL_Options *options, DDS_Boolean echo) {
    if (missing(options, "ZUV_DL_Options_setEchoToStdout")) return DDS_RETCODE_NO_DATA;
    options->echo_to_stdout = echo;
    return DDS_RETCODE_OK;
}

DDS_Boolean ZUV_DL_Options_getLogInfrastructureMessages(const ZUV_DL_Options *options) {
    return missing(options, "ZUV_DL_Options_getLogInfrastructureMessages") ? DDS_BOOLEAN_FALSE
                                                                           : options->log_infrastructure_messages;
}

DDS_ReturnCode_t ZUV_DL_Options_setLogInfrastructureMessages(ZUV_DL_Options *options, DDS_Boolean log) {
    if (missing(options, "ZUV_DL_Options_setLogInfrastructureMessages")) return DDS_RETCODE_NO_DATA;
    options->log_infrastructure_messages = log;
    return DDS_RETCODE_OK;
}

}  // extern "C"

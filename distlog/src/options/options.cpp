// The options record: defaults, release, copy, duplicate and equality.
// A copy replaces every string the destination held, so a record may be
// copied into again and again without leaking.
#include <cstring>

#include "common/diagnostics.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"

using zuv::dl::report;

namespace {

bool sameText(const char *a, const char *b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}

void releaseString(char **slot) {
    DDS_String_free(*slot);
    *slot = nullptr;
}

// The destination's string becomes a copy of the source's (or none).
bool replaceString(char **slot, const char *source) {
    char *copy = nullptr;
    if (source != nullptr && (copy = DDS_String_dup(source)) == nullptr) return false;
    DDS_String_free(*slot);
    *slot = copy;
    return true;
}

void copyScalars(ZUV_DL_Options *d, const ZUV_DL_Options *s) {
    d->queue_size = s->queue_size;
    d->enabled = s->enabled;
    d->remote_administration_enabled = s->remote_administration_enabled;
    d->filter_level = s->filter_level;
    d->domain_id = s->domain_id;
    d->echo_to_stdout = s->echo_to_stdout;
    d->log_infrastructure_messages = s->log_infrastructure_messages;
}

bool sameScalars(const ZUV_DL_Options *l, const ZUV_DL_Options *r) {
    return l->participant == r->participant && l->enabled == r->enabled &&
           l->remote_administration_enabled == r->remote_administration_enabled && l->filter_level == r->filter_level &&
           l->domain_id == r->domain_id && l->queue_size == r->queue_size && l->echo_to_stdout == r->echo_to_stdout &&
           l->log_infrastructure_messages == r->log_infrastructure_messages;
}

}  // namespace

extern "C" {

ZUV_DL_Options *ZUV_DL_Options_createDefault(void) {
    ZUV_DL_Options *options = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&options, ZUV_DL_Options)) {
        report("ZUV_DL_Options_createDefault", "Unable to allocate memory for ZUV_DL_Options", ZUV_DL_WARNING_LEVEL);
        return nullptr;
    }
    ZUV_DL_Options_initialize(options);
    return options;
}

void ZUV_DL_Options_initialize(ZUV_DL_Options *options) {
    std::memset(options, 0, sizeof *options);
    options->enabled = DDS_BOOLEAN_TRUE;
    options->remote_administration_enabled = DDS_BOOLEAN_TRUE;
    options->filter_level = ZUV_DL_INFO_LEVEL;
    options->queue_size = 128;
    DDS_ThreadSettings_t_initialize(&options->thread_settings);
    options->echo_to_stdout = DDS_BOOLEAN_TRUE;
    options->log_infrastructure_messages = DDS_BOOLEAN_TRUE;
}

void ZUV_DL_Options_finalize(ZUV_DL_Options *options) {
    if (options == nullptr) {
        report("ZUV_DL_Options_finalize", "ZUV_DL_Options was already NULL", ZUV_DL_INFO_LEVEL);
        return;
    }
    DDS_ThreadSettings_t_finalize(&options->thread_settings);
    releaseString(&options->qos_library);
    releaseString(&options->qos_profile);
    releaseString(&options->application_kind);
}

DDS_ReturnCode_t ZUV_DL_Options_delete(ZUV_DL_Options *options) {
    ZUV_DL_Options_finalize(options);
    if (options != nullptr) ZUVOsapiHeap_freeStructure(options);
    return DDS_RETCODE_OK;
}

DDS_Boolean ZUV_DL_Options_copy(ZUV_DL_Options *destination, const ZUV_DL_Options *source) {
    static const char *const kSelf = "ZUV_DL_Options_copy";
    if (destination == nullptr) {
        report(kSelf, "Pointer to destination ZUV_DL_Options is NULL");
        return DDS_BOOLEAN_FALSE;
    }
    if (source == nullptr) {
        report(kSelf, "Pointer to origin ZUV_DL_Option s is NULL");
        return DDS_BOOLEAN_FALSE;
    }
    copyScalars(destination, source);
    if (!replaceString(&destination->application_kind, source->application_kind)) {
        report(kSelf, "Unable to to copy Application Kind");
        return DDS_BOOLEAN_FALSE;
    }
    if (!replaceString(&destination->qos_library, source->qos_library)) {
        report(kSelf, "Unable to copy QoS library");
        return DDS_BOOLEAN_FALSE;
    }
    if (!replaceString(&destination->qos_profile, source->qos_profile)) {
        report(kSelf, "Unable to copy QoS profile");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_ThreadSettings_t_copy(&destination->thread_settings, &source->thread_settings) == nullptr) {
        report(kSelf, "couldn't copy thread settings");
        return DDS_BOOLEAN_FALSE;
    }
    destination->participant = source->participant;
    return DDS_BOOLEAN_TRUE;
}

ZUV_DL_Options *ZUV_DL_Options_dup(const ZUV_DL_Options *source) {
    if (source == nullptr) return nullptr;
    ZUV_DL_Options *copy = ZUV_DL_Options_createDefault();
    if (copy == nullptr) return nullptr;
    if (!ZUV_DL_Options_copy(copy, source)) {
        ZUV_DL_Options_delete(copy);
        return nullptr;
    }
    return copy;
}

DDS_Boolean ZUV_DL_Options_equals(const ZUV_DL_Options *left, const ZUV_DL_Options *right) {
    if (left == nullptr || right == nullptr) return DDS_BOOLEAN_FALSE;
    return sameScalars(left, right) && DDS_ThreadSettings_is_equal(&left->thread_settings, &right->thread_settings) &&
                   sameText(left->qos_library, right->qos_library) && sameText(left->qos_profile, right->qos_profile) &&
                   sameText(left->application_kind, right->application_kind)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

}  // extern "C"

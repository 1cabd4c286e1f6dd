// The settings an asynchronous wait set is created from: defaults, copy,
// equality and release.  Logged as infrastructure, like the wait set's own
// property.
#include <cstring>

#include "dds_c/dds_c_async_waitset.h"
#include "dds_c/dds_c_string.h"
#include "runtime/log_private.h"

// Manages the life of a settings object that owns its thread name prefix and holds nested thread
// settings. Initialize zeroes the storage and then copies the shared default into it, so field
// transfer happens in copy alone. Copy needs a target that has been initialized, because it
// releases or replaces the prefix the target already holds. Finalize ends the life by giving back
// what the object holds.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// A null prefix equals only another null one; null and an empty string count as different, and
// strcmp is reached only with two real strings.
bool prefixesEqual(const char *left, const char *right) {
    if (left == nullptr || right == nullptr) return left == right;
    return std::strcmp(left, right) == 0;
}

// Compares the fields as stored, without normalizing: 1 s 0 ns and 0 s 1000000000 ns are unequal.
bool durationsEqual(const DDS_Duration_t &left, const DDS_Duration_t &right) {
    return left.sec == right.sec && left.nanosec == right.nanosec;
}

}  // namespace

extern "C" {

const DDS_AsyncWaitSetProperty_t DDS_ASYNC_WAITSET_PROPERTY_DEFAULT = DDS_AsyncWaitSetProperty_t_INITIALIZER;

DDS_ReturnCode_t DDS_AsyncWaitSetProperty_t_initialize(DDS_AsyncWaitSetProperty_t *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSetProperty_t_initialize", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Copy frees or replaces the prefix it finds in the target, so that pointer must read null
    // here and not leftover bytes.
    std::memset(self, 0, sizeof(*self));
    DDS_ThreadSettings_t_initialize(&self->thread_settings);
    return DDS_AsyncWaitSetProperty_t_copy(self, &DDS_ASYNC_WAITSET_PROPERTY_DEFAULT) != nullptr ? DDS_RETCODE_OK
                                                                                                 : DDS_RETCODE_ERROR;
}

// Returns self, or null after logging. A failure part way leaves the target mixed: fields before
// the failing one are already new, while thread_pool_size, written last, is still old.
DDS_AsyncWaitSetProperty_t *DDS_AsyncWaitSetProperty_t_copy(DDS_AsyncWaitSetProperty_t *self,
                                                            const DDS_AsyncWaitSetProperty_t *from) {
    static const char *const METHOD_NAME = "DDS_AsyncWaitSetProperty_t_copy";
    if (self == nullptr || from == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    self->waitset_property = from->waitset_property;
    self->wait_timeout = from->wait_timeout;
    self->level = from->level;
    // A null source prefix is carried over as null; the target's old string is freed first, or it
    // would leak.
    if (from->thread_name_prefix == nullptr) {
        DDS_String_free(self->thread_name_prefix);
        self->thread_name_prefix = nullptr;
    } else if (DDS_String_replace(&self->thread_name_prefix, from->thread_name_prefix) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "thread_name_prefix");
        return nullptr;
    }
    if (DDS_ThreadSettings_t_copy(&self->thread_settings, &from->thread_settings) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "thread_settings");
        return nullptr;
    }
    self->thread_pool_size = from->thread_pool_size;
    return self;
}

// A null argument gives false and a log entry, even when both are null.
DDS_Boolean DDS_AsyncWaitSetProperty_is_equal(const DDS_AsyncWaitSetProperty_t *self,
                                              const DDS_AsyncWaitSetProperty_t *other) {
    if (self == nullptr || other == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_AsyncWaitSetProperty_is_equal", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "other");
        return DDS_BOOLEAN_FALSE;
    }
    const bool equal = DDS_WaitSetProperty_is_equal(&self->waitset_property, &other->waitset_property) &&
                       durationsEqual(self->wait_timeout, other->wait_timeout) && self->level == other->level &&
                       self->thread_pool_size == other->thread_pool_size &&
                       prefixesEqual(self->thread_name_prefix, other->thread_name_prefix);
    return equal ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_AsyncWaitSetProperty_t_finalize(DDS_AsyncWaitSetProperty_t *self) {
    if (self == nullptr) return;
    DDS_ThreadSettings_t_finalize(&self->thread_settings);
    // Clearing the pointer after the free keeps a later finalize or copy from releasing the same
    // string twice.
    DDS_String_free(self->thread_name_prefix);
    self->thread_name_prefix = nullptr;
}

}  // extern "C"

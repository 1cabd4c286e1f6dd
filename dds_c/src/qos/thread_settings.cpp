// Thread settings: initialisation, copy and conversion of the CPU list
// to and from the core's CPU bitmap.
#include "dds_c/dds_c_thread_settings.h"

#include <cstring>

#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// The rotation as stored: applications may put any number there.
DDS_Long rawRotation(const DDS_ThreadSettings_t *self) {
    static_assert(sizeof(self->cpu_rotation) == sizeof(DDS_Long));
    DDS_Long raw = 0;
    std::memcpy(&raw, &self->cpu_rotation, sizeof(raw));
    return raw;
}

}  // namespace

extern "C" {

void DDS_ThreadSettings_t_initialize(DDS_ThreadSettings_t *self) {
    if (self == nullptr) return;
    self->mask = DDS_THREAD_SETTINGS_KIND_MASK_DEFAULT;
    self->priority = DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
    self->stack_size = -1;
    DDS_LongSeq_initialize(&self->cpu_list);
    self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
    self->num_uses = 0;
}

void DDS_ThreadSettings_t_finalize(DDS_ThreadSettings_t *self) {
    if (self == nullptr) return;
    if (!DDS_LongSeq_finalize(&self->cpu_list)) {
        DDSLog_exception(SUBMODULE, "DDS_ThreadSettings_t_finalize", DDS_LOG_SEQUENCE_NOT_OWNER);
    }
}

DDS_ThreadSettings_t *DDS_ThreadSettings_t_copy(DDS_ThreadSettings_t *self, const DDS_ThreadSettings_t *from) {
    static const char *const METHOD_NAME = "DDS_ThreadSettings_t_copy";
    if (self == nullptr || from == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "from");
        return nullptr;
    }
    self->mask = from->mask;
    self->priority = from->priority;
    self->stack_size = from->stack_size;
    self->cpu_rotation = from->cpu_rotation;
    self->num_uses = from->num_uses;
    if (DDS_LongSeq_copy(&self->cpu_list, &from->cpu_list) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s, "cpu_list");
        return nullptr;
    }
    return self;
}

DDS_ReturnCode_t DDS_ThreadSettings_cpuListToBitmap(ZUVOsapiCpuBitmap *bitmap, const DDS_ThreadSettings_t *self) {
    ZUVOsapiCpuBitmap_clear(bitmap);
    const DDS_Long length = DDS_LongSeq_get_length(&self->cpu_list);
    for (DDS_Long i = 0; i < length; ++i) {
        ZUVOsapiCpuBitmap_set(bitmap, static_cast<unsigned int>(DDS_LongSeq_get(&self->cpu_list, i)));
    }
    bitmap->numUses = self->num_uses;
    const DDS_Long rotation = rawRotation(self);
    if (rotation != DDS_THREAD_SETTINGS_CPU_NO_ROTATION && rotation != DDS_THREAD_SETTINGS_CPU_RR_ROTATION) {
        bitmap->rotation = 0;
        DDSLog_exception(SUBMODULE, "DDS_ThreadSettings_cpuListToBitmap", DDS_LOG_BAD_PARAMETER_s, "rotation");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    bitmap->rotation = rotation;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_ThreadSettings_CpuListFromBitmap(const ZUVOsapiCpuBitmap *bitmap, DDS_ThreadSettings_t *self) {
    static const char *const METHOD_NAME = "DDS_ThreadSettings_CpuListFromBitmap";
    self->num_uses = bitmap->numUses;
    if (bitmap->count == 0) {
        DDS_LongSeq_set_maximum(&self->cpu_list, 0);
        self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
        return DDS_RETCODE_OK;
    }
    if (!DDS_LongSeq_set_length(&self->cpu_list, 0)) return DDS_RETCODE_ERROR;
    for (unsigned int cpu = 0; cpu < ZUV_OSAPI_CPU_BITMAP_MAX_CPUS; ++cpu) {
        if (!ZUVOsapiCpuBitmap_isSet(bitmap, cpu)) continue;
        const DDS_Long length = DDS_LongSeq_get_length(&self->cpu_list);
        if (!DDS_LongSeq_ensure_length(&self->cpu_list, length + 1, length + 1)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "cpu_list");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        *DDS_LongSeq_get_reference(&self->cpu_list, length) = static_cast<DDS_Long>(cpu);
    }
    if (bitmap->rotation != 0 && bitmap->rotation != 1) {
        self->cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "rotation");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    self->cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(bitmap->rotation);
    return DDS_RETCODE_OK;
}

}  // extern "C"

// The monitoring globals of the process, with no monitoring library
// loaded.
#include "monitoring/monitoring_globals.h"

#include <cstring>

#include "infrastructure/domain_participant_globals.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

extern "C" {

const struct ZUV_MonitoringResourceHandle ZUV_MONITORING_RESOURCE_HANDLE_NIL = {0, 0, 0};

DDS_Boolean ZUV_MonitoringGlobals_initialize(ZUV_MonitoringGlobals *self, ZUVClock *clock,
                                             ZUVOsapiThreadTssFactory *tssFactory) {
    static const char *const METHOD_NAME = "ZUV_MonitoringGlobals_initialize";
    std::memset(self, 0, sizeof(*self));
    self->in_enable_tss_key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    self->mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    if (self->mutex == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "Monitoring Mutex\n");
        return DDS_BOOLEAN_FALSE;
    }
    if (!ZUVOsapiThread_createKey(&self->in_enable_tss_key, tssFactory)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "inEnableTssKey TSS\n");
        ZUVOsapiSemaphore_delete(self->mutex);
        self->mutex = nullptr;
        return DDS_BOOLEAN_FALSE;
    }
    self->tss_factory = tssFactory;
    self->clock = clock;
    return DDS_BOOLEAN_TRUE;
}

void ZUV_MonitoringGlobals_finalize(ZUV_MonitoringGlobals *self) {
    if (self == nullptr) return;
    if (self->in_enable_tss_key != ZUV_OSAPI_THREAD_TSS_KEY_INVALID) {
        ZUVOsapiThread_deleteKey(self->in_enable_tss_key, self->tss_factory);
    }
    ZUVOsapiSemaphore_delete(self->mutex);
    std::memset(self, 0, sizeof(*self));
    self->in_enable_tss_key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
}

ZUV_MonitoringGlobals *ZUV_MonitoringGlobals_get_instance(void) {
    return DDS_DomainParticipantGlobals_getMonitoringGlobals();
}

void ZUV_Monitoring_disableI(void *) {
    // Nothing is enabled while no monitoring library is loaded.
}

void ZUV_Monitoring_assert_resource(ZUV_MonitoringResourceHandle *handle, const DDS_GUID_t *guid,
                                    DDS_UnsignedLong resourceClass, const char *name, void *entity, void *metricGroup,
                                    ZUV_MonitoringResourceHandle parent, int) {
    if (handle == nullptr) return;
    *handle = ZUV_MONITORING_RESOURCE_HANDLE_NIL;
    ZUV_MonitoringGlobals *globals = ZUV_MonitoringGlobals_get_instance();
    if (globals == nullptr || globals->library == nullptr || globals->library->assert_resource == nullptr) return;
    if (!globals->library->assert_resource(handle, guid, resourceClass, name, entity, metricGroup, parent)) {
        *handle = ZUV_MONITORING_RESOURCE_HANDLE_NIL;
    }
}

DDS_Boolean ZUV_MonitoringResourceHandle_is_nil(const ZUV_MonitoringResourceHandle *handle) {
    return handle == nullptr || (handle->value == 0 && handle->instance == 0 && handle->serial == 0);
}

}  // extern "C"

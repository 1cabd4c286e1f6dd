// What the factory, the process globals and the entity base need of the
// monitoring glue.  Until a monitoring library is loaded the operations
// take their "not loaded" paths: nothing is monitored, pause succeeds,
// deletion does nothing and resources get the nil handle.
#ifndef DDS_C_MONITORING_MONITORING_GLOBALS_H
#define DDS_C_MONITORING_MONITORING_GLOBALS_H

#include "dds_c/dds_c_basic_types.h"
#include "qolvcore/osapi_thread.h"

struct DDS_GUID_t;

// Handle of a monitoring resource; all zero is nil.
struct ZUV_MonitoringResourceHandle {
    DDS_UnsignedLong value;
    DDS_UnsignedLong instance;  // the monitoring generation that made it
    DDS_UnsignedLong serial;
};
extern "C" DDS_DLLEXPORT const struct ZUV_MonitoringResourceHandle ZUV_MONITORING_RESOURCE_HANDLE_NIL;

// Operation table of a loaded monitoring library.
struct ZUV_MonitoringLibraryOperations {
    // Creates or finds the resource of an entity; fills the handle.
    DDS_Boolean (*assert_resource)(struct ZUV_MonitoringResourceHandle *handle, const void *guid,
                                   DDS_UnsignedLong resourceClass, const char *name, void *entity, void *metricGroup,
                                   struct ZUV_MonitoringResourceHandle parent);
};

struct ZUV_MonitoringGlobals {
    struct ZUVOsapiSemaphore *mutex;
    unsigned int in_enable_tss_key;
    struct ZUVOsapiThreadTssFactory *tss_factory;
    struct ZUVClock *clock;
    // Null while no monitoring library is loaded.
    const struct ZUV_MonitoringLibraryOperations *library;
    DDS_UnsignedLong instance;
};

extern "C" {
// TRUE on success.
DDS_Boolean ZUV_MonitoringGlobals_initialize(struct ZUV_MonitoringGlobals *self, struct ZUVClock *clock,
                                             struct ZUVOsapiThreadTssFactory *tssFactory);
void ZUV_MonitoringGlobals_finalize(struct ZUV_MonitoringGlobals *self);
struct ZUV_MonitoringGlobals *ZUV_MonitoringGlobals_get_instance(void);
// Disables process monitoring for the factory; nothing when not loaded.
void ZUV_Monitoring_disableI(void *factory);
void ZUV_Monitoring_assert_resource(struct ZUV_MonitoringResourceHandle *handle, const struct DDS_GUID_t *guid,
                                    DDS_UnsignedLong resourceClass, const char *name, void *entity, void *metricGroup,
                                    struct ZUV_MonitoringResourceHandle parent, int flags);
DDS_Boolean ZUV_MonitoringResourceHandle_is_nil(const struct ZUV_MonitoringResourceHandle *handle);
}

#endif

// The process's monitoring globals and the locks around every call into
// the monitoring library.  While no class is installed every operation
// takes its "disabled" path: nothing is monitored, pause succeeds,
// deletion does nothing and resources get the nil handle.
#ifndef DDS_C_MONITORING_MONITORING_GLOBALS_H
#define DDS_C_MONITORING_MONITORING_GLOBALS_H

#include "dds_c/dds_c_monitoring.h"
#include "qolvcore/osapi_thread.h"

extern "C" {
// The class while monitoring is on, else null.
ZUV_MonitoringClass *ZUV_Monitoring_get_classI(void);
// Whether the core is a shared library; tests may pretend either way.
DDS_Boolean ZUV_Monitoring_core_is_sharedI(void);
DDS_DLLEXPORT void ZUV_Monitoring_set_core_is_sharedI(DDS_Boolean shared);
// Name of the monitoring library enable opens ("zuvmonitoring2"); tests
// may point it elsewhere.  Null restores the default.
DDS_DLLEXPORT void ZUV_Monitoring_set_library_nameI(const char *name);
const char *ZUV_Monitoring_get_library_nameI(void);
}

namespace qolv::monitoring {

// The process's monitoring globals.
inline ZUV_MonitoringGlobals *globals() { return ZUV_MonitoringGlobals_get_instance(); }

// Whether the calling thread holds the main mutex (taken through
// ZUV_Monitoring_lockI).
bool mainMutexHeldByCaller();

}  // namespace qolv::monitoring

#endif

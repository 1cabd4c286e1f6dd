// Entry points of the logging convention: the verbosity set by dependent
// libraries and the activity context's attribute mask.  The masks
// themselves are the core's variables of module "DDS".
#include "dds_c/dds_c_logger.h"
#include "runtime/logger_private.h"
#include "qolvcore/log.h"

extern "C" {

void DDSLog_setDependencyInstrumentationMask(DDS_UnsignedLong verbosity) {
    QOLV_Config_Logger_set_every_category_verbosityI(verbosity);
}

void QOLV_Config_ActivityContext_set_attribute_mask(DDS_UnsignedLong mask) {
    ZUVOsapiActivityContext_setAttributeMask(mask);
}

}  // extern "C"

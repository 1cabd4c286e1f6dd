// Versions of the product, of this library and of the core, the build
// strings and the interpreter's compliance mask.
#include <mutex>

#include "dds_c/dds_c_version.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/osapi.h"
#include "qolvcore/vers.h"
#include "runtime/log_private.h"

namespace {

// Answers version queries from static storage and hands the compliance mask to and from the core.
// The three version records and the joined text are each filled at the first request, under a once
// flag of their own. Callers receive pointers into that storage and must not free them. Product
// and API numbers are constants here, while the core's numbers are asked of the core. The mask has
// no copy here, so its getter and setter act on the core's global value.
constexpr const char *kCBuildNumber = "QOLVC_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL";
constexpr const char *kUtilityCBuildNumber = "C_API_build_0";

// Each record is filled once; call_once makes concurrent first callers
// wait for the complete record.
DDS_ProductVersion_t gProductVersion{};
std::once_flag gProductOnce;
QOLV_Config_LibraryVersion_t gApiVersion{};
std::once_flag gApiOnce;
QOLV_Config_LibraryVersion_t gCoreVersion{};
std::once_flag gCoreOnce;
char gVersionText[512];
std::once_flag gTextOnce;

}  // namespace

extern "C" {

const DDS_ProductVersion_t *QOLV_Config_Version_get_product_version(void) {
    // The address returned is the same on each call, so a caller may keep the pointer.
    std::call_once(gProductOnce, [] { gProductVersion = DDS_ProductVersion_t{7, 3, 1, 0}; });
    return &gProductVersion;
}

const QOLV_Config_LibraryVersion_t *QOLV_Config_Version_get_api_version(void) {
    std::call_once(gApiOnce, [] { gApiVersion = QOLV_Config_LibraryVersion_t{7, 3, 1, 0}; });
    return &gApiVersion;
}

const QOLV_Config_LibraryVersion_t *QOLV_Config_Version_get_core_version(void) {
    std::call_once(gCoreOnce, [] {
        // Copied field by field, because the core describes its version with a type of its own.
        const VERSLibraryVersion *core = VERSLibraryVersion_getCoreVersion();
        gCoreVersion = QOLV_Config_LibraryVersion_t{core->major, core->minor, core->release, core->build};
    });
    return &gCoreVersion;
}

const char *QOLV_Config_Version_to_string(void) {
    std::call_once(gTextOnce, [] {
        // The size passed is 511 of the 512 bytes, so the last byte keeps the zero it has from
        // static initialization.
        if (ZUVOsapiUtility_snprintf(gVersionText, sizeof gVersionText - 1, "%s\n%s",
                                     VERSLibraryVersion_getBuildNumberString(), kCBuildNumber) < 0) {
            // The failure is only logged. The lambda still returns normally, which marks the flag
            // as done, so formatting is not tried again and later callers get whatever the buffer
            // holds.
            DDSLog_exceptionTemplate(DDS_SUBMODULE_MASK_NDDS_CONFIG, "QOLV_Config_Version_to_string",
                                     ZUV_LOG_ANY_FAILURE_s, "%s", "version string is too long");
        }
    });
    return gVersionText;
}

const char *QOLV_Config_Version_get_C_build_number_string(void) { return kCBuildNumber; }

const char *QOLV_Config_Version_get_core_build_number_string(void) { return VERSLibraryVersion_getBuildNumberString(); }

const char *QOLV_Utility_get_core_build_number_string(void) { return VERSLibraryVersion_getBuildNumberString(); }

const char *QOLV_Utility_get_C_build_number_string(void) { return kUtilityCBuildNumber; }

DDS_UnsignedLong QOLV_Config_get_xtypes_compliance_mask(void) {
    return ZUVXCdrInterpreter_getGlobalXtypeComplianceMask();
}

void QOLV_Config_set_xtypes_compliance_mask(DDS_UnsignedLong mask) {
    ZUVXCdrInterpreter_setGlobalXtypeComplianceMask(mask);
}

void QOLV_Config_load_compliance_masks(void) { (void)ZUVXCdrInterpreter_loadGlobalXTypeComplianceMask(); }

}  // extern "C"

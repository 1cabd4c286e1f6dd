// The library's version and the sleep its users are offered.
#include "dds_c/dds_c_utility.h"
#include "distlog/distlog_logger.h"

extern "C" {

ZUV_DL_LibraryVersion_t ZUV_DL_DistLogger_get_version(void) {
    static const ZUV_DL_LibraryVersion_t kVersion = {7, 3, 1, 0};
    return kVersion;
}

const char *ZUV_DL_DistLogger_get_api_build_version(void) {
    return "ZUVDISTRIBUTEDLOGC_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL";
}

const char *ZUV_DL_DistLogger_get_api_version_string(void) { return ZUV_DL_DistLogger_get_api_build_version(); }

void ZUV_DL_Utility_sleep(DDS_Long milliseconds) {
    const DDS_Duration_t duration = {milliseconds / 1000, DDS_UnsignedLong(milliseconds % 1000) * 1000000u};
    QOLV_Utility_sleep(&duration);
}

}  // extern "C"

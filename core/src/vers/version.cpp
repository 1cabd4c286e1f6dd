// The core library's version record and build string.
#include "qolvcore/vers.h"

extern "C" {

const VERSLibraryVersion *VERSLibraryVersion_getCoreVersion(void) {
    static const VERSLibraryVersion version{7, 3, 1, 0};
    return &version;
}

const char *VERSLibraryVersion_getBuildNumberString(void) { return "QOLVCORE_BUILD_7.3.1.0_20251016T000000Z_ZUV_REL"; }

}  // extern "C"

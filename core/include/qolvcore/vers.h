/* The core library's version. */
#ifndef QOLVCORE_VERS_H
#define QOLVCORE_VERS_H

#include "qolvcore/core_types.h"

/* Gives read-only access to the version, as a record of three numbers and a release character, and
   to a build string. */
ZUV_CORE_BEGIN_DECLS

struct VERSLibraryVersion {
    int32_t major;
    int32_t minor;
    char release;
    int32_t build;
};

ZUV_CORE_EXPORT const struct VERSLibraryVersion *VERSLibraryVersion_getCoreVersion(void);
ZUV_CORE_EXPORT const char *VERSLibraryVersion_getBuildNumberString(void);

ZUV_CORE_END_DECLS

#endif

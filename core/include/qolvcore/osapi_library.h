/* Shared libraries loaded at run time. */
#ifndef QOLVCORE_OSAPI_LIBRARY_H
#define QOLVCORE_OSAPI_LIBRARY_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVOsapiLibrary;

/* Opens "lib" + name + ".so", searched as the dynamic loader searches;
 * "dir/name" opens dir/libname.so.  mode 2 binds
 * symbols when first used.  Null on failure. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiLibrary *ZUVOsapiLibrary_open(const char *name, int mode);
ZUV_CORE_EXPORT void *ZUVOsapiLibrary_getSymbolAddress(struct ZUVOsapiLibrary *self, const char *symbol);
/* 1 on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiLibrary_close(struct ZUVOsapiLibrary *self);

ZUV_CORE_END_DECLS

#endif

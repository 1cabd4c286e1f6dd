/* Digests of byte strings for the libraries (member ids hashed from names,
 * file identity). */
#ifndef QOLVCORE_OSAPI_HASH_H
#define QOLVCORE_OSAPI_HASH_H

#include <stddef.h>
#include <stdint.h>
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* The MD5 digest of length bytes of data (null data only with length 0). */
ZUV_CORE_EXPORT void ZUVOsapiHash_computeMd5(uint8_t digest[16], const void *data, size_t length);

ZUV_CORE_END_DECLS

#endif

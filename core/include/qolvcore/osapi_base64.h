/* Base64 text of binary buffers: the standard alphabet ("A-Za-z0-9+/"),
 * '=' padding, no line breaks. */
#ifndef QOLVCORE_OSAPI_BASE64_H
#define QOLVCORE_OSAPI_BASE64_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* A new string (free it with ZUVOsapiHeap_freeString), or null when
 * memory runs out; flags must be 0. */
ZUV_NODISCARD ZUV_CORE_EXPORT char *ZUVOsapiUtility_base64Encode(const void *buffer, uint32_t length, int flags);
/* Refuses any character outside the alphabet, a length that is not a
 * multiple of four, misplaced padding and non-zero padding bits.  On
 * success stores a new buffer (a string block: ZUVOsapiHeap_freeString,
 * with one spare zero octet after the data) and its length, and returns
 * non-zero. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_base64DecodeChars(unsigned char **buffer, uint32_t *length,
                                                                    const char *text);

ZUV_CORE_END_DECLS

#endif

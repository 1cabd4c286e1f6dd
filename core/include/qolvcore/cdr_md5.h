/* MD5 message digest (RFC 1321), used for key hashes and type hashes. */
#ifndef QOLVCORE_CDR_MD5_H
#define QOLVCORE_CDR_MD5_H

#include <stddef.h>
#include <stdint.h>
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVCdrMD5State {
    uint32_t state[4];
    uint64_t length;   /* octets consumed */
    uint8_t block[64]; /* pending input */
};

ZUV_CORE_EXPORT void ZUVCdrMD5_init(struct ZUVCdrMD5State *me);
ZUV_CORE_EXPORT void ZUVCdrMD5_append(struct ZUVCdrMD5State *me, const void *data, size_t length);
ZUV_CORE_EXPORT void ZUVCdrMD5_finish(struct ZUVCdrMD5State *me, uint8_t digest[16]);
/* One-shot digest. */
ZUV_CORE_EXPORT void ZUVCdrMD5_compute(const void *data, size_t length, uint8_t digest[16]);

ZUV_CORE_END_DECLS

#endif

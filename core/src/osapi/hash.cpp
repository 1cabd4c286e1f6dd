// Digests offered to the libraries, on the core's own MD5.
#include "qolvcore/osapi_hash.h"

#include "qolvcore/cdr_md5.h"

extern "C" {

void ZUVOsapiHash_computeMd5(uint8_t digest[16], const void *data, size_t length) {
    static const char nothing = 0;
    ZUVCdrMD5_compute(data != nullptr ? data : &nothing, data != nullptr ? length : 0, digest);
}

}  // extern "C"

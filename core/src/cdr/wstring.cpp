// Wide-string helpers of the CDR types.
#include "qolvcore/cdr_print.h"

extern "C" uint32_t ZUVXCdrType_getWstringLength(const uint16_t *wstr) {
    if (wstr == nullptr) return 0;
    uint32_t n = 0;
    while (wstr[n] != 0) ++n;
    return n;
}

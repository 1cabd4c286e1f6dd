/* Core result codes.  Success is ZUV_RESULT_OK; every failure is the
 * base plus a named offset. */
#ifndef QOLVCORE_RESULT_H
#define QOLVCORE_RESULT_H

#include "qolvcore/core_types.h"

/* Defines the status values as integer macros on one non-zero base, so success is non-zero too: a
   result has to be compared with ZUV_RESULT_OK, not tested for truth. */
#define ZUV_RESULT_BASE 0x20d1000
#define ZUV_RESULT_OK   ZUV_RESULT_BASE

#define ZUV_RESULT_ERROR                   (ZUV_RESULT_BASE + 1)
#define ZUV_RESULT_UNSUPPORTED             (ZUV_RESULT_BASE + 2)
#define ZUV_RESULT_OUT_OF_RESOURCES        (ZUV_RESULT_BASE + 3)
#define ZUV_RESULT_NOT_ENABLED             (ZUV_RESULT_BASE + 4)
#define ZUV_RESULT_IMMUTABLE_POLICY        (ZUV_RESULT_BASE + 5)
#define ZUV_RESULT_INCONSISTENT_POLICY     (ZUV_RESULT_BASE + 6)
#define ZUV_RESULT_PRECONDITION_NOT_MET    (ZUV_RESULT_BASE + 7)
#define ZUV_RESULT_NOT_FOUND               (ZUV_RESULT_BASE + 8)
#define ZUV_RESULT_BAD_PARAMETER           (ZUV_RESULT_BASE + 9)
#define ZUV_RESULT_TIMEOUT                 (ZUV_RESULT_BASE + 10)
#define ZUV_RESULT_NAME_NOT_UNIQUE         (ZUV_RESULT_BASE + 11)
/* Offset 12 has no name here, so the codes are not contiguous; this one is 0x20d100d. */
#define ZUV_RESULT_TOO_SMALL               (ZUV_RESULT_BASE + 13)
#define ZUV_RESULT_NOT_YET_AUTHENTICATED   (ZUV_RESULT_BASE + 24)
#define ZUV_RESULT_NOT_ALLOWED_BY_SECURITY (ZUV_RESULT_BASE + 31)
/* Equals the highest offset above, so it has to rise when a code is added beyond it; the range up
   to it includes unnamed offsets such as 12. */
#define ZUV_RESULT_LAST_OFFSET             31

#endif

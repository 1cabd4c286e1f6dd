/* Special values and small helpers of the core's NTP time (signed 64-bit
 * seconds, fraction in units of 2^-32 s). */
#ifndef QOLVCORE_NTP_TIME_H
#define QOLVCORE_NTP_TIME_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Infinite: seconds 0xffffffff (in the 64-bit field), fraction 0xffffffff. */
#define ZUV_NTP_TIME_INFINITE_SEC  ((int64_t)0xffffffffLL)
#define ZUV_NTP_TIME_INFINITE_FRAC 0xffffffffU
/* Invalid: seconds -1, fraction 0xffffffff.  Automatic: seconds -1, 0. */
#define ZUV_NTP_TIME_INVALID_SEC  ((int64_t)-1)
#define ZUV_NTP_TIME_INVALID_FRAC 0xffffffffU
#define ZUV_NTP_TIME_AUTO_SEC     ((int64_t)-1)
#define ZUV_NTP_TIME_AUTO_FRAC    0U

#define ZUV_NTP_TIME_INFINITE_INITIALIZER \
    { ZUV_NTP_TIME_INFINITE_SEC, ZUV_NTP_TIME_INFINITE_FRAC }
#define ZUV_NTP_TIME_ZERO_INITIALIZER \
    { 0, 0 }

/* Whole part of 2^61 / 10^9: (nanoseconds * K) >> 29 is the fraction. */
#define ZUV_NTP_TIME_NSEC_FACTOR 2305843009ULL

static inline int ZUVNtpTime_isInfinite(const struct ZUVNtpTime *t) { return t->sec >= ZUV_NTP_TIME_INFINITE_SEC; }

/* -1, 0 or 1. */
static inline int ZUVNtpTime_compare(const struct ZUVNtpTime *a, const struct ZUVNtpTime *b) {
    if (a->sec != b->sec) return a->sec < b->sec ? -1 : 1;
    if (a->frac != b->frac) return a->frac < b->frac ? -1 : 1;
    return 0;
}

/* Fraction of a nanosecond count below one second, and back (rounded
 * up, so that a round trip keeps the nanoseconds). */
static inline uint32_t ZUVNtpTime_fractionFromNanosec(uint32_t nanosec) {
    return (uint32_t)(((uint64_t)nanosec * ZUV_NTP_TIME_NSEC_FACTOR) >> 29);
}

/* Nanoseconds of a fraction: 0 to 1000000000 (the caller carries 10^9
 * into the seconds). */
static inline uint32_t ZUVNtpTime_nanosecFromFraction(uint32_t frac) {
    uint64_t q = ((uint64_t)frac << 29) / ZUV_NTP_TIME_NSEC_FACTOR;
    if (frac == 0 || frac == ZUV_NTP_TIME_NSEC_FACTOR) return (uint32_t)q;
    return (uint32_t)(q + 1);
}

ZUV_CORE_END_DECLS

#endif

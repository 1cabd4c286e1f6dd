/* Basic scalar types and linkage macros shared by every core header. */
#ifndef QOLVCORE_CORE_TYPES_H
#define QOLVCORE_CORE_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZUV_CORE_BEGIN_DECLS extern "C" {
#define ZUV_CORE_END_DECLS   }
#else
#define ZUV_CORE_BEGIN_DECLS
#define ZUV_CORE_END_DECLS
#endif

#define ZUV_CORE_EXPORT __attribute__((visibility("default")))

/* Marks a function whose result (a success flag, a result code or a
 * pointer the caller then owns) must not be dropped.  C callers of these
 * headers compile as C11, which has no attribute for it. */
#ifdef __cplusplus
#define ZUV_NODISCARD [[nodiscard]]
#else
#define ZUV_NODISCARD
#endif

typedef int ZUVBoolean;
#define ZUV_TRUE  1
#define ZUV_FALSE 0

/* NTP time: signed 64-bit seconds and a fraction in units of 2^-32 s. */
struct ZUVNtpTime {
    int64_t sec;
    uint32_t frac;
};
#define ZUV_NTP_TIME_SEC_MAX  INT64_MAX
#define ZUV_NTP_TIME_FRAC_MAX 0xffffffffU

#endif

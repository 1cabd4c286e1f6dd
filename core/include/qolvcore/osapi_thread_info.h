/* What the core tells about threads: names composed for pools of
 * threads, and the processor time each thread has used. */
#ifndef QOLVCORE_OSAPI_THREAD_INFO_H
#define QOLVCORE_OSAPI_THREAD_INFO_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Thread names ----------------------------------------------------------
 * A name has at most 16 characters (17 octets with the terminator). */
#define ZUV_OSAPI_THREAD_NAME_CAPACITY 17

/* Composes prefix, index and suffix into name (17 octets): a run of '#'
 * in the prefix holds the index in decimal, zero-filled to the run's
 * width (its lowest digits when it is wider); a prefix without '#' is
 * followed by the index.  The suffix follows, and the whole is cut to 16
 * characters.  Zero for a null name or prefix or a negative index. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_createThreadName(char *name, const char *prefix, int index,
                                                                  const char *suffix);

/* ---- Processor time per thread ----------------------------------------------
 * Threads are known by ZUVOsapiThread_getCurrentThreadID from the first
 * time they ask for it until they end. */
struct ZUVOsapiThreadCpuInfo {
    uint64_t threadId;
    struct ZUVNtpTime userTime;
    struct ZUVNtpTime systemTime;
};

/* Non-zero when the thread is alive and its times could be read. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_getCpuInfo(struct ZUVOsapiThreadCpuInfo *info, uint64_t threadId);

/* A sequence of such records; an owned buffer is allocated by the core. */
struct ZUVOsapiThreadCpuInfoSeq {
    uint32_t maximum;
    uint32_t length;
    struct ZUVOsapiThreadCpuInfo *element;
};

/* Empty, maximum 0. */
ZUV_CORE_EXPORT void ZUVOsapiThreadCpuInfoSeq_initialize(struct ZUVOsapiThreadCpuInfoSeq *self);
/* Releases the buffer (maximum 0). */
ZUV_CORE_EXPORT void ZUVOsapiThreadCpuInfoSeq_finalize(struct ZUVOsapiThreadCpuInfoSeq *self);
/* Reallocates the buffer, keeping min(length, maximum) records; zero
 * when memory runs out (the sequence is then unchanged). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThreadCpuInfoSeq_setMaximum(struct ZUVOsapiThreadCpuInfoSeq *self,
                                                                      uint32_t maximum);
/* Sets the length, growing the maximum when needed; new records are
 * zeroed.  Zero when memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThreadCpuInfoSeq_ensureLength(struct ZUVOsapiThreadCpuInfoSeq *self,
                                                                        uint32_t length);
/* Deep copy; returns self, or null when memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThreadCpuInfoSeq *ZUVOsapiThreadCpuInfoSeq_copy(
    struct ZUVOsapiThreadCpuInfoSeq *self, const struct ZUVOsapiThreadCpuInfoSeq *from);

ZUV_CORE_END_DECLS

#endif

/* A reusable barrier: each wait blocks until the barrier's count of
 * threads have arrived, then all of them go on and the next arrivals
 * form a new round.  Aborting releases every waiter, and every later
 * wait, with a failure, so that threads blocked for partners that will
 * never come can be reclaimed. */
#ifndef QOLVCORE_OSAPI_BARRIER_H
#define QOLVCORE_OSAPI_BARRIER_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct ZUVOsapiBarrier;

/* Null for a count below 1 or when memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiBarrier *ZUVOsapiBarrier_new(int count);
/* The barrier must have no waiter. */
ZUV_CORE_EXPORT void ZUVOsapiBarrier_delete(struct ZUVOsapiBarrier *barrier);
/* ZUV_RESULT_OK once count threads have arrived in this round;
 * ZUV_RESULT_ERROR when the barrier is (or becomes) aborted;
 * ZUV_RESULT_BAD_PARAMETER for null. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiBarrier_wait(struct ZUVOsapiBarrier *barrier);
/* Releases the current waiters and refuses later waits until a reset. */
ZUV_CORE_EXPORT void ZUVOsapiBarrier_abort(struct ZUVOsapiBarrier *barrier);
/* Forgets an abort and any partial round; only while nobody waits. */
ZUV_CORE_EXPORT void ZUVOsapiBarrier_reset(struct ZUVOsapiBarrier *barrier);

ZUV_CORE_END_DECLS

#endif

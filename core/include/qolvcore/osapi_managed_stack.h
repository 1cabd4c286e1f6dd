/* Threads on stacks their caller provides, so that the caller can see how
 * much of each stack a thread has used. */
#ifndef QOLVCORE_OSAPI_MANAGED_STACK_H
#define QOLVCORE_OSAPI_MANAGED_STACK_H

#include "qolvcore/core_types.h"
#include "qolvcore/osapi_thread.h"

ZUV_CORE_BEGIN_DECLS

/* Starts a named, joinable thread on a stack the caller provides (stack,
 * stackSize octets, at least the platform minimum); the caller keeps the
 * stack and may release it only after ZUVOsapiThread_delete.  Null on
 * failure or when the platform cannot run threads on caller stacks. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThread *ZUVOsapiThread_newWithStack(
    const char *name, int priority, int options, void *stack, uint32_t stackSize,
    const struct ZUVOsapiCpuBitmap *cpuBitmap, ZUVOsapiThreadRoutine routine, void *param);
/* Non-zero when threads can run on caller-provided stacks here. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_isManagedStackSupported(void);
/* Waits for the thread's routine to return and frees the thread (null
 * ignored; from the thread itself the thread is left as it is). */
ZUV_CORE_EXPORT void ZUVOsapiThread_delete(struct ZUVOsapiThread *thread);

ZUV_CORE_END_DECLS

#endif

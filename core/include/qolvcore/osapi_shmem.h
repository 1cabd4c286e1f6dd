/* Shared-memory facilities of the operating-system layer. */
#ifndef QOLVCORE_OSAPI_SHMEM_H
#define QOLVCORE_OSAPI_SHMEM_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Non-zero when shared-memory semaphores are built on robust mutexes. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiSharedMemorySemMutex_useRobustMutex(void);
/* Chooses the semaphore implementation (tests and configuration). */
ZUV_CORE_EXPORT void ZUVOsapiSharedMemorySemMutex_setUseRobustMutex(int value);

ZUV_CORE_END_DECLS

#endif

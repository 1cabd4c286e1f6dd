/* Threads and synchronisation of the core: thread-specific storage,
 * named joinable threads and thread factories, semaphores, the
 * process-wide recursive lock, clocks, host identity and the per-thread
 * activity context. */
#ifndef QOLVCORE_OSAPI_THREAD_H
#define QOLVCORE_OSAPI_THREAD_H

#include <stdarg.h>
#include "qolvcore/core_types.h"
#include "qolvcore/log.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Thread-specific storage -------------------------------------------
 * Keys belong to a storage factory.  A key created with a destructor has
 * it called, at thread exit, for every thread that left a non-null value
 * under the key (while automatic clean-up is on, the default).  Deleting
 * a key forgets its values without calling the destructor. */
#define ZUV_OSAPI_THREAD_TSS_KEY_INVALID 0xffffffffU

struct ZUVOsapiThreadTssFactory;
typedef void (*ZUVOsapiThreadTssDestructor)(void *value, void *param);

ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThreadTssFactory *ZUVOsapiThreadTssFactory_new(void);
/* Deletes the factory and every key still in it. */
ZUV_CORE_EXPORT void ZUVOsapiThreadTssFactory_delete(struct ZUVOsapiThreadTssFactory *factory);
/* Non-zero on success; *key receives the new key. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_createKey(unsigned int *key, struct ZUVOsapiThreadTssFactory *factory);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_createKeyWithDestructor(unsigned int *key,
                                                                         struct ZUVOsapiThreadTssFactory *factory,
                                                                         ZUVOsapiThreadTssDestructor destructor,
                                                                         void *destructorParam);
/* Non-zero on success (zero for an unknown key). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_deleteKey(unsigned int key, struct ZUVOsapiThreadTssFactory *factory);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_isTssKeyValid(unsigned int key);
/* The calling thread's value (null when unset or the key is unknown). */
ZUV_CORE_EXPORT void *ZUVOsapiThread_getTss(unsigned int key);
/* Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_setTss(unsigned int key, void *value);
/* Turns the thread-exit destructors on or off (process-wide). */
ZUV_CORE_EXPORT void ZUVOsapiThread_setAutomaticTssCleanup(int enabled);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiThread_isAutomaticTssCleanupEnabled(void);

/* ---- CPU bitmap ----------------------------------------------------------
 * CPUs 0 to 1023: CPU n is bit n % 32 of word n / 32. */
#define ZUV_OSAPI_CPU_BITMAP_WORDS    32
#define ZUV_OSAPI_CPU_BITMAP_MAX_CPUS 1024
struct ZUVOsapiCpuBitmap {
    uint32_t bits[ZUV_OSAPI_CPU_BITMAP_WORDS];
    int32_t rotation; /* 0 no rotation, 1 round robin */
    int32_t count;    /* number of CPUs set */
    int32_t numUses;
};
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiCpuBitmap_equals(const struct ZUVOsapiCpuBitmap *left,
                                                           const struct ZUVOsapiCpuBitmap *right);
ZUV_CORE_EXPORT void ZUVOsapiCpuBitmap_clear(struct ZUVOsapiCpuBitmap *self);
/* Sets a CPU (ignored above 1023); counts it once. */
ZUV_CORE_EXPORT void ZUVOsapiCpuBitmap_set(struct ZUVOsapiCpuBitmap *self, unsigned int cpu);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiCpuBitmap_isSet(const struct ZUVOsapiCpuBitmap *self, unsigned int cpu);

/* ---- Threads -------------------------------------------------------------
 * Option bits. */
#define ZUV_OSAPI_THREAD_OPTION_FLOATING_POINT    0x1
#define ZUV_OSAPI_THREAD_OPTION_STDIO             0x2
#define ZUV_OSAPI_THREAD_OPTION_REALTIME_PRIORITY 0x8
#define ZUV_OSAPI_THREAD_OPTION_PRIORITY_ENFORCE  0x10
/* Priority and stack size that leave the platform default. */
#define ZUV_OSAPI_THREAD_PRIORITY_DEFAULT   (-9999999)
#define ZUV_OSAPI_THREAD_STACK_SIZE_DEFAULT (-1)

struct ZUVOsapiThread;
typedef void *(*ZUVOsapiThreadRoutine)(void *param);

/* Starts a named, joinable thread running routine(param).  Priority and
 * CPU affinity are applied when the platform allows it (a refusal is
 * ignored).  The name is truncated to the platform's limit.  cpuBitmap
 * may be null.  Null on failure. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThread *ZUVOsapiJoinableThread_new(
    const char *name, int priority, int options, int stackSize, const struct ZUVOsapiCpuBitmap *cpuBitmap,
    ZUVOsapiThreadRoutine routine, void *param);
/* Waits for the routine to return and frees the thread.  Non-zero on
 * success; refused (zero) from the thread itself. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiJoinableThread_stopAndDelete(struct ZUVOsapiThread *thread);
ZUV_CORE_EXPORT const char *ZUVOsapiThread_getName(const struct ZUVOsapiThread *thread);
/* A number identifying the calling thread. */
ZUV_CORE_EXPORT uint64_t ZUVOsapiThread_getCurrentThreadID(void);
ZUV_CORE_EXPORT void ZUVOsapiThread_sleep(const struct ZUVNtpTime *duration);

/* Thread factory: a pair of create and delete operations with a user
 * object.  The default factory creates joinable threads. */
struct ZUVOsapiThreadFactory;
typedef struct ZUVOsapiThread *(*ZUVOsapiThreadFactory_CreateThreadFunction)(
    struct ZUVOsapiThreadFactory *factory, const char *name, int priority, int options, int stackSize,
    const struct ZUVOsapiCpuBitmap *cpuBitmap, ZUVOsapiThreadRoutine routine, void *param);
typedef void (*ZUVOsapiThreadFactory_DeleteThreadFunction)(struct ZUVOsapiThreadFactory *factory,
                                                           struct ZUVOsapiThread *thread);

/* Null when either operation is null or memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThreadFactory *ZUVOsapiThreadFactory_new(
    ZUVOsapiThreadFactory_CreateThreadFunction createThread, ZUVOsapiThreadFactory_DeleteThreadFunction deleteThread,
    void *userObject);
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThreadFactory *ZUVOsapiThreadFactory_newDefault(void);
ZUV_CORE_EXPORT void ZUVOsapiThreadFactory_delete(struct ZUVOsapiThreadFactory *factory);
ZUV_CORE_EXPORT void *ZUVOsapiThreadFactory_getUserObject(const struct ZUVOsapiThreadFactory *factory);
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiThread *ZUVOsapiThreadFactory_createThread(
    struct ZUVOsapiThreadFactory *factory, const char *name, int priority, int options, int stackSize,
    const struct ZUVOsapiCpuBitmap *cpuBitmap, ZUVOsapiThreadRoutine routine, void *param);
ZUV_CORE_EXPORT void ZUVOsapiThreadFactory_deleteThread(struct ZUVOsapiThreadFactory *factory,
                                                        struct ZUVOsapiThread *thread);

/* ---- Semaphores ----------------------------------------------------------
 * Mutex: recursive, given back by its holder only.  Counting: exact count,
 * initial count from the property (0 without one).  Binary: count capped
 * at 1. */
#define ZUV_OSAPI_SEMAPHORE_STATUS_OK      0x20200F8
#define ZUV_OSAPI_SEMAPHORE_STATUS_TIMEOUT 0x20200F9
#define ZUV_OSAPI_SEMAPHORE_STATUS_ERROR   0x20200FA

typedef enum ZUVOsapiSemaphoreKind {
    ZUV_OSAPI_SEMAPHORE_KIND_COUNTING = 0x2020008,
    ZUV_OSAPI_SEMAPHORE_KIND_BINARY = 0x2020009,
    ZUV_OSAPI_SEMAPHORE_KIND_MUTEX = 0x202000A
} ZUVOsapiSemaphoreKind;

struct ZUVOsapiSemaphoreProperty {
    int32_t options;
    int32_t initialCount;
};
#define ZUV_OSAPI_SEMAPHORE_PROPERTY_DEFAULT \
    { 0, 0 }

struct ZUVOsapiSemaphore;
/* Null for an unknown kind or when memory runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVOsapiSemaphore *ZUVOsapiSemaphore_new(
    ZUVOsapiSemaphoreKind kind, const struct ZUVOsapiSemaphoreProperty *property);
ZUV_CORE_EXPORT void ZUVOsapiSemaphore_delete(struct ZUVOsapiSemaphore *semaphore);
/* Waits for ever when timeout is null.  Returns STATUS_OK, STATUS_TIMEOUT
 * or STATUS_ERROR. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiSemaphore_take(struct ZUVOsapiSemaphore *semaphore,
                                                         const struct ZUVNtpTime *timeout);
/* STATUS_OK, or STATUS_ERROR (a mutex given by a thread that does not
 * hold it). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiSemaphore_give(struct ZUVOsapiSemaphore *semaphore);
ZUV_CORE_EXPORT ZUVOsapiSemaphoreKind ZUVOsapiSemaphore_getKind(const struct ZUVOsapiSemaphore *semaphore);

/* ---- Process-wide recursive lock -----------------------------------------
 * ZUVOsapi_globalLock is the one lock of the process; named lock records
 * (such as a library's own singleton lock) are statically initialised with
 * ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER and need no creation.  All return 0 on
 * success. */
struct ZUVOsapiGlobalLock {
    void *impl;
};
#define ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER \
    { 0 }

ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapi_globalLock(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapi_globalUnlock(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiGlobalLock_lock(struct ZUVOsapiGlobalLock *lock);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiGlobalLock_unlock(struct ZUVOsapiGlobalLock *lock);

/* ---- Clocks ----------------------------------------------------------------
 * A clock hands out NTP time.  Applications may supply their own by
 * filling the record. */
struct ZUVClock {
    /* Non-zero on success. */
    int (*getTime)(struct ZUVClock *self, struct ZUVNtpTime *now);
    void *userData;
};
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVClock_getTime(struct ZUVClock *clock, struct ZUVNtpTime *now);

ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVClock *ZUVSystemClock_new(void);
ZUV_CORE_EXPORT void ZUVSystemClock_delete(struct ZUVClock *clock);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapi_isMonotonicClockSupported(void);
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVClock *ZUVMonotonicClock_new(void);
ZUV_CORE_EXPORT void ZUVMonotonicClock_delete(struct ZUVClock *clock);
ZUV_NODISCARD ZUV_CORE_EXPORT struct ZUVClock *ZUVHighResolutionClock_new(void);
ZUV_CORE_EXPORT void ZUVHighResolutionClock_delete(struct ZUVClock *clock);
ZUV_CORE_EXPORT void ZUVOsapi_getHighResolutionTime(struct ZUVNtpTime *now);
/* Busy-loop iterations per microsecond measured against the clock;
 * non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapi_measureSpinPerMicrosecond(uint64_t *spinPerUsec, struct ZUVClock *clock);

/* ---- Process and host identity -------------------------------------------- */
ZUV_CORE_EXPORT uint32_t ZUVOsapiProcess_getId(void);
/* Forgets the cached process id (read again on the next call). */
ZUV_CORE_EXPORT void ZUVOsapiProcess_resetId(void);
/* A 32-bit identifier of the host (stable within a boot). */
ZUV_CORE_EXPORT uint32_t ZUVOsapiHost_getHostId(void);
/* The first non-zero hardware address of the host's interfaces, in the
 * first six of eight octets; non-zero when one was found. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHost_getHWAddress(uint8_t address[8]);
/* Sixteen random octets (version 4 UUID). */
ZUV_CORE_EXPORT void ZUVOsapiHost_generate_uuid(uint8_t uuid[16]);

/* ---- System information ------------------------------------------------------
 * Each writes a terminated text into buffer (capacity size) and returns
 * non-zero, or returns 0 when the value cannot be obtained or does not
 * fit (the buffer is then an empty text when size allows). */
/* The host name. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHost_getHostName(char *buffer, size_t size);
/* The full path of the running executable. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiProcess_getExecutableFilePath(char *buffer, size_t size);
/* The name of the user the process runs as. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiProcess_getUserName(char *buffer, size_t size);
/* The platform the core was built for: architecture then system, such as
 * "x64Linux". */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiSystem_getTargetName(char *buffer, size_t size);
/* When the running executable was created (its file's modification
 * time), as UTC "YYYY-MM-DDThh:mm:ssZ". */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiProcess_getCreationTimestamp(char *buffer, size_t size);
/* When the process started executing, in the same form. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiProcess_getExecutionTimestamp(char *buffer, size_t size);
ZUV_CORE_EXPORT void ZUVOsapi_seedRandom(uint32_t seed);
ZUV_CORE_EXPORT uint32_t ZUVOsapi_random(void);

/* ---- Activity context ------------------------------------------------------
 * Each thread keeps a stack of entries (entities and the activities run
 * on them) that log messages may print, and a category mask.  While the
 * support is disabled pushes record nothing (and still succeed). */
#define ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH      16
#define ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_TEXT_MAX 128

typedef enum ZUVOsapiActivityContextEntryKind {
    ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ENTITY = 1,
    ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_ACTIVITY = 2
} ZUVOsapiActivityContextEntryKind;

/* Reference-counted enable/disable of the support; non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiContextSupport_enable(struct ZUVOsapiThreadTssFactory *factory);
ZUV_CORE_EXPORT void ZUVOsapiContextSupport_disable(void);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiContextSupport_isEnabled(void);

/* Pushes an entity (its kind name and an optional name).  Non-zero on
 * success; zero when the stack is full. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiActivityContext_pushEntity(const void *entity, const char *kindName,
                                                                     const char *name);
/* Pushes an entity and an activity run on it in one call (what every
 * write and read does).  The activity's format is kept as it stands (it
 * takes no arguments); a null activity pushes the entity alone.  Only the
 * pointers are stored: kindName, name and the activity must outlive the
 * entries (a literal kind, the name of a topic the entity keeps, a static
 * template), and the text is made when the context is printed.  Returns
 * the number of entries pushed: 0 while the support is disabled or the
 * stack is full, 1 when only the entity fitted, else 2. */
ZUV_CORE_EXPORT unsigned int ZUVOsapiActivityContext_pushEntityActivity(const void *entity, const char *kindName,
                                                                        const char *name,
                                                                        const struct ZUVLogMessageTemplate *activity);
/* Pushes an activity formatted from the template's format. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiActivityContext_pushActivity(const struct ZUVLogMessageTemplate *activity,
                                                                       ...);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiActivityContext_vpushActivity(const struct ZUVLogMessageTemplate *activity,
                                                                        va_list args);
/* Pops up to count entries. */
ZUV_CORE_EXPORT void ZUVOsapiActivityContext_pop(unsigned int count);
ZUV_CORE_EXPORT unsigned int ZUVOsapiActivityContext_getDepth(void);
/* Writes the entries joined by "|"; returns the length, or -1 when it
 * did not fit (the output is then truncated). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiActivityContext_toString(char *buffer, size_t size);
ZUV_CORE_EXPORT uint32_t ZUVOsapiActivityContext_getCategoryMask(void);
ZUV_CORE_EXPORT void ZUVOsapiActivityContext_setCategoryMask(uint32_t mask);
/* Frees the calling thread's context storage. */
ZUV_CORE_EXPORT void ZUVOsapiActivityContext_releaseThreadStorage(void);

ZUV_CORE_END_DECLS

#endif

/* Workers and exclusive areas.
 *
 * A worker is the per-thread object through which a thread enters
 * exclusive areas and keeps per-worker objects.  Workers come from a
 * worker factory, which also creates the exclusive areas and the
 * per-worker object kinds.
 *
 * Exclusive areas have a level.  A worker may re-enter an area it holds
 * (entries nest); entering an area whose level is not above the level of
 * every other area the worker holds is refused at once (it would risk a
 * deadlock), as is leaving an area the worker does not hold. */
#ifndef QOLVCORE_REDA_WORKER_H
#define QOLVCORE_REDA_WORKER_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorkerFactory;
struct REDAWorker;
struct REDAExclusiveArea;
struct REDAObjectPerWorker;

/* Limits on the per-worker objects of each worker. */
struct REDAWorkerFactoryProperty {
    int32_t maxObjectsPerThread;
    int32_t initialObjectsPerThread;
};
#define REDA_WORKER_FACTORY_PROPERTY_DEFAULT \
    { 261120, 1024 }

/* Null when memory runs out or the property is inconsistent (a maximum
 * below 1). */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAWorkerFactory *REDAWorkerFactory_new(
    const char *name, const struct REDAWorkerFactoryProperty *property);
/* Destroys the factory with every worker and per-worker object kind
 * still in it.  Exclusive areas must have been destroyed before. */
ZUV_CORE_EXPORT void REDAWorkerFactory_delete(struct REDAWorkerFactory *factory);
ZUV_CORE_EXPORT const char *REDAWorkerFactory_getName(const struct REDAWorkerFactory *factory);
ZUV_CORE_EXPORT void REDAWorkerFactory_getProperty(const struct REDAWorkerFactory *factory,
                                                   struct REDAWorkerFactoryProperty *property);

/* The process worker factory (installed by the library that builds it;
 * null when none). */
ZUV_CORE_EXPORT void REDAWorkerFactory_setProcessWorkerFactory(struct REDAWorkerFactory *factory);
ZUV_CORE_EXPORT struct REDAWorkerFactory *REDAWorkerFactory_getProcessWorkerFactory(void);

/* ---- Workers ---- */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAWorker *REDAWorkerFactory_createWorker(struct REDAWorkerFactory *factory,
                                                                                const char *name);
/* Destroys the per-worker objects of the worker, then the worker.  The
 * worker must hold no exclusive area. */
ZUV_CORE_EXPORT void REDAWorkerFactory_destroyWorker(struct REDAWorkerFactory *factory, struct REDAWorker *worker);
ZUV_CORE_EXPORT const char *REDAWorker_getName(const struct REDAWorker *worker);
ZUV_CORE_EXPORT struct REDAWorkerFactory *REDAWorker_getWorkerFactory(const struct REDAWorker *worker);

/* The calling thread's worker under workerKey; when the thread has none
 * a worker of the given name (a generated one for null) is created and
 * stored under workerKey and, when valid, userWorkerKey (a key whose
 * destructor destroys it at thread exit).  Null on failure. */
ZUV_CORE_EXPORT struct REDAWorker *REDAWorkerFactory_assertWorkerPerThread(struct REDAWorkerFactory *factory,
                                                                           unsigned int workerKey,
                                                                           unsigned int userWorkerKey,
                                                                           const char *name);

/* ---- Per-worker objects ----
 * A kind of object that every worker receives, created on first
 * request by the create function and destroyed with the worker (or when
 * the kind is destroyed). */
typedef void *(*REDAObjectPerWorker_CreateFunction)(void *param, struct REDAWorker *worker);
typedef void (*REDAObjectPerWorker_DestroyFunction)(void *object, void *param, struct REDAWorker *worker);

ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAObjectPerWorker *REDAWorkerFactory_createObjectPerWorker(
    struct REDAWorkerFactory *factory, REDAObjectPerWorker_CreateFunction createFunction, void *createParam,
    REDAObjectPerWorker_DestroyFunction destroyFunction, void *destroyParam);
ZUV_CORE_EXPORT void REDAWorkerFactory_destroyObjectPerWorker(struct REDAWorkerFactory *factory,
                                                              struct REDAObjectPerWorker *object);
/* The worker's object of that kind, created when missing (null when the
 * creation fails or the worker is at its maximum of objects). */
ZUV_CORE_EXPORT void *REDAWorker_assertObject(struct REDAWorker *worker, struct REDAObjectPerWorker *object);
/* The worker's object of that kind, null when it was never created. */
ZUV_CORE_EXPORT void *REDAWorker_getObject(struct REDAWorker *worker, struct REDAObjectPerWorker *object);

/* ---- Exclusive areas ---- */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAExclusiveArea *REDAWorkerFactory_createExclusiveAreaEx(
    struct REDAWorkerFactory *factory, int level, const char *name);
ZUV_CORE_EXPORT void REDAWorkerFactory_destroyExclusiveArea(struct REDAWorkerFactory *factory,
                                                            struct REDAExclusiveArea *area);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAExclusiveArea_getLevel(const struct REDAExclusiveArea *area);
ZUV_CORE_EXPORT const char *REDAExclusiveArea_getName(const struct REDAExclusiveArea *area);

/* Blocks while another worker holds the area; nests for the holder.
 * The second argument is reserved (pass 0).  Non-zero on success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAWorker_enterExclusiveArea(struct REDAWorker *worker, void *reserved,
                                                                struct REDAExclusiveArea *area);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAWorker_leaveExclusiveArea(struct REDAWorker *worker, void *reserved,
                                                                struct REDAExclusiveArea *area);
/* Non-zero when the worker holds the area. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAWorker_holdsExclusiveArea(const struct REDAWorker *worker,
                                                                const struct REDAExclusiveArea *area);
/* Number of distinct areas the worker holds. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAWorker_getExclusiveAreaCount(const struct REDAWorker *worker);

/* The worker's time-based logging of exclusive areas: the level at and
 * above which areas are tracked and the hold time past which one is
 * reported.  The worker keeps the setting and gives the level back (-1
 * until it is set); it neither times the areas it holds nor reports
 * them. */
ZUV_CORE_EXPORT void REDAWorker_setEaTimeBasedLoggingLevelAndThreshold(struct REDAWorker *worker, int level,
                                                                       const struct ZUVNtpTime *threshold);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAWorker_getEaTimeBasedLoggingLevel(const struct REDAWorker *worker);

ZUV_CORE_END_DECLS

#endif

/* A holder of one worker per thread: each thread that asks gets its own
 * worker from the holder's worker factory, kept in thread-specific
 * storage.  When a thread ends, its worker is handed to the holder's
 * destructor (or, without one, destroyed in the worker factory), as long
 * as the holder exists and automatic clean-up of thread-specific storage
 * is on. */
#ifndef QOLVCORE_REDA_WORKER_PER_THREAD_H
#define QOLVCORE_REDA_WORKER_PER_THREAD_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAWorker;
struct REDAWorkerFactory;
struct ZUVOsapiThreadTssFactory;
struct REDAWorkerPerThread;

typedef void (*REDAWorkerPerThread_WorkerDestructor)(struct REDAWorker *worker);

/* Null when an argument is null, memory runs out or no key can be made. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAWorkerPerThread *REDAWorkerPerThread_newWithTss(
    struct REDAWorkerFactory *workerFactory, struct ZUVOsapiThreadTssFactory *tssFactory,
    REDAWorkerPerThread_WorkerDestructor destructor);
/* Deletes the holder's key; workers of threads still alive stay in the
 * worker factory (which destroys them with itself). */
ZUV_CORE_EXPORT void REDAWorkerPerThread_delete(struct REDAWorkerPerThread *self);

/* The calling thread's worker, created under the name when the thread has
 * none (the existing one otherwise).  Null on failure. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAWorker *REDAWorkerPerThread_createWorker(struct REDAWorkerPerThread *self,
                                                                                  const char *name);
/* The calling thread's worker, created with a generated name on first
 * use.  Null on failure. */
ZUV_CORE_EXPORT struct REDAWorker *REDAWorkerPerThread_getWorker(struct REDAWorkerPerThread *self);
/* The calling thread's worker, or null when it has none. */
ZUV_CORE_EXPORT struct REDAWorker *REDAWorkerPerThread_peekWorker(struct REDAWorkerPerThread *self);
/* Destroys the calling thread's worker (nothing when it has none). */
ZUV_CORE_EXPORT void REDAWorkerPerThread_deleteWorker(struct REDAWorkerPerThread *self);

ZUV_CORE_EXPORT struct REDAWorkerFactory *REDAWorkerPerThread_getWorkerFactory(const struct REDAWorkerPerThread *self);
ZUV_CORE_EXPORT struct ZUVOsapiThreadTssFactory *REDAWorkerPerThread_getTssFactory(
    const struct REDAWorkerPerThread *self);
/* The key under which the workers are stored. */
ZUV_CORE_EXPORT unsigned int REDAWorkerPerThread_getTssKey(const struct REDAWorkerPerThread *self);

ZUV_CORE_END_DECLS

#endif

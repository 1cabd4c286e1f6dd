/* Fast buffer pools: fixed-size buffers taken and returned without a heap
 * call in the steady state.  A pool grows by whole blocks of buffers up to
 * its maximum and keeps them until it is deleted. */
#ifndef QOLVCORE_REDA_POOL_H
#define QOLVCORE_REDA_POOL_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

#define REDA_FAST_BUFFER_POOL_UNLIMITED (-1)

/* Growth: buffers made at creation, the most there may be (or
 * REDA_FAST_BUFFER_POOL_UNLIMITED), and how many to add when the pool is
 * empty (-1: double the current count). */
#ifndef REDA_FAST_BUFFER_POOL_GROWTH_PROPERTY_DEFINED
#define REDA_FAST_BUFFER_POOL_GROWTH_PROPERTY_DEFINED
struct REDAFastBufferPoolGrowthProperty {
    int32_t initial;
    int32_t maximal;
    int32_t increment;
};
#endif

#define REDA_FAST_BUFFER_POOL_GROWTH_PROPERTY_DEFAULT \
    { 2, REDA_FAST_BUFFER_POOL_UNLIMITED, -1 }

/* Called once for each buffer the pool makes (before its first use) and
 * once when the pool is deleted.  An initializer returning 0 makes that
 * growth fail. */
typedef int (*REDAFastBufferPoolBufferInitializer)(void *param, void *buffer);
typedef void (*REDAFastBufferPoolBufferFinalizer)(void *param, void *buffer);

struct REDAFastBufferPool;

/* A pool of buffers of bufferSize bytes (zero-filled when made), aligned
 * to alignment (0 or -1: 8).  Null when the initial buffers cannot be
 * made or an argument is invalid. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAFastBufferPool *REDAFastBufferPool_new(
    size_t bufferSize, int alignment, const struct REDAFastBufferPoolGrowthProperty *growth);
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAFastBufferPool *REDAFastBufferPool_newWithInitializer(
    size_t bufferSize, int alignment, const struct REDAFastBufferPoolGrowthProperty *growth,
    REDAFastBufferPoolBufferInitializer initialize, void *initializeParam, REDAFastBufferPoolBufferFinalizer finalize,
    void *finalizeParam);
/* Deletes the pool and every buffer it made; buffers still out are an
 * error of the caller (they are freed all the same). */
ZUV_CORE_EXPORT void REDAFastBufferPool_delete(struct REDAFastBufferPool *self);

/* A buffer, or null when the pool is at its maximum and all are out. */
ZUV_CORE_EXPORT void *REDAFastBufferPool_getBuffer(struct REDAFastBufferPool *self);
/* As getBuffer for a size of at most the pool's buffer size (-1: the
 * pool's size); a larger size gives null. */
ZUV_CORE_EXPORT void *REDAFastBufferPool_getBufferWithSize(struct REDAFastBufferPool *self, int size);
/* Gives a buffer back (null ignored). */
ZUV_CORE_EXPORT void REDAFastBufferPool_returnBuffer(struct REDAFastBufferPool *self, void *buffer);

ZUV_CORE_EXPORT size_t REDAFastBufferPool_getBufferSize(const struct REDAFastBufferPool *self);
/* Buffers made so far, and buffers currently taken. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAFastBufferPool_getBufferCount(const struct REDAFastBufferPool *self);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAFastBufferPool_getOutstandingBufferCount(const struct REDAFastBufferPool *self);

ZUV_CORE_END_DECLS

#endif

/* Arenas that hand out many small blocks from one buffer and take them all
 * back at once.
 *
 * REDABufferManager works over memory its owner supplies: getBuffer cuts
 * aligned blocks from the front and answers null, counting an error, when
 * the rest of the buffer cannot hold the block.  REDADynamicBufferManager
 * owns its buffer and can be grown (and trimmed back) between uses; a
 * pointer to it is also a pointer to its REDABufferManager, so code that
 * only takes blocks need not know which one it was given.  Growing or
 * trimming moves the buffer: every block handed out before is gone. */
#ifndef QOLVCORE_REDA_BUFFER_MANAGER_H
#define QOLVCORE_REDA_BUFFER_MANAGER_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDABufferManager {
    char *buffer;
    uint32_t capacity;
    uint32_t used;       /* bytes handed out, alignment gaps included */
    uint32_t errorCount; /* requests refused since the last reset */
};

/* Serves blocks from buffer[0 .. capacity). */
ZUV_CORE_EXPORT void REDABufferManager_initialize(struct REDABufferManager *me, void *buffer, uint32_t capacity);
/* A block of size bytes whose address is a multiple of alignment (0 or 1:
 * any; otherwise a power of two).  Null, and one more error, when the
 * buffer cannot hold it. */
ZUV_CORE_EXPORT void *REDABufferManager_getBuffer(struct REDABufferManager *me, uint32_t size, uint32_t alignment);
ZUV_CORE_EXPORT uint32_t REDABufferManager_getErrorCount(const struct REDABufferManager *me);
/* Takes back the block handed out last (block + size is where the next one
 * would start); any other block stays taken until the reset.  False when
 * the block is not the last one. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDABufferManager_returnBuffer(struct REDABufferManager *me, void *block,
                                                                        uint32_t size);
/* Takes every block back and clears the error count. */
ZUV_CORE_EXPORT void REDABufferManager_reset(struct REDABufferManager *me);

struct REDADynamicBufferManagerProperty {
    uint32_t initialSize;
    ZUVBoolean trimToSize; /* trim gives the buffer back to initialSize */
};

struct REDADynamicBufferManager {
    struct REDABufferManager manager; /* first */
    struct REDADynamicBufferManagerProperty property;
};

/* Allocates a buffer of property->initialSize bytes (none for 0).  False
 * when memory is exhausted; the manager is then empty but may be
 * finalized. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDADynamicBufferManager_initialize(
    struct REDADynamicBufferManager *me, const struct REDADynamicBufferManagerProperty *property);
/* Frees the buffer (safe on a zeroed or failed manager). */
ZUV_CORE_EXPORT void REDADynamicBufferManager_finalize(struct REDADynamicBufferManager *me);
/* Takes every block back; with clear set the bytes handed out are zeroed,
 * so the next user finds null pointers and zero values. */
ZUV_CORE_EXPORT void REDADynamicBufferManager_reset(struct REDADynamicBufferManager *me, ZUVBoolean clear);
ZUV_CORE_EXPORT void *REDADynamicBufferManager_getBuffer(struct REDADynamicBufferManager *me, uint32_t size,
                                                         uint32_t alignment);
/* Makes the buffer hold at least capacity bytes (a new, empty buffer when
 * it grows).  False when memory is exhausted: the old buffer stays. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean REDADynamicBufferManager_ensureCapacity(struct REDADynamicBufferManager *me,
                                                                                 uint32_t capacity);
/* With trimToSize, a buffer grown beyond the initial size goes back to it
 * (empty); otherwise nothing changes. */
ZUV_CORE_EXPORT void REDADynamicBufferManager_trim(struct REDADynamicBufferManager *me);
ZUV_CORE_EXPORT uint32_t REDADynamicBufferManager_getCapacity(const struct REDADynamicBufferManager *me);

ZUV_CORE_END_DECLS

#endif

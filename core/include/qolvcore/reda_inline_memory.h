/* The inline memory manager: an arena of segments from which samples and
 * sequences take buffers.
 *
 *  - Live buffers never move: the arena grows by adding segments.
 *  - Every buffer also has a 32-bit reference (0 is "no buffer") that
 *    stays valid when the whole manager is copied as one block into
 *    another manager (REDAInlineMemory_copy), so a sample that holds
 *    references instead of addresses can be copied without walking it.
 *  - A buffer is given back on its own (REDAInlineMemBuffer_release) or
 *    all at once (REDAInlineMemory_reset).
 *  - A manager lives on the heap or in storage the caller provides
 *    (REDAInlineMemory_initialize); the latter never grows.
 * A manager is used by one thread at a time. */
#ifndef QOLVCORE_REDA_INLINE_MEMORY_H
#define QOLVCORE_REDA_INLINE_MEMORY_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAInlineMemory;

/* A reference to a buffer of a manager; 0 refers to nothing. */
typedef uint32_t REDAInlineMemoryReference;

/* How a heap manager grows.  Sizes count the octets the manager holds
 * (its segments).  Each new segment takes growthPercentage percent of
 * what is held already, and at least what the reservation needs; an
 * initial size above 1 MiB is not taken at once but as reservations need
 * it.  allocate/free null: the core heap. */
struct REDAInlineMemoryProperty {
    int32_t initialSize;
    int32_t maximumSize;
    int32_t growthPercentage;
    void *(*allocate)(size_t size);
    void (*free)(void *block);
    int32_t reserved;
};
#define REDA_INLINE_MEMORY_PROPERTY_DEFAULT \
    { 1024, 0x7fffffff, 50, NULL, NULL, 0 }

/* A manager that hands out at most maxBytes octets of live buffers in
 * total (0: no bound).  Null when out of memory. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAInlineMemory *REDAInlineMemory_new(size_t maxBytes);
/* A manager grown by a property (null: the default).  Null when the
 * property is invalid (sizes negative, initial above maximum) or memory
 * runs out. */
ZUV_NODISCARD ZUV_CORE_EXPORT struct REDAInlineMemory *REDAInlineMemory_newWithProperty(
    const struct REDAInlineMemoryProperty *p);
/* Deletes a heap manager; every buffer must have been released (or the
 * manager reset) first.  Returns non-zero on success, 0 (and keeps the
 * manager) otherwise; a manager in caller storage is never deleted. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAInlineMemory_delete(struct REDAInlineMemory *self);

/* Places a manager in caller storage (8-aligned) of size octets: the
 * manager and all it will ever hold fit in there.  Null when the storage
 * is misaligned or smaller than REDAInlineMemory_minManagerSizeToHoldBuffer(0). */
ZUV_CORE_EXPORT struct REDAInlineMemory *REDAInlineMemory_initialize(void *storage, uint32_t size);
/* Ends a manager in caller storage (its buffers are gone); a heap manager
 * is only reset. */
ZUV_CORE_EXPORT void REDAInlineMemory_finalize(struct REDAInlineMemory *self);
/* True for a manager placed by REDAInlineMemory_initialize. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAInlineMemory_isInCallerStorage(const struct REDAInlineMemory *self);

/* Reserves a buffer of size octets, 8-aligned; with zero non-zero the
 * buffer is zero-filled.  Null when a bound would be exceeded or memory
 * is exhausted. */
ZUV_CORE_EXPORT void *REDAInlineMemory_reserveBufferI(struct REDAInlineMemory *self, size_t size, int zero);
/* Gives a buffer back to the manager it came from (null accepted). */
ZUV_CORE_EXPORT void REDAInlineMemBuffer_release(void *buffer);
/* Size a buffer was reserved with, 0 for null. */
ZUV_CORE_EXPORT size_t REDAInlineMemBuffer_getSize(const void *buffer);
/* True when a buffer of a manager is still live (the pointer must come
 * from REDAInlineMemory_reserveBufferI). */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAInlineMemBuffer_isFromManager(const void *buffer);

/* Drops every buffer at once; the manager keeps its segments. */
ZUV_CORE_EXPORT void REDAInlineMemory_reset(struct REDAInlineMemory *self);
/* Makes dst hold a copy of every buffer of src under the same references
 * (what dst held is dropped).  A heap dst replaces its segments when
 * they cannot hold src; a dst in caller storage copies only when src
 * fits.  Returns 0, leaving dst as it was, when it cannot. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAInlineMemory_copy(struct REDAInlineMemory *dst,
                                                        const struct REDAInlineMemory *src);

/* The reference of a live buffer of this manager, 0 otherwise. */
ZUV_CORE_EXPORT REDAInlineMemoryReference REDAInlineMemory_getReferenceFromBuffer(const struct REDAInlineMemory *self,
                                                                                  const void *buffer);
/* The live buffer a reference designates, null for 0 or a stale one. */
ZUV_CORE_EXPORT void *REDAInlineMemory_getBufferFromReference(const struct REDAInlineMemory *self,
                                                              REDAInlineMemoryReference reference);

/* Octets the manager holds (its record and segments; the storage size
 * for one in caller storage). */
ZUV_CORE_EXPORT uint32_t REDAInlineMemory_size(const struct REDAInlineMemory *self);
/* Octets of live buffers (as reserved). */
ZUV_CORE_EXPORT uint32_t REDAInlineMemory_userDataSize(const struct REDAInlineMemory *self);
/* Smallest storage for a manager holding one buffer of size octets. */
ZUV_CORE_EXPORT uint32_t REDAInlineMemory_minManagerSizeToHoldBuffer(uint32_t size);

/* Bookkeeping. */
ZUV_CORE_EXPORT size_t REDAInlineMemory_getLiveBufferCount(const struct REDAInlineMemory *self);
ZUV_CORE_EXPORT size_t REDAInlineMemory_getLiveBytes(const struct REDAInlineMemory *self);

/* Copies a string into *slot with buffers of the manager: the slot's
 * buffer is reused when it is large enough, else released and a new one
 * reserved; a null source releases the slot's buffer and leaves null.
 * maxLength -1 means unbounded; a longer source fails.  Non-zero on
 * success. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAInlineMemory_copyString(char **slot, struct REDAInlineMemory *self,
                                                              const char *src, int maxLength);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAInlineMemory_copyWstring(uint16_t **slot, struct REDAInlineMemory *self,
                                                               const uint16_t *src, int maxLength);

ZUV_CORE_END_DECLS

#endif

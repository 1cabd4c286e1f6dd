/* The inline memory manager: a non-moving arena from which sequences and
 * samples take element buffers.  Live buffers never move; every buffer is
 * given back on its own with REDAInlineMemBuffer_release. */
#ifndef QOLVCORE_REDA_INLINE_MEMORY_H
#define QOLVCORE_REDA_INLINE_MEMORY_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

struct REDAInlineMemory;

/* A manager that hands out at most maxBytes bytes in total (0: no bound).
 * Null when out of memory. */
ZUV_CORE_EXPORT struct REDAInlineMemory *REDAInlineMemory_new(size_t maxBytes);
/* Deletes the manager; every buffer must have been released first.
 * Returns non-zero on success, 0 (and keeps the manager) otherwise. */
ZUV_CORE_EXPORT int REDAInlineMemory_delete(struct REDAInlineMemory *self);

/* Reserves a buffer of size bytes; with zero non-zero the buffer is
 * zero-filled.  Null when the bound would be exceeded or memory is
 * exhausted. */
ZUV_CORE_EXPORT void *REDAInlineMemory_reserveBufferI(struct REDAInlineMemory *self, size_t size, int zero);
/* Gives a buffer back to the manager it came from (null accepted). */
ZUV_CORE_EXPORT void REDAInlineMemBuffer_release(void *buffer);
/* Usable size of a buffer of a manager, 0 for null. */
ZUV_CORE_EXPORT size_t REDAInlineMemBuffer_getSize(const void *buffer);
/* True when a buffer of a manager is still live (the pointer must come
 * from REDAInlineMemory_reserveBufferI). */
ZUV_CORE_EXPORT int REDAInlineMemBuffer_isFromManager(const void *buffer);

/* Bookkeeping. */
ZUV_CORE_EXPORT size_t REDAInlineMemory_getLiveBufferCount(const struct REDAInlineMemory *self);
ZUV_CORE_EXPORT size_t REDAInlineMemory_getLiveBytes(const struct REDAInlineMemory *self);

/* Copies a string into *slot with buffers of the manager: the slot's
 * buffer is reused when it is large enough, else released and a new one
 * reserved; a null source releases the slot's buffer and leaves null.
 * maxLength -1 means unbounded; a longer source fails.  Non-zero on
 * success. */
ZUV_CORE_EXPORT int REDAInlineMemory_copyString(char **slot, struct REDAInlineMemory *self, const char *src,
                                                int maxLength);
ZUV_CORE_EXPORT int REDAInlineMemory_copyWstring(uint16_t **slot, struct REDAInlineMemory *self, const uint16_t *src,
                                                 int maxLength);

ZUV_CORE_END_DECLS

#endif

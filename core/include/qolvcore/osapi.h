/* Operating-system services of the core: heap, bounded strings, clocks,
 * environment and dynamic libraries. */
#ifndef QOLVCORE_OSAPI_H
#define QOLVCORE_OSAPI_H

#include <stdarg.h>
#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* ---- Heap ------------------------------------------------------------
 * Every block carries a header with its kind, its size and its type
 * name.  A block must be given back with the kind it was allocated with;
 * a mismatch is reported (and counted) instead of being freed. */
typedef enum ZUVOsapiHeapBlockKind {
    ZUV_OSAPI_HEAP_KIND_STRUCTURE = 0x4E444441,
    ZUV_OSAPI_HEAP_KIND_STRING = 0x4E444442,
    ZUV_OSAPI_HEAP_KIND_ARRAY = 0x4E444443,
    ZUV_OSAPI_HEAP_KIND_MEMORY = 0x4E444444
} ZUVOsapiHeapBlockKind;

/* Allocates (when *block is null) or resizes *block to size bytes.
 * alignment -1 means the default (16).  Returns non-zero on success; on
 * failure *block is unchanged.  A new block is zero-filled; a grown block
 * has its added bytes zeroed. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiHeap_reallocateMemoryInternal(void **block, size_t size, int alignment,
                                                                        int resizeFlag, int unused, const char *label,
                                                                        ZUVOsapiHeapBlockKind kind,
                                                                        const char *typeName);

/* Releases a block (null accepted).  A block of another kind is not
 * freed: the mismatch is logged and counted. */
ZUV_CORE_EXPORT void ZUVOsapiHeap_freeMemoryInternal(void *block, int unused, const char *label,
                                                     ZUVOsapiHeapBlockKind kind, int unused2);

ZUV_NODISCARD ZUV_CORE_EXPORT void *ZUVOsapiHeap_malloc(size_t size);
ZUV_NODISCARD ZUV_CORE_EXPORT void *ZUVOsapiHeap_calloc(size_t count, size_t size);
ZUV_CORE_EXPORT void ZUVOsapiHeap_free(void *block);

/* Usable size of a block, 0 for null or a block not from this heap. */
ZUV_CORE_EXPORT size_t ZUVOsapiHeap_getBlockSize(const void *block);
/* As getBlockSize, for a pointer that may not come from this heap at all
 * (an interior pointer, a stack or static buffer): never reads memory that
 * may be unmapped, and gives 0 for anything but a block of this heap. */
ZUV_CORE_EXPORT size_t ZUVOsapiHeap_probeBlockSize(const void *block);
/* Kind and type name a block was allocated with. */
ZUV_CORE_EXPORT ZUVOsapiHeapBlockKind ZUVOsapiHeap_getBlockKind(const void *block);
ZUV_CORE_EXPORT const char *ZUVOsapiHeap_getBlockTypeName(const void *block);

/* Convenience forms used throughout the libraries. */
#define ZUVOsapiHeap_allocateStructure(pp, T)                                                                   \
    ZUVOsapiHeap_reallocateMemoryInternal((void **)(pp), sizeof(T), -1, 0, 0, "ZUVOsapiHeap_allocateStructure", \
                                          ZUV_OSAPI_HEAP_KIND_STRUCTURE, #T)
#define ZUVOsapiHeap_freeStructure(p) \
    ZUVOsapiHeap_freeMemoryInternal((p), 0, "ZUVOsapiHeap_freeStructure", ZUV_OSAPI_HEAP_KIND_STRUCTURE, -1)
#define ZUVOsapiHeap_allocateArray(pp, n, T)                                                \
    ZUVOsapiHeap_reallocateMemoryInternal((void **)(pp), (size_t)(n) * sizeof(T), -1, 0, 0, \
                                          "ZUVOsapiHeap_allocateArray", ZUV_OSAPI_HEAP_KIND_ARRAY, #T)
#define ZUVOsapiHeap_freeArray(p) \
    ZUVOsapiHeap_freeMemoryInternal((p), 0, "ZUVOsapiHeap_freeArray", ZUV_OSAPI_HEAP_KIND_ARRAY, -1)
#define ZUVOsapiHeap_allocateString(pp, n)                                                                         \
    ZUVOsapiHeap_reallocateMemoryInternal((void **)(pp), (size_t)(n) + 1, -1, 0, 0, "ZUVOsapiHeap_allocateString", \
                                          ZUV_OSAPI_HEAP_KIND_STRING, "char")
#define ZUVOsapiHeap_freeString(p) \
    ZUVOsapiHeap_freeMemoryInternal((p), 0, "ZUVOsapiHeap_freeString", ZUV_OSAPI_HEAP_KIND_STRING, -1)

/* Allocates a zeroed structure of the given size; null when exhausted. */
ZUV_NODISCARD ZUV_CORE_EXPORT void *ZUVOsapiHeap_allocateStructureFunc(size_t size, const char *typeName);

/* Bookkeeping, for leak checks in tests. */
struct ZUVOsapiHeapStats {
    uint64_t liveBlocks; /* blocks allocated and not yet freed */
    uint64_t liveBytes;
    uint64_t totalAllocations;
    uint64_t kindMismatches; /* frees refused because of a wrong kind */
    uint64_t foreignFrees;   /* frees of pointers this heap did not give */
};
ZUV_CORE_EXPORT void ZUVOsapiHeap_getStats(struct ZUVOsapiHeapStats *stats);

/* Test hook: the n-th allocation from now (1 = the next one) fails, and
 * with everyAfter non-zero every allocation after it fails too.  0 turns
 * the hook off. */
ZUV_CORE_EXPORT void ZUVOsapiHeap_failAllocation(uint64_t n, int everyAfter);

/* ---- Bounded string utilities -----------------------------------------
 * capacity is the number of characters the destination can hold without
 * its terminator.  Copies return dst, or null when the text does not fit
 * (dst is then left terminated but possibly truncated). */
ZUV_CORE_EXPORT char *ZUVOsapiUtility_strcpy(char *dst, size_t capacity, const char *src);
ZUV_CORE_EXPORT char *ZUVOsapiUtility_strncpy(char *dst, size_t capacity, const char *src, size_t n);
ZUV_CORE_EXPORT char *ZUVOsapiUtility_strcat(char *dst, size_t capacity, const char *src);
ZUV_CORE_EXPORT char *ZUVOsapiUtility_strncat(char *dst, size_t capacity, const char *src, size_t n);
/* Returns the number of characters written, or -1 when the text did not
 * fit in capacity characters (the output is then truncated). */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_snprintf(char *dst, size_t capacity, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_vsnprintf(char *dst, size_t capacity, const char *fmt, va_list ap);

/* Reads a pointer written in hexadecimal ("%p" output, with or without
 * "0x").  Zero for anything else, and for the null pointer. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_strtoptr(const char *text, void **pointer);
/* value + n, saturated at the 32-bit limits. */
ZUV_CORE_EXPORT int32_t ZUVOsapiUtility_int32PlusN(int32_t value, int32_t n);
/* Removes leading and trailing white space in place; returns text. */
ZUV_CORE_EXPORT char *ZUVOsapiUtility_strTrim(char *text);

/* ---- Checked number conversions --------------------------------------
 * Base 10 or 16 (any base from 2 to 36 works; base 16 also takes a "0x"
 * or "0X" prefix, base 0 reads "0x" as hexadecimal and anything else as
 * decimal).  Blanks before the number are skipped.  With end null the
 * whole text must be the number, blanks after it allowed; with end given
 * it receives the first character after the digits and what follows is
 * the caller's.  The signed form takes one '+' or '-'; the unsigned forms
 * refuse a sign.  A value that does not fit its type is refused.  Each
 * returns non-zero and writes *value only on success; a refusal sets
 * errno to ERANGE for a number that does not fit, EINVAL for a text that
 * is no number. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_strtolWithBase(const char *text, char **end, int32_t *value,
                                                                 int base);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_strtoulWithBase(const char *text, char **end, uint32_t *value,
                                                                  int base);
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_strtoull(const char *text, char **end, uint64_t *value, int base);

/* ---- Clocks -------------------------------------------------------- */
ZUV_CORE_EXPORT void ZUVOsapi_getSystemTime(struct ZUVNtpTime *now);
ZUV_CORE_EXPORT void ZUVOsapi_getMonotonicTime(struct ZUVNtpTime *now);

/* ---- Environment ---------------------------------------------------- */
/* Reads the environment variable, or else the file of the same name in
 * the working directory (lines joined by delimiter) into buf of size
 * bytes.  Returns the text, or null when neither gives one. */
ZUV_CORE_EXPORT char *ZUVOsapi_envVarOrFileGet(char *buf, size_t size, const char *varName, const char *fileName,
                                               char delimiter);

ZUV_CORE_END_DECLS

#endif

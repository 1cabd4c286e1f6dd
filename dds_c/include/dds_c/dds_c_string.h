/* Strings, wide strings and the heap's plain allocation.
 *
 * Strings are allocated from the core heap as string blocks; wide strings
 * (16-bit units) as arrays.  Give each back with its own free operation. */
#ifndef DDS_C_STRING_H
#define DDS_C_STRING_H

#include <stddef.h>
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"

DDS_C_BEGIN_DECLS

/* ---- Strings -------------------------------------------------------- */

/* A new string with room for length characters and the terminator (its
 * characters are zero), or null when the heap is exhausted. */
DDS_DLLEXPORT char *DDS_String_alloc(size_t length);
/* Releases a string (null accepted). */
DDS_DLLEXPORT void DDS_String_free(char *str);
/* A new copy, or null for null or when the heap is exhausted. */
DDS_DLLEXPORT char *DDS_String_dup(const char *str);
/* Resizes *string_ptr to hold value and copies it there; a null value
 * frees the member and sets it to null.  Returns the member's new value,
 * or null (the member is then as the heap left it). */
DDS_DLLEXPORT char *DDS_String_replace(char **string_ptr, const char *value);
/* As DDS_String_replace, copying at most length characters of value and
 * terminating after exactly length characters. */
DDS_DLLEXPORT char *DDS_String_replaceI(char **string_ptr, const char *value, size_t length);
/* Appends suffix to the member (a null member becomes a copy of it).
 * Returns the member's value; on exhaustion the member is unchanged. */
DDS_DLLEXPORT char *DDS_String_append(char **string_ptr, const char *suffix);
/* Replaces a member that may point into memory it does not own: the text
 * is copied in place when it fits the current block, otherwise the member
 * receives a new copy and the old memory is left to its owner.  A null
 * source drops the member (with a warning about a potential leak). */
DDS_DLLEXPORT void DDS_String_safe_replace(char **string_ptr, const char *value, const char *owner_description,
                                           const char *member_description);
/* TRUE when *string_ptr is set, or once a string of the given length was
 * allocated into it; FALSE (logged under method_name) otherwise. */
DDS_DLLEXPORT DDS_Boolean DDS_String_alloc_if_necessary(char **string_ptr, size_t length, const char *method_name,
                                                        const char *description);
/* TRUE when both are null or both hold the same characters. */
DDS_DLLEXPORT DDS_Boolean DDS_String_equals(const char *left, const char *right);

/* ---- Wide strings ----------------------------------------------------- */

/* A new wide string with room for length units and the terminator, or
 * null. */
DDS_DLLEXPORT DDS_Wchar *DDS_Wstring_alloc(DDS_UnsignedLong length);
DDS_DLLEXPORT void DDS_Wstring_free(DDS_Wchar *str);
/* Units before the terminator; 0 (logged) for null. */
DDS_DLLEXPORT DDS_UnsignedLong DDS_Wstring_length(const DDS_Wchar *str);
/* Copies src with its terminator into dst, which must be large enough. */
DDS_DLLEXPORT DDS_Wchar *DDS_Wstring_copy(DDS_Wchar *dst, const DDS_Wchar *src);
/* Widens every character of src (as a signed octet), terminator
 * included, into dst, which must be large enough. */
DDS_DLLEXPORT DDS_Wchar *DDS_Wstring_copy_and_widen(DDS_Wchar *dst, const char *src);
DDS_DLLEXPORT DDS_Wchar *DDS_Wstring_dup(const DDS_Wchar *str);
DDS_DLLEXPORT DDS_Wchar *DDS_Wstring_dup_and_widen(const char *str);
DDS_DLLEXPORT DDS_Wchar *DDS_Wstring_replace(DDS_Wchar **string_ptr, const DDS_Wchar *value);
/* 0 when equal; 1 when the lengths differ; otherwise negative or positive
 * by the first differing unit. */
DDS_DLLEXPORT DDS_Long DDS_Wstring_cmp(const DDS_Wchar *left, const DDS_Wchar *right);

/* ---- Heap ------------------------------------------------------------- */

DDS_DLLEXPORT void *DDS_Heap_malloc(size_t size);
DDS_DLLEXPORT void *DDS_Heap_calloc(size_t count, size_t size);
DDS_DLLEXPORT void DDS_Heap_free(void *block);

DDS_C_END_DECLS

#endif

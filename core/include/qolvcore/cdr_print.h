/* Member printers of the CDR layer and string helpers of its types.
 *
 * Every printer writes one line of plain text through
 * ZUVLogParamString_printWithParams (instance, level and module 0): the
 * indentation of its level (ZUV_CDR_PRINT_INDENT_WIDTH spaces per level),
 * "name: value" and a line break.  A null name prints the value alone; a
 * null value prints "NULL".  Value printers take a pointer to the value
 * so that they can print the elements of an array. */
#ifndef QOLVCORE_CDR_PRINT_H
#define QOLVCORE_CDR_PRINT_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

#define ZUV_CDR_PRINT_INDENT_WIDTH 3

/* Prints the value at *value under name at the indent level. */
typedef void (*ZUVCdrTypePrintFunction)(const void *value, const char *name, uint32_t indent);

/* The indentation of a level alone (nothing for level 0). */
ZUV_CORE_EXPORT void ZUVCdrType_printIndent(uint32_t indent);

/* The head of a record's print: the indentation, then "description:" (or
 * nothing) and a line break; for a null record also a "NULL" line.  Returns whether the record's members are to follow (record not
 * null); they print one level deeper. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrType_printPreamble(const void *record, const char *description,
                                                                  uint32_t indent);

ZUV_CORE_EXPORT void ZUVCdrType_printShort(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printUnsignedShort(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printLong(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printUnsignedLong(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printLongLong(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printUnsignedLongLong(const void *value, const char *name, uint32_t indent);
/* One octet as "0x" and two hexadecimal digits. */
ZUV_CORE_EXPORT void ZUVCdrType_printOctet(const void *value, const char *name, uint32_t indent);
/* One octet as "true" or "false". */
ZUV_CORE_EXPORT void ZUVCdrType_printBoolean(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printChar(const void *value, const char *name, uint32_t indent);
/* Shortest text that reads back to the same value. */
ZUV_CORE_EXPORT void ZUVCdrType_printFloat(const void *value, const char *name, uint32_t indent);
ZUV_CORE_EXPORT void ZUVCdrType_printDouble(const void *value, const char *name, uint32_t indent);

/* A string (the pointer itself, not its address) in double quotes, or
 * NULL. */
ZUV_CORE_EXPORT void ZUVCdrType_printString(const char *str, const char *name, uint32_t indent);
/* A wide string in double quotes: ASCII units as characters, others as
 * \uXXXX. */
ZUV_CORE_EXPORT void ZUVCdrType_printWstring(const uint16_t *str, const char *name, uint32_t indent);

/* "name:" then every element one level deeper, named "[i]". */
ZUV_CORE_EXPORT void ZUVCdrType_printArray(const void *array, uint32_t count, uint32_t elementSize,
                                           ZUVCdrTypePrintFunction printElement, const char *name, uint32_t indent);
/* As printArray over an array of element pointers (a null element prints
 * NULL). */
ZUV_CORE_EXPORT void ZUVCdrType_printPointerArray(const void *const *array, uint32_t count,
                                                  ZUVCdrTypePrintFunction printElement, const char *name,
                                                  uint32_t indent);

/* Units of a wide string before its terminator; 0 for null. */
ZUV_CORE_EXPORT uint32_t ZUVXCdrType_getWstringLength(const uint16_t *wstr);

ZUV_CORE_END_DECLS

#endif

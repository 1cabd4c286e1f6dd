/* String helpers of the REDA family. */
#ifndef QOLVCORE_REDA_STRING_H
#define QOLVCORE_REDA_STRING_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* 0 when equal; otherwise the sign of the first difference.  Null sorts
 * before every string; two nulls are equal. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_compare(const char *left, const char *right);
/* As compare, ignoring ASCII letter case. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_iCompare(const char *left, const char *right);
/* Case-blind search; the first occurrence in text, or null. */
ZUV_CORE_EXPORT const char *REDAString_iFindSubString(const char *text, const char *sub);

/* Token scanning: *length receives the length of the token at the start
 * of text (up to the separator or the end); the result is the text after
 * the separator, or null when the token ends the text.  Empty tokens
 * count. */
ZUV_CORE_EXPORT const char *REDAString_getToken(size_t *length, const char *text, char separator);
/* Number of tokens: separators plus one; an empty text has none. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_getTokenCount(const char *text, char separator);

/* Whole-text number conversions (decimal, or hexadecimal with 0x);
 * non-zero when the whole text converts and fits. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_strToLong(const char *text, int32_t *value);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_strToLongLong(const char *text, int64_t *value);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_strToUnsignedLong(const char *text, uint32_t *value);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_strToUnsignedLongLong(const char *text, uint64_t *value);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_strToDouble(const char *text, double *value);
/* "true", "yes" or "1" give 1, "false", "no" or "0" give 0 (any letter
 * case); non-zero when the text is one of them. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_strToBoolean(const char *text, int *value);

/* Glob match of name against a list of expressions separated by
 * separator ('*' and '?' wildcards, '[...]' classes). */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_hasMatchingElement(const char *expressions, char separator,
                                                                const char *name);
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_globMatch(const char *pattern, const char *name);

/* Shell-style match of text against pattern ('*', '?', '[...]'; flags as
 * the C library's fnmatch).  0 on a match, non-zero otherwise (also for a
 * null argument). */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_fnmatch(const char *pattern, const char *text, int flags);

/* A copy of text in a string of the core heap (ZUVOsapiHeap_freeString);
 * null for null text or when memory is exhausted. */
ZUV_NODISCARD ZUV_CORE_EXPORT char *REDAString_duplicate(const char *text);

/* Looks name up in a null-terminated list.  Returns non-zero when found;
 * otherwise *closest receives the index of the nearest name (by edit
 * distance) and *distance that distance. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_validateName(const char *name, const char *const *list, int *closest,
                                                          int *distance);

ZUV_CORE_END_DECLS

#endif

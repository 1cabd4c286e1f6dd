/* Pattern matching and ordering of texts for filters: a text against a
 * list of shell-style patterns, and two UTF-8 texts by code point. */
#ifndef QOLVCORE_REDA_STRING_MATCH_H
#define QOLVCORE_REDA_STRING_MATCH_H

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Flags of REDAString_hasMatchingElementX. */
#define REDA_STRING_MATCH_NO_ESCAPE   0x01u /* a backslash is an ordinary character */
#define REDA_STRING_MATCH_LIST        0x02u /* the separator splits the patterns */
#define REDA_STRING_MATCH_IGNORE_CASE 0x10u /* ASCII letters match in either case */
#define REDA_STRING_MATCH_UTF8        0x40u /* '?' and classes take whole UTF-8 characters */

/* Unicode normalization kinds the comparisons accept.  Texts are compared
 * as they are: both sides are taken to be in the form named. */
#define REDA_STRING_NORMALIZATION_NONE 0
#define REDA_STRING_NORMALIZATION_NFC  1
#define REDA_STRING_NORMALIZATION_NFD  2

/* Sets *match when text matches one of the patterns of the list (or the
 * single pattern without REDA_STRING_MATCH_LIST).  A pattern is matched
 * whole: '*' stands for any run of characters, '?' for one character,
 * "[...]" for one character of a class ("a-z" ranges; '!' or '^' first
 * negates; a ']' first is literal), and, unless REDA_STRING_MATCH_NO_ESCAPE
 * is given, a backslash makes the next character literal (also the
 * separator).  Returns non-zero on success and 0 on an error: a null
 * argument, reserved not 0, an unknown normalization kind, an unterminated
 * class or a trailing backslash in the pattern that is tried, or with
 * REDA_STRING_MATCH_UTF8 a text or pattern that is not valid UTF-8. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_hasMatchingElementX(int *match, const char *text, const char *patterns,
                                                                 char separator, uint32_t flags, int32_t normalization,
                                                                 uint32_t reserved);

/* The length of the literal prefix of a pattern made of that prefix and a
 * single trailing '*', whose characters are ASCII and never special (no
 * '*', '?', '[', backslash or separator); -1 for any other pattern.  Such a
 * pattern can be matched by REDAString_hasMatchingPrefix. */
ZUV_NODISCARD ZUV_CORE_EXPORT int32_t REDAString_plainPrefixLength(const char *patterns, char separator);

/* REDAString_hasMatchingElementX for a pattern REDAString_plainPrefixLength
 * accepted (prefix and length taken from it), with the same result and the
 * same errors for the same flags, by a plain compare of the prefix. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_hasMatchingPrefix(int *match, const char *text, const char *prefix,
                                                               size_t length, uint32_t flags, int32_t normalization);

/* Orders two UTF-8 texts by code point: *result is -1, 0 or 1.  Returns 0
 * on success; non-zero for a null argument, an unknown normalization kind
 * or a text that is not valid UTF-8 (overlong forms, surrogates and values
 * above U+10FFFF included). */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_utf8Compare(int *result, const char *left, const char *right,
                                                         int32_t normalization);

ZUV_CORE_END_DECLS

#endif

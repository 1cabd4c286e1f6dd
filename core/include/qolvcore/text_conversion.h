/* Text conversions for readers of user text: 64-bit integers and reals
 * with their range errors told apart from malformed text, UTF-8 decoding
 * to code points and to UTF-16, and a bounded case-blind comparison. */
#ifndef QOLVCORE_TEXT_CONVERSION_H
#define QOLVCORE_TEXT_CONVERSION_H

#include <stddef.h>
#include <stdint.h>

#include "qolvcore/core_types.h"

ZUV_CORE_BEGIN_DECLS

/* Blanks before the number are skipped.  With end null the whole text
 * must be the number (blanks after it allowed); with end given it
 * receives the first character after the number.  Both return non-zero
 * and write *value only on success.  *rangeError (may be null) is set
 * non-zero when the text is a well-formed number whose value does not fit
 * (the conversion then fails), zero otherwise. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_strtoll(const char *text, char **end, int64_t *value, int base,
                                                          int *rangeError);
/* Decimal or "0x" hexadecimal reals, "inf", "infinity" and "nan" (any
 * case), one optional sign.  A finite text beyond the double range, or so
 * small that it would lose all precision, is a range error. */
ZUV_NODISCARD ZUV_CORE_EXPORT int ZUVOsapiUtility_strtod(const char *text, char **end, double *value, int *rangeError);

/* The first UTF-8 character of the length bytes at text: returns how many
 * bytes it takes and writes its code point, or -1 for an empty text, a
 * truncated, overlong or surrogate sequence, or a value above U+10FFFF. */
ZUV_CORE_EXPORT int32_t ZUVOsapiUtility_stringUtf8ToCodepoint(const char *text, size_t length, uint32_t *codepoint);
/* Converts the zero-terminated UTF-8 text to UTF-16 (code points above
 * U+FFFF as surrogate pairs).  Returns the number of 16-bit units without
 * the terminator, or a negative value for invalid UTF-8.  With out null
 * only the length is computed; otherwise out receives the units and a
 * zero terminator, and capacity (units, terminator included) too small
 * gives a negative value. */
ZUV_CORE_EXPORT int32_t ZUVOsapiUtility_stringUtf8ToUtf16(uint16_t *out, size_t capacity, const char *text);

/* Compares at most n characters of the two texts without regard to ASCII
 * case: negative, zero or positive like strncmp.  Null sorts first. */
ZUV_NODISCARD ZUV_CORE_EXPORT int REDAString_inCompare(const char *left, const char *right, size_t n);

ZUV_CORE_END_DECLS

#endif

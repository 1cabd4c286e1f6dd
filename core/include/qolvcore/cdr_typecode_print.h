/* The type-code printer (IDL text of one type) and the structural
 * comparison of two type codes.  Both read the type code only through the
 * getters of cdr_typecode.h, so they answer for both forms. */
#ifndef QOLVCORE_CDR_TYPECODE_PRINT_H
#define QOLVCORE_CDR_TYPECODE_PRINT_H

#include "qolvcore/cdr_typecode.h"

ZUV_CORE_BEGIN_DECLS

/* Print settings.  An all-zero record is the default. */
struct ZUVCdrTypeCodePrintFormatProperty {
    int32_t indent;              /* indentation level of the outermost text */
    uint8_t print_ordinals;      /* write every enumerator's value */
    uint8_t print_complete_type; /* read by the C API only: 1 selects the complete mode */
};

/* Spaces per indentation level. */
#define ZUV_CDR_TYPECODE_PRINT_INDENT_WIDTH 4

/* Writes the IDL text of `tc` (the type itself; types it refers to appear
 * by name).
 *  - `str` null: *str_size receives the required size (text length plus
 *    the terminating NUL); ZUV_TRUE.
 *  - `str` given: when *str_size is below the required size, *str_size
 *    receives the required size and the result is ZUV_FALSE (nothing is
 *    written); otherwise the text is written, *str_size receives the
 *    number of characters used (terminator included) and the result is
 *    ZUV_TRUE.
 * ZUV_FALSE without changing *str_size: the type code cannot be read.
 * `format` may be null (defaults). */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean
ZUVCdrTypeCodePrint_to_string_w_format(const struct ZUVCdrTypeCode *tc, char *str, uint32_t *str_size,
                                       const struct ZUVCdrTypeCodePrintFormatProperty *format);

/* Structural equality: kinds and their flags, names, bounds, dimensions,
 * members (names, ids, flags, labels, ordinals, representations) and every
 * referenced type, recursively (recursive types compare as equal when the
 * same pair is met again).  Annotations are not compared.  Stores the
 * answer in *equal; ZUV_FALSE when a type code cannot be read. */
ZUV_NODISCARD ZUV_CORE_EXPORT ZUVBoolean ZUVCdrTypeCode_equal(const struct ZUVCdrTypeCode *tc1,
                                                              const struct ZUVCdrTypeCode *tc2, ZUVBoolean *equal);

ZUV_CORE_END_DECLS

#endif

/* Type codes as IDL text. */
#ifndef DDS_C_TYPECODE_PRINT_H
#define DDS_C_TYPECODE_PRINT_H

#include "dds_c/dds_c_typecode.h"
#include "qolvcore/cdr_typecode_print.h"

DDS_C_BEGIN_DECLS

/* Print settings: `indent` (level of the outermost text), `print_ordinals`
 * and `print_complete_type` (1: the type and, first, every type it
 * depends on, each once).  All zero is the default. */
typedef struct ZUVCdrTypeCodePrintFormatProperty DDS_TypeCodePrintFormatProperty;
#define DDS_TYPECODE_PRINT_FORMAT_PROPERTY_DEFAULT \
    { 0, 0, 0 }

/* A list of type codes seen by a complete print (opaque). */
typedef struct DDS_TypeCodeList DDS_TypeCodeList;
DDS_DLLEXPORT DDS_TypeCodeList *DDS_TypeCodeList_new(void);
DDS_DLLEXPORT void DDS_TypeCodeList_delete(DDS_TypeCodeList *list);

/* TRUE when a type equal to `tc` with the same name is in the list;
 * otherwise appends `tc` and returns FALSE. */
DDS_DLLEXPORT DDS_Boolean DDS_TypeCode_assert_tc_in_list(const DDS_TypeCode *tc, DDS_TypeCodeList *list,
                                                         DDS_ExceptionCode_t *ex);

/* `str` null: adds the required size (terminator included) to *str_size,
 * which callers start at 0.  `str` given: *str_size is the buffer size on
 * entry and the number of characters used on return. */
DDS_DLLEXPORT void DDS_TypeCode_to_string_w_format(const DDS_TypeCode *tc, char *str, DDS_UnsignedLong *str_size,
                                                   const DDS_TypeCodePrintFormatProperty *format,
                                                   DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT void DDS_TypeCode_to_string(const DDS_TypeCode *tc, char *str, DDS_UnsignedLong *str_size,
                                          DDS_ExceptionCode_t *ex);
/* Print to the log output. */
DDS_DLLEXPORT void DDS_TypeCode_print_IDL(const DDS_TypeCode *tc, DDS_UnsignedLong indent, DDS_ExceptionCode_t *ex);
DDS_DLLEXPORT void DDS_TypeCode_print(const DDS_TypeCode *tc, const DDS_TypeCodePrintFormatProperty *format,
                                      DDS_ExceptionCode_t *ex);

DDS_C_END_DECLS

#endif

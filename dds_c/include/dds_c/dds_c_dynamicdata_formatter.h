/* DynamicData as text: printing a sample as plain text, XML or JSON (to a
 * file, a save context or a caller's string) and filling a sample from
 * JSON text.
 *
 * String output: *size in is the capacity of str (terminator included);
 * with str null only the size needed is stored and DDS_RETCODE_OK
 * returned; a str too small gives DDS_RETCODE_OUT_OF_RESOURCES and the
 * size needed in *size; a size large enough is left unchanged.
 *
 * JSON input: members by name, sequence and array elements in order, a
 * union's discriminator under "$discriminator"; members the text does not
 * name keep their values, null clears a member.  Numbers are checked
 * against the member's range (DDS_RETCODE_BAD_PARAMETER, member unchanged). */
#ifndef DDS_C_DYNAMICDATA_FORMATTER_H
#define DDS_C_DYNAMICDATA_FORMATTER_H

#include <stdio.h>

#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_print_format.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

/* The property of the samples the JSON reader creates for complex members. */
typedef struct DDS_DynamicDataJsonParserProperties_t {
    DDS_DynamicDataProperty_t dynamic_data_properties;
} DDS_DynamicDataJsonParserProperties_t;

extern DDS_DLLEXPORT const DDS_DynamicDataJsonParserProperties_t DDS_DYNAMIC_DATA_JSON_PARSER_PROPERTIES_DEFAULT;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_print_w_params(const DDS_DynamicData *self,
                                                                       struct ZUVXMLSaveContext *dst,
                                                                       const DDS_PrintFormat *print_format);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_to_string_w_format(const DDS_DynamicData *self, char *str,
                                                                           DDS_UnsignedLong *size,
                                                                           const DDS_PrintFormat *print_format);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_print(const DDS_DynamicData *self, FILE *fp, int indent);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_print_xml(const DDS_DynamicData *self, FILE *fp, int indent);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_print_json(const DDS_DynamicData *self, FILE *fp, int indent);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_to_string(const DDS_DynamicData *self, char *str,
                                                                  DDS_UnsignedLong *size, int indent);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_to_xml(const DDS_DynamicData *self, char *str,
                                                               DDS_UnsignedLong *size, int indent);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_to_json(const DDS_DynamicData *self, char *str,
                                                                DDS_UnsignedLong *size, int indent);

/* Fills self (its type bound) from the JSON text: the NUL-terminated text,
 * or exactly length bytes of it (properties may be null). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataFormatter_from_json(DDS_DynamicData *self, const char *str);
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_DynamicDataFormatter_from_json_w_params(DDS_DynamicData *self, const char *str, DDS_UnsignedLong length,
                                            const DDS_DynamicDataJsonParserProperties_t *properties);

DDS_C_END_DECLS

#endif

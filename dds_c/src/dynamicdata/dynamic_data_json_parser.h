// The JSON reader's steps: one JSON node applied to a member of a sample,
// and the conversions of JSON values to each member kind.  Every setter
// checks the value against the member's range and leaves the member
// unchanged when it does not fit.
#ifndef DDS_C_DYNAMICDATA_JSON_PARSER_H
#define DDS_C_DYNAMICDATA_JSON_PARSER_H

#include "dds_c/dds_c_dynamicdata_formatter.h"

struct ZUVJSONNode;

extern "C" {

// Applies node to the member of self named by name and id, or, for an
// object or array node, to self itself.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_parse_json_node(
    DDS_DynamicData *self, const struct ZUVJSONNode *node, const char *name, DDS_DynamicDataMemberId id,
    DDS_TCKind kind, const DDS_DynamicDataJsonParserProperties_t *properties);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_set_integer(DDS_DynamicData *self, DDS_TCKind kind,
                                                                 const char *name, DDS_DynamicDataMemberId id,
                                                                 DDS_LongLong value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_set_string(DDS_DynamicData *self, DDS_TCKind kind,
                                                                const char *name, DDS_DynamicDataMemberId id,
                                                                const char *text);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_set_double(DDS_DynamicData *self, DDS_TCKind kind,
                                                                const char *name, DDS_DynamicDataMemberId id,
                                                                DDS_Double value);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_set_boolean(DDS_DynamicData *self, DDS_TCKind kind,
                                                                 const char *name, DDS_DynamicDataMemberId id,
                                                                 DDS_Boolean value);
// The ordinal of the enumerator named enumerator in the member's enum type.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_enum_ordinal_member(DDS_DynamicData *self, const char *name,
                                                                         DDS_DynamicDataMemberId id, DDS_Long *value,
                                                                         const char *enumerator);
// "0x" and 32 hex digits: digit pair i is byte i of the value.
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataParser_string_to_longdouble(DDS_LongDouble *out, const char *text);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicDataParser_is_hex_format_longdouble(const char *text);
// The one UTF-8 character of the text (an empty text: 0) when it is at most
// highest; otherwise FALSE after naming the text, the member and the limit.
DDS_DLLEXPORT DDS_Boolean DDS_DynamicDataParser_one_character(const char *name, const char *text,
                                                              DDS_UnsignedLong highest, DDS_UnsignedLong *codepoint);

}  // extern "C"

#endif

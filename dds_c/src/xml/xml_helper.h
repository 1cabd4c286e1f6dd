// Reading values of XML configuration documents: booleans, integers with
// symbolic constants, doubles, 16-bit values and bit masks, attributes and
// the line of the parse.  A bad value is logged (with the line when a
// parse is under way) and sets the parse context's error flag, which ends
// the parse; the result is written only on success.
#ifndef DDS_C_XML_XML_HELPER_H
#define DDS_C_XML_XML_HELPER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_thread_settings.h"
#include "qolvcore/xml.h"

DDS_C_BEGIN_DECLS

DDS_DLLEXPORT void DDS_XMLHelper_str_to_boolean(DDS_Boolean *value, const char *str, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_str_to_int(DDS_Long *value, const char *str, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_str_to_unsigned_int(DDS_UnsignedLong *value, const char *str,
                                                     struct ZUVXMLContext *context);
/* The same three conversions logged under the caller's method name;
 * TRUE when the value was stored. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_parse_boolean(DDS_Boolean *value, const char *str,
                                                      struct ZUVXMLContext *context, const char *method);
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_parse_int(DDS_Long *value, const char *str, struct ZUVXMLContext *context,
                                                  const char *method);
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_parse_unsigned_int(DDS_UnsignedLong *value, const char *str,
                                                           struct ZUVXMLContext *context, const char *method);
/* TRUE, with *value set, when str is a boolean word: "true", "yes",
 * "DDS_BOOLEAN_TRUE", "BOOLEAN_TRUE" and their false forms ignoring case,
 * or exactly "1" or "0".  Logs nothing. */
/* Logs that text held no valid digit (with the line under a parse) and
 * sets the context's error flag. */
DDS_DLLEXPORT void DDS_XMLHelper_log_no_valid_digit(struct ZUVXMLContext *context, const char *method);
/* After a refused number conversion: logs that str is out of the range
 * [minimum, maximum] when errno is ERANGE, that it held no valid digit
 * otherwise, and sets the context's error flag. */
DDS_DLLEXPORT void DDS_XMLHelper_log_number_failure(struct ZUVXMLContext *context, const char *method, const char *str,
                                                    DDS_LongLong minimum, DDS_UnsignedLongLong maximum);
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_match_boolean(const char *str, DDS_Boolean *value);
DDS_DLLEXPORT void DDS_XMLHelper_str_to_int_with_interval(DDS_Long *value, const char *str, DDS_Long minimum,
                                                          DDS_Long maximum, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_str_to_double(DDS_Double *value, const char *str, struct ZUVXMLContext *context);
/* No argument may be null. */
DDS_DLLEXPORT void DDS_XMLHelper_strToShort(DDS_Short *value, const char *str, struct ZUVXMLContext *context);

/* One name of a bit mask: the bits it stands for and up to three
 * spellings; an unsupported name is accepted with a warning and adds
 * nothing. */
struct DDS_XMLHelperMaskName {
    DDS_UnsignedLong value;
    DDS_UnsignedLong spelling_count;
    const char *spellings[3];
    DDS_Boolean unsupported;
};

/* ORs into *mask the names of text joined by "|" (blanks around each
 * allowed, case ignored).  Stops at the first bad name, keeping the bits
 * of the names before it.  The context may be null. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_get_bitmask_values(DDS_UnsignedLong *mask, const char *element_name,
                                                           const char *text, const struct DDS_XMLHelperMaskName *names,
                                                           DDS_UnsignedLong name_count, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLHelper_str_to_thread_settings_kind_mask(DDS_ThreadSettingsKindMask *mask,
                                                                         const char *element_name, const char *text,
                                                                         struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_UnsignedLong DDS_XMLHelper_data_representation_mask_from_str(const char *element_name,
                                                                               const char *text);

/* Ends text at its first "," (or "|") and returns what follows it, or
 * null when there is none. */
DDS_DLLEXPORT char *DDS_XMLHelper_separateFirstElementFromCommaSeparatedList(char *text);
DDS_DLLEXPORT char *DDS_XMLHelper_separateFirstElementFromMask(char *text);

DDS_DLLEXPORT const char *DDS_XMLHelper_get_attribute_value(const char **attr_list, const char *name);
DDS_DLLEXPORT int DDS_XMLContext_get_current_line_number(struct ZUVXMLContext *context);

DDS_C_END_DECLS

#endif

// Writers of the XML form of configuration records.
//
// Every operation writes into the core's save context at its current
// depth.  Operations that take a base write nothing when the base is
// given and equal to the value, so a record can be written as its
// difference from another one.  None of them checks the context's error
// flag (callers test it first); the context stops writing by itself once
// the flag is set.
#ifndef DDS_C_XML_XML_SAVE_HELPER_H
#define DDS_C_XML_XML_SAVE_HELPER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"
#include "qolvcore/xml_save.h"

DDS_C_BEGIN_DECLS

// Tag flags of DDS_XMLHelper_save_tag(_parameterized).
#define DDS_XML_TAG_INDENT         0x1u   // write the indentation first
#define DDS_XML_TAG_NEWLINE        0x2u   // end the tag with a line break
#define DDS_XML_TAG_DEPTH_INCREASE 0x4u   // one level deeper after the tag
#define DDS_XML_TAG_DEPTH_DECREASE 0x8u   // one level shallower before anything
#define DDS_XML_TAG_CLOSE          0x10u  // "</" instead of "<"

// The combinations in use.
#define DDS_XML_TAG_LEAF_OPEN       1u   // indented, the value follows
#define DDS_XML_TAG_LEAF_CLOSE      18u  // closing, then a line break
#define DDS_XML_TAG_CONTAINER_OPEN  7u   // indented, line break, children deeper
#define DDS_XML_TAG_CONTAINER_CLOSE 27u  // shallower, indented, line break

DDS_DLLEXPORT void DDS_XMLHelper_save_tag_parameterized(DDS_UnsignedLong flags, struct ZUVXMLSaveContext *context,
                                                        const char *format, ...) __attribute__((format(printf, 3, 4)));
DDS_DLLEXPORT void DDS_XMLHelper_save_tag(const char *name, DDS_UnsignedLong flags, struct ZUVXMLSaveContext *context);

// The indented lines "<!--" and "-->".
DDS_DLLEXPORT void DDS_XMLHelper_save_comment_open(struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_comment_close(struct ZUVXMLSaveContext *context);

// Leaves.  A set comment flag writes the leaf inside an XML comment.
DDS_DLLEXPORT void DDS_XMLHelper_save_bool(const char *name, DDS_Boolean value, const DDS_Boolean *base,
                                           DDS_Boolean comment, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_int(const char *name, int value, const int *base,
                                          struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_long(const char *name, DDS_Long value, const DDS_Long *base, DDS_Boolean comment,
                                           struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_short(const char *name, DDS_Short value, const DDS_Short *base,
                                            struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_unsigned_short(const char *name, DDS_UnsignedShort value,
                                                     const DDS_UnsignedShort *base, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_unsigned_long(const char *name, DDS_UnsignedLong value,
                                                    const DDS_UnsignedLong *base, struct ZUVXMLSaveContext *context);
// "0x" and lower-case hexadecimal digits.
DDS_DLLEXPORT void DDS_XMLHelper_save_unsigned_long_as_hex(const char *name, DDS_UnsignedLong value,
                                                           const DDS_UnsignedLong *base,
                                                           struct ZUVXMLSaveContext *context);
// -1 is written as "LENGTH_UNLIMITED".
DDS_DLLEXPORT void DDS_XMLHelper_save_length(const char *name, DDS_Long value, const DDS_Long *base,
                                             DDS_Boolean comment, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_pointer(const char *name, const void *value, const void *const *base,
                                              DDS_Boolean comment, struct ZUVXMLSaveContext *context);
// Nothing for a null string; the five XML special characters escaped.
DDS_DLLEXPORT void DDS_XMLHelper_save_string(const char *name, const char *value, const char *base, DDS_Boolean comment,
                                             struct ZUVXMLSaveContext *context);
// As save_string, but a null string over a base that has one is written
// with xsi:nil="true", so that it reloads unset instead of inheriting.
DDS_DLLEXPORT void DDS_XMLHelper_save_nillable_string(const char *name, const char *value, DDS_Boolean has_base,
                                                      const char *base, struct ZUVXMLSaveContext *context);
// A leaf of the octets in decimal separated by ",".  The base counts as
// given when base is not null.
DDS_DLLEXPORT void DDS_XMLHelper_save_octet_array(const char *name, const DDS_Octet *value, DDS_UnsignedLong length,
                                                  const DDS_Octet *base, DDS_UnsignedLong base_length,
                                                  struct ZUVXMLSaveContext *context);
// A container with "high" and "low" leaves.
DDS_DLLEXPORT void DDS_XMLHelper_save_sequence_number(const char *name, const DDS_SequenceNumber_t *value,
                                                      const DDS_SequenceNumber_t *base,
                                                      struct ZUVXMLSaveContext *context);

// Sequence forms: nothing when value is null, or base is given and equal
// (the sequence's equality).  The octet form also writes nothing for an
// empty sequence and otherwise one leaf of decimal octets.
DDS_DLLEXPORT void DDS_XMLHelper_save_long_seq(const char *name, const struct DDS_LongSeq *value,
                                               const struct DDS_LongSeq *base, struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_short_seq(const char *name, const struct DDS_ShortSeq *value,
                                                const struct DDS_ShortSeq *base, struct ZUVXMLSaveContext *context);
// One "element" leaf per string (none for a null string); strings
// compare by content; the comment flag wraps the whole element.
DDS_DLLEXPORT void DDS_XMLHelper_save_string_seq(const char *name, const struct DDS_StringSeq *value,
                                                 const struct DDS_StringSeq *base, DDS_Boolean comment,
                                                 struct ZUVXMLSaveContext *context);
// The same for strings held in an array; with has_base set, base holds
// base_length strings.
DDS_DLLEXPORT void DDS_XMLHelper_save_string_array(const char *name, const char *const *value, DDS_UnsignedLong length,
                                                   DDS_Boolean has_base, const char *const *base,
                                                   DDS_UnsignedLong base_length, DDS_Boolean comment,
                                                   struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_octet_seq(const char *name, const struct DDS_OctetSeq *value,
                                                const struct DDS_OctetSeq *base, struct ZUVXMLSaveContext *context);

// Document framing: the XML declaration (raises the depth), the "dds"
// start tag with the schema-instance namespace, and its end tag.
DDS_DLLEXPORT void DDS_XMLHelper_save_xmlHeader(struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_ddsHeader(struct ZUVXMLSaveContext *context);
DDS_DLLEXPORT void DDS_XMLHelper_save_ddsFooter(struct ZUVXMLSaveContext *context);

// printf format of a value of a type-code kind, or null for kinds
// without one.
DDS_DLLEXPORT const char *DDS_XMLHelper_getTcKindFormat(DDS_Long kind);
// Writes an annotation parameter value (kind and its 8-octet slot) with
// the format.  String values are XML-escaped; wide strings are written
// unit by unit (units outside ASCII as character references).
DDS_DLLEXPORT void DDS_XMLHelper_saveAnnotationParameterValue(struct ZUVXMLSaveContext *context, const char *format,
                                                              DDS_Long kind, const void *value);

DDS_C_END_DECLS

#endif

/* XML configuration documents for applications and libraries that add
 * tags of their own: a parser, extension classes that turn the elements
 * of a tag into objects of the class, the tree of objects a parse makes,
 * the conversions of element texts, and the writers that save an object
 * back as XML.  The records (parse context, save context, object,
 * extension class) are the core's.
 *
 * Document type.  Parsing with a document type count of 0 validates
 * against the built-in definition of configuration documents, which
 * names only the middleware's own tags: a document holding a tag of an
 * extension class (for example a "distributed_logger" element inside
 * "dds") must be parsed with a document type of the application's that
 * declares it, or with one empty text, which skips validation. */
#ifndef DDS_C_XML_H
#define DDS_C_XML_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"
#include "qolvcore/xml.h"
#include "qolvcore/xml_save.h"

DDS_C_BEGIN_DECLS

typedef struct ZUVXMLObject DDS_XMLObject;
typedef struct ZUVXMLExtensionClass DDS_XMLExtensionClass;
struct DDS_XMLParser;

/* ---- Parser -------------------------------------------------------------- */
/* A parser with the middleware's tags registered; null when memory runs
 * out. */
DDS_DLLEXPORT struct DDS_XMLParser *DDS_XMLParser_new(void);
DDS_DLLEXPORT void DDS_XMLParser_delete(struct DDS_XMLParser *self);
/* DDS_BOOLEAN_FALSE when a class of the same tag (case ignored) is
 * registered already.  The parser does not own the class. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLParser_register_extension_class(struct DDS_XMLParser *self,
                                                                 DDS_XMLExtensionClass *extension);
/* The class registered for the tag, now unregistered, or null. */
DDS_DLLEXPORT DDS_XMLExtensionClass *DDS_XMLParser_unregister_extension_class(struct DDS_XMLParser *self,
                                                                              const char *tagName);
/* Parse a file, or the concatenation of xml_size texts, into a new tree
 * (parent null) or into the tree whose root is parent.  The root, or null
 * on failure.  dtd_str holds dtd_size texts of the document type (see
 * above). */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parse_from_file(struct DDS_XMLParser *self, const char *const *dtd_str,
                                                           int dtd_size, const char *file_name, DDS_XMLObject *parent);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLParser_parse_from_string(struct DDS_XMLParser *self, const char *const *dtd_str,
                                                             int dtd_size, const char *const *xml_str, int xml_size,
                                                             DDS_XMLObject *parent);
/* Deletes a tree made by a parse of this parser. */
DDS_DLLEXPORT void DDS_XMLParser_free_dom(struct DDS_XMLParser *self, DDS_XMLObject *root);

/* ---- Extension classes --------------------------------------------------- */
/* A class for the tag: new_object_fcn makes the object of each element
 * (its record begins with a DDS_XMLObject), on_start_tag_fcn and
 * on_end_tag_fcn receive the element's children, save_fcn (may be null)
 * writes the object back.  flag1: unnamed objects are looked through by
 * name lookups; flag2: the tag may be a document's root.  Null, with a
 * message, when an argument other than save_fcn is missing. */
DDS_DLLEXPORT DDS_XMLExtensionClass *DDS_XMLExtensionClass_new(
    const char *tag_name, void *user_data, DDS_Boolean flag1, DDS_Boolean flag2,
    ZUVXMLExtensionClass_OnStartTagFunction on_start_tag_fcn, ZUVXMLExtensionClass_OnEndTagFunction on_end_tag_fcn,
    ZUVXMLExtensionClass_NewObjectFunction new_object_fcn, ZUVXMLExtensionClass_DeleteObjectFunction delete_object_fcn,
    ZUVXMLExtensionClass_SaveFunction save_fcn);
DDS_DLLEXPORT void DDS_XMLExtensionClass_delete(DDS_XMLExtensionClass *self);
DDS_DLLEXPORT void *DDS_XMLExtensionClass_get_user_data(const DDS_XMLExtensionClass *self);

/* ---- Objects ------------------------------------------------------------- */
/* Initializes the object part of an extension object's record; false
 * (with a message) for a null object or class. */
DDS_DLLEXPORT DDS_Boolean DDS_XMLObject_initialize(DDS_XMLObject *self, DDS_XMLExtensionClass *extension_class,
                                                   DDS_XMLObject *parent, const char *name, const char *base_name);
DDS_DLLEXPORT void DDS_XMLObject_finalize(DDS_XMLObject *self);
/* Tree navigation; null for a null object. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_first_child(const DDS_XMLObject *self);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLObject_get_next_sibling(const DDS_XMLObject *self);
DDS_DLLEXPORT const char *DDS_XMLObject_get_tag_name(const DDS_XMLObject *self);
/* Writes the object (and what its class saves of its children). */
DDS_DLLEXPORT void DDS_XMLObject_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

/* ---- Element texts ------------------------------------------------------- */
/* The line being parsed; 0 for a null context or outside a parse. */
DDS_DLLEXPORT int DDS_XMLContext_get_current_line_number(struct ZUVXMLContext *context);
/* "true", "yes", "1", "DDS_BOOLEAN_TRUE" and their false forms ("false",
 * "no", "0", "DDS_BOOLEAN_FALSE"), words ignoring case; anything else logs
 * "boolean expected" and marks the context failed. */
DDS_DLLEXPORT void DDS_XMLHelper_str_to_boolean(DDS_Boolean *value, const char *str, struct ZUVXMLContext *context);

/* ---- Saving -------------------------------------------------------------- */
/* Flags of DDS_XMLHelper_save_tag. */
#define DDS_XML_TAG_INDENT          0x1u  /* write the indentation first */
#define DDS_XML_TAG_NEWLINE         0x2u  /* end the tag with a line break */
#define DDS_XML_TAG_DEPTH_INCREASE  0x4u  /* one level deeper after the tag */
#define DDS_XML_TAG_DEPTH_DECREASE  0x8u  /* one level shallower before anything */
#define DDS_XML_TAG_CLOSE           0x10u /* "</" instead of "<" */
#define DDS_XML_TAG_CONTAINER_OPEN  7u    /* indented, line break, children deeper */
#define DDS_XML_TAG_CONTAINER_CLOSE 27u   /* shallower, indented, line break */

DDS_DLLEXPORT void DDS_XMLHelper_save_tag(const char *name, DDS_UnsignedLong flags, struct ZUVXMLSaveContext *context);
/* Leaves: nothing when base is given and equal to the value.  A set
 * comment flag writes the leaf inside an XML comment. */
DDS_DLLEXPORT void DDS_XMLHelper_save_long(const char *name, DDS_Long value, const DDS_Long *base, DDS_Boolean comment,
                                           struct ZUVXMLSaveContext *context);
/* Nothing for a null string; the five XML special characters escaped. */
DDS_DLLEXPORT void DDS_XMLHelper_save_string(const char *name, const char *value, const char *base, DDS_Boolean comment,
                                             struct ZUVXMLSaveContext *context);
/* An element whose "element" children hold the values. */
DDS_DLLEXPORT void DDS_XMLHelper_save_long_seq(const char *name, const struct DDS_LongSeq *value,
                                               const struct DDS_LongSeq *base, struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif

// A parser that knows only the type tags: it reads stand-alone type files
// (the type-code factory builds type codes from them) and the files that
// include elements pull into a document.
#ifndef DDS_C_XML_XML_TYPE_CODE_PARSER_H
#define DDS_C_XML_XML_TYPE_CODE_PARSER_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "qolvcore/xml.h"
#include "xml/xml_parser.h"
#include "xml/xml_type_code.h"

DDS_C_BEGIN_DECLS

struct DDS_XMLTypeCodeParser {
    struct ZUVXMLParser base;
    /* types, module, enum, bitset, struct, valuetype, sparse_valuetype,
     * union, typedef, const, include; then null. */
    DDS_XMLExtensionClass *extensionClasses[DDS_XML_TYPE_TAG_CLASS_COUNT + 1];
    /* The classes came from the creator: not deleted with the parser. */
    DDS_Boolean classesFromCreator;
    struct DDS_XMLTypeClassBounds typeClassData;
    struct DDS_XMLIncludeClassInfo includeInfo;
    /* Made when the creator gives no list; deleted with the parser. */
    struct DDS_XMLFileInfoList *ownFileInfoList;
};

DDS_DLLEXPORT struct DDS_XMLTypeCodeParser *DDS_XMLTypeCodeParser_new(DDS_Long unbounded_string_max_length,
                                                                      DDS_Long unbounded_sequence_max_length,
                                                                      char **include_paths,
                                                                      DDS_XMLExtensionClass **extension_classes);
DDS_DLLEXPORT struct DDS_XMLTypeCodeParser *DDS_XMLTypeCodeParser_new_w_include_class_info(
    const struct DDS_XMLIncludeClassInfo *info);
DDS_DLLEXPORT void DDS_XMLTypeCodeParser_finalize(struct DDS_XMLTypeCodeParser *self);
DDS_DLLEXPORT void DDS_XMLTypeCodeParser_delete(struct DDS_XMLTypeCodeParser *self);
DDS_DLLEXPORT DDS_Boolean DDS_XMLTypeCodeParser_register_builtin_extensions(struct DDS_XMLTypeCodeParser *self,
                                                                            DDS_XMLExtensionClass **extension_classes);
DDS_DLLEXPORT void DDS_XMLTypeCodeParser_unregister_builtin_extensions(struct DDS_XMLTypeCodeParser *self);

/* The root of the parsed tree, or null.  A DTD count of 0 selects the
 * built-in type definition.  parent and entity_name go to the core
 * parser (an include passes its parent element). */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLTypeCodeParser_parse_from_file(struct DDS_XMLTypeCodeParser *self,
                                                                   const char *const *dtd_str, int dtd_size,
                                                                   const char *file_name, DDS_XMLObject *parent,
                                                                   const char *entity_name);
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLTypeCodeParser_parse_from_string(struct DDS_XMLTypeCodeParser *self,
                                                                     const char *const *dtd_str, int dtd_size,
                                                                     const char *const *xml_str, int xml_size,
                                                                     DDS_XMLObject *parent, const char *entity_name);
/* The extension class of one type tag (types, type_library, module, enum,
 * bitset, struct, valuetype, sparse_valuetype, union, typedef, const,
 * include), with its save operation when with_save is set; null for
 * another tag or when memory is exhausted. */
DDS_DLLEXPORT DDS_XMLExtensionClass *DDS_XMLTypeCodeParser_createTypeTagClass(const char *tag, void *user_data,
                                                                              DDS_Boolean flag1, DDS_Boolean flag2,
                                                                              DDS_Boolean with_save);

DDS_DLLEXPORT void DDS_XMLTypeCodeParser_free_dom(struct DDS_XMLTypeCodeParser *self, DDS_XMLObject *root);

DDS_C_END_DECLS

#endif

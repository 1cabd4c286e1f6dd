// The include element: reads a file of type definitions into the element
// that holds the include, once per file content within one parse.
#ifndef DDS_C_XML_XML_INCLUDE_H
#define DDS_C_XML_XML_INCLUDE_H

#include "dds_c/dds_c_dll.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

/* Deepest nesting of included files. */
#define DDS_XML_INCLUDE_DEPTH_MAX 32

struct DDS_XMLInclude {
    DDS_XMLObject base;
    char *fileName; /* as written in the document; owned */
};

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLInclude_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT DDS_Boolean DDS_XMLInclude_initialize(struct DDS_XMLInclude *self, DDS_XMLExtensionClass *extension_class,
                                                    DDS_XMLObject *parent, const char **attr,
                                                    struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLInclude_finalize(struct DDS_XMLInclude *self);
DDS_DLLEXPORT void DDS_XMLInclude_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLInclude_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                               struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLInclude_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                             struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLInclude_save(DDS_XMLObject *self, struct ZUVXMLSaveContext *dst);

DDS_C_END_DECLS

#endif

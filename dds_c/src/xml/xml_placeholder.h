// Objects of the configuration tags whose own element classes are not in
// this library yet: a plain named object that ignores its content, is
// never written back, and warns with its tag when it is read.
#ifndef DDS_C_XML_XML_PLACEHOLDER_H
#define DDS_C_XML_XML_PLACEHOLDER_H

#include "dds_c/dds_c_dll.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

DDS_DLLEXPORT DDS_XMLObject *DDS_XMLPlaceholder_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                    const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLPlaceholder_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLPlaceholder_on_start_tag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                                   struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLPlaceholder_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                                 struct ZUVXMLContext *context);

DDS_C_END_DECLS

#endif

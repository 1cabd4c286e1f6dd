// The configuration_variables element: each "element" child with a
// "name" and a "value" hands one variable to the core parser, which
// replaces "$(NAME)" in later text with it.
#ifndef DDS_C_XML_XML_USER_ENV_H
#define DDS_C_XML_XML_USER_ENV_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "xml/xml_object.h"

DDS_C_BEGIN_DECLS

struct DDS_XMLUserEnv {
    DDS_XMLObject base;
    char *pendingName;  /* owned, or null */
    char *pendingValue; /* owned, or null */
};

/* Callbacks of the class; its user data is the DDS_XMLParser. */
DDS_DLLEXPORT DDS_XMLObject *DDS_XMLUserEnv_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                                const char **attr, struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLUserEnv_delete(DDS_XMLObject *self);
DDS_DLLEXPORT void DDS_XMLUserEnv_onStartTag(DDS_XMLObject *self, const char *tag_name, const char **attr,
                                             struct ZUVXMLContext *context);
DDS_DLLEXPORT void DDS_XMLUserEnv_onEndTag(DDS_XMLObject *self, const char *tag_name, const char *element_text,
                                           struct ZUVXMLContext *context);

DDS_DLLEXPORT DDS_Boolean DDS_XMLUserEnv_initialize(struct DDS_XMLUserEnv *self, DDS_XMLExtensionClass *extension_class,
                                                    DDS_XMLObject *parent, const char *name);
DDS_DLLEXPORT void DDS_XMLUserEnv_finalize(struct DDS_XMLUserEnv *self);

DDS_C_END_DECLS

#endif

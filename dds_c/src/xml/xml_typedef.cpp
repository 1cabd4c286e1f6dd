// The typedef element: an alias built from the element's own member
// attributes.  Saved as the basic type it finally stands for, or as the
// name of the type it names.
#include <cstring>

#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "xml/xml_element_helpers.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Creates, deletes and saves the element object of a typedef, whose type code is an alias over one
// content type. Creation allocates the object, sets up the type-element part it embeds and then
// reads the element's attributes as a single member; a failure on the way logs, sets the context's
// error flag and yields null. Saving works from the finished alias, not from the attributes once
// read.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

using qolv::xml::typeCodeOf;

// After false the caller only has to free the structure: a member that fails to parse is finalized
// here, once the base has been set up.
bool initialize(DDS_XMLTypeCode *self, DDS_XMLExtensionClass *cls, DDS_XMLObject *parent, const char **attr,
                ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLTypedef_initialize";
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLTypeCode_initialize(self, cls, parent, DDS_XMLHelper_get_attribute_value(attr, "name"))) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML typedef object");
        return false;
    }
    if (DDS_XMLTypeCode_process_member(self, attr, context)) return true;
    DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_s, "error processing typedef");
    if (context != nullptr) context->error = 1;
    DDS_XMLTypeCode_finalize(self);
    return false;
}

}  // namespace

extern "C" {

DDS_XMLObject *DDS_XMLTypedef_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                  ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLTypedef_new";
    DDS_XMLTypedef *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLTypedef)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLTypedef)));
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    if (!initialize(&self->base, extension_class, parent, attr, context)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML typedef object");
        ZUVOsapiHeap_freeStructure(self);
        if (context != nullptr) context->error = 1;
        return nullptr;
    }
    // DDS_XMLTypedef_delete casts this pointer straight back to the structure, so both nested
    // bases must stay first members.
    return &self->base.base;
}

void DDS_XMLTypedef_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLTypeCode_finalize(typeCodeOf(self));
    ZUVOsapiHeap_freeStructure(reinterpret_cast<DDS_XMLTypedef *>(self));
}

void DDS_XMLTypedef_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    DDS_TypeCode *alias = typeCodeOf(self)->typeCode;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const char *word = nullptr;
    // Resolving goes through the whole alias chain, so a typedef of a typedef of a basic type is
    // saved with the basic word. The fallback word doubles as the flag tested below.
    if (!DDS_XMLTypeCode_get_basic_typename(DDS_TypeCode_resolve_alias(alias, &ex), &word)) word = "nonBasic";
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<%s name=\"%s\" type=\"%s\"\n", "typedef", ZUVXMLObject_getName(self), word);
    if (std::strcmp(word, "nonBasic") == 0) {
        // Takes one step only, so the name written is that of the type directly named.
        const char *content = DDS_TypeCode_name(DDS_TypeCode_content_type(alias, &ex), &ex);
        ZUVXMLSaveContext_freeform(dst, " nonBasicTypeName=\"%s\"", content != nullptr ? content : "");
    }
    ZUVXMLSaveContext_freeform(dst, "/>\n");
}

}  // extern "C"

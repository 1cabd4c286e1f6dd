// Objects of the configuration tags whose element classes come later.
#include "xml/xml_placeholder.h"

#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

namespace {

// Creates a bare DDS_XMLObject for a tag, keeps its name and warns that the tag is unsupported.
// Parsing can go on because the start and end callbacks accept the element and do nothing with its
// attributes or text.
constexpr unsigned int SUBMODULE = DDS_SUBMODULE_MASK_XML;

}  // namespace

extern "C" {

DDS_XMLObject *DDS_XMLPlaceholder_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                      ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLPlaceholder_new";
    DDS_XMLObject *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_XMLObject)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLObject)));
        return nullptr;
    }
    // The name is optional: without attributes or without a name the object is initialized with
    // null.
    const char *name = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "name") : nullptr;
    if (!DDS_XMLObject_initialize(self, extension_class, parent, name, nullptr)) {
        // Initialization failed, so the memory is freed without finalizing; the warning below is
        // left for objects that really were created.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    DDSLog_warn(SUBMODULE, METHOD, DDS_LOG_XML_PARSER_UNSUPPORTED_TAG_OSTREL_ds,
                ZUVXMLContext_getCurrentLineNumber(context), ZUVXMLExtensionClass_getTagName(extension_class));
    return self;
}

void DDS_XMLPlaceholder_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // Must come before the free, since finalize works on the object's own memory.
    ZUVXMLObject_finalize(self);
    ZUVOsapiHeap_freeStructure(self);
}

void DDS_XMLPlaceholder_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLPlaceholder_on_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

}  // extern "C"

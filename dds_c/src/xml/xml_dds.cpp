// The root object of a configuration document.
#include "xml/xml_dds.h"

#include <cstring>

#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_save_helper.h"
#include "xml/xml_types.h"

// Manages the life of the document root: creation, the end-tag step, saving and destruction. The
// root owns a detached types container, made at initialization and deleted at finalization, while
// the two default profile pointers only refer to other nodes. Here those pointers are only cleared
// and read. When the root's end tag arrives, the container resolves the symbols still waiting in
// it.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

DDS_XMLDds *rootOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLDds *>(self); }

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLDds_initialize(DDS_XMLDds *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent,
                                  const char *name) {
    static const char *const METHOD = "DDS_XMLDds_initialize";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // This test must come before the memset. Wiping an initialized root would lose its typesObject
    // pointer and leak the container, so a repeated call returns true and changes nothing.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML root object");
        return DDS_BOOLEAN_FALSE;
    }
    self->defaultQosProfile = nullptr;
    self->defaultParticipantFactoryProfile = nullptr;
    self->typesObject = DDS_XMLTypes_newDetached();
    if (self->typesObject == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML root object");
        // The base is already initialized at this point and has to be undone, because the caller
        // frees only the structure after a failure.
        ZUVXMLObject_finalize(&self->base);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLDds_finalize(DDS_XMLDds *self) {
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    // The profiles are not owned, so their pointers are dropped without deleting anything; the
    // types container below is owned and deleted.
    self->defaultQosProfile = nullptr;
    self->defaultParticipantFactoryProfile = nullptr;
    DDS_XMLTypes_deleteDetached(self->typesObject);
    self->typesObject = nullptr;
    ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLDds_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                              ZUVXMLContext *) {
    static const char *const METHOD = "DDS_XMLDds_new";
    // The attribute list may be null, in which case the root is created without a name.
    const char *name = attr != nullptr ? ZUVXMLHelper_getAttribute(attr, "name") : nullptr;
    DDS_XMLDds *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLDds)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLDds)));
        return nullptr;
    }
    if (!DDS_XMLDds_initialize(self, extension_class, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML root object");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return &self->base;
}

void DDS_XMLDds_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // Finalizing releases what the root holds and must precede freeing the structure that has the
    // pointers.
    DDS_XMLDds_finalize(rootOf(self));
    ZUVOsapiHeap_freeStructure(rootOf(self));
}

void DDS_XMLDds_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

// Type elements outside any types element (documents read without their
// type definition) resolve their forward references at the root's end.
void DDS_XMLDds_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *, ZUVXMLContext *context) {
    // Only the closing "dds" tag triggers resolution. At an earlier end tag, later definitions
    // could still be missing and their references would be tried too soon.
    if (self == nullptr || tag_name == nullptr || std::strcmp(tag_name, "dds") != 0) return;
    DDS_XMLTypes_resolveSymbols(rootOf(self)->typesObject, context);
}

void DDS_XMLDds_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // The error flag is tested once on entry; the header, children and footer are then written in
    // document order.
    if (self == nullptr || dst == nullptr || dst->error != 0) return;
    DDS_XMLHelper_save_ddsHeader(dst);
    DDS_XMLObject_save_children(self, dst);
    DDS_XMLHelper_save_ddsFooter(dst);
}

// The container stays owned by the root, so the returned pointer is valid only until the root is
// finalized.
DDS_XMLTypes *DDS_XMLDds_getTypesObject(DDS_XMLDds *self) { return self != nullptr ? self->typesObject : nullptr; }

DDS_XMLObject *DDS_XMLDds_get_default_qos_profile(DDS_XMLDds *self) {
    return self != nullptr ? self->defaultQosProfile : nullptr;
}

DDS_XMLObject *DDS_XMLDds_get_default_participant_factory_profile(DDS_XMLDds *self) {
    return self != nullptr ? self->defaultParticipantFactoryProfile : nullptr;
}

}  // extern "C"

// The configuration_variables element.
#include "xml/xml_user_env.h"

#include <cstring>

#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"

// Collects name and value pairs from the child elements and registers them with the parser as user
// environment variables. The end tags of name and value store their text in pendingName and
// pendingValue, and the end tag of element hands the pair to the parser and empties both.
// DDS_XMLUserEnv_new and DDS_XMLUserEnv_delete manage the object that owns these two strings.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

DDS_XMLUserEnv *envOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLUserEnv *>(self); }

// Needs a non-null context, as the error flag is set without a test.
void failure(const char *method, ZUVXMLContext *context, const char *text) {
    DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, ZUVXMLContext_getCurrentLineNumber(context),
                     text);
    context->error = 1;
}

// Makes the copy before freeing the old string, so when memory runs out the slot still holds its
// previous, valid text.
bool replace(char **slot, const char *text) {
    char *copy = REDAString_duplicate(text);
    if (copy == nullptr) return false;
    ZUVOsapiHeap_freeString(*slot);
    *slot = copy;
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLUserEnv_initialize(DDS_XMLUserEnv *self, DDS_XMLExtensionClass *extension_class,
                                      DDS_XMLObject *parent, const char *name) {
    static const char *const METHOD = "DDS_XMLUserEnv_initialize";
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // Zeroing comes first so that DDS_XMLUserEnv_finalize, called if the base fails to initialize,
    // finds null pointers and not leftover memory contents.
    std::memset(self, 0, sizeof *self);
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "DDS_XMLUserEnv");
        DDS_XMLUserEnv_finalize(self);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

void DDS_XMLUserEnv_finalize(DDS_XMLUserEnv *self) {
    if (self == nullptr) return;
    ZUVOsapiHeap_freeString(self->pendingName);
    ZUVOsapiHeap_freeString(self->pendingValue);
    // Cleared so that a repeated call would not free the same strings twice.
    self->pendingName = nullptr;
    self->pendingValue = nullptr;
    ZUVXMLObject_finalize(&self->base);
}

// The context is not used, so a null result is the only sign of failure to the caller. The name
// attribute is optional here.
DDS_XMLObject *DDS_XMLUserEnv_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                  ZUVXMLContext *) {
    static const char *const METHOD = "DDS_XMLUserEnv_new";
    const char *name = attr != nullptr ? DDS_XMLHelper_get_attribute_value(attr, "name") : nullptr;
    DDS_XMLUserEnv *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLUserEnv)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLUserEnv)));
        return nullptr;
    }
    if (!DDS_XMLUserEnv_initialize(self, extension_class, parent, name)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "DDS_XMLUserEnv");
        // Only the memory is left to free, because DDS_XMLUserEnv_initialize finalizes the object
        // itself when it fails.
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return &self->base;
}

void DDS_XMLUserEnv_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    DDS_XMLUserEnv_finalize(envOf(self));
    ZUVOsapiHeap_freeStructure(envOf(self));
}

// Nothing to do here: the text of an element is only available at its end tag.
void DDS_XMLUserEnv_onStartTag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

// Tags are compared without regard to case. name and value may come in either order, as long as
// both end before their element does. For the name A and the value 1, the closing element tag
// registers A with the value 1.
void DDS_XMLUserEnv_onEndTag(DDS_XMLObject *object, const char *tag_name, const char *element_text,
                             ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLUserEnv_onEndTag";
    DDS_XMLUserEnv *self = envOf(object);
    const char *text = element_text != nullptr ? element_text : "";
    if (REDAString_iCompare(tag_name, "name") == 0) {
        if (*text == '\0') {
            failure(METHOD, context, "name cannot be empty");
        } else if (!replace(&self->pendingName, text)) {
            failure(METHOD, context, "copy name");
        }
    } else if (REDAString_iCompare(tag_name, "value") == 0) {
        if (!replace(&self->pendingValue, text)) failure(METHOD, context, "copy value");
    } else if (REDAString_iCompare(tag_name, "element") == 0) {
        // An element without a name registers nothing and is not an error here; an empty name was
        // already reported at its own end tag.
        if (self->pendingName == nullptr || self->pendingName[0] == '\0') return;
        auto *parser =
            static_cast<ZUVXMLParser *>(ZUVXMLExtensionClass_getUserData(ZUVXMLObject_getExtensionClass(object)));
        // A missing value is registered as an empty string, so the name alone is enough to define
        // a variable.
        const char *value = self->pendingValue != nullptr ? self->pendingValue : "";
        if (!ZUVXMLParser_addUserEnvironmentVariable(parser, self->pendingName, value)) {
            failure(METHOD, context, "copy value");
            return;
        }
        // Both stay allocated, emptied, for the next element.
        self->pendingName[0] = '\0';
        // Without this, a following element that has no value would take over the value of this
        // one.
        if (self->pendingValue != nullptr) self->pendingValue[0] = '\0';
    }
}

}  // extern "C"

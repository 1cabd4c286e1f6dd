// The module element, which scopes names and hands its defaults (autoid,
// language binding, transfer mode, data representation) to the types
// inside it, and the readers of those type-level attributes that every
// type element shares.
#include <cstring>

#include "typecode/typecode_appends.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "xml/xml_helper.h"
#include "xml/xml_type_elements.h"

// Builds module objects and works out the type-level settings that modules and types have in
// common. DDS_XMLModule_new calls initialize, which finds the enclosing module and resolves
// autoid, annotation flags and data representation in that order. Each reader takes the element's
// own attribute first and falls back on the enclosing module or a fixed default, with
// extensibility as the exception: it falls back on a base type. Because a module stores its
// resolved values, looking one level up is enough even in deep nesting. Failures are reported
// differently by each reader: a false result, the context's error field, or a zero mask.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

namespace {

// Valid just for objects whose tag is module; DDS_XMLModule_enclosing checks that before it casts.
DDS_XMLModule *moduleOf(DDS_XMLObject *self) { return reinterpret_cast<DDS_XMLModule *>(self); }

void parseFailureWithLine(ZUVXMLContext *context, const char *method, const char *text) {
    DDSLog_exception(SUBMODULE, method, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds,
                     DDS_XMLContext_get_current_line_number(context), text);
    if (context != nullptr) context->error = 1;
}

// One of two words of an attribute that sets (or clears) a bit; absent
// takes the module's bit.
void readModeBit(DDS_UnsignedLong &flags, const char *text, DDS_UnsignedLong bit, const DDS_XMLModule *module,
                 const char *setting, const char *clearing, const char *invalid, ZUVXMLContext *context) {
    // The caller starts with the bit clear, so the clearing word needs no action. Within a
    // flat_data module, a type without the attribute gets the bit, while one that says "plain"
    // keeps it clear and so overrides the module.
    if (text == nullptr) {
        if (module != nullptr) flags |= module->annotationFlags & bit;
    } else if (std::strcmp(text, setting) == 0) {
        // The words are compared with case, so "Flat_Data" is reported as invalid.
        flags |= bit;
    } else if (std::strcmp(text, clearing) != 0) {
        parseFailureWithLine(context, "DDS_XMLModule_parseAnnotationFlags", invalid);
    }
}

bool initialize(DDS_XMLModule *self, DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLModule_initialize";
    std::memset(self, 0, sizeof *self);
    const char *name = DDS_XMLHelper_get_attribute_value(attr, "name");
    if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML module object");
        return false;
    }
    // Null when the module is not directly inside another one; the readers then use their fixed
    // defaults.
    DDS_XMLModule *enclosing = DDS_XMLModule_enclosing(parent);
    bool ok = DDS_XMLModule_parseAutoid(&self->autoidKind, enclosing, attr, context);
    if (ok) {
        // A module has no base type, hence the null argument.
        self->annotationFlags = DDS_XMLModule_parseAnnotationFlags(enclosing, attr, nullptr, context);
        // Zero is a valid set of flags (extensible, inband, plain), so failure can be seen just in
        // the context. An error set earlier in the same context also makes this module fail.
        ok = context == nullptr || context->error == 0;
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PARSER_FAILURE_s, "flags");
    }
    if (ok) {
        // Must come after the flags, because flat data restricts which representations are
        // allowed.
        const DDS_Boolean flat = (self->annotationFlags & DDS_XML_ANNOTATION_FLAT_DATA) != 0;
        self->allowedDataRepresentation = DDS_XMLModule_parseDataRepresentationMask(enclosing, flat, attr, context);
        // Here zero does mean failure, since a usable mask has at least one bit set.
        ok = self->allowedDataRepresentation != 0;
        if (!ok) DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_PARSER_FAILURE_s, "allowed_data_representation");
    }
    // Undoes the base, so DDS_XMLModule_new has just the storage to free.
    if (!ok) ZUVXMLObject_finalize(&self->base);
    return ok;
}

}  // namespace

extern "C" {

DDS_XMLModule *DDS_XMLModule_enclosing(DDS_XMLObject *parent) {
    // Looks at the direct parent alone and ignores case in the tag. If an outer module says autoid
    // "hash" and an inner one says nothing, the inner one has stored hash itself, and a struct
    // inside it finds the value there.
    const char *tag = parent != nullptr ? ZUVXMLObject_getTagName(parent) : nullptr;
    return tag != nullptr && REDAString_iCompare(tag, "module") == 0 ? moduleOf(parent) : nullptr;
}

DDS_ExtensibilityKind DDS_XMLModule_extensibilityOf(DDS_UnsignedLong flags) {
    // Final wins if both bits are set. Neither bit means extensible, so that kind has no flag of
    // its own.
    if ((flags & DDS_XML_ANNOTATION_FINAL) != 0) return DDS_EXTENSIBILITY_FINAL;
    if ((flags & DDS_XML_ANNOTATION_MUTABLE) != 0) return DDS_EXTENSIBILITY_MUTABLE;
    return DDS_EXTENSIBILITY_EXTENSIBLE;
}

// Returns the flags of one element. The result alone does not show a failure: callers have to look
// at the error in the context, as initialize does. Module may be null, and then an absent mode
// attribute leaves its bit clear.
DDS_UnsignedLong DDS_XMLModule_parseAnnotationFlags(DDS_XMLModule *module, const char **attr,
                                                    const DDS_TypeCode *base_type, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLModule_parseAnnotationFlags";
    DDS_UnsignedLong flags = 0;
    const char *extensibility = DDS_XMLHelper_get_attribute_value(attr, "extensibility");
    // Without the attribute a derived type takes the kind of its base. The module's extensibility
    // is not consulted here, unlike its two mode bits below.
    if (extensibility == nullptr) {
        if (base_type != nullptr) {
            DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
            DDS_ExtensibilityKind kind = DDS_TypeCode_extensibility_kind(base_type, &ex);
            if (ex != DDS_EXCEPTION_CODE_OK) {
                DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "base extensibility kind");
                if (context != nullptr) context->error = 1;
                return 0;
            }
            // An extensible base sets neither bit, which is how that kind is expressed.
            if (kind == DDS_EXTENSIBILITY_FINAL) flags |= DDS_XML_ANNOTATION_FINAL;
            if (kind == DDS_EXTENSIBILITY_MUTABLE) flags |= DDS_XML_ANNOTATION_MUTABLE;
        }
    } else if (std::strcmp(extensibility, "mutable") == 0) {
        flags |= DDS_XML_ANNOTATION_MUTABLE;
    } else if (std::strcmp(extensibility, "final") == 0) {
        // "extensible" and "appendable" are two words for the same kind; both pass the next test
        // and leave the flags as they are.
        flags |= DDS_XML_ANNOTATION_FINAL;
    } else if (std::strcmp(extensibility, "extensible") != 0 && std::strcmp(extensibility, "appendable") != 0) {
        parseFailureWithLine(
            context, METHOD,
            "extensibility value not valid (expected 'final', 'extensible', 'appendable', or 'mutable')");
        return flags;
    }
    // The two mode attributes are independent, so a type can override one and still inherit the
    // other from its module.
    readModeBit(flags, DDS_XMLHelper_get_attribute_value(attr, "transferMode"), DDS_XML_ANNOTATION_SHMEM_REF, module,
                "shmem_ref", "inband", "transferMode value not valid (expected 'inband' or 'shmem_ref')", context);
    readModeBit(flags, DDS_XMLHelper_get_attribute_value(attr, "languageBinding"), DDS_XML_ANNOTATION_FLAT_DATA, module,
                "flat_data", "plain", "languageBinding value not valid (expected 'plain' or 'flat_data')", context);
    return flags;
}

// Returns zero on failure and does not touch the error in the context, so callers must test the
// result. With no attribute, flat data comes first, then the module's mask, then the library
// default.
DDS_UnsignedLong DDS_XMLModule_parseDataRepresentationMask(DDS_XMLModule *module, DDS_Boolean flat_data,
                                                           const char **attr, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLModule_parseDataRepresentationMask";
    const char *attribute = "allowed_data_representation";
    const char *text = DDS_XMLHelper_get_attribute_value(attr, attribute);
    // The older attribute is looked up just when the newer one is absent. If both are given, the
    // newer one counts and no warning is logged.
    if (text == nullptr && (text = DDS_XMLHelper_get_attribute_value(attr, "data_representation")) != nullptr) {
        attribute = "data_representation";
        DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_DEPRECATED_TEMPLATE,
                            "attribute '%s' is deprecated and will be removed in future versions. Use '%s' instead.",
                            "data_representation", "allowed_data_representation");
    }
    const int line = DDS_XMLContext_get_current_line_number(context);
    if (text == nullptr) {
        // Flat data ignores the module's mask: a flat type in a module that allows other
        // representations still gets the XCDR2 bit alone.
        if (flat_data) return ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT;
        return module != nullptr ? module->allowedDataRepresentation : ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT;
    }
    DDS_UnsignedLong mask = DDS_XMLHelper_data_representation_mask_from_str(attribute, text);
    if (mask == 0) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_dss, line,
                         "Invalid allowed_data_representation", attribute);
        return 0;
    }
    // The mask must be exactly the XCDR2 bit. A list that names xcdr2 together with another
    // representation has a further bit set and is refused too.
    if (flat_data && mask != ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_PARSE_FAILURE_ds, line,
                         "language_binding set to flat_data requires allowed_data_representation set to xcdr2");
        return 0;
    }
    return mask;
}

DDS_Boolean DDS_XMLModule_parseAutoid(DDS_Long *kind, DDS_XMLModule *module, const char **attr,
                                      ZUVXMLContext *context) {
    // These words are compared without case, so "HASH" is accepted, unlike the values of the other
    // type-level attributes. On an invalid word kind is left unwritten, so it must not be read
    // after a false result.
    const char *text = DDS_XMLHelper_get_attribute_value(attr, "autoid");
    if (text == nullptr) {
        *kind = module != nullptr ? module->autoidKind : DDS_XML_AUTOID_SEQUENTIAL;
    } else if (REDAString_iCompare(text, "sequential") == 0) {
        *kind = DDS_XML_AUTOID_SEQUENTIAL;
    } else if (REDAString_iCompare(text, "hash") == 0) {
        *kind = DDS_XML_AUTOID_HASH;
    } else {
        DDSLog_exception(SUBMODULE, "DDS_XMLModule_parseAutoid", ZUVXML_LOG_PARSER_PARSE_FAILURE_s,
                         "expected values: 'sequential' or 'hash'");
        if (context != nullptr) context->error = 1;
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_XMLObject *DDS_XMLModule_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                 ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLModule_new";
    DDS_XMLModule *self = nullptr;
    // Null is returned both when storage runs out and when an attribute is invalid; the log tells
    // them apart.
    if (!ZUVOsapiHeap_allocateStructure(&self, struct DDS_XMLModule)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_XMLModule)));
        return nullptr;
    }
    if (!initialize(self, extension_class, parent, attr, context)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML module object");
        ZUVOsapiHeap_freeStructure(self);
        return nullptr;
    }
    return &self->base;
}

void DDS_XMLModule_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // The settings filled in by initialize are plain values, so the base is what needs releasing
    // before the storage goes.
    ZUVXMLObject_finalize(self);
    ZUVOsapiHeap_freeStructure(moduleOf(self));
}

// The attributes were already read when the module was created.
void DDS_XMLModule_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLModule_save(DDS_XMLObject *self, ZUVXMLSaveContext *dst) {
    // A module that came from an included file is skipped with its whole content, because its
    // children are written from here.
    if (self == nullptr || dst == nullptr || dst->error != 0 || self->included != 0) return;
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "<%s name=\"%s\">\n", "module", ZUVXMLObject_getName(self));
    // Raises the depth just for the children, so the indent that follows puts the closing tag
    // level with the opening one.
    DDS_XMLObject_save_children(self, dst);
    ZUVXMLSaveContext_indent(dst);
    ZUVXMLSaveContext_freeform(dst, "</%s>\n", "module");
}

void DDS_XMLTypeElement_ignore_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLTypeElement_ignore_end_tag(DDS_XMLObject *, const char *, const char *, ZUVXMLContext *) {}

// Closes the type code of a type element once its content is complete. The object must begin with
// the DDS_XMLTypeCode layout, as the cast below relies on it.
void DDS_XMLTypeCode_on_end_tag(DDS_XMLObject *self, const char *tag_name, const char *, ZUVXMLContext *context) {
    if (self == nullptr || tag_name == nullptr) return;
    const char *own = ZUVXMLObject_getTagName(self);
    // End tags of nested elements can arrive here as well: "member" reaching a struct object must
    // not close the struct's type code. The comparison is with case.
    if (own == nullptr || std::strcmp(own, tag_name) != 0) return;
    DDS_TypeCode *tc = reinterpret_cast<DDS_XMLTypeCode *>(self)->typeCode;
    // A null type code leaves nothing to close. A failed close is passed on through the context,
    // as this handler returns nothing.
    if (tc != nullptr && !DDS_TypeCode_end_appendsI(tc) && context != nullptr) context->error = 1;
}

}  // extern "C"

// Types to register: a built-in kind, or a type definition of the
// document named by type_ref, under the element name or a
// registered_name.
#include <cstring>

#include "dds_c/dds_c_builtin_types.h"
#include "xml/xml_application.h"
#include "xml/xml_application_private.h"
#include "xml/xml_type_code.h"

// Keeps one register_type element from creation to deletion and answers which name its type is
// registered under and which type code describes it. The kind and type_ref attributes are read at
// creation, while registered_name and signature arrive later, each at its own end tag. The texts
// are copies held by the record and released together; the type code is a cached pointer, found
// through the document root on first request. End-tag failures reach the parser through the error
// flag of the XML context, the other failures through a false or null result.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml::app;

namespace {

// The cast is valid only while base sits at the start of the record. A null object stays null,
// which narrow relies on.
DDS_XMLRegisterType *registerTypeOf(DDS_XMLObject *o) { return reinterpret_cast<DDS_XMLRegisterType *>(o); }

// Holding the function rather than its result lets the table below be a compile-time constant.
struct KindRow {
    const char *kind;
    const char *(*type_name)(void);  // null: the kind sets no name
};

// A kind outside this table is rejected, and matching is case-sensitive. The last two rows are
// accepted but leave registered_type_name null, so the element name serves until a registered_name
// element sets one.
constexpr KindRow kKinds[] = {
    {"builtin.string", DDS_StringTypeSupport_get_type_name},
    {"builtin.keyedString", DDS_KeyedStringTypeSupport_get_type_name},
    {"builtin.octets", DDS_OctetsTypeSupport_get_type_name},
    {"builtin.keyedOctets", DDS_KeyedOctetsTypeSupport_get_type_name},
    {"dynamicData", nullptr},
    {"userGenerated", nullptr},
};

// The kind must not be null, since strcmp reads it at once. The row returned points into the
// static table and is not to be freed.
const KindRow *kindRow(const char *kind) {
    for (const KindRow &row : kKinds) {
        if (std::strcmp(row.kind, kind) == 0) return &row;
    }
    return nullptr;
}

// Shared by a failed initialize and by finalize. A new text field of the record has to be added
// here, or both paths leak it.
void freeCopies(DDS_XMLRegisterType *self) {
    freeText(&self->type_ref);
    freeText(&self->registered_type_name);
    freeText(&self->signature);
}

// End-tag handlers return nothing, so the context flag is the way a failure gets back to the
// parser. Without a context it is only logged.
void failEndTag(ZUVXMLContext *context, const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, what);
    if (context != nullptr) context->error = 1;
}

void endRegisteredName(DDS_XMLRegisterType *self, const char *text, ZUVXMLContext *context, const char *method) {
    // The test sees only that a name exists. With kind "builtin.string" the name was set during
    // initialize, so registered_name is refused; a second registered_name element is refused in
    // the same way.
    if (self->registered_type_name != nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_s, "%s",
                                 "registered type name cannot be overridden for a built-in type");
        if (context != nullptr) context->error = 1;
        return;
    }
    if (!copyText(&self->registered_type_name, text)) failEndTag(context, method, "copy registered name");
}

}  // namespace

extern "C" {

DDS_Boolean DDS_XMLRegisterType_setRegisteredBuiltinTypeNameFromKind(DDS_XMLRegisterType *self, const char *kind) {
    static const char *const METHOD = "DDS_XMLRegisterType_setRegisteredBuiltinTypeNameFromKind";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // A null kind is treated as unknown here. Initialize skips the call for a null kind, so
    // leaving out the attribute is not an error there.
    const KindRow *row = kind != nullptr ? kindRow(kind) : nullptr;
    if (row == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INVALID_s, "register type kind");
        return DDS_BOOLEAN_FALSE;
    }
    // Kinds without a name function succeed and leave the field as it was.
    if (row->type_name != nullptr && !copyText(&self->registered_type_name, row->type_name())) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "set built-in type registered name");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_XMLRegisterType_initialize(DDS_XMLRegisterType *self, DDS_XMLExtensionClass *extension_class,
                                           DDS_XMLObject *parent, const char *name, const char *kind,
                                           const char *type_ref) {
    static const char *const METHOD = "DDS_XMLRegisterType_initialize";
    if (badSelf(self, METHOD)) return DDS_BOOLEAN_FALSE;
    // A second call leaves a live record alone, so its copies are not lost. The test reads the
    // record before it is cleared, so fresh memory must not look initialized.
    if (ZUVXMLObject_isInitialized(&self->base)) return DDS_BOOLEAN_TRUE;
    // Clearing comes before the first copy because the failure path passes every text field to
    // freeCopies, even those never reached.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    bool ok = true;
    // The base is initialized last, so a failure leaves only text copies to undo. If copying
    // type_ref fails after kind "builtin.octets" set a name, that name is released below.
    if (kind != nullptr && !DDS_XMLRegisterType_setRegisteredBuiltinTypeNameFromKind(self, kind)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "set registered type name from kind");
        ok = false;
    } else if (!copyText(&self->type_ref, type_ref)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_ANY_FAILURE_s, "Duplicate type name");
        ok = false;
    } else if (!DDS_XMLObject_initialize(&self->base, extension_class, parent, name, nullptr)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_INIT_FAILURE_s, "XML RegisterType object");
        ok = false;
    }
    if (!ok) freeCopies(self);
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

void DDS_XMLRegisterType_finalize(DDS_XMLRegisterType *self) {
    // A record whose initialize failed, or that was finalized before, has nothing left to release
    // here.
    if (self == nullptr || !ZUVXMLObject_isInitialized(&self->base)) return;
    freeCopies(self);
    // The type code is dropped without being freed, because the record only caches it.
    self->type_code = nullptr;
    ZUVXMLObject_finalize(&self->base);
}

DDS_XMLObject *DDS_XMLRegisterType_new(DDS_XMLExtensionClass *extension_class, DDS_XMLObject *parent, const char **attr,
                                       ZUVXMLContext *) {
    auto *self = newRecord<DDS_XMLRegisterType>(
        "struct DDS_XMLRegisterType", "XML RegisterType object", "DDS_XMLRegisterType_new",
        [&](DDS_XMLRegisterType *r) {
            return DDS_XMLRegisterType_initialize(r, extension_class, parent, attribute(attr, "name"),
                                                  attribute(attr, "kind"), attribute(attr, "type_ref")) != 0;
        });
    // The null test is needed because the address of base must not be formed from a null record.
    return self != nullptr ? &self->base : nullptr;
}

void DDS_XMLRegisterType_delete(DDS_XMLObject *self) {
    if (self == nullptr) return;
    // Finalize releases what the record holds but not the structure itself, so it has to run
    // before the structure is freed.
    DDS_XMLRegisterType_finalize(registerTypeOf(self));
    ZUVOsapiHeap_freeStructure(registerTypeOf(self));
}

// Nothing to do: the attributes were consumed at creation, and the text of a child element is
// handled at its end tag.
void DDS_XMLRegisterType_on_start_tag(DDS_XMLObject *, const char *, const char **, ZUVXMLContext *) {}

void DDS_XMLRegisterType_on_end_tag(DDS_XMLObject *object, const char *tag_name, const char *element_text,
                                    ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLRegisterType_on_end_tag";
    if (object == nullptr || tag_name == nullptr) return;
    DDS_XMLRegisterType *self = registerTypeOf(object);
    // Tags other than registered_name and signature are ignored without an error.
    if (std::strcmp(tag_name, "registered_name") == 0) {
        endRegisteredName(self, element_text, context, METHOD);
    } else if (std::strcmp(tag_name, "signature") == 0 && !copyText(&self->signature, element_text)) {
        failEndTag(context, METHOD, "signature duplication");
    }
}

DDS_Boolean DDS_XMLRegisterType_isXmlRegisterTypeObject(const DDS_XMLObject *self) {
    return qolv::xml::app::hasTag(self, "register_type") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_XMLRegisterType *DDS_XMLRegisterType_narrow(DDS_XMLObject *self) {
    return registerTypeOf(narrow(self, "register_type", "RegisterType", "DDS_XMLRegisterType_narrow"));
}

const char *DDS_XMLRegisterType_get_registered_type_name(const DDS_XMLRegisterType *self) {
    if (badSelf(self, "DDS_XMLRegisterType_get_registered_type_name")) return nullptr;
    // An element named "Foo" without a registered name is registered as "Foo". The string stays
    // owned by the record.
    return self->registered_type_name != nullptr ? self->registered_type_name : ZUVXMLObject_getName(&self->base);
}

const char *DDS_XMLRegisterType_get_xml_type_name(const DDS_XMLRegisterType *self) {
    if (badSelf(self, "DDS_XMLRegisterType_get_xml_type_name")) return nullptr;
    return self->type_ref;
}

DDS_XMLObject *DDS_XMLRegisterType_lookUpXmlTypeCode(DDS_XMLRegisterType *self) {
    static const char *const METHOD = "DDS_XMLRegisterType_lookUpXmlTypeCode";
    if (badSelf(self, METHOD)) return nullptr;
    DDS_XMLObject *root = ZUVXMLObject_getRoot(&self->base);
    if (root == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "Root object");
        return nullptr;
    }
    // Having no type_ref is a normal state, as for a built-in kind, so it gives null without a log
    // entry, whereas a reference that is not found gives a warning.
    if (self->type_ref == nullptr) return nullptr;
    DDS_XMLObject *found = DDS_XMLHelper_lookupXmlTypeCode(root, self->type_ref);
    if (found == nullptr) {
        DDSLog_warnTemplate(SUBMODULE, METHOD, ZUV_LOG_ANY_s,
                            "XML TypeCode \"%s\" not found referred by XML RegisterType \"%s\"", self->type_ref,
                            nameOf(&self->base));
    }
    return found;
}

DDS_TypeCode *DDS_XMLRegisterType_get_type_code(DDS_XMLRegisterType *self) {
    static const char *const METHOD = "DDS_XMLRegisterType_get_type_code";
    if (badSelf(self, METHOD)) return nullptr;
    // Without a type_ref there is nothing to search for, so the cached value is returned as it is.
    // A failed lookup is not remembered, and the next call searches again.
    if (self->type_code != nullptr || self->type_ref == nullptr) return self->type_code;
    DDS_XMLObject *element = DDS_XMLRegisterType_lookUpXmlTypeCode(self);
    if (element == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD, ZUV_LOG_GET_FAILURE_s, "XML TypeCode not found");
        return nullptr;
    }
    self->type_code = DDS_XMLTypeCode_get_dds_typecode(reinterpret_cast<DDS_XMLTypeCode *>(element));
    return self->type_code;
}

}  // extern "C"

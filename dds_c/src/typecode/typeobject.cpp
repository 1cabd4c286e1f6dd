// Type objects: conversion from and to type codes, comparison,
// serialization, the type-object factory and type-library lookups.
#include "dds_c/dds_c_typeobject.h"
#include "infrastructure/sequence_impl.h"
#include "typecode/typecode_private.h"

// Puts a checked C interface over the core type-object functions. The wrappers test their
// pointers, call the core, log failures and turn the outcome into a pointer, a boolean or a return
// code. The factory handle holds a core factory, and the copying, deserializing and factory
// deletion calls pass through it. Library lookup is done here instead: it walks a tree of nested
// libraries and matches type ids by kind and then by the id member which that kind selects.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPEOBJECT

// The handle and its core factory live and die together: creation undoes the handle if the core
// factory fails, and deletion frees the handle only once the core factory is gone.
struct DDS_TypeObjectFactory {
    ZUVCdrTypeObjectFactory *core;
};

namespace {

struct LibraryElementTraits : qolv::seq::PlainTraits<DDS_TypeObjectLibraryElement> {
    static constexpr const char *typeName = "DDS_TypeObjectLibraryElement";
};

// Returns true for a null value, so checks can be chained with ||: the first null ends the chain
// and is the one that gets logged.
bool badParameter(const void *value, const char *method, const char *name) {
    if (value != nullptr) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

bool isOwnVendor(DDS_UnsignedShort vendor) {
    return vendor == DDS_TYPEOBJECT_VENDOR_ID_OWN || vendor == DDS_TYPEOBJECT_VENDOR_ID_OWN_ALT;
}

// Both ends are included, so the element kinds that carry a type must stay contiguous between
// FIRST and LAST.
bool isTypeElement(DDS_Long kind) {
    return kind >= DDS_TYPE_LIBRARY_ELEMENT_TYPE_FIRST && kind <= DDS_TYPE_LIBRARY_ELEMENT_TYPE_LAST;
}

bool idMatches(const DDS_TypeId &have, const DDS_TypeId &want) {
    if (have.kind != want.kind) return false;
    // The kind decides which id member is compared: 14 compares id.value, 13 compares
    // id.primitive_type_id. The unsigned cast sends a negative kind to the id.value side.
    // DDS_TypeId_compare uses the same limit, so the two must change together.
    if (static_cast<DDS_UnsignedShort>(want.kind) > 13) return have.id.value == want.id.value;
    return have.id.primitive_type_id == want.id.primitive_type_id;
}

// Searches depth first in element order. A nested library is searched at its own position, so a
// match inside it wins over a later sibling.
DDS_TypeObjectLibraryElement *findIn(DDS_TypeObjectLibrary *library, const DDS_TypeId &id, int depth) {
    // Each nested library adds 1 to a depth that starts at 0, so depths 0 to 64 are searched and
    // 65 gives null. This also ends the recursion when libraries contain each other.
    if (library == nullptr || depth > 64) return nullptr;
    DDS_TypeLibraryElementSeq &seq = library->element;
    // A sequence without the marker has not been set up, so its length cannot be relied on. It is
    // initialized and treated as empty, which is why the lookup needs a library it may modify.
    if (seq.initialized_marker != DDS_SEQUENCE_INIT_MARKER) {
        DDS_TypeLibraryElementSeq_initialize(&seq);
        return nullptr;
    }
    DDS_Long n = DDS_TypeLibraryElementSeq_get_length(&seq);
    for (DDS_Long i = 0; i < n; ++i) {
        DDS_TypeObjectLibraryElement *e = DDS_TypeLibraryElementSeq_get_reference(&seq, i);
        if (e == nullptr) continue;
        if (isTypeElement(e->kind)) {
            if (idMatches(e->type.type_id, id)) return e;
        } else if (e->kind == DDS_TYPE_LIBRARY_ELEMENT_LIBRARY) {
            if (DDS_TypeObjectLibraryElement *found = findIn(e->library, id, depth + 1)) return found;
        }
    }
    return nullptr;
}

}  // namespace

// Ties the sequence type to the traits above; findIn walks library elements through this
// sequence's functions.
DDS_SEQUENCE_DEFINE(DDS_TypeLibraryElementSeq, LibraryElementTraits)

extern "C" {

DDS_TypeObject *DDS_TypeObject_create_from_typecode(const DDS_TypeCode *tc) {
    const char *const method = "DDS_TypeObject_create_from_typecode";
    if (badParameter(tc, method, "typecode")) return nullptr;
    DDS_TypeObject *object = ZUVCdrTypeObject_createFromTypeCode(nullptr, tc);
    if (object == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, "TypeObject");
    return object;
}

DDS_TypeCode *DDS_TypeObject_convert_to_typecode_w_vendor_id(const DDS_TypeObject *self, DDS_UnsignedShort vendor_id) {
    const char *const method = "DDS_TypeObject_convert_to_typecode_w_vendor_id";
    if (self == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "self");
        return nullptr;
    }
    // The first property field is 0 for either of the two own vendor ids and 1 for any other
    // vendor; the remaining fields stay 0.
    ZUVCdrTypeObjectConversionProperty property{isOwnVendor(vendor_id) ? 0u : 1u, 0u, 0u};
    DDS_TypeCode *tc = ZUVCdrTypeObject_convertToTypeCode(self, &property);
    if (tc == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_CREATE_FAILURE_s, "TypeCode");
    return tc;
}

// Assumes the own vendor id. A failure is logged twice, once by the called method with the cause
// and once here.
DDS_TypeCode *DDS_TypeObject_convert_to_typecode(const DDS_TypeObject *self) {
    DDS_TypeCode *tc = DDS_TypeObject_convert_to_typecode_w_vendor_id(self, DDS_TYPEOBJECT_VENDOR_ID_OWN);
    if (tc == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_TypeObject_convert_to_typecode", ZUV_LOG_FAILED_TO_CONVERT_TEMPLATE,
                                 "TypeObject to TypeCode");
    }
    return tc;
}

// False can mean not assignable or a null argument; only the log tells them apart.
DDS_Boolean DDS_TypeObject_is_assignable_w_property(const DDS_TypeObject *self, const DDS_TypeObject *other,
                                                    const DDS_TypeObjectAssignabilityProperty *property) {
    const char *const method = "DDS_TypeObject_is_assignable_w_property";
    if (badParameter(self, method, "self") || badParameter(other, method, "other") ||
        badParameter(property, method, "property")) {
        return DDS_BOOLEAN_FALSE;
    }
    return ZUVCdrTypeObject_is_assignable(self, other, property) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeObject_is_assignable(const DDS_TypeObject *self, const DDS_TypeObject *other) {
    const DDS_TypeObjectAssignabilityProperty property = ZUV_CDR_TYPE_OBJECT_ASSIGNABILITY_PROPERTY_DEFAULT;
    const char *const method = "DDS_TypeObject_is_assignable";
    // Checked here although the called method checks again, so that the log names the method the
    // caller used.
    if (badParameter(self, method, "self") || badParameter(other, method, "other")) return DDS_BOOLEAN_FALSE;
    return DDS_TypeObject_is_assignable_w_property(self, other, &property);
}

// Null never equals anything here: two null pointers also give false, with a message for the
// first.
DDS_Boolean DDS_TypeObject_equal(const DDS_TypeObject *self, const DDS_TypeObject *other) {
    const char *const method = "DDS_TypeObject_equal";
    if (badParameter(self, method, "self") || badParameter(other, method, "other")) return DDS_BOOLEAN_FALSE;
    return ZUVCdrTypeObject_equals(self, other) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Null is accepted silently, and the core's result is dropped, so a failed deletion is not
// reported.
void DDS_TypeObject_delete(DDS_TypeObject *self) {
    if (self != nullptr) (void)ZUVCdrTypeObject_delete(self);
}

// Null gives 0 without a log message.
DDS_UnsignedLong DDS_TypeObject_get_serialized_size(const DDS_TypeObject *self) {
    return self == nullptr ? 0 : ZUVCdrTypeObject_getSerializedSize(self);
}

// ser_buffer_size goes both ways: it brings in the capacity of the buffer and takes out the bytes
// written. With 256 passed in and 90 bytes written, it holds 90 afterwards. On failure it keeps
// the caller's value.
DDS_ReturnCode_t DDS_TypeObject_serialize(const DDS_TypeObject *self, char *ser_buffer,
                                          DDS_UnsignedLong *ser_buffer_size) {
    const char *const method = "DDS_TypeObject_serialize";
    if (badParameter(self, method, "self") || badParameter(ser_buffer, method, "ser_buffer") ||
        badParameter(ser_buffer_size, method, "ser_buffer_size")) {
        return DDS_RETCODE_ERROR;
    }
    uint32_t written = 0;
    if (!ZUVCdrTypeObject_serialize(self, ser_buffer, *ser_buffer_size, &written)) {
        DDSLog_exception(SUBMODULE, method, ZUV_CDR_LOG_SERIALIZE_FAILURE_s, "TypeObject");
        return DDS_RETCODE_ERROR;
    }
    *ser_buffer_size = written;
    return DDS_RETCODE_OK;
}

DDS_TypeObjectFactory *DDS_TypeObjectFactory_new(void) {
    const char *const method = "DDS_TypeObjectFactory_new";
    DDS_TypeObjectFactory *factory = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&factory, DDS_TypeObjectFactory)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "TypeObject factory");
        return nullptr;
    }
    const ZUVCdrTypeObjectFactoryProperty property = ZUV_CDR_TYPE_OBJECT_FACTORY_PROPERTY_DEFAULT;
    factory->core = ZUVCdrTypeObjectFactory_new(&property);
    if (factory->core == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, "TypeObject factory");
        // The handle is of no use without a core factory, so it is released before null is
        // returned.
        ZUVOsapiHeap_freeStructure(factory);
        return nullptr;
    }
    return factory;
}

void DDS_TypeObjectFactory_delete(DDS_TypeObjectFactory *self) {
    if (self == nullptr) return;
    // The core factory must go first, because the handle holds the only pointer to it that is kept
    // here.
    if (!ZUVCdrTypeObjectFactory_delete(self->core)) {
        // Objects it made are still alive: keep the factory rather than
        // leave them pointing at freed memory.
        DDSLog_exception(SUBMODULE, "DDS_TypeObjectFactory_delete", DDS_LOG_DELETE_FAILURE_s, "TypeObject factory");
        return;
    }
    ZUVOsapiHeap_freeStructure(self);
}

DDS_TypeObject *DDS_TypeObjectFactory_clone_typeobject(DDS_TypeObjectFactory *self,
                                                       const DDS_TypeObject *src_type_object) {
    const char *const method = "DDS_TypeObjectFactory_clone_typeobject";
    if (badParameter(self, method, "self") || badParameter(src_type_object, method, "src_type_object")) return nullptr;
    DDS_TypeObject *copy = ZUVCdrTypeObjectFactory_copyTypeObject(self->core, src_type_object);
    if (copy == nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "TypeObject");
    return copy;
}

DDS_TypeObject *DDS_TypeObjectFactory_create_typeobject_from_serialize_buffer(DDS_TypeObjectFactory *self,
                                                                              const char *ser_buffer,
                                                                              DDS_UnsignedLong ser_buffer_size) {
    const char *const method = "DDS_TypeObjectFactory_create_typeobject_from_serialize_buffer";
    // The size is not checked here, so even 0 goes on to the core, whose null result is logged as
    // a deserialize failure.
    if (badParameter(self, method, "self") || badParameter(ser_buffer, method, "ser_buffer")) return nullptr;
    DDS_TypeObject *object = ZUVCdrTypeObjectFactory_deserializeTypeObject(self->core, ser_buffer, ser_buffer_size);
    if (object == nullptr) DDSLog_exception(SUBMODULE, method, ZUV_CDR_LOG_DESERIALIZE_FAILURE_s, "TypeObject");
    return object;
}

void DDS_TypeObjectFactory_delete_typeobject(DDS_TypeObjectFactory *self, DDS_TypeObject *type_object) {
    const char *const method = "DDS_TypeObjectFactory_delete_typeobject";
    // A null factory is logged, while a null type object is a quiet no-op; the factory is tested
    // first, so it is reported even when both are null.
    if (badParameter(self, method, "self") || type_object == nullptr) return;
    if (!ZUVCdrTypeObjectFactory_deleteTypeObject(self->core, type_object)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_DELETE_FAILURE_s, "TypeObject");
    }
}

// Gives null for a null element too, so the result of DDS_TypeObjectLibrary_find_type can be
// passed in directly.
DDS_TypeLibraryType *DDS_TypeObjectLibraryElement_get_type(DDS_TypeObjectLibraryElement *element) {
    return element != nullptr && isTypeElement(element->kind) ? &element->type : nullptr;
}

int DDS_TypeId_compare(const DDS_TypeId *left, const DDS_TypeId *right) {
    if (left == nullptr || right == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_TypeId_compare", DDS_LOG_BAD_PARAMETER_s, "type_id");
        // Null sorts before any id and two nulls are equal, but the message is logged in each of
        // these cases.
        return left == right ? 0 : (left == nullptr ? -1 : 1);
    }
    if (left->kind != right->kind) return left->kind > right->kind ? 1 : -1;
    if (static_cast<DDS_UnsignedShort>(left->kind) > 13) {
        if (left->id.value == right->id.value) return 0;
        return left->id.value > right->id.value ? 1 : -1;
    }
    // The ids are compared as signed 16-bit numbers, so 0xFFFF becomes -1 and sorts before 0.
    DDS_Short a = static_cast<DDS_Short>(left->id.primitive_type_id);
    DDS_Short b = static_cast<DDS_Short>(right->id.primitive_type_id);
    return a == b ? 0 : (a > b ? 1 : -1);
}

// Null means either a bad argument, which is logged, or no match, which is not.
DDS_TypeObjectLibraryElement *DDS_TypeObjectLibrary_find_type(DDS_TypeObjectLibrary *library,
                                                              const DDS_TypeId *type_id) {
    const char *const method = "DDS_TypeObjectLibrary_find_type";
    if (badParameter(library, method, "self") || badParameter(type_id, method, "type_id")) return nullptr;
    return findIn(library, *type_id, 0);
}

}  // extern "C"

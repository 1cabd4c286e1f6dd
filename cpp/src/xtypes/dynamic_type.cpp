// The type object: its record operations over the stateless type-code
// factory, the kind mapping, and the functions over any type.
#include "zuv/core/xtypes/dynamic_type.hpp"

#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "dds/core/exception.hpp"
#include "dds_c/dds_c_typecode_compare.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/memory.hpp"

namespace zuv::core {

namespace {

DDS_TypeCodeFactory *statelessFactory() { return DDS_TypeCodeFactory_get_stateless_instance(); }

// A serialized type code: an expanded clone is built from it (the clone
// reads either form), then copied.
void copyFromSerialized(DDS_TypeCode &to, const DDS_TypeCode &from, DDS_ExceptionCode_t &ex) {
    DDS_TypeCode *expanded = DDS_TypeCodeFactory_clone_tc_optimizedI(statelessFactory(), &from, 0, &ex);
    if (expanded == nullptr) {
        // A null clone without an error code would look like success to copy(), which would then
        // leave the target empty; a code is supplied so that check_tc throws.
        if (ex == DDS_EXCEPTION_CODE_OK) ex = DDS_EXCEPTION_CODE_BAD_TYPECODE;
        return;
    }
    // The clone is a separate heap object, while the target is a record owned by the caller, so
    // the contents are copied over and the clone is deleted.
    DDS_TypeCodeFactory_copy_tcI(statelessFactory(), &to, expanded, &ex);
    // A code of its own, so that deleting the clone cannot overwrite an error from the copy.
    DDS_ExceptionCode_t ignored = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_delete_tc(statelessFactory(), expanded, &ignored);
}

}  // namespace

// Zeroes the record. In this code it comes before copy(), so that a later finalize() never works
// on indeterminate bytes.
void DynamicTypeNativeAdapter::initialize(DDS_TypeCode &tc) { std::memset(static_cast<void *>(&tc), 0, sizeof(tc)); }

// Only a record whose stream length is -1 goes to the factory; any other is left as it is. The
// exception code is not checked, because this runs in destructors and in handlers that are already
// rethrowing.
void DynamicTypeNativeAdapter::finalize(DDS_TypeCode &tc) {
    if (ZUVCdrTypeCode_get_stream_length(&tc) != -1) return;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCodeFactory_finalize_tcI(statelessFactory(), &tc, &ex);
}

// Expects an initialized target. On failure it throws without cleaning up, so operator= and
// create() finalize the target themselves.
void DynamicTypeNativeAdapter::copy(DDS_TypeCode &to, const DDS_TypeCode &from) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The length tells the two forms apart: -1 or 0 is copied directly, while a length such as 120
    // means serialized data that has to be expanded first.
    if (ZUVCdrTypeCode_get_stream_length(&from) < 1) {
        DDS_TypeCodeFactory_copy_tcI(statelessFactory(), &to, &from, &ex);
    } else {
        copyFromSerialized(to, from, ex);
    }
    xtypes::detail::check_tc(ex, "failed to copy type");
}

// A comparison that fails throws, so false means the types were compared and differ.
bool DynamicTypeNativeAdapter::equals(const DDS_TypeCode &a, const DDS_TypeCode &b) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const bool equal = DDS_TypeCode_equal(&a, &b, &ex) == 1;
    xtypes::detail::check_tc(ex, "failed to compare types");
    return equal;
}

namespace xtypes {

namespace detail {

// Does nothing on OK. Callers set the code to OK before the C call, so that only an error from
// that call is seen.
void check_tc(DDS_ExceptionCode_t code, const char *text) {
    if (code != DDS_EXCEPTION_CODE_OK) zuv::core::detail::throw_tc_ex(code, text);
}

// Throws for DDS_TK_NULL and for each kind without a case, so a newly supported kind needs a case
// here before kind() can return it.
dds::core::xtypes::TypeKind get_type_kind_from_native(DDS_TCKind kind) {
    using K = dds::core::xtypes::TypeKind_def;
    switch (kind) {
        case DDS_TK_NULL: throw dds::core::Error("failed to get type kind");
        case DDS_TK_SHORT: return K::INT_16_TYPE;
        case DDS_TK_LONG: return K::INT_32_TYPE;
        case DDS_TK_USHORT: return K::UINT_16_TYPE;
        case DDS_TK_ULONG: return K::UINT_32_TYPE;
        case DDS_TK_FLOAT: return K::FLOAT_32_TYPE;
        case DDS_TK_DOUBLE: return K::FLOAT_64_TYPE;
        case DDS_TK_BOOLEAN: return K::BOOLEAN_TYPE;
        case DDS_TK_CHAR: return K::CHAR_8_TYPE;
        case DDS_TK_OCTET: return K::UINT_8_TYPE;
        // Three native kinds become one, so the mapping cannot be reversed: the result no longer
        // tells a value type from a plain structure.
        case DDS_TK_STRUCT:
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE: return K::STRUCTURE_TYPE;
        case DDS_TK_UNION: return K::UNION_TYPE;
        case DDS_TK_ENUM: return K::ENUMERATION_TYPE;
        case DDS_TK_STRING: return K::STRING_TYPE;
        case DDS_TK_SEQUENCE: return K::SEQUENCE_TYPE;
        case DDS_TK_ARRAY: return K::ARRAY_TYPE;
        case DDS_TK_ALIAS: return K::ALIAS_TYPE;
        case DDS_TK_LONGLONG: return K::INT_64_TYPE;
        case DDS_TK_ULONGLONG: return K::UINT_64_TYPE;
        case DDS_TK_LONGDOUBLE: return K::FLOAT_128_TYPE;
        case DDS_TK_WCHAR: return K::CHAR_16_TYPE;
        case DDS_TK_WSTRING: return K::WSTRING_TYPE;
        default: throw dds::core::Error("illegal type kind value");
    }
}

}  // namespace detail

namespace {

DDS_TCKind nativeKindOf(const DDS_TypeCode &tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TCKind kind = DDS_TypeCode_kind(&tc, &ex);
    detail::check_tc(ex, "failed to get type kind");
    return kind;
}

// The mapped kind as an integer, for comparison with the TypeKind constants.
int32_t mappedKindOf(const DDS_TypeCode &tc) {
    return detail::get_type_kind_from_native(nativeKindOf(tc)).underlying();
}

// The type's text in the format, handed to use (the buffer is released on
// every path).
template <typename Use>
void withTypeText(const DynamicTypeImpl &type, const DynamicTypePrintFormatProperty &format, const char *fill_text,
                  Use &&use) {
    // The first call has no buffer and only sets the length; the second one fills the text.
    DDS_UnsignedLong length = 0;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_to_string_w_format(&type.native(), nullptr, &length, &format.native(), &ex);
    detail::check_tc(ex, "failed to calculate required string length");
    // At least one byte, so that text.back() is valid and a length of 0 gives an empty string.
    std::vector<char> text(length > 0 ? length : 1, '\0');
    if (length > 0) {
        DDS_TypeCode_to_string_w_format(&type.native(), text.data(), &length, &format.native(), &ex);
        detail::check_tc(ex, fill_text);
    }
    // The buffer has exactly length bytes with none added, so the last one is forced to be the
    // terminator.
    text.back() = '\0';
    use(text.data());
}

}  // namespace

DynamicTypeImpl::DynamicTypeImpl() { DynamicTypeNativeAdapter::initialize(native_); }

DynamicTypeImpl::DynamicTypeImpl(const DynamicTypeImpl &other) {
    DynamicTypeNativeAdapter::initialize(native_);
    build([&](DDS_TypeCode &tc) { DynamicTypeNativeAdapter::copy(tc, other.native_); });
}

// Builds the new record aside and swaps it in only once complete. If the copy fails, the partial
// record is finalized and this object keeps its old type.
DynamicTypeImpl &DynamicTypeImpl::operator=(const DynamicTypeImpl &other) {
    if (this == &other) return *this;
    DDS_TypeCode copy;
    DynamicTypeNativeAdapter::initialize(copy);
    try {
        DynamicTypeNativeAdapter::copy(copy, other.native_);
    } catch (...) {
        DynamicTypeNativeAdapter::finalize(copy);
        throw;
    }
    // Exchanges the raw records, so the local now holds the old contents and the finalize below
    // releases them.
    std::swap(copy, native_);
    DynamicTypeNativeAdapter::finalize(copy);
    return *this;
}

DynamicTypeImpl::~DynamicTypeImpl() { DynamicTypeNativeAdapter::finalize(native_); }

dds::core::xtypes::TypeKind DynamicTypeImpl::kind() const {
    return detail::get_type_kind_from_native(nativeKindOf(native_));
}

std::string DynamicTypeImpl::name() const {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const char *text = DDS_TypeCode_name(&native_, &ex);
    detail::check_tc(ex, "failed to get type name");
    // The text is copied, so the result does not depend on the type's lifetime; a null name
    // becomes an empty string.
    return text != nullptr ? text : "";
}

bool DynamicTypeImpl::operator==(const DynamicTypeImpl &other) const {
    return DynamicTypeNativeAdapter::equals(native_, other.native_);
}

std::string type_name(const DynamicTypeImpl &type) { return type.name(); }

// Follows a chain of aliases to its end: an alias of an alias of a structure gives the structure,
// and a type that is no alias gives itself. Nothing is copied, so the result must not be used
// after the given type is gone.
const DynamicTypeImpl &resolve_alias(const DynamicTypeImpl &type) {
    const DDS_TypeCode *current = &type.native();
    while (mappedKindOf(*current) == dds::core::xtypes::TypeKind::ALIAS_TYPE) {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        const DDS_TypeCode *next = DDS_TypeCode_content_type(current, &ex);
        detail::check_tc(ex, "failed to get alias related type");
        // Without a content type the walk stops, and the alias reached so far is returned.
        if (next == nullptr) break;
        current = next;
    }
    return DynamicTypeImpl::from_native(*current);
}

void print_idl(const DynamicTypeImpl &type, unsigned int indent) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode_print_IDL(&type.native(), indent, &ex);
    detail::check_tc(ex, "failed to print IDL type");
}

std::ostream &to_string(std::ostream &out, const DynamicTypeImpl &type, const DynamicTypePrintFormatProperty &format) {
    // The text must be used inside the callback, because its buffer is gone when withTypeText
    // returns; the string version copies it for the same reason.
    withTypeText(type, format, "failed to convert IDL to string", [&](const char *text) { out << text; });
    return out;
}

std::string to_string(const DynamicTypeImpl &type, const DynamicTypePrintFormatProperty &format) {
    std::string result;
    withTypeText(type, format, "failed to convert IDL type to string", [&](const char *text) { result = text; });
    return result;
}

std::ostream &operator<<(std::ostream &out, const DynamicTypeImpl &type) {
    return to_string(out, type, DynamicTypePrintFormatProperty());
}

// Wraps a global type code by reference, so no record is allocated and the caller has nothing to
// release.
#define ZUV_XTYPES_DEFINE_PRIMITIVE(T, TC)       \
    template <>                                  \
    const DynamicTypeImpl &primitive_type<T>() { \
        return DynamicTypeImpl::from_native(TC); \
    }
ZUV_XTYPES_DEFINE_PRIMITIVE(bool, DDS_g_tc_boolean)
ZUV_XTYPES_DEFINE_PRIMITIVE(char, DDS_g_tc_char)
ZUV_XTYPES_DEFINE_PRIMITIVE(uint8_t, DDS_g_tc_octet)
ZUV_XTYPES_DEFINE_PRIMITIVE(int16_t, DDS_g_tc_short)
ZUV_XTYPES_DEFINE_PRIMITIVE(uint16_t, DDS_g_tc_ushort)
ZUV_XTYPES_DEFINE_PRIMITIVE(int32_t, DDS_g_tc_long)
ZUV_XTYPES_DEFINE_PRIMITIVE(uint32_t, DDS_g_tc_ulong)
ZUV_XTYPES_DEFINE_PRIMITIVE(int64_t, DDS_g_tc_longlong)
ZUV_XTYPES_DEFINE_PRIMITIVE(uint64_t, DDS_g_tc_ulonglong)
ZUV_XTYPES_DEFINE_PRIMITIVE(float, DDS_g_tc_float)
ZUV_XTYPES_DEFINE_PRIMITIVE(double, DDS_g_tc_double)
ZUV_XTYPES_DEFINE_PRIMITIVE(wchar_t, DDS_g_tc_wchar)
ZUV_XTYPES_DEFINE_PRIMITIVE(long double, DDS_g_tc_longdouble)
#undef ZUV_XTYPES_DEFINE_PRIMITIVE

}  // namespace xtypes

namespace memory {

// The caller receives a raw record and owns it. Contents and block are separate: the contents need
// finalize() and the block a structure free.
DDS_TypeCode *ObjectAllocator<xtypes::DynamicTypeImpl>::create(const xtypes::DynamicTypeImpl &type) {
    // A structure block: the type-code factory releases a referred type
    // code as one.
    DDS_TypeCode *record = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&record, DDS_TypeCode)) throw std::bad_alloc();
    DynamicTypeNativeAdapter::initialize(*record);
    try {
        DynamicTypeNativeAdapter::copy(*record, type.native());
    } catch (...) {
        // Contents first, then the block that holds them; after the free the record can no longer
        // be read.
        DynamicTypeNativeAdapter::finalize(*record);
        ZUVOsapiHeap_freeStructure(record);
        throw;
    }
    return record;
}

}  // namespace memory
}  // namespace zuv::core

namespace dds::core::xtypes {

namespace {

// True if the kind shares at least one bit with the mask. Aliases are not followed, so an alias is
// judged by its own kind; call resolve_alias first to test the type behind it. A kind that cannot
// be mapped throws instead of giving false.
bool kindHasBit(const zuv::core::xtypes::DynamicTypeImpl &type, int32_t bit) {
    return (type.kind().underlying() & bit) != 0;
}

}  // namespace

bool is_primitive_type(const zuv::core::xtypes::DynamicTypeImpl &type) {
    return kindHasBit(type, TypeKind::PRIMITIVE_TYPE);
}
bool is_constructed_type(const zuv::core::xtypes::DynamicTypeImpl &type) {
    return kindHasBit(type, TypeKind::CONSTRUCTED_TYPE);
}
bool is_collection_type(const zuv::core::xtypes::DynamicTypeImpl &type) {
    return kindHasBit(type, TypeKind::COLLECTION_TYPE);
}
bool is_aggregation_type(const zuv::core::xtypes::DynamicTypeImpl &type) {
    return kindHasBit(type, TypeKind::AGGREGATION_TYPE);
}

}  // namespace dds::core::xtypes

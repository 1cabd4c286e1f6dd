// The filter-side layout of a sample: the size and alignment of every kind,
// the size a member occupies in its container, and the process-wide
// switches that choose the legacy reader instead of the core's
// interpreter.
#include <atomic>

#include "runtime/log_private.h"
#include "sqlfilter/sql_type_support.h"

// Computes how many bytes a type or member takes in the filter's sample by walking the plug-in
// tree recursively. One running offset is passed down by pointer, and each level pads it and adds
// to it, so a nested type is measured at its place in the container. DDS_TypeCode_get_size and
// DDS_TypeCode_get_member_size start that walk from zero. The process-wide legacy switch feeds
// into the result, because optional members change from a pointer to inline storage, so a layout
// only matches code that runs under the same switch value.
#define SUBMODULE DDS_SUBMODULE_MASK_SQLFILTER

namespace {

// Read again on every size calculation and by sqlMemberHasBlock, so flipping it between building a
// layout and using it gives different answers for optional members.
std::atomic<bool> g_legacyImpl{false};
std::atomic<bool> g_legacyInitialization{false};
std::atomic<bool> g_memberSkipDisabled{false};

DDS_Boolean boolean(bool value) { return value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }

uint32_t roundUp(uint32_t value, uint32_t alignment) { return sqlAlignUp(value, alignment); }

// The discriminator's type hangs on contained_type; without one it counts as 0 and the node's own
// alignment wins. A node alignment of 2 with a 4-byte discriminator gives 4.
uint32_t unionAlignment(const DDS_SqlTypeSupport_DynamicType *u) {
    uint32_t disc = u->contained_type != nullptr ? u->contained_type->alignment : 0;
    return u->alignment > disc ? u->alignment : disc;
}

// Multiplies the dimensions, so [2][3] gives 6. The limit is tested after every step, which keeps
// the running product within 32 bits before the next multiplication and so the 64-bit product
// cannot wrap.
bool arrayElementCount(const DDS_TypeCode *tc, uint64_t *count) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t dimensions = DDS_TypeCode_array_dimension_count(tc, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return false;
    *count = 1;
    for (uint32_t i = 0; i < dimensions; ++i) {
        *count *= DDS_TypeCode_array_dimension(tc, i, &ex);
        if (ex != DDS_EXCEPTION_CODE_OK || *count > 0xFFFFFFFFull) return false;
    }
    return true;
}

// Pads before each member, then lets the member advance the offset: an octet followed by a long
// goes 0, 1, 4, 8. A union passes through here too, so its members are laid out one after another
// and do not overlap.
int addMembers(const DDS_SqlTypeSupport_DynamicType *node, uint32_t *size) {
    for (uint32_t i = 0; i < node->member_count; ++i) {
        const DDS_SqlTypeSupport_DynamicTypeMember *m = node->members[i];
        *size = roundUp(*size, m->alignment);
        if (DDS_TypeCode_get_member_size_internal(node, m, size) != 0) return 1;
    }
    return 0;
}

int sizeOfAggregate(const DDS_SqlTypeSupport_DynamicType *node, uint32_t kind, uint32_t *size) {
    if (kind == DDS_TK_UNION) {
        // The discriminator comes first, and the padding after it puts the members on the node's
        // alignment.
        if (DDS_TypeCode_get_member_size_internal(node->contained_type, nullptr, size) != 0) return 1;
        *size = roundUp(*size, node->alignment);
    } else if ((kind == DDS_TK_VALUE || kind == DDS_TK_SPARSE) && node->base_type != nullptr) {
        *size = roundUp(*size, node->alignment);
        // The base type's fields precede the derived ones, including the base's own trailing
        // padding.
        if (DDS_TypeCode_get_member_size_internal(node->base_type, nullptr, size) != 0) return 1;
    }
    // The trailing padding added next makes the size a multiple of the alignment, so array
    // elements stay aligned: a long and an octet end at 5 and become 8. It rounds the running
    // offset, not a local size, so the container must already have aligned the start.
    if (addMembers(node, size) != 0) return 1;
    *size = roundUp(*size, kind == DDS_TK_UNION ? unionAlignment(node) : node->alignment);
    return 0;
}

int sizeOfArray(const DDS_SqlTypeSupport_DynamicType *node, bool pointer, uint32_t *size) {
    uint64_t n = 0;
    if (!arrayElementCount(node->type_code, &n)) return 1;
    // An array of pointers stores 8 bytes per element, whatever the element type.
    uint64_t element = 8;
    if (!pointer) {
        // Measures one element from the current offset in a copy, leaving the real offset
        // untouched until the total is known.
        uint32_t end = *size;
        if (DDS_TypeCode_get_member_size_internal(node->contained_type, nullptr, &end) != 0) return 1;
        element = end - *size;
    }
    // Count and element size both fit in 32 bits, so this sum cannot wrap in 64 bits and the check
    // below is reliable. Six 4-byte elements at offset 8 end at 32.
    uint64_t total = uint64_t(*size) + n * element;
    if (total > 0xFFFFFFFFull) return 1;
    *size = uint32_t(total);
    return 0;
}

}  // namespace

const DDS_UnsignedShort SQL_DEFAULT_ALIGNMENT[DDS_SQLFILTER_ALIGNMENT_COUNT] = {1, 2, 4, 4, 8, 8, 1, 8};

// A failed lookup comes back as DDS_TK_NULL, so callers can compare kinds without handling the
// exception code.
uint32_t sqlKindOfType(const DDS_TypeCode *tc) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t kind = DDS_TypeCode_kind(tc, &ex);
    return ex == DDS_EXCEPTION_CODE_OK ? kind : uint32_t(DDS_TK_NULL);
}

// Compares the whole flags value, not a single bit; a failed read counts as not optional.
bool sqlIsOptionalMember(const DDS_TypeCode *tc, uint32_t index) {
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_Octet flags = DDS_TypeCode_get_member_flags(tc, index, &ex);
    return ex == DDS_EXCEPTION_CODE_OK && flags == DDS_TYPECODE_MEMBER_OPTIONAL;
}

// Must stay in step with the 8-byte pointer case in DDS_TypeCode_get_member_size_internal. Arrays
// are left out because a pointer array sits in place and only its elements are pointers.
bool sqlMemberHasBlock(const DDS_SqlTypeSupport_DynamicTypeMember *m) {
    if (m->is_optional && !DDS_SqlTypeSupport_legacy_impl_is_enabled()) return true;
    return m->is_pointer && sqlKindOfType(m->type->type_code) != DDS_TK_ARRAY;
}

extern "C" {

void DDS_SqlTypeSupport_enable_legacy_impl(void) {
    // Sets both switches; to have initialization differ from the reader, call the initialization
    // functions afterwards, since this overwrites them.
    g_legacyImpl = true;
    g_legacyInitialization = true;
}
void DDS_SqlTypeSupport_disable_legacy_impl(void) {
    g_legacyImpl = false;
    g_legacyInitialization = false;
}
DDS_Boolean DDS_SqlTypeSupport_legacy_impl_is_enabled(void) { return boolean(g_legacyImpl); }
void DDS_SqlTypeSupport_enable_legacy_impl_initialization(void) { g_legacyInitialization = true; }
void DDS_SqlTypeSupport_disable_legacy_impl_initialization(void) { g_legacyInitialization = false; }
DDS_Boolean DDS_SqlTypeSupport_legacy_impl_initialization_is_enabled(void) { return boolean(g_legacyInitialization); }
void DDS_SqlTypeSupport_disable_member_skip(void) { g_memberSkipDisabled = true; }
void DDS_SqlTypeSupport_enable_member_skip(void) { g_memberSkipDisabled = false; }
DDS_Boolean DDS_SqlTypeSupport_member_skip_is_disabled(void) { return boolean(g_memberSkipDisabled); }

DDS_Boolean DDS_SqlTypeSupportTypeCodeHelper_is_primitive(uint32_t kind) {
    // The range tests depend on the numeric order of the DDS_TK_ enumerators. Strings count as
    // primitive here because the sample holds them as a pointer.
    return boolean((kind >= DDS_TK_SHORT && kind <= DDS_TK_OCTET) || kind == DDS_TK_ENUM || kind == DDS_TK_STRING ||
                   (kind >= DDS_TK_LONGLONG && kind <= DDS_TK_WSTRING));
}

// Returns 1 for kinds without a fixed size and leaves *size alone; a null size merely tests the
// kind.
int DDS_SqlTypeSupportTypeCodeHelper_get_primitive_size(uint32_t kind, uint32_t *size) {
    uint32_t bytes = 0;
    switch (kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: bytes = 1; break;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: bytes = 2; break;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_FLOAT:
        case DDS_TK_ENUM: bytes = 4; break;
        case DDS_TK_DOUBLE:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG:
        case DDS_TK_STRING:
        case DDS_TK_WSTRING: bytes = 8; break;
        case DDS_TK_LONGDOUBLE: bytes = 16; break;
        default: return 1;
    }
    if (size != nullptr) *size = bytes;
    return 0;
}

// Returns false for aggregates, sequences, arrays and aliases without writing *alignment. The
// table passed in must follow the order of the SQL_ALIGN_ constants.
DDS_Boolean DDS_TypeCode_get_primitive_alignment(const DDS_UnsignedShort *align_qos, uint32_t kind,
                                                 uint32_t *alignment) {
    int entry = -1;
    switch (kind) {
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: entry = SQL_ALIGN_BYTE; break;
        case DDS_TK_SHORT:
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: entry = SQL_ALIGN_SHORT; break;
        case DDS_TK_LONG:
        case DDS_TK_ULONG:
        case DDS_TK_ENUM: entry = SQL_ALIGN_LONG; break;
        case DDS_TK_FLOAT: entry = SQL_ALIGN_FLOAT; break;
        case DDS_TK_DOUBLE: entry = SQL_ALIGN_DOUBLE; break;
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG: entry = SQL_ALIGN_LONGLONG; break;
        case DDS_TK_LONGDOUBLE: entry = SQL_ALIGN_LONGDOUBLE; break;
        case DDS_TK_STRING:
        case DDS_TK_WSTRING: entry = SQL_ALIGN_POINTER; break;
        default: return DDS_BOOLEAN_FALSE;
    }
    *alignment = align_qos[entry];
    return DDS_BOOLEAN_TRUE;
}

int DDS_TypeCode_get_member_size_internal(const DDS_SqlTypeSupport_DynamicType *type,
                                          const DDS_SqlTypeSupport_DynamicTypeMember *member, uint32_t *size) {
    // With a member given, its own type is measured and the type argument is ignored.
    const DDS_SqlTypeSupport_DynamicType *node = member != nullptr ? member->type : type;
    if (node == nullptr) return 1;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    uint32_t kind = DDS_TypeCode_kind(node->type_code, &ex);
    if (ex != DDS_EXCEPTION_CODE_OK) return 1;
    bool pointer = member != nullptr && member->is_pointer;
    bool optional = member != nullptr && member->is_optional;
    // Under the legacy reader an optional member that is not a pointer falls through and is
    // counted inline.
    if ((optional && !DDS_SqlTypeSupport_legacy_impl_is_enabled()) || (pointer && kind != DDS_TK_ARRAY)) {
        *size += 8;
        return 0;
    }
    uint32_t primitive = 0;
    switch (kind) {
        case DDS_TK_STRUCT:
        case DDS_TK_UNION:
        case DDS_TK_VALUE:
        case DDS_TK_SPARSE: return sizeOfAggregate(node, kind, size);
        // The sequence header has the same size for every element type, so the element type is not
        // visited.
        case DDS_TK_SEQUENCE: *size += uint32_t(sizeof(DDS_StringSeq)); return 0;
        case DDS_TK_ARRAY: return sizeOfArray(node, pointer || node->is_pointer, size);
        case DDS_TK_ALIAS:
            if (node->is_pointer) {
                *size += 8;
                return 0;
            }
            // Passing no member drops the member's flags, which were already dealt with above.
            return DDS_TypeCode_get_member_size_internal(node->contained_type, nullptr, size);
        default:
            if (DDS_SqlTypeSupportTypeCodeHelper_get_primitive_size(kind, &primitive) != 0) {
                DDSLog_exception(SUBMODULE, "DDS_TypeCode_get_member_size_internal",
                                 DDS_LOG_SQLFILTER_TYPESUPPORT_ERROR_I_s, "fatal error: unable to determine type");
                return 1;
            }
            *size += primitive;
            return 0;
    }
}

int DDS_TypeCode_get_size(const DDS_SqlTypeSupport_DynamicType *type, uint32_t *size) {
    *size = 0;
    return DDS_TypeCode_get_member_size_internal(type, nullptr, size);
}

// Counts a pointer member as 8 bytes and leaves out the padding that precedes the member in its
// container.
int DDS_TypeCode_get_member_size(const DDS_SqlTypeSupport_DynamicType *type,
                                 const DDS_SqlTypeSupport_DynamicTypeMember *member, uint32_t *size) {
    *size = 0;
    return DDS_TypeCode_get_member_size_internal(type, member, size);
}

}  // extern "C"

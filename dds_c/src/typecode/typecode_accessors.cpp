// Kind functions, flags and hooks, and every reading operation of a type
// code (type level and member level) with the common accessor pattern.
#include "dds_c/dds_c_infrastructure_types.h"
#include "qolvcore/cdr_interpreter.h"
#include "typecode/typecode_private.h"

// Answers questions about a type code and hands out addresses of its fields for in-place changes.
// The common path is a prologue that resets the exception code, rejects null, reads the kind and
// tests it against a bit mask of accepted kinds, followed by index checks and one call into the
// ZUVCdrTypeCode layer. The result and the exception code travel separately, so a caller has to
// read the code to tell a failure from a genuine 0, false or null. Slot accessors also refuse type
// codes in stream form, because they return addresses of struct fields.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using namespace ddstc;

namespace {

// Maps a kind to one bit so that a set of kinds fits in 32 bits. Kinds 0 to 23 use their own
// position, so kind 10 gives 0x400, while 126 and 127 are folded into bits 30 and 31. Other kinds
// give 0, which matches no mask.
constexpr uint32_t kindBit(DDS_UnsignedLong k) {
    return k <= 23 ? (1u << k) : k == 126 ? (1u << 30) : k == 127 ? (1u << 31) : 0u;
}
constexpr uint32_t B(DDS_UnsignedLong k) { return kindBit(k); }

// Accepts each kind that has a bit. A kind without one, such as 24, still fails with BAD_KIND
// because its bit value is 0.
constexpr uint32_t K_ALL = 0xFFFFFFFFu;
// Differs from K_MEMBERS by the alias, which has a name but no members of its own.
constexpr uint32_t K_NAMED =
    B(DDS_TK_STRUCT) | B(DDS_TK_UNION) | B(DDS_TK_ENUM) | B(DDS_TK_ALIAS) | B(DDS_TK_VALUE) | B(DDS_TK_SPARSE);
constexpr uint32_t K_MEMBERS = B(DDS_TK_STRUCT) | B(DDS_TK_UNION) | B(DDS_TK_ENUM) | B(DDS_TK_VALUE) | B(DDS_TK_SPARSE);
// K_MEMBERS without the enum: enum members carry an ordinal, not a type, so type, id and flag
// queries exclude them.
constexpr uint32_t K_AGGREGATED = B(DDS_TK_STRUCT) | B(DDS_TK_UNION) | B(DDS_TK_VALUE) | B(DDS_TK_SPARSE);
// An alias belongs here because the type it stands for is read as its content type; followAliases
// relies on that.
constexpr uint32_t K_CONTENT = B(DDS_TK_SEQUENCE) | B(DDS_TK_ARRAY) | B(DDS_TK_ALIAS);
// Unions are left out, so base type, modifier and visibility queries on a union end in BAD_KIND.
constexpr uint32_t K_BASE = B(DDS_TK_STRUCT) | B(DDS_TK_VALUE) | B(DDS_TK_SPARSE);
constexpr uint32_t K_UNION = B(DDS_TK_UNION);
constexpr uint32_t K_ENUM = B(DDS_TK_ENUM);
constexpr uint32_t K_ARRAY = B(DDS_TK_ARRAY);
constexpr uint32_t K_ALIAS = B(DDS_TK_ALIAS);
constexpr uint32_t K_LENGTH = B(DDS_TK_STRING) | B(DDS_TK_SEQUENCE) | B(DDS_TK_ARRAY) | B(DDS_TK_WSTRING) |
                              B(DDS_TK_RAW_BYTES) | B(DDS_TK_RAW_BYTES_KEYED);
// An alias is accepted and passed on as it is; this code does not resolve it before asking whether
// it is keyed.
constexpr uint32_t K_KEYED = B(DDS_TK_STRUCT) | B(DDS_TK_ALIAS) | B(DDS_TK_VALUE) | B(DDS_TK_SPARSE);

// Steps 1 to 4 of the accessor pattern.  On failure `ex` is set.
bool begin(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, const char *method, bool logNull, uint32_t accepted,
           DDS_UnsignedLong &kind) {
    // Resetting first means a successful accessor leaves OK behind even if the caller's variable
    // held an old error.
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        // The flag affects the log entry alone; BAD_PARAM is set for null either way. Failures
        // further down set a code without logging.
        if (logNull) DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return false;
    }
    // The kind has to be read before the mask test, and a kind that cannot be read is a malformed
    // type code, not a wrong kind.
    if (!readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    if ((kindBit(kind) & accepted) == 0) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        return false;
    }
    return true;
}

// Step 5: the member index against the member count.
bool checkMember(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    // Failure is reported through a separate flag because 0 is a valid member count.
    bool ok = true;
    DDS_UnsignedLong n = memberCountOf(tc, ok);
    if (!ok) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    // With three members, indexes 0 to 2 pass and 3 gives BOUNDS. A type without members rejects
    // each index, including 0.
    if (i >= n) {
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return false;
    }
    return true;
}

// Step 6: a representation index (sparse: below the member's count;
// other kinds: 0).
bool checkRepresentation(const DDS_TypeCode *tc, DDS_UnsignedLong kind, DDS_UnsignedLong i, DDS_UnsignedLong j,
                         DDS_ExceptionCode_t *ex) {
    // The member index is used in this branch, so checkMember has to succeed first. A sparse
    // member with two representations accepts 0 and 1; one with none rejects even 0.
    if (kind == DDS_TK_SPARSE) {
        uint32_t n = 0;
        if (!ZUVCdrTypeCode_get_representation_count(tc, i, &n)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return false;
        }
        if (j >= n) {
            setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
            return false;
        }
        return true;
    }
    if (j != 0) {
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return false;
    }
    return true;
}

// Replaces the OK left by the prologue with BAD_TYPECODE and passes the fallback value through, so
// a failing getter is handled in one return statement. Callers name T explicitly since nullptr
// alone would not deduce the pointer type.
template <typename T>
T getterFailed(DDS_ExceptionCode_t *ex, T value) {
    setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
    return value;
}

// Member-level prologue: pattern, kind, member index and representation.
bool beginMember(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j, DDS_ExceptionCode_t *ex,
                 const char *method, bool logNull, uint32_t accepted, DDS_UnsignedLong &kind) {
    // The order matters: each check relies on the previous one, and short-circuiting leaves the
    // code of the first failure in ex. For a null type code the caller sees BAD_PARAM and the
    // index is never looked at.
    return begin(tc, ex, method, logNull, accepted, kind) && checkMember(tc, i, ex) &&
           checkRepresentation(tc, kind, i, j, ex);
}

// Walks content types until a kind other than alias turns up. A type that is not an alias comes
// back unchanged, and an alias to an alias to a struct returns the struct in the third round. On
// success ex is not written, so the caller must have set it to OK beforehand.
const DDS_TypeCode *followAliases(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    // Bounded by the chain length: an alias chain that loops is malformed.
    for (int depth = 0; tc != nullptr && depth < 4096; ++depth) {
        DDS_UnsignedLong kind = 0;
        if (!readKind(tc, kind)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return nullptr;
        }
        if (kind != DDS_TK_ALIAS) return tc;
        DDS_TypeCode *next = nullptr;
        if (!ZUVCdrTypeCode_get_content_type(tc, &next)) {
            setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
            return nullptr;
        }
        tc = next;
    }
    // Two ways lead here: a null type, given at the start or reached as an alias's content, yields
    // BAD_PARAM, while using up the 4096 rounds yields BAD_TYPECODE.
    setEx(ex, tc == nullptr ? DDS_EXCEPTION_CODE_BAD_PARAM : DDS_EXCEPTION_CODE_BAD_TYPECODE);
    return nullptr;
}

}  // namespace

extern "C" {

// ------------------------------------------------------------ kind functions

DDS_Boolean DDS_TCKind_is_primitive(DDS_TCKind kind) {
    // The cast turns a negative kind into a large unsigned value, which falls outside both ranges.
    // Kinds 0 and 10 are also outside them and give false.
    DDS_UnsignedLong k = static_cast<DDS_UnsignedLong>(kind);
    return (k >= 1 && k <= 9) || k == DDS_TK_ENUM || (k >= 17 && k <= 20) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Translates by an explicit table because the two numberings differ. 0 is a real result, for
// DDS_TK_CHAR, so callers must test for 0xFFFF to detect a kind without a primitive code, such as
// a struct.
DDS_UnsignedShort DDS_TCKind_to_cdr_primitive_type(DDS_TCKind kind) {
    switch (kind) {
        case DDS_TK_CHAR: return 0;
        case DDS_TK_WCHAR: return 1;
        case DDS_TK_OCTET: return 2;
        case DDS_TK_SHORT: return 3;
        case DDS_TK_USHORT: return 4;
        case DDS_TK_LONG: return 5;
        case DDS_TK_ULONG: return 6;
        case DDS_TK_LONGLONG: return 7;
        case DDS_TK_ULONGLONG: return 8;
        case DDS_TK_FLOAT: return 9;
        case DDS_TK_DOUBLE: return 10;
        case DDS_TK_LONGDOUBLE: return 11;
        case DDS_TK_BOOLEAN: return 12;
        case DDS_TK_ENUM: return 13;
        default: return 0xFFFF;
    }
}

// ------------------------------------------------------------ flags, hooks

DDS_ExtensibilityKind DDS_TypeCode_extensibility_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    // Has no kind test, so a type code of any kind can be asked. EXTENSIBLE is also the fallback
    // on failure, and ex tells the two cases apart.
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return DDS_EXTENSIBILITY_EXTENSIBLE;
    }
    uint32_t ext = 0;
    if (!ZUVCdrTypeCode_get_extensibility_kind(tc, &ext)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return DDS_EXTENSIBILITY_EXTENSIBLE;
    }
    return static_cast<DDS_ExtensibilityKind>(ext);
}

// Tests a flag stored in the kind word itself, without going through begin, so the type's kind
// plays no part. Null gives false together with BAD_PARAM; the short circuit keeps it from being
// dereferenced.
DDS_Boolean DDS_TypeCode_is_flat_data_language_binding(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, tc == nullptr ? DDS_EXCEPTION_CODE_BAD_PARAM : DDS_EXCEPTION_CODE_OK);
    return tc != nullptr && (tc->kind & ZUV_CDR_TYPECODE_FLAG_FLAT_DATA) != 0;
}

// Works like the flat-data query on a different bit of the same word, so the two answers are
// independent of each other.
DDS_Boolean DDS_TypeCode_is_shmem_ref_transfer_mode(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, tc == nullptr ? DDS_EXCEPTION_CODE_BAD_PARAM : DDS_EXCEPTION_CODE_OK);
    return tc != nullptr && (tc->kind & ZUV_CDR_TYPECODE_FLAG_SHMEM_REF) != 0;
}

DDS_UnsignedLong DDS_TypeCode_data_representation_mask(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT;
    }
    const ZUVXCdrTypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    // A type without annotations gets the default mask and ex stays OK; the same value with
    // BAD_PARAM means the type code was null.
    return a == nullptr ? ZUV_CDR_DATA_REPRESENTATION_MASK_DEFAULT : a->allowed_data_representation_mask;
}

// The data-representation rule for a type's allowed mask, kept here until
// the data-representation policy provides it.
DDS_UnsignedShort DDS_TypeCode_get_native_encapsulation(const DDS_TypeCode *tc, DDS_Short representation_id) {
    // Null returns the failure value without a log entry, unlike the rejected representations
    // below.
    if (tc == nullptr) return 0xFFFF;
    DDS_UnsignedLong mask = DDS_TypeCode_data_representation_mask(tc, nullptr);
    // Finds the host byte order: a little-endian machine stores the low byte of 1 first, so the
    // probe's first byte reads 1; a big-endian machine reads 0 there.
    const bool little = [] {
        const uint16_t probe = 1;
        return *reinterpret_cast<const uint8_t *>(&probe) == 1;
    }();
    // The byte order picks within each pair. On a little-endian host XCDR gives 1 and XCDR2 gives
    // 7; on a big-endian host they give 0 and 6.
    const DDS_UnsignedShort cdrNative = little ? 1 : 0;
    const DDS_UnsignedShort cdr2Native = little ? 7 : 6;
    const char *const method = "DDS_TypeCode_get_native_encapsulation";
    switch (representation_id) {
        case 0:  // XCDR
            // Requires the bit but ignores the others, so a mask allowing both XCDR and XCDR2
            // satisfies either explicit request.
            if (mask & ZUV_CDR_DATA_REPRESENTATION_XCDR_BIT) return cdrNative;
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "%s",
                                     "This type does not allow xcdr data representation");
            return 0xFFFF;
        case 2:  // XCDR2
            if (mask & ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT) return cdr2Native;
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "%s",
                                     "This type does not allow xcdr2 data representation");
            return 0xFFFF;
        case -1:  // AUTO
            // XCDR2 is chosen when it is the sole bit in the mask. With both bits set the
            // comparison fails and AUTO settles on XCDR. This branch does not return 0xFFFF.
            return mask == ZUV_CDR_DATA_REPRESENTATION_XCDR2_BIT ? cdr2Native : cdrNative;
        // XML ends in 0xFFFF whatever the mask says; the mask decides which message is logged, an
        // unsupported value or a representation the type does not allow.
        case 1:  // XML
            if (mask & ZUV_CDR_DATA_REPRESENTATION_XML_BIT) {
                DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s,
                                 "representation_id: unsupported value. Must be AUTO, XCDR, or XCDR2");
            } else {
                DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "%s",
                                         "This type does not allow xml data representation");
            }
            return 0xFFFF;
        default:
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "%s",
                                     "The data representation does not match xcdr, xcdr2, or auto");
            return 0xFFFF;
    }
}

// Clears the previous extensibility before setting the new one, so a change from FINAL to MUTABLE
// does not mix the two. EXTENSIBLE has no flag here: it is stored as the absence of both. The
// return value is the whole kind word, including its other flags, and tc must not be null.
DDS_UnsignedLong DDS_TypeCode_set_extensibility_kindI(DDS_TypeCode *tc, DDS_ExtensibilityKind kind) {
    tc->kind &= ~ZUV_CDR_TYPECODE_EXTENSIBILITY_MASK;
    if (kind == DDS_EXTENSIBILITY_FINAL) {
        tc->kind |= ZUV_CDR_TYPECODE_FLAG_FINAL;
    } else if (kind == DDS_EXTENSIBILITY_MUTABLE) {
        tc->kind |= ZUV_CDR_TYPECODE_FLAG_MUTABLE;
    }
    return tc->kind;
}

// Transfers extensibility and the two transfer flags from src to dst. Null on either side and an
// unreadable extensibility share one log entry and BAD_TYPECODE, and in those cases dst is left
// unchanged.
DDS_ExceptionCode_t DDS_TypeCode_copyAnnotationFlags(DDS_TypeCode *dst, const DDS_TypeCode *src) {
    uint32_t ext = 0;
    if (src == nullptr || dst == nullptr || !ZUVCdrTypeCode_get_extensibility_kind(src, &ext)) {
        DDSLog_exception(SUBMODULE, "DDS_TypeCode_copyAnnotationFlags", ZUV_LOG_GET_FAILURE_s,
                         "typecode extensibility kind");
        return DDS_EXCEPTION_CODE_BAD_TYPECODE;
    }
    // Extensibility is replaced, whereas the flags below are merged: a flat-data bit already set
    // in dst survives even if src lacks it.
    DDS_TypeCode_set_extensibility_kindI(dst, static_cast<DDS_ExtensibilityKind>(ext));
    // Extensibility comes from a getter, but these flags are read straight from the kind field,
    // which is done for type codes not in stream form.
    if (!isStream(src)) {
        dst->kind |= src->kind & (ZUV_CDR_TYPECODE_FLAG_FLAT_DATA | ZUV_CDR_TYPECODE_FLAG_SHMEM_REF);
    }
    return DDS_EXCEPTION_CODE_OK;
}

// Stores the pointer without copying the record or releasing the one it replaces, so the record
// must outlive its use through tc.
void DDS_TypeCode_set_sample_access_infoI(DDS_TypeCode *tc, struct ZUVXCdrSampleAccessInfo *sai) {
    tc->sample_access_info = sai;
}
// Each type code passed here points to the same DDS_g_sai_seq record. The cast is needed because
// the field is a pointer to non-const; writing through the returned pointer would affect all of
// them.
struct ZUVXCdrSampleAccessInfo *DDS_TypeCode_set_sequence_saiI(DDS_TypeCode *tc) {
    // The shared record is never written through a type code.
    tc->sample_access_info = const_cast<ZUVXCdrSampleAccessInfo *>(&DDS_g_sai_seq);
    return tc->sample_access_info;
}
// Besides attaching the record, this changes it by installing the external-array accessor, so
// other type codes sharing the record see the change too. Null detaches the record and skips that
// step.
void DDS_TypeCode_set_external_array_saiI(DDS_TypeCode *tc, struct ZUVXCdrSampleAccessInfo *sai) {
    tc->sample_access_info = sai;
    if (sai != nullptr) sai->getMemberValuePointer = DDS_InterpreterSupport_get_external_array_value_pointer;
}
void DDS_TypeCode_set_type_pluginI(DDS_TypeCode *tc, struct ZUVXCdrTypePlugin *plugin) { tc->type_plugin = plugin; }
// Normalises the flag, so a value such as 5 is stored as 1.
void DDS_TypeCode_set_is_copyableI(DDS_TypeCode *tc, DDS_Boolean flag) { tc->is_copyable = flag != 0 ? 1 : 0; }

// ------------------------------------------------------------- type level

DDS_TCKind DDS_TypeCode_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    // Null is not logged here. DDS_TK_NULL is both a possible kind and the failure value, so ex
    // decides which one was meant.
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_kind", false, K_ALL, kind)) return DDS_TK_NULL;
    return static_cast<DDS_TCKind>(kind);
}

// A sequence or a primitive ends in BAD_KIND, since it has no name to return. For a named kind a
// null name counts as malformed, so with OK the result is never null.
const char *DDS_TypeCode_name(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_name", true, K_NAMED, kind)) return nullptr;
    const char *name = nullptr;
    if (!ZUVCdrTypeCode_get_name(tc, &name) || name == nullptr) return getterFailed<const char *>(ex, nullptr);
    return name;
}

// A count of 0 with OK is a type without members; with another code it is a failure.
DDS_UnsignedLong DDS_TypeCode_member_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_member_count", true, K_MEMBERS, kind)) return 0;
    bool ok = true;
    DDS_UnsignedLong n = memberCountOf(tc, ok);
    return ok ? n : getterFailed<DDS_UnsignedLong>(ex, 0);
}

// Goes one level down and leaves aliases in place: for a sequence of an alias, the alias itself is
// returned.
DDS_TypeCode *DDS_TypeCode_content_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_content_type", true, K_CONTENT, kind)) return nullptr;
    DDS_TypeCode *content = nullptr;
    if (!ZUVCdrTypeCode_get_content_type(tc, &content) || content == nullptr) {
        return getterFailed<DDS_TypeCode *>(ex, nullptr);
    }
    return content;
}

DDS_TypeCode *DDS_TypeCode_concrete_base_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_concrete_base_type", true, K_BASE, kind)) return nullptr;
    DDS_TypeCode *base = nullptr;
    if (!ZUVCdrTypeCode_get_concrete_base_type(tc, &base)) return getterFailed<DDS_TypeCode *>(ex, nullptr);
    // A null pointer from the getter is an error, not the sign for "no base".
    if (base == nullptr) return getterFailed<DDS_TypeCode *>(ex, nullptr);
    DDS_UnsignedLong baseKind = 0;
    if (!readKind(base, baseKind)) return getterFailed<DDS_TypeCode *>(ex, nullptr);
    // A base of kind DDS_TK_NULL marks a type without a base. Null is then returned with ex still
    // OK, which callers can tell from a failure.
    return baseKind == DDS_TK_NULL ? nullptr : base;
}

DDS_TypeCode *DDS_TypeCode_concrete_base_no_alias_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_TypeCode *base = DDS_TypeCode_concrete_base_type(tc, ex);
    // Must return before followAliases, which would set BAD_PARAM for null and turn the valid "no
    // base" answer into an error.
    if (base == nullptr) return nullptr;
    return const_cast<DDS_TypeCode *>(followAliases(base, ex));
}

DDS_TypeCode *DDS_TypeCode_discriminator_type(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_discriminator_type", true, K_UNION, kind)) return nullptr;
    DDS_TypeCode *disc = nullptr;
    if (!ZUVCdrTypeCode_get_discriminator_type(tc, &disc) || disc == nullptr) {
        return getterFailed<DDS_TypeCode *>(ex, nullptr);
    }
    return disc;
}

// The failure value 0 looks like the index of the first member, so ex has to be checked before the
// result is used.
DDS_Long DDS_TypeCode_default_index(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_default_index", true, K_UNION, kind)) return 0;
    int32_t index = 0;
    if (!ZUVCdrTypeCode_get_default_index(tc, &index)) return getterFailed<DDS_Long>(ex, 0);
    return index;
}

// One query serves strings, raw bytes, sequences and arrays; 0 can be a stored length as well as
// the failure value.
DDS_UnsignedLong DDS_TypeCode_length(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_length", true, K_LENGTH, kind)) return 0;
    uint32_t length = 0;
    if (!ZUVCdrTypeCode_get_length(tc, &length)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    return length;
}

DDS_UnsignedLong DDS_TypeCode_array_dimension_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_array_dimension_count", true, K_ARRAY, kind)) return 0;
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_array_dimension_count(tc, &n)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    return n;
}

DDS_UnsignedLong DDS_TypeCode_array_dimension(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_array_dimension", true, K_ARRAY, kind)) return 0;
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_array_dimension_count(tc, &n)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    // The dimension count is read first so that a bad index gives BOUNDS instead of a getter
    // failure. An array of 2 by 3 accepts 0 and 1.
    if (i >= n) {
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return 0;
    }
    uint32_t dim = 0;
    if (!ZUVCdrTypeCode_get_array_dimension(tc, i, &dim)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    return dim;
}

// Multiplies the dimensions one by one: 2, 3 and 4 take the product from 1 to 2, 6 and 24. If
// reading a dimension fails, the partial product is returned with BAD_TYPECODE, 6 in this example
// if the third one fails.
DDS_UnsignedLong DDS_TypeCode_element_count(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_element_count", true, K_ARRAY, kind)) return 0;
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_array_dimension_count(tc, &n)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    DDS_UnsignedLong product = 1;
    for (uint32_t d = 0; d < n; ++d) {
        uint32_t dim = 0;
        if (!ZUVCdrTypeCode_get_array_dimension(tc, d, &dim)) return getterFailed<DDS_UnsignedLong>(ex, product);
        product *= dim;
    }
    return product;
}

// Accepts aliases alone and looks at this alias, not at others further along the chain.
DDS_Boolean DDS_TypeCode_is_alias_pointer(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_is_alias_pointer", true, K_ALIAS, kind)) return DDS_BOOLEAN_FALSE;
    ZUVBoolean v = 0;
    if (!ZUVCdrTypeCode_is_alias_pointer(tc, &v)) return getterFailed<DDS_Boolean>(ex, DDS_BOOLEAN_FALSE);
    return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_ValueModifier DDS_TypeCode_type_modifier(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_type_modifier", true, K_BASE, kind)) return 0;
    int16_t m = 0;
    if (!ZUVCdrTypeCode_get_type_modifier(tc, &m)) return getterFailed<DDS_ValueModifier>(ex, 0);
    return m;
}

DDS_Boolean DDS_TypeCode_is_keyed(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    // Tested ahead of begin so that null gives BAD_TYPECODE here, where the accessors that leave
    // the test to begin give BAD_PARAM. It is not logged.
    if (tc == nullptr) return getterFailed<DDS_Boolean>(ex, DDS_BOOLEAN_FALSE);
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_is_keyed", false, K_KEYED, kind)) return DDS_BOOLEAN_FALSE;
    ZUVBoolean keyed = 0;
    if (!ZUVCdrTypeCode_is_keyed(tc, &keyed)) return getterFailed<DDS_Boolean>(ex, DDS_BOOLEAN_FALSE);
    return keyed ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Unlike DDS_TypeCode_resolve_alias, this accepts a type that is not an alias and returns its own
// kind. An alias to an alias to a long gives DDS_TK_LONG.
DDS_TCKind DDS_TypeCode_resolve_alias_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_resolve_alias_kind", false, K_ALL, kind)) return DDS_TK_NULL;
    if (kind != DDS_TK_ALIAS) return static_cast<DDS_TCKind>(kind);
    const DDS_TypeCode *target = followAliases(tc, ex);
    if (target == nullptr) return DDS_TK_NULL;
    // The result need not be tested: followAliases has just read the kind of this same type
    // successfully.
    readKind(target, kind);
    return static_cast<DDS_TCKind>(kind);
}

// Requires an alias: a struct gives BAD_KIND instead of being returned as is. Null gives BAD_KIND
// too, not BAD_PARAM, and neither case is logged.
DDS_TypeCode *DDS_TypeCode_resolve_alias(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    DDS_UnsignedLong kind = 0;
    if (tc != nullptr && !readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return nullptr;
    }
    if (tc == nullptr || kind != DDS_TK_ALIAS) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_KIND);
        return nullptr;
    }
    return const_cast<DDS_TypeCode *>(followAliases(tc, ex));
}

// Starts with tc itself, so a sequence is returned unchanged and its element type is not examined.
// There is no exception parameter; a failure shows as null plus a log entry with the numeric code.
DDS_TypeCode *DDS_TypeCode_get_content_no_alias(const DDS_TypeCode *tc) {
    const char *const method = "DDS_TypeCode_get_content_no_alias";
    if (tc == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "typecode error %d on %s",
                                 DDS_EXCEPTION_CODE_BAD_PARAM, method);
        return nullptr;
    }
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    const DDS_TypeCode *target = followAliases(tc, &ex);
    if (target == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "typecode error %d on %s",
                                 static_cast<int>(ex), method);
        return nullptr;
    }
    return const_cast<DDS_TypeCode *>(target);
}

DDS_UnsignedLong DDS_TypeCode_get_serialized_size(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    int32_t length = ZUVCdrTypeCode_get_stream_length(tc);
    // A length of 0 or more means stream form, and that length is the answer. A negative one leads
    // to the computation below.
    if (length >= 0) return static_cast<DDS_UnsignedLong>(length);
    // The 6 is passed as the starting position and then added to the result, so a computed size of
    // 94 is reported as 100.
    return ZUVCdrTypeCode_get_serialized_size(tc, 6) + 6;
}

// ----------------------------------------------------------- member level

const char *DDS_TypeCode_member_name(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    // The representation index 0 passes for kinds other than sparse; a sparse member needs at
    // least one representation, or the call ends in BOUNDS. This holds for each member accessor
    // that passes 0.
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_name", true, K_MEMBERS, kind)) return nullptr;
    const char *name = nullptr;
    if (!ZUVCdrTypeCode_get_member_nameFunc(tc, i, &name) || name == nullptr) {
        return getterFailed<const char *>(ex, nullptr);
    }
    return name;
}

// For kinds other than sparse, j must be 0. The type is returned as declared, so a member declared
// through an alias yields the alias.
DDS_TypeCode *DDS_TypeCode_member_representation_type(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j,
                                                      DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, j, ex, "DDS_TypeCode_member_representation_type", true, K_AGGREGATED, kind)) {
        return nullptr;
    }
    DDS_TypeCode *type = nullptr;
    if (!ZUVCdrTypeCode_get_representation_type(tc, i, j, &type) || type == nullptr) {
        return getterFailed<DDS_TypeCode *>(ex, nullptr);
    }
    return type;
}

DDS_TypeCode *DDS_TypeCode_member_type(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_member_representation_type(tc, i, 0, ex);
}

// Differs from taking the kind of DDS_TypeCode_member_type: aliases are followed, so a member
// declared as an alias of a struct gives DDS_TK_STRUCT. An error in the member's alias chain is
// reported through the same ex.
DDS_TCKind DDS_TypeCode_member_kind(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_kind", false, K_AGGREGATED, kind)) return DDS_TK_NULL;
    DDS_TypeCode *type = nullptr;
    if (!ZUVCdrTypeCode_get_member_typeFunc(tc, i, &type) || type == nullptr) {
        return getterFailed<DDS_TCKind>(ex, DDS_TK_NULL);
    }
    return DDS_TypeCode_resolve_alias_kind(type, ex);
}

DDS_Long DDS_TypeCode_member_representation_id(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j,
                                               DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_member_representation_id", true, K_AGGREGATED, kind)) {
        return ZUV_CDR_MEMBER_ID_INVALID;
    }
    // Comes before the index checks, so j = 0x10000 gives BAD_PARAM even when i is out of range
    // too, while 0xFFFF goes on to be checked against the member.
    if (j >= 0x10000u) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return ZUV_CDR_MEMBER_ID_INVALID;
    }
    // Index failures return 0, whereas the other failures return ZUV_CDR_MEMBER_ID_INVALID.
    // Comparing the result with the invalid id therefore does not catch them; ex does.
    if (!checkMember(tc, i, ex) || !checkRepresentation(tc, kind, i, j, ex)) return 0;
    int32_t id = 0;
    if (!ZUVCdrTypeCode_get_representation_id(tc, i, j, &id)) {
        return getterFailed<DDS_Long>(ex, ZUV_CDR_MEMBER_ID_INVALID);
    }
    return id;
}

DDS_Long DDS_TypeCode_member_id(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_member_representation_id(tc, i, 0, ex);
}

DDS_UnsignedLong DDS_TypeCode_member_representation_count(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                          DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_representation_count", true, K_AGGREGATED, kind)) {
        return 0;
    }
    // Other kinds have one representation per member, which agrees with checkRepresentation
    // accepting index 0 alone for them.
    if (kind != DDS_TK_SPARSE) return 1;
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_representation_count(tc, i, &n)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    return n;
}

// Returns the value assigned to the enumerator, which can differ from its index i. As 0 is a
// common enumerator value, ex has to tell it from a failure.
DDS_Long DDS_TypeCode_member_ordinal(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_ordinal", true, K_ENUM, kind)) return 0;
    int32_t v = 0;
    if (!ZUVCdrTypeCode_get_member_ordinal(tc, i, &v)) return getterFailed<DDS_Long>(ex, 0);
    return v;
}

DDS_UnsignedLong DDS_TypeCode_member_label_count(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_label_count", true, K_UNION, kind)) return 0;
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_member_label_count(tc, i, &n)) return getterFailed<DDS_UnsignedLong>(ex, 0);
    return n;
}

DDS_Long DDS_TypeCode_member_label(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j,
                                   DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_label", true, K_UNION, kind)) return 0;
    uint32_t n = 0;
    if (!ZUVCdrTypeCode_get_member_label_count(tc, i, &n)) return getterFailed<DDS_Long>(ex, 0);
    // The prologue checked the member, not the label, so j needs its own test. For a member with
    // labels 1 and 5, j = 1 returns 5 and j = 2 gives BOUNDS.
    if (j >= n) {
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return 0;
    }
    int32_t label = 0;
    if (!ZUVCdrTypeCode_get_member_label(tc, i, j, &label)) return getterFailed<DDS_Long>(ex, 0);
    return label;
}

// Returns the octet unchanged, whereas the queries below reduce one property to true or false.
DDS_Octet DDS_TypeCode_get_member_flags(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_get_member_flags", true, K_AGGREGATED, kind)) return 0;
    uint8_t flags = 0;
    if (!ZUVCdrTypeCode_get_member_flags(tc, i, &flags)) return getterFailed<DDS_Octet>(ex, 0);
    return flags;
}

DDS_Boolean DDS_TypeCode_is_member_key(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_is_member_key", true, K_AGGREGATED, kind)) return 0;
    ZUVBoolean v = 0;
    if (!ZUVCdrTypeCode_is_member_key(tc, i, &v)) return getterFailed<DDS_Boolean>(ex, 0);
    return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCode_is_member_required(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_is_member_required", true, K_AGGREGATED, kind)) return 0;
    // Answered after the index checks, so a bad index on a union is still an error, but before the
    // getter, which is not consulted for unions.
    if (kind == DDS_TK_UNION) return DDS_BOOLEAN_FALSE;
    ZUVBoolean v = 0;
    if (!ZUVCdrTypeCode_is_member_required(tc, i, &v)) return getterFailed<DDS_Boolean>(ex, 0);
    return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Answers for one representation; DDS_TypeCode_is_member_pointer is the same question for
// representation 0.
DDS_Boolean DDS_TypeCode_is_member_representation_pointer(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                          DDS_UnsignedLong j, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, j, ex, "DDS_TypeCode_is_member_representation_pointer", true, K_AGGREGATED, kind)) {
        return 0;
    }
    ZUVBoolean v = 0;
    if (!ZUVCdrTypeCode_is_representation_pointer(tc, i, j, &v)) return getterFailed<DDS_Boolean>(ex, 0);
    return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCode_is_member_pointer(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_is_member_representation_pointer(tc, i, 0, ex);
}

DDS_Boolean DDS_TypeCode_is_member_representation_bitfield(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                           DDS_UnsignedLong j, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, j, ex, "DDS_TypeCode_is_member_representation_bitfield", true, K_AGGREGATED, kind)) {
        return 0;
    }
    ZUVBoolean v = 0;
    if (!ZUVCdrTypeCode_is_representation_bitfield(tc, i, j, &v)) return getterFailed<DDS_Boolean>(ex, 0);
    return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_TypeCode_is_member_bitfield(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_is_member_representation_bitfield(tc, i, 0, ex);
}

// The plain member variant forwards here with representation 0, so both share these checks and the
// failure value 0.
DDS_Short DDS_TypeCode_member_representation_bitfield_bits(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                           DDS_UnsignedLong j, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, j, ex, "DDS_TypeCode_member_representation_bitfield_bits", true, K_AGGREGATED, kind)) {
        return 0;
    }
    int16_t bits = 0;
    if (!ZUVCdrTypeCode_get_representation_bitfield_bits(tc, i, j, &bits)) return getterFailed<DDS_Short>(ex, 0);
    return bits;
}

DDS_Short DDS_TypeCode_member_bitfield_bits(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    return DDS_TypeCode_member_representation_bitfield_bits(tc, i, 0, ex);
}

// The narrower mask makes a union fail with BAD_KIND here although its members pass the other
// aggregate queries.
DDS_Visibility DDS_TypeCode_member_visibility(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_visibility", true, K_BASE, kind)) return 0;
    int16_t v = 0;
    if (!ZUVCdrTypeCode_get_member_visibility(tc, i, &v)) return getterFailed<DDS_Visibility>(ex, 0);
    return v;
}

DDS_TypeCodeMember *DDS_TypeCode_get_member_by_index(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                     DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    // A one-off mask: enums are included, unlike in K_AGGREGATED, and sparse types are excluded.
    // The returned record suits the DDS_TypeCodeMember functions below.
    const uint32_t accepted = B(DDS_TK_STRUCT) | B(DDS_TK_UNION) | B(DDS_TK_ENUM) | B(DDS_TK_VALUE);
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_get_member_by_index", true, accepted, kind)) return nullptr;
    ZUVCdrTypeCodeMember *m = nullptr;
    if (!ZUVCdrTypeCode_get_member(tc, i, &m) || m == nullptr) return getterFailed<DDS_TypeCodeMember *>(ex, nullptr);
    return m;
}

// ---------------------------------------------------------- slot accessors

DDS_TypeCode **DDS_TypeCode_member_type_reference(DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    // Uses begin without the member checks of the other accessors, because the address comes
    // directly from the members array and the next test covers what that needs.
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_member_type_reference", true, K_AGGREGATED, kind)) return nullptr;
    // The stream test comes first since the fields after it are meaningful in struct form. All
    // three conditions share BOUNDS, so that code does not prove the index was too large.
    if (isStream(tc) || tc->members == nullptr || i >= tc->member_count) {
        // Bounds are the caller's contract; never hand out a stray address.
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return nullptr;
    }
    return &tc->members[i].type;
}

DDS_Long *DDS_TypeCode_member_label_reference(DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_UnsignedLong j,
                                              DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_label_reference", true, K_UNION, kind)) return nullptr;
    // The prologue can succeed for a stream as well, but a stream has no label field whose address
    // could be returned.
    if (isStream(tc)) return getterFailed<DDS_Long *>(ex, nullptr);
    DDS_TypeCodeMember &m = tc->members[i];
    if (j >= m.label_count) {
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return nullptr;
    }
    // A single label is stored in the record itself and several are stored in an array. The bounds
    // test has already forced j to 0 here, so the inline field is the right slot.
    if (m.label_count == 1) return &m.label;
    return m.labels == nullptr ? getterFailed<DDS_Long *>(ex, nullptr) : &m.labels[j];
}

DDS_Long *DDS_TypeCode_member_ordinal_reference(DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!beginMember(tc, i, 0, ex, "DDS_TypeCode_member_ordinal_reference", true, K_ENUM, kind)) return nullptr;
    // The value -1 marks a type code in struct form; with another length there is no ordinal field
    // to point to.
    if (ZUVCdrTypeCode_get_stream_length(tc) != -1) return getterFailed<DDS_Long *>(ex, nullptr);
    return &tc->members[i].ordinal;
}

// Discriminator, content type and base type share one field, content_type, and the kind decides
// which of them it holds. The accepted mask is thus what keeps a caller from taking one for
// another.
static DDS_TypeCode **contentSlot(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, const char *method, uint32_t kinds) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, method, true, kinds, kind)) return nullptr;
    if (isStream(tc)) return getterFailed<DDS_TypeCode **>(ex, nullptr);
    return &tc->content_type;
}

// This mask and those of the next two functions have no kind in common, so for a given type code
// at most one of the three succeeds.
DDS_TypeCode **DDS_TypeCode_discriminator_type_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return contentSlot(tc, ex, "DDS_TypeCode_discriminator_type_reference", K_UNION);
}
DDS_TypeCode **DDS_TypeCode_content_type_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return contentSlot(tc, ex, "DDS_TypeCode_content_type_reference", K_CONTENT);
}
DDS_TypeCode **DDS_TypeCode_concrete_base_type_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return contentSlot(tc, ex, "DDS_TypeCode_concrete_base_type_reference", K_BASE);
}

// Writing through the result changes the type code itself. For a one-dimensional array this is the
// same slot that DDS_TypeCode_array_dimension_reference returns for index 0.
DDS_UnsignedLong *DDS_TypeCode_length_reference(DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_length_reference", true, K_LENGTH, kind)) return nullptr;
    if (isStream(tc)) return getterFailed<DDS_UnsignedLong *>(ex, nullptr);
    return &tc->length;
}

DDS_UnsignedLong *DDS_TypeCode_array_dimension_reference(DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                         DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_array_dimension_reference", true, K_ARRAY, kind)) return nullptr;
    if (isStream(tc)) return getterFailed<DDS_UnsignedLong *>(ex, nullptr);
    if (i >= tc->dimension_count) {
        setEx(ex, DDS_EXCEPTION_CODE_BOUNDS);
        return nullptr;
    }
    // A single dimension lives in length and the dimensions array is not consulted. With two or
    // more dimensions the array is required, and a null one counts as malformed.
    if (tc->dimension_count == 1) return &tc->length;
    return tc->dimensions == nullptr ? getterFailed<DDS_UnsignedLong *>(ex, nullptr) : &tc->dimensions[i];
}

// ---------------------------------------------------------- member records

const char *DDS_TypeCodeMember_get_name(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex) {
    // The member functions take a record and have no kind or index to check. A getter that fails
    // gives BAD_TYPECODE, as does a null name.
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    const char *name = nullptr;
    if (!ZUVCdrTypeCodeMember_get_name(m, &name) || name == nullptr) return getterFailed<const char *>(ex, nullptr);
    return name;
}
DDS_TypeCode *DDS_TypeCodeMember_get_type(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    DDS_TypeCode *type = nullptr;
    if (!ZUVCdrTypeCodeMember_get_type(m, &type) || type == nullptr) return getterFailed<DDS_TypeCode *>(ex, nullptr);
    return type;
}
DDS_Long DDS_TypeCodeMember_get_id(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    int32_t id = 0;
    // The fallback is 0 here, not ZUV_CDR_MEMBER_ID_INVALID as in the index-based query.
    if (!ZUVCdrTypeCodeMember_get_id(m, &id)) return getterFailed<DDS_Long>(ex, 0);
    return id;
}

// Generates a boolean query around the given core function. The core value is reduced to TRUE or
// FALSE, and a failed call returns false with BAD_TYPECODE, so false alone does not prove the
// property is absent.
#define DDSTC_MEMBER_BOOL(NAME, CORE)                                        \
    DDS_Boolean NAME(const DDS_TypeCodeMember *m, DDS_ExceptionCode_t *ex) { \
        setEx(ex, DDS_EXCEPTION_CODE_OK);                                    \
        ZUVBoolean v = 0;                                                    \
        if (!CORE(m, &v)) return getterFailed<DDS_Boolean>(ex, 0);           \
        return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;                     \
    }
DDSTC_MEMBER_BOOL(DDS_TypeCodeMember_is_required, ZUVCdrTypeCodeMember_is_required)
DDSTC_MEMBER_BOOL(DDS_TypeCodeMember_is_key, ZUVCdrTypeCodeMember_is_key)
DDSTC_MEMBER_BOOL(DDS_TypeCodeMember_is_pointer, ZUVCdrTypeCodeMember_is_pointer)
DDSTC_MEMBER_BOOL(DDS_TypeCodeMember_is_bitfield, ZUVCdrTypeCodeMember_is_bitfield)
#undef DDSTC_MEMBER_BOOL

}  // extern "C"

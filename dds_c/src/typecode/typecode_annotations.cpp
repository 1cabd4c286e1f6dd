// Annotations of types and members: default, minimum and maximum values,
// the kinds that may carry them, and the resource and observable marks.
#include "dds_c/dds_c_typecode_annotations.h"
#include "typecode/typecode_private.h"

// Answers queries about the annotation record kept for a type code or one of its members, handing
// out the record itself, the address of a value within it, or a single mark. The extern "C"
// functions are mostly thin: value getters go through typeValue or memberValue, resource queries
// through structRecord, and observable and serialization queries through aggregationRecord. These
// helpers clear the exception code first, then check the input, and look up the record last. A
// null result may therefore mean an error or merely an absent record, and the exception code tells
// which.
#define SUBMODULE DDS_SUBMODULE_MASK_TYPECODE

using ddstc::setEx;

namespace {

// The two range tests rely on the order of the DDS_TK_ enumerators, so a kind added between the
// end points would be accepted without any change here. Long double falls inside the second range,
// which is why isDefaultAnnotationKind has to exclude it by name.
bool isDefaultValueKind(DDS_UnsignedLong k) {
    return (k >= DDS_TK_SHORT && k <= DDS_TK_OCTET) || (k >= DDS_TK_LONGLONG && k <= DDS_TK_WCHAR) ||
           k == DDS_TK_ENUM || k == DDS_TK_STRING || k == DDS_TK_WSTRING;
}

// Used for minimum and maximum lookups. It is not the same set as isRangeKind: long double is in
// this one only, while char, octet and wchar are in that one only.
bool isNumericKind(DDS_UnsignedLong k) {
    switch (k) {
        case DDS_TK_SHORT:
        case DDS_TK_LONG:
        case DDS_TK_USHORT:
        case DDS_TK_ULONG:
        case DDS_TK_FLOAT:
        case DDS_TK_DOUBLE:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG:
        case DDS_TK_LONGDOUBLE: return true;
        default: return false;
    }
}

// Serves only DDS_TypeCode_isRangeAnnotationSupported; the value getters test isNumericKind
// instead, so changing one list does not change the other.
bool isRangeKind(DDS_UnsignedLong k) {
    switch (k) {
        case DDS_TK_SHORT:
        case DDS_TK_LONG:
        case DDS_TK_USHORT:
        case DDS_TK_ULONG:
        case DDS_TK_FLOAT:
        case DDS_TK_DOUBLE:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET:
        case DDS_TK_LONGLONG:
        case DDS_TK_ULONGLONG:
        case DDS_TK_WCHAR: return true;
        default: return false;
    }
}

bool isDefaultAnnotationKind(DDS_UnsignedLong k) { return isDefaultValueKind(k) && k != DDS_TK_LONGDOUBLE; }

// Null check ("self" logged when `method` is given) and kind read.
bool begin(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, const char *method, DDS_UnsignedLong &kind) {
    // Clearing the code up front lets later successful paths return without touching it, and wipes
    // any error left by the caller's previous call.
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) {
        if (method != nullptr) DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        setEx(ex, DDS_EXCEPTION_CODE_BAD_PARAM);
        return false;
    }
    // An unreadable kind is reported as a bad type code, distinct from BAD_KIND, which callers use
    // for a kind that was read but does not suit the query.
    if (!ddstc::readKind(tc, kind)) {
        setEx(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE);
        return false;
    }
    // The callers compare against bare DDS_TK_ constants, so the raw value is reduced by plainKind
    // before it is handed back.
    kind = ddstc::plainKind(kind);
    return true;
}

// The kind after alias resolution.
bool resolvedKind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, DDS_UnsignedLong &kind) {
    // A local code is used so that failure is noticed even when the caller passes no exception
    // slot; ex is written only on failure and otherwise keeps the OK set by begin.
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    kind = DDS_TypeCode_resolve_alias_kind(tc, &local);
    if (local != DDS_EXCEPTION_CODE_OK) {
        setEx(ex, local);
        return false;
    }
    return true;
}

// Sets the code and yields the value in one expression, so an error exit fits in a single return
// or in one arm of a conditional.
template <typename T>
T fail(DDS_ExceptionCode_t *ex, DDS_ExceptionCode_t code, T value) {
    setEx(ex, code);
    return value;
}

// The selector which is 0 for the default, negative for the minimum and positive for the maximum.
// The result points into the record and is not a copy, so it must not be used after the record is
// gone.
const DDS_AnnotationParameterValue *typeValue(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, int which) {
    DDS_UnsignedLong kind = 0;
    // The kind from begin is overwritten by the resolved one; begin matters here for its null and
    // readability checks. For an alias of a long, the tests below see DDS_TK_LONG, yet the record
    // is still looked up on the alias itself. The null method name keeps a null type code from
    // being logged.
    if (!begin(tc, ex, nullptr, kind) || !resolvedKind(tc, ex, kind)) return nullptr;
    if (!isDefaultValueKind(kind))
        return fail<const DDS_AnnotationParameterValue *>(ex, DDS_EXCEPTION_CODE_BAD_KIND, nullptr);
    if (which != 0 && ex != nullptr && !isNumericKind(kind)) {
        return fail<const DDS_AnnotationParameterValue *>(ex, DDS_EXCEPTION_CODE_BAD_KIND, nullptr);
    }
    const DDS_TypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    // An absent record is not an error here: the result is null and the code stays OK.
    // structRecord and aggregationRecord report BAD_PARAM in the same situation.
    if (a == nullptr) return nullptr;
    return which == 0 ? &a->default_value : which < 0 ? &a->min_value : &a->max_value;
}

const DDS_AnnotationParameterValue *memberValue(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex,
                                                int which) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    // The member's kind is validated with its index in every case, so a
    // bad index never reaches the record.
    DDS_ExceptionCode_t local = DDS_EXCEPTION_CODE_OK;
    // The local code separates a failed lookup from a valid kind, whether or not the caller
    // supplied ex, and the failure is passed on unchanged.
    DDS_TCKind kind = DDS_TypeCode_member_kind(tc, i, &local);
    if (local != DDS_EXCEPTION_CODE_OK) return fail<const DDS_AnnotationParameterValue *>(ex, local, nullptr);
    if (which != 0 && ex != nullptr && !isNumericKind(kind)) {
        return fail<const DDS_AnnotationParameterValue *>(ex, DDS_EXCEPTION_CODE_BAD_KIND, nullptr);
    }
    const DDS_TypeCodeAnnotations *a = ZUVCdrTypeCode_get_memberAnnotations(tc, i);
    if (a == nullptr) return nullptr;
    return which == 0 ? &a->default_value : which < 0 ? &a->min_value : &a->max_value;
}

// Record of a struct or value type (resource marks).
DDS_TypeCodeAnnotations *structRecord(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex, const char *method) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, method, kind)) return nullptr;
    // There is no resolvedKind step as in typeValue, so the type code's own kind must be struct or
    // value; a union is refused here although aggregationRecord takes it.
    if (kind != DDS_TK_STRUCT && kind != DDS_TK_VALUE) {
        return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_KIND, nullptr);
    }
    DDS_TypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    return a != nullptr ? a : fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, nullptr);
}

// Record of a struct, union or value type, or of one of its members
// (observable marks); i < 0: the type's own.
DDS_TypeCodeAnnotations *aggregationRecord(const DDS_TypeCode *tc, int64_t i, DDS_ExceptionCode_t *ex,
                                           const char *method) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, method, kind)) return nullptr;
    if (kind != DDS_TK_STRUCT && kind != DDS_TK_VALUE && kind != DDS_TK_UNION) {
        return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_KIND, nullptr);
    }
    // The index is 64 bits wide so that -1 can stand for the type itself without colliding with a
    // member index. In 32 bits, index 4294967295 would turn into -1 and select the type's own
    // record. No bounds test is made here; a null record becomes BAD_PARAM.
    DDS_TypeCodeAnnotations *a =
        i < 0 ? ZUVCdrTypeCode_get_annotations(tc) : ZUVCdrTypeCode_get_memberAnnotations(tc, static_cast<uint32_t>(i));
    return a != nullptr ? a : fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, nullptr);
}

}  // namespace

extern "C" {

// Makes only the null check: no kind is read and nothing is logged, and a null record comes back
// with the code still OK.
DDS_TypeCodeAnnotations *DDS_TypeCode_annotations(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, nullptr);
    return ZUVCdrTypeCode_get_annotations(tc);
}

DDS_TypeCodeAnnotations *DDS_TypeCode_member_annotations(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                         DDS_ExceptionCode_t *ex) {
    setEx(ex, DDS_EXCEPTION_CODE_OK);
    if (tc == nullptr) return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, nullptr);
    return ZUVCdrTypeCode_get_memberAnnotations(tc, i);
}

DDS_TypeCodeAnnotations *DDS_TypeCode_default_annotation(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_default_annotation", kind)) return nullptr;
    return ZUVCdrTypeCode_get_annotations(tc);
}

// Checks run from type to index: the kind must be aggregated, the count readable, and the index
// below it. With 3 members, index 2 reaches the lookup and index 3 gives BOUNDS.
DDS_TypeCodeAnnotations *DDS_TypeCode_member_default_annotation(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_member_default_annotation", kind)) return nullptr;
    if (!ddstc::isAggregated(kind)) return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_KIND, nullptr);
    bool ok = true;
    DDS_UnsignedLong count = ddstc::memberCountOf(tc, ok);
    // Tested before the bounds, so that a count that could not be read is reported as a bad type
    // code and not as a bad index.
    if (!ok) return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BAD_TYPECODE, nullptr);
    if (i >= count) return fail<DDS_TypeCodeAnnotations *>(ex, DDS_EXCEPTION_CODE_BOUNDS, nullptr);
    return ZUVCdrTypeCode_get_memberAnnotations(tc, i);
}

// Unlike DDS_TypeCode_min_value, this applies no test of the kind, so a string type with a record
// also yields an address. The null test must come before the member's address is taken.
const DDS_AnnotationParameterValue *DDS_TypeCode_min_annotation(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_min_annotation", kind)) return nullptr;
    const DDS_TypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    return a == nullptr ? nullptr : &a->min_value;
}

const DDS_AnnotationParameterValue *DDS_TypeCode_max_annotation(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    DDS_UnsignedLong kind = 0;
    if (!begin(tc, ex, "DDS_TypeCode_max_annotation", kind)) return nullptr;
    const DDS_TypeCodeAnnotations *a = ZUVCdrTypeCode_get_annotations(tc);
    return a == nullptr ? nullptr : &a->max_value;
}

const DDS_AnnotationParameterValue *DDS_TypeCode_default_value(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return typeValue(tc, ex, 0);
}
const DDS_AnnotationParameterValue *DDS_TypeCode_min_value(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return typeValue(tc, ex, -1);
}
const DDS_AnnotationParameterValue *DDS_TypeCode_max_value(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return typeValue(tc, ex, 1);
}
const DDS_AnnotationParameterValue *DDS_TypeCode_member_default_value(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                      DDS_ExceptionCode_t *ex) {
    return memberValue(tc, i, ex, 0);
}
const DDS_AnnotationParameterValue *DDS_TypeCode_member_min_value(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                  DDS_ExceptionCode_t *ex) {
    return memberValue(tc, i, ex, -1);
}
const DDS_AnnotationParameterValue *DDS_TypeCode_member_max_value(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                  DDS_ExceptionCode_t *ex) {
    return memberValue(tc, i, ex, 1);
}

// Has no exception slot, so null, an unreadable kind and an unsupported kind all give false.
// Aliases are not resolved.
DDS_Boolean DDS_TypeCode_isRangeAnnotationSupported(const DDS_TypeCode *tc) {
    DDS_UnsignedLong kind = 0;
    return tc != nullptr && ddstc::readKind(tc, kind) && isRangeKind(ddstc::plainKind(kind));
}

DDS_Boolean DDS_TypeCode_isDefaultAnnotationSupported(const DDS_TypeCode *tc) {
    DDS_UnsignedLong kind = 0;
    return tc != nullptr && ddstc::readKind(tc, kind) && isDefaultAnnotationKind(ddstc::plainKind(kind));
}

DDS_TypeCodeAnnotations *DDS_TypeCode_getStructAnnotations(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return structRecord(tc, ex, "DDS_TypeCode_getStructAnnotations");
}

// False covers both an unmarked type and a failed lookup; only the exception code tells them
// apart.
DDS_Boolean DDS_TypeCode_is_resource(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = structRecord(tc, ex, "DDS_TypeCode_is_resource");
    return a != nullptr && a->is_resource != 0;
}

const char *DDS_TypeCode_resource_class(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = structRecord(tc, ex, "DDS_TypeCode_resource_class");
    if (a == nullptr) return nullptr;
    // Asking for the class of a type not marked as a resource is an error, not an empty answer. On
    // success the string is the record's own pointer.
    return a->is_resource ? a->resource_class : fail<const char *>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, nullptr);
}

const char *DDS_TypeCode_resource_owner(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = structRecord(tc, ex, "DDS_TypeCode_resource_owner");
    if (a == nullptr) return nullptr;
    return a->is_resource ? a->resource_owner : fail<const char *>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, nullptr);
}

DDS_Boolean DDS_TypeCode_is_root_resource(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = structRecord(tc, ex, "DDS_TypeCode_is_root_resource");
    if (a == nullptr) return DDS_BOOLEAN_FALSE;
    if (!a->is_resource) return fail<DDS_Boolean>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, DDS_BOOLEAN_FALSE);
    return a->is_root_resource != 0;
}

DDS_TypeCodeAnnotations *DDS_TypeCode_getAggregationAnnotations(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    return aggregationRecord(tc, -1, ex, "DDS_TypeCode_getAggregationAnnotations");
}

DDS_Boolean DDS_TypeCode_is_observable_group(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = aggregationRecord(tc, -1, ex, "DDS_TypeCode_is_observable_group");
    return a != nullptr && a->is_observable != 0;
}

// The NONE value is also returned on failure, so callers need the exception code to know whether
// it was really stored.
DDS_UnsignedLong DDS_TypeCode_observable_group_distribution_kind(const DDS_TypeCode *tc, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = aggregationRecord(tc, -1, ex, "DDS_TypeCode_observable_group_distribution_kind");
    if (a == nullptr) return DDS_OBSERVABLE_DISTRIBUTION_KIND_NONE;
    if (!a->is_observable) {
        return fail<DDS_UnsignedLong>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, DDS_OBSERVABLE_DISTRIBUTION_KIND_NONE);
    }
    return a->distribution_kind;
}

DDS_TypeCodeAnnotations *DDS_TypeCode_getAggregationMemberAnnotations(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                      DDS_ExceptionCode_t *ex) {
    // The unsigned index widens to a value that is never negative, so the member branch of
    // aggregationRecord is always taken.
    return aggregationRecord(tc, i, ex, "DDS_TypeCode_getAggregationMemberAnnotations");
}

DDS_Boolean DDS_TypeCode_is_member_observable(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = aggregationRecord(tc, i, ex, "DDS_TypeCode_is_member_observable");
    return a != nullptr && a->is_observable != 0;
}

DDS_UnsignedLong DDS_TypeCode_member_observable_distribution_kind(const DDS_TypeCode *tc, DDS_UnsignedLong i,
                                                                  DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = aggregationRecord(tc, i, ex, "DDS_TypeCode_member_observable_distribution_kind");
    if (a == nullptr) return DDS_OBSERVABLE_DISTRIBUTION_KIND_NONE;
    if (!a->is_observable) {
        return fail<DDS_UnsignedLong>(ex, DDS_EXCEPTION_CODE_BAD_PARAM, DDS_OBSERVABLE_DISTRIBUTION_KIND_NONE);
    }
    return a->distribution_kind;
}

// True needs a record whose serialize field is zero; when no record is found the answer is false,
// with the error left in ex.
DDS_Boolean DDS_TypeCode_is_member_non_serialized(const DDS_TypeCode *tc, DDS_UnsignedLong i, DDS_ExceptionCode_t *ex) {
    const DDS_TypeCodeAnnotations *a = aggregationRecord(tc, i, ex, "DDS_TypeCode_is_member_non_serialized");
    return a != nullptr && a->serialize == 0;
}

}  // extern "C"

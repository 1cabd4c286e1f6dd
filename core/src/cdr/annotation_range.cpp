// Whether the default value of a member lies in its declared range.
#include <cstdint>

#include "qolvcore/cdr_typecode.h"

namespace {

// Checks whether a member's annotated default, minimum and maximum agree with one another. The
// entry point asks orderOfSet for one order shared by the values that are set, then passes it to
// compare, aboveZero and belowZero, which widen the values to 64 bits or double before comparing.
// A value of kind ZUV_CDR_TK_NULL is unset and constrains nothing. Values without a common order
// cannot be compared and are accepted.
enum class Order { Signed, Unsigned, Floating, None };

Order orderOf(uint32_t kind) {
    switch (kind) {
        case ZUV_CDR_TK_SHORT:
        case ZUV_CDR_TK_LONG:
        case ZUV_CDR_TK_LONGLONG:
        case ZUV_CDR_TK_CHAR:
        case ZUV_CDR_TK_ENUM: return Order::Signed;
        case ZUV_CDR_TK_USHORT:
        case ZUV_CDR_TK_ULONG:
        case ZUV_CDR_TK_ULONGLONG:
        case ZUV_CDR_TK_OCTET:
        case ZUV_CDR_TK_BOOLEAN:
        case ZUV_CDR_TK_WCHAR: return Order::Unsigned;
        case ZUV_CDR_TK_FLOAT:
        case ZUV_CDR_TK_DOUBLE: return Order::Floating;
        default: return Order::None;
    }
}

// Valid only for kinds that orderOf maps to Signed. The default case stands for
// ZUV_CDR_TK_LONGLONG, so a signed kind added to orderOf needs its own case here as well.
int64_t signedOf(const ZUVXCdrAnnotationParameterValue &v) {
    switch (v.kind) {
        case ZUV_CDR_TK_SHORT: return v.value.short_value;
        case ZUV_CDR_TK_LONG: return v.value.long_value;
        // Plain char may be signed or unsigned depending on the platform; the cast makes octet
        // 0xFF compare as -1 on both.
        case ZUV_CDR_TK_CHAR: return static_cast<signed char>(v.value.char_value);
        case ZUV_CDR_TK_ENUM: return v.value.enum_value;
        default: return v.value.longlong_value;
    }
}

uint64_t unsignedOf(const ZUVXCdrAnnotationParameterValue &v) {
    switch (v.kind) {
        case ZUV_CDR_TK_USHORT: return v.value.ushort_value;
        case ZUV_CDR_TK_ULONG: return v.value.ulong_value;
        case ZUV_CDR_TK_OCTET: return v.value.octet_value;
        case ZUV_CDR_TK_BOOLEAN: return v.value.boolean_value;
        case ZUV_CDR_TK_WCHAR: return v.value.wchar_value;
        default: return v.value.ulonglong_value;
    }
}

double floatingOf(const ZUVXCdrAnnotationParameterValue &v) {
    return v.kind == ZUV_CDR_TK_FLOAT ? static_cast<double>(v.value.float_value) : v.value.double_value;
}

bool isSet(const ZUVXCdrAnnotationParameterValue &v) { return v.kind != ZUV_CDR_TK_NULL; }

// -1, 0 or 1 as a compares to b; both of one order.
int compare(const ZUVXCdrAnnotationParameterValue &a, const ZUVXCdrAnnotationParameterValue &b, Order order) {
    switch (order) {
        case Order::Signed: return signedOf(a) < signedOf(b) ? -1 : (signedOf(a) > signedOf(b) ? 1 : 0);
        case Order::Unsigned: return unsignedOf(a) < unsignedOf(b) ? -1 : (unsignedOf(a) > unsignedOf(b) ? 1 : 0);
        case Order::Floating: return floatingOf(a) < floatingOf(b) ? -1 : (floatingOf(a) > floatingOf(b) ? 1 : 0);
        case Order::None: break;
    }
    return 0;
}

bool aboveZero(const ZUVXCdrAnnotationParameterValue &v, Order order) {
    switch (order) {
        case Order::Signed: return signedOf(v) > 0;
        case Order::Unsigned: return unsignedOf(v) > 0;
        case Order::Floating: return floatingOf(v) > 0.0;
        case Order::None: break;
    }
    return false;
}

bool belowZero(const ZUVXCdrAnnotationParameterValue &v, Order order) {
    switch (order) {
        case Order::Signed: return signedOf(v) < 0;
        case Order::Floating: return floatingOf(v) < 0.0;
        // An unsigned value cannot lie below zero, so it shares the answer with None.
        default: return false;
    }
}

// The order of the values that are set, None when they disagree.
Order orderOfSet(const ZUVXCdrTypeCodeAnnotations &a) {
    const ZUVXCdrAnnotationParameterValue *values[] = {&a.default_value, &a.min_value, &a.max_value};
    Order found = Order::None;
    bool any = false;
    for (const ZUVXCdrAnnotationParameterValue *v : values) {
        if (!isSet(*v)) continue;
        Order o = orderOf(v->kind);
        // Widths may differ but the order may not: a short default with a long minimum is compared
        // as Signed, while long with unsigned long gives None.
        if (any && o != found) return Order::None;
        found = o;
        any = true;
    }
    return found;
}

}  // namespace

extern "C" {

ZUVBoolean ZUVXCdrTypeCodeAnnotations_isDefaultAndRangeConsistent(const ZUVXCdrTypeCodeAnnotations *self,
                                                                  ZUVBoolean notOptional, ZUVBoolean isPointer) {
    if (self == nullptr) return ZUV_FALSE;
    const ZUVXCdrTypeCodeAnnotations &a = *self;
    Order order = orderOfSet(a);
    // None covers three cases: nothing is set, the kind has no order here, or the set values
    // disagree.
    if (order == Order::None) return ZUV_TRUE;
    const bool hasDefault = isSet(a.default_value), hasMin = isSet(a.min_value), hasMax = isSet(a.max_value);
    // Bounds are inclusive, since only a result above 0 fails: minimum 5 with maximum 5 passes.
    // With minimum 1, maximum 10 and default 0, the next check sees 1 > 0 and fails.
    if (hasMin && hasMax && compare(a.min_value, a.max_value, order) > 0) return ZUV_FALSE;
    if (hasDefault && hasMin && compare(a.min_value, a.default_value, order) > 0) return ZUV_FALSE;
    if (hasDefault && hasMax && compare(a.default_value, a.max_value, order) > 0) return ZUV_FALSE;
    // Without a default, zero is tested in its place: a minimum of 1 or a maximum of -1 excludes
    // it. This counts only for a member that is neither optional nor a pointer.
    const bool zeroOutside = (hasMin && aboveZero(a.min_value, order)) || (hasMax && belowZero(a.max_value, order));
    if (!hasDefault && zeroOutside && notOptional && !isPointer) return ZUV_FALSE;
    return ZUV_TRUE;
}

}  // extern "C"

// Conversion of one primitive value between kinds, as member access and
// union discriminators need it: the value is read with its kind's sign and
// stored in the low-order part of the destination; only the listed pairs
// are allowed.
#include "dynamicdata/dynamic_data2.h"

namespace {

// An enumeration counts as a long on either side.
DDS_TCKind asLong(DDS_TCKind k) { return k == DDS_TK_ENUM ? DDS_TK_LONG : k; }

// The destination comes first, and both kinds must already have passed through asLong, since an
// enumeration has no case here. The table is directional and looks at kinds, not values: a long
// may go into a short even when its value does not fit, while a boolean goes into a long but not
// into a short.
bool allowed(DDS_TCKind dst, DDS_TCKind src) {
    switch (dst) {
        case DDS_TK_SHORT:
            return src == DDS_TK_SHORT || src == DDS_TK_USHORT || src == DDS_TK_WCHAR || src == DDS_TK_LONG ||
                   src == DDS_TK_CHAR || src == DDS_TK_OCTET;
        case DDS_TK_USHORT:
            return src == DDS_TK_USHORT || src == DDS_TK_WCHAR || src == DDS_TK_LONG || src == DDS_TK_CHAR ||
                   src == DDS_TK_OCTET;
        case DDS_TK_LONG:
            return src == DDS_TK_LONG || src == DDS_TK_ULONG || src == DDS_TK_SHORT || src == DDS_TK_USHORT ||
                   src == DDS_TK_BOOLEAN || src == DDS_TK_CHAR || src == DDS_TK_OCTET || src == DDS_TK_WCHAR ||
                   src == DDS_TK_LONGLONG || src == DDS_TK_ULONGLONG;
        case DDS_TK_ULONG:
            return src == DDS_TK_LONG || src == DDS_TK_ULONG || src == DDS_TK_SHORT || src == DDS_TK_USHORT ||
                   src == DDS_TK_CHAR || src == DDS_TK_OCTET || src == DDS_TK_WCHAR;
        case DDS_TK_LONGLONG:
            return src == DDS_TK_LONGLONG || src == DDS_TK_ULONGLONG || src == DDS_TK_SHORT || src == DDS_TK_LONG ||
                   src == DDS_TK_USHORT || src == DDS_TK_ULONG || src == DDS_TK_CHAR || src == DDS_TK_OCTET ||
                   src == DDS_TK_WCHAR;
        case DDS_TK_ULONGLONG:
            return src == DDS_TK_ULONGLONG || src == DDS_TK_SHORT || src == DDS_TK_LONG || src == DDS_TK_USHORT ||
                   src == DDS_TK_ULONG || src == DDS_TK_CHAR || src == DDS_TK_OCTET || src == DDS_TK_WCHAR;
        case DDS_TK_BOOLEAN:
        case DDS_TK_CHAR:
        case DDS_TK_OCTET: return src == DDS_TK_LONG;
        case DDS_TK_WCHAR: return src == DDS_TK_WCHAR || src == DDS_TK_LONG || src == DDS_TK_CHAR;
        case DDS_TK_DOUBLE: return src == DDS_TK_DOUBLE || src == DDS_TK_FLOAT;
        case DDS_TK_LONGDOUBLE: return src == DDS_TK_LONGDOUBLE;
        default: return false;
    }
}

// An integer value read with the sign of its kind.
int64_t readInteger(const void *src, DDS_TCKind kind) {
    switch (kind) {
        // The explicit signed type makes the result independent of the platform's plain char: byte
        // 0xFF reads as -1 here and as 255 for an octet.
        case DDS_TK_CHAR: return ddd::load<int8_t>(src);
        case DDS_TK_BOOLEAN:
        case DDS_TK_OCTET: return ddd::load<uint8_t>(src);
        case DDS_TK_SHORT: return ddd::load<int16_t>(src);
        case DDS_TK_USHORT:
        case DDS_TK_WCHAR: return ddd::load<uint16_t>(src);
        case DDS_TK_LONG: return ddd::load<int32_t>(src);
        case DDS_TK_ULONG: return ddd::load<uint32_t>(src);
        // Only the two 64-bit kinds get here from an allowed pair. An unsigned value above the
        // int64_t maximum turns negative, but its bits survive and are stored unchanged into a
        // 64-bit destination.
        default: return ddd::load<int64_t>(src);
    }
}

// Only the destination's size matters, because the conversion keeps the low-order bits whatever
// the sign. A long 70000 stored in a short leaves 4464 (70000 - 65536), and a short -1 stored in
// an unsigned long gives 0xFFFFFFFF, since readInteger has already extended the sign.
void writeInteger(void *dst, DDS_TCKind kind, int64_t v) {
    switch (ddd::primitiveSize(kind)) {
        case 1: ddd::store(dst, uint8_t(v)); break;
        case 2: ddd::store(dst, uint16_t(v)); break;
        case 4: ddd::store(dst, uint32_t(v)); break;
        default: ddd::store(dst, v); break;
    }
}

}  // namespace

extern "C" DDS_Boolean DDS_TypeCodeSupport2_copyPrimitive(void *dst, const void *src, DDS_TCKind dstKind,
                                                          DDS_TCKind srcKind) {
    DDS_TCKind d = asLong(dstKind), s = asLong(srcKind);
    // Refusal happens before any write, so the destination keeps its old value. The log takes the
    // original kinds, so an enumeration is not reported as a long.
    if (!allowed(d, s)) {
        DDDLog_exception("DDS_TypeCodeSupport2_copyPrimitive", DDS_LOG_DYNAMICDATA2_CAST_NOT_ALLOWED_ss,
                         DDS_TypeCodeSupport2_stringifyTypeKind(srcKind),
                         DDS_TypeCodeSupport2_stringifyTypeKind(dstKind));
        return DDS_BOOLEAN_FALSE;
    }
    if (d == DDS_TK_DOUBLE) {
        // The table leaves float and double as the only sources here, so anything that is not a
        // float is read as a double.
        double v = s == DDS_TK_FLOAT ? double(ddd::load<float>(src)) : ddd::load<double>(src);
        ddd::store(dst, v);
    } else if (d == DDS_TK_LONGDOUBLE) {
        std::memmove(dst, src, 16);
    } else {
        // The source is read completely before the destination is written, so the two may share
        // storage.
        writeInteger(dst, d, readInteger(src, s));
    }
    return DDS_BOOLEAN_TRUE;
}

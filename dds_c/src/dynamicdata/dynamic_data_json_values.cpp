// JSON values into members: integers, reals, booleans and texts converted
// to the member's kind.  Every number is checked against the member's
// range: a value that does not fit is refused (the member keeps its
// value) instead of being cut to the member's width.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dynamicdata/dynamic_data2.h"
#include "dynamicdata/dynamic_data_json_parser.h"
#include "qolvcore/osapi.h"
#include "qolvcore/reda_string.h"
#include "qolvcore/text_conversion.h"

namespace {

// Converts one scalar JSON value to the kind of its member and stores it.
// DDS_DynamicDataParser_set_integer, set_double and set_boolean take values already decoded, while
// DDS_DynamicDataParser_set_string takes text and picks a conversion by kind. Numeric text is
// first read at 64-bit width and mostly goes on to set_integer or set_double, so range rules are
// shared by quoted and bare numbers. Characters and enumerator names go through helpers that the
// reader or other callers can use as well. No state is kept between calls.
const char *const METHOD_SET_STRING = "DDS_DynamicDataParser_set_string";
const char *const METHOD_ORDINAL = "DDS_DynamicDataParser_enum_ordinal_member";
const char *const METHOD_LONGDOUBLE = "DDS_DynamicDataParser_string_to_longdouble";

// Both ends are included. The test is done at 64 bits, before the caller narrows the value,
// because after the cast an overflow could no longer be seen.
bool within(DDS_LongLong v, DDS_LongLong low, DDS_LongLong high) { return v >= low && v <= high; }

// A finite double that a float cannot hold (infinities and NaN pass).
bool beyondFloat(double v) { return std::isfinite(v) && std::fabs(v) > double(FLT_MAX); }

// The common end of the text conversions: one message with the member's name and one code. A null
// name, as elements have, is logged as empty.
DDS_ReturnCode_t cannotConvert(const char *name) {
    DDDLog_exception(METHOD_SET_STRING, ZUV_LOG_ANY_ss,
                     "cannot convert field to string: ", name != nullptr ? name : "");
    return DDS_RETCODE_BAD_PARAMETER;
}

// A 32-bit signed number of the text, or an enumerator of the member's type.
DDS_ReturnCode_t longOrEnumerator(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id, const char *text,
                                  DDS_Long *value) {
    int32_t number = 0;
    // A number is tried first, so "3" for an enum member is taken as the value 3 and not looked up
    // as a name.
    if (ZUVOsapiUtility_strtolWithBase(text, nullptr, &number, 10)) {
        *value = number;
        return DDS_RETCODE_OK;
    }
    // Anything that does not read as a 32-bit number is tried as an enumerator name. If that fails
    // too, the caller gets the bad parameter code whatever the lookup returned.
    if (DDS_DynamicDataParser_enum_ordinal_member(self, name, id, value, text) != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_SET_STRING, ZUV_LOG_ANY_FAILURE_ss, "convert enum string to numerical representation ",
                         name != nullptr ? name : "");
        return cannotConvert(name);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t setSignedText(DDS_DynamicData *self, DDS_TCKind kind, const char *name, DDS_DynamicDataMemberId id,
                               const char *text) {
    int64_t v = 0;
    // Reads at full width and leaves the range to DDS_DynamicDataParser_set_integer. "300" for an
    // octet reads well as 300 and is then refused, since 300 is above 255.
    if (!ZUVOsapiUtility_strtoll(text, nullptr, &v, 10, nullptr)) return cannotConvert(name);
    DDS_ReturnCode_t rc = DDS_DynamicDataParser_set_integer(self, kind, name, id, v);
    // A value out of range has not been logged yet, so it is reported here. Other codes come from
    // storing the value and are passed on unchanged.
    return rc == DDS_RETCODE_BAD_PARAMETER ? cannotConvert(name) : rc;
}

DDS_ReturnCode_t setUnsignedText(DDS_DynamicData *self, DDS_TCKind kind, const char *name, DDS_DynamicDataMemberId id,
                                 const char *text) {
    uint64_t v = 0;
    if (!ZUVOsapiUtility_strtoull(text, nullptr, &v, 10)) return cannotConvert(name);
    // The only kind here that can use all 64 bits, so it is stored directly and skips the signed
    // value that the other kinds pass through.
    if (kind == DDS_TK_ULONGLONG) return DDS_DynamicData_set_ulonglong(self, name, id, v);
    // The cast below needs a value that a DDS_LongLong can hold; beyond that it would turn
    // negative. The narrower limits, such as 65535 for a ushort, are checked by the setter.
    if (v > uint64_t(INT64_MAX)) return cannotConvert(name);
    DDS_ReturnCode_t rc = DDS_DynamicDataParser_set_integer(self, kind, name, id, DDS_LongLong(v));
    return rc == DDS_RETCODE_BAD_PARAMETER ? cannotConvert(name) : rc;
}

DDS_ReturnCode_t setRealText(DDS_DynamicData *self, DDS_TCKind kind, const char *name, DDS_DynamicDataMemberId id,
                             const char *text) {
    double v = 0;
    if (!ZUVOsapiUtility_strtod(text, nullptr, &v, nullptr)) return cannotConvert(name);
    // The text is read as a double even for a float member, so that the setter can see an
    // overflow: "1e39" is a valid double but above the largest float, about 3.4e38, and is
    // refused.
    DDS_ReturnCode_t rc = DDS_DynamicDataParser_set_double(self, kind, name, id, v);
    return rc == DDS_RETCODE_BAD_PARAMETER ? cannotConvert(name) : rc;
}

// One character of the Latin-1 range, the range a char prints in.
DDS_ReturnCode_t setCharText(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id, const char *text) {
    DDS_UnsignedLong cp = 0;
    // A failure is already logged by the helper, so cannotConvert is not called on top of it.
    if (!DDS_DynamicDataParser_one_character(name, text, 0xFFu, &cp)) return DDS_RETCODE_BAD_PARAMETER;
    // cp is at most 0xFF here, so it fits one octet: U+00E9 is stored as the single octet 0xE9,
    // not as its two UTF-8 octets. An empty text stores 0.
    return DDS_DynamicData_set_char(self, name, id, DDS_Char(static_cast<unsigned char>(cp)));
}

// "\u" and hex digits, or one UTF-8 character of the 16-bit range.
DDS_ReturnCode_t setWcharText(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id, const char *text) {
    DDS_UnsignedLong cp = 0;
    if (text[0] == '\\' && text[1] == 'u') {
        uint32_t hex = 0;
        // A wchar holds one 16-bit unit, so a larger hex value is refused instead of losing its
        // upper bits.
        if (!ZUVOsapiUtility_strtoulWithBase(text + 2, nullptr, &hex, 16) || hex > 0xFFFFu) return cannotConvert(name);
        cp = hex;
    } else if (!DDS_DynamicDataParser_one_character(name, text, 0xFFFFu, &cp)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DDS_DynamicData_set_wchar(self, name, id, DDS_Wchar(cp));
}

DDS_ReturnCode_t setWstringText(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id, const char *text) {
    // The conversion runs twice. This call has no buffer and only measures the result in 16-bit
    // units; a negative length means the text could not be converted.
    int32_t length = ZUVOsapiUtility_stringUtf8ToUtf16(nullptr, 0, text);
    if (length < 0) {
        DDDLog_exception(METHOD_SET_STRING, ZUV_LOG_ANY_FAILURE_s, "determine length of wchar");
        return DDS_RETCODE_ERROR;
    }
    DDS_Wchar *wide = DDS_Wstring_alloc(DDS_UnsignedLong(length));
    if (wide == nullptr) {
        DDDLog_exception(METHOD_SET_STRING, ZUV_LOG_ANY_FAILURE_s, "allocate wchar_vector");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
    // The measured length leaves out the terminator, so one more unit is offered to the
    // conversion.
    if (ZUVOsapiUtility_stringUtf8ToUtf16(wide, size_t(length) + 1, text) < 0) {
        DDDLog_exception(METHOD_SET_STRING, ZUV_LOG_ANY_FAILURE_s, "convert utf8 to utf16");
    } else {
        rc = DDS_DynamicData_set_wstring(self, name, id, wide);
    }
    // The buffer is owned by this method and released on both paths, after the setter has used it.
    DDS_Wstring_free(wide);
    return rc;
}

DDS_ReturnCode_t setLongDoubleText(DDS_DynamicData *self, const char *name, DDS_DynamicDataMemberId id,
                                   const char *text) {
    DDS_LongDouble v{};
    // A badly formed text and a failed store end alike: one message and a bad parameter. The
    // second call runs only when the first has filled v.
    if (DDS_DynamicDataParser_string_to_longdouble(&v, text) != DDS_RETCODE_OK ||
        DDS_DynamicData_set_longdouble(self, name, id, v) != DDS_RETCODE_OK) {
        return cannotConvert(name);
    }
    return DDS_RETCODE_OK;
}

// The value 0 to 15 of a hex digit in either case, or -1 for any other character. For 'f' it is
// 'f' - 'a' + 10 = 15.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" {

// Each case checks the range first and casts after, so a refused value never reaches the sample.
// 40000 is refused for a short, whose highest value is 32767, but fits a ushort. Refusals are not
// logged here; the callers do that.
DDS_ReturnCode_t DDS_DynamicDataParser_set_integer(DDS_DynamicData *self, DDS_TCKind kind, const char *name,
                                                   DDS_DynamicDataMemberId id, DDS_LongLong v) {
    switch (kind) {
        case DDS_TK_SHORT:
            return within(v, INT16_MIN, INT16_MAX) ? DDS_DynamicData_set_short(self, name, id, DDS_Short(v))
                                                   : DDS_RETCODE_BAD_PARAMETER;
        case DDS_TK_LONG:
        // An enum is stored as a 32-bit ordinal. Only that range is checked, not whether the type
        // has an enumerator with this value.
        case DDS_TK_ENUM:
            return within(v, INT32_MIN, INT32_MAX) ? DDS_DynamicData_set_long(self, name, id, DDS_Long(v))
                                                   : DDS_RETCODE_BAD_PARAMETER;
        case DDS_TK_USHORT:
            return within(v, 0, UINT16_MAX) ? DDS_DynamicData_set_ushort(self, name, id, DDS_UnsignedShort(v))
                                            : DDS_RETCODE_BAD_PARAMETER;
        case DDS_TK_ULONG:
            return within(v, 0, UINT32_MAX) ? DDS_DynamicData_set_ulong(self, name, id, DDS_UnsignedLong(v))
                                            : DDS_RETCODE_BAD_PARAMETER;
        case DDS_TK_OCTET:
            return within(v, 0, UINT8_MAX) ? DDS_DynamicData_set_octet(self, name, id, DDS_Octet(v))
                                           : DDS_RETCODE_BAD_PARAMETER;
        // Every 64-bit integer lies within the range of a float, so none is refused, but large
        // ones are rounded: 16777217 becomes 16777216.
        case DDS_TK_FLOAT: return DDS_DynamicData_set_float(self, name, id, DDS_Float(v));
        // Exact up to 2 to the power of 53; larger integers may be rounded.
        case DDS_TK_DOUBLE: return DDS_DynamicData_set_double(self, name, id, DDS_Double(v));
        case DDS_TK_LONGLONG: return DDS_DynamicData_set_longlong(self, name, id, v);
        case DDS_TK_ULONGLONG:
            // Covers only the lower half of the range, as v is signed. Larger values come in
            // through parseReal or setUnsignedText, which store them directly.
            return v >= 0 ? DDS_DynamicData_set_ulonglong(self, name, id, DDS_UnsignedLongLong(v))
                          : DDS_RETCODE_BAD_PARAMETER;
        // Boolean, character, string and long double members do not take a bare integer: 1 is
        // refused for a boolean, although the text "1" is accepted by
        // DDS_DynamicDataParser_set_string.
        default: return DDS_RETCODE_BAD_PARAMETER;
    }
}

DDS_ReturnCode_t DDS_DynamicDataParser_set_double(DDS_DynamicData *self, DDS_TCKind kind, const char *name,
                                                  DDS_DynamicDataMemberId id, DDS_Double value) {
    if (kind == DDS_TK_DOUBLE) return DDS_DynamicData_set_double(self, name, id, value);
    // Integer members refuse reals, even whole ones, so nothing is truncated silently. The float
    // check must precede the cast below, because converting a finite double outside the float
    // range is undefined in C++.
    if (kind != DDS_TK_FLOAT || beyondFloat(value)) return DDS_RETCODE_BAD_PARAMETER;
    return DDS_DynamicData_set_float(self, name, id, DDS_Float(value));
}

DDS_ReturnCode_t DDS_DynamicDataParser_set_boolean(DDS_DynamicData *self, DDS_TCKind kind, const char *name,
                                                   DDS_DynamicDataMemberId id, DDS_Boolean value) {
    if (kind != DDS_TK_BOOLEAN) return DDS_RETCODE_BAD_PARAMETER;
    // Any nonzero value is stored as DDS_BOOLEAN_TRUE.
    return DDS_DynamicData_set_boolean(self, name, id, value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}

DDS_ReturnCode_t DDS_DynamicDataParser_set_string(DDS_DynamicData *self, DDS_TCKind kind, const char *name,
                                                  DDS_DynamicDataMemberId id, const char *text) {
    // The helpers below read the text without testing it for null, so it is stopped here.
    if (text == nullptr) return DDS_RETCODE_BAD_PARAMETER;
    switch (kind) {
        case DDS_TK_SHORT:
        case DDS_TK_OCTET:
        // An octet takes the signed path although it has no negative values: "-1" is read as -1
        // and then refused by the range 0 to 255.
        case DDS_TK_LONGLONG: return setSignedText(self, kind, name, id, text);
        case DDS_TK_USHORT:
        case DDS_TK_ULONG:
        case DDS_TK_ULONGLONG: return setUnsignedText(self, kind, name, id, text);
        case DDS_TK_LONG:
        // A long shares the path of an enum: number first, then enumerator name. The value is
        // already limited to 32 bits, so it is stored without another range check.
        case DDS_TK_ENUM: {
            DDS_Long v = 0;
            DDS_ReturnCode_t rc = longOrEnumerator(self, name, id, text, &v);
            return rc != DDS_RETCODE_OK ? rc : DDS_DynamicData_set_long(self, name, id, v);
        }
        case DDS_TK_FLOAT:
        case DDS_TK_DOUBLE: return setRealText(self, kind, name, id, text);
        case DDS_TK_BOOLEAN: {
            // "1" and "true" in any letter case give true. Other texts, such as "false", "0" or an
            // empty one, store false and are not refused.
            bool truth = std::strcmp(text, "1") == 0 || REDAString_iCompare(text, "true") == 0;
            return DDS_DynamicData_set_boolean(self, name, id, truth ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        }
        case DDS_TK_CHAR: return setCharText(self, name, id, text);
        // Stored up to its first zero. The reader refuses texts with a zero inside before they get
        // here.
        case DDS_TK_STRING: return DDS_DynamicData_set_string(self, name, id, text);
        case DDS_TK_LONGDOUBLE: return setLongDoubleText(self, name, id, text);
        case DDS_TK_WCHAR: return setWcharText(self, name, id, text);
        case DDS_TK_WSTRING: return setWstringText(self, name, id, text);
        default: return DDS_RETCODE_BAD_PARAMETER;
    }
}

DDS_ReturnCode_t DDS_DynamicDataParser_enum_ordinal_member(DDS_DynamicData *self, const char *name,
                                                           DDS_DynamicDataMemberId id, DDS_Long *value,
                                                           const char *enumerator) {
    const DDS_TypeCode *type = nullptr;
    // The lookup needs the type of the member itself, as the enumerators belong to it and not to
    // the type of self.
    DDS_ReturnCode_t rc = DDS_DynamicData_get_member_type(self, &type, name, id);
    if (rc != DDS_RETCODE_OK) {
        DDDLog_exception(METHOD_ORDINAL, DDS_LOG_BAD_PARAMETER_s, "self");
        return rc;
    }
    const char *member = name != nullptr ? name : "";
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // Finds the position of the name among the enumerators. It is not the number to store: in an
    // enum with A = 5 and B = 9, "B" has position 1 and ordinal 9.
    DDS_Long index = DDS_TypeCode_find_member_by_name(type, enumerator, &ex);
    // The index must be checked before it is used below, where a negative one would be cast to a
    // huge unsigned position.
    if (index < 0 || ex != DDS_EXCEPTION_CODE_OK) {
        DDDLog_exception(METHOD_ORDINAL, ZUV_LOG_ANY_FAILURE_ss, "find member by name ", member);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_Long ordinal = DDS_TypeCode_member_ordinal(type, DDS_UnsignedLong(index), &ex);
    // value is written only after this last check, so on failure the caller's variable keeps what
    // it had.
    if (ex != DDS_EXCEPTION_CODE_OK) {
        DDDLog_exception(METHOD_ORDINAL, ZUV_LOG_ANY_FAILURE_ss, "get ordinal member ", member);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *value = ordinal;
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DynamicDataParser_one_character(const char *name, const char *text, DDS_UnsignedLong highest,
                                                DDS_UnsignedLong *codepoint) {
    uint32_t cp = 0;
    const size_t length = std::strlen(text);
    // An empty text is not given to the decoder: it counts as character 0 with no octets used,
    // which passes the test below.
    const int32_t used = length == 0 ? 0 : ZUVOsapiUtility_stringUtf8ToCodepoint(text, length, &cp);
    *codepoint = cp;
    // The character must use up the whole text: "é" takes 2 of 2 octets and passes, "ab" takes 1
    // of 2 and is refused. A negative result is ruled out first, since as a size_t it would be a
    // huge number.
    if (used >= 0 && size_t(used) == length && cp <= highest) return DDS_BOOLEAN_TRUE;
    // The text may be long, so at most 32 octets of it are logged.
    DDDLog_exceptionTemplate(METHOD_SET_STRING, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE,
                             "member \"%s\": \"%.32s\" is not one character up to U+%.4X: refused.",
                             name != nullptr ? name : "", text, unsigned(highest));
    return DDS_BOOLEAN_FALSE;
}

// Checks the shape only: the prefix in either case and 34 characters in all, 2 for "0x" and 32 for
// the digits. Whether the rest are hex digits is left to
// DDS_DynamicDataParser_string_to_longdouble.
DDS_Boolean DDS_DynamicDataParser_is_hex_format_longdouble(const char *text) {
    bool hex = text != nullptr && REDAString_inCompare(text, "0x", 2) == 0 && std::strlen(text) == 34;
    return hex ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_ReturnCode_t DDS_DynamicDataParser_string_to_longdouble(DDS_LongDouble *out, const char *text) {
    // The length check is what allows the loop below to index the text without looking for its
    // end. A wrong shape returns an error, a wrong digit a bad parameter.
    if (out == nullptr || !DDS_DynamicDataParser_is_hex_format_longdouble(text)) return DDS_RETCODE_ERROR;
    // Filled in a local value, so that out stays unchanged when a later digit turns out to be
    // wrong.
    DDS_LongDouble value{};
    for (int i = 0; i < 16; ++i) {
        // The 2 skips the prefix: i = 0 reads characters 2 and 3, and i = 15 reads 32 and 33, the
        // last of the 34.
        int high = hexValue(text[2 + 2 * i]), low = hexValue(text[3 + 2 * i]);
        if (high < 0 || low < 0) {
            DDDLog_exception(METHOD_LONGDOUBLE, ZUV_LOG_ANY_FAILURE_s, "convert string to long long int");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        // The first digit of a pair is the upper half of the byte: "3f" gives 3 * 16 + 15 = 63.
        // Bytes are stored in text order and are not swapped for the machine's byte order.
        value.bytes[i] = char(high * 16 + low);
    }
    *out = value;
    return DDS_RETCODE_OK;
}

}  // extern "C"

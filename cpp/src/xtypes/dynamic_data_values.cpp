// Member values of DynamicData: one C setter and getter per value type,
// the array forms for vectors, and the 16-bit and 8-bit element types whose
// C calls depend on the member's kind (wide characters and strings,
// booleans).
#include <cstring>
#include <string>
#include <vector>

#include "dds/core/basic_string.hpp"
#include "dds_c/dds_c_string.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/xtypes/dynamic_data.hpp"
#include "zuv/util/size_cast.hpp"

namespace zuv::core::xtypes {

namespace {

using CoreHeapString = dds::core::basic_string<char, zuv::core::memory::OsapiAllocator<char> >;

// Where a member is: by name (id 0) or by id (no name).
struct ValueKey {
    // Borrowed from the caller's string, never owned or freed here.
    const char *name;
    DDS_DynamicDataMemberId id;
};

// The key points into the string, so it must not outlive it. The value forms below build the key
// inside the call that uses it, while the caller's name is still alive. Being a C string, a name
// with an embedded zero is cut there.
ValueKey keyOf(const std::string &name) { return ValueKey{name.c_str(), 0}; }
ValueKey keyOf(uint32_t id) { return ValueKey{nullptr, static_cast<DDS_DynamicDataMemberId>(id)}; }

// Looks up the kinds and the element count that the functions below use to pick a C call or size a
// vector. It runs before the actual read or write, so a key that cannot be resolved is reported as
// a member_info() failure rather than with the text of the set or get.
DDS_DynamicDataMemberInfo valueMemberInfo(const DDS_DynamicData &handle, ValueKey key) {
    DDS_DynamicDataMemberInfo info;
    std::memset(static_cast<void *>(&info), 0, sizeof(info));
    check_dynamic_data_return_code(DDS_DynamicData_get_member_info(&handle, &info, key.name, key.id),
                                   "member_info() failed");
    return info;
}

// One value through the C calls of its type.
template <typename C>
struct ValueCalls {
    // The argument order differs between the two pointers: the setter takes the key before the
    // value, the getter takes the value's address before the key.
    DDS_ReturnCode_t (*set)(DDS_DynamicData *, const char *, DDS_DynamicDataMemberId, C);
    DDS_ReturnCode_t (*get)(const DDS_DynamicData *, C *, const char *, DDS_DynamicDataMemberId);
    const char *set_text;
    const char *get_text;
};

// C is deduced from the call table and T from the value, so the table alone decides which C
// function runs and to which type the value is cast.
template <typename T, typename C>
void setValue(DDS_DynamicData &handle, ValueKey key, const T &v, const ValueCalls<C> &calls) {
    check_dynamic_data_return_code(calls.set(&handle, key.name, key.id, static_cast<C>(v)), calls.set_text);
}

// T appears only in the return type and has to be named by the caller, as in getValue<unsigned
// short>; C still comes from the table.
template <typename T, typename C>
T getValue(const DDS_DynamicData &handle, ValueKey key, const ValueCalls<C> &calls) {
    C v{};
    check_dynamic_data_return_code(calls.get(&handle, &v, key.name, key.id), calls.get_text);
    return static_cast<T>(v);
}

// The elements of an array or sequence through the C array calls.
template <typename C>
struct ArrayCalls {
    // The length goes in by value when setting, but by pointer when getting, because the getter
    // reads it as capacity and writes back the element count.
    DDS_ReturnCode_t (*set)(DDS_DynamicData *, const char *, DDS_DynamicDataMemberId, DDS_UnsignedLong, const C *);
    DDS_ReturnCode_t (*get)(const DDS_DynamicData *, C *, DDS_UnsignedLong *, const char *, DDS_DynamicDataMemberId);
    const char *set_text;
    const char *get_text;
};

// Hands the vector's storage to the C call without a per-element conversion, which is why both
// element types must have the same size. An empty vector passes length 0, with a data() pointer
// that may be null.
template <typename T, typename C>
void setArray(DDS_DynamicData &handle, ValueKey key, const std::vector<T> &values, const ArrayCalls<C> &calls) {
    static_assert(sizeof(T) == sizeof(C), "the vector's storage is handed over as it is");
    // The C call takes a 32-bit count, so the size_t goes through size_cast instead of being
    // narrowed silently.
    const auto length = zuv::util::size_cast<uint32_t>(values.size());
    check_dynamic_data_return_code(
        calls.set(&handle, key.name, key.id, length, reinterpret_cast<const C *>(values.data())), calls.set_text);
}

// Reads in two steps: the member info gives the element count to size the vector, then the C call
// fills it. The vector is resized before that call, so if the call fails the caller's vector may
// already have a new size.
template <typename T, typename C>
void getArray(const DDS_DynamicData &handle, ValueKey key, std::vector<T> &values, const ArrayCalls<C> &calls) {
    static_assert(sizeof(T) == sizeof(C), "the vector's storage is handed over as it is");
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    values.resize(info.element_count);
    // An empty member leaves an empty vector and skips the C call, which would otherwise get a
    // data() pointer that may be null.
    if (info.element_count == 0) return;
    // Capacity on the way in, number of elements delivered on the way out.
    DDS_UnsignedLong length = info.element_count;
    check_dynamic_data_return_code(calls.get(&handle, reinterpret_cast<C *>(values.data()), &length, key.name, key.id),
                                   calls.get_text);
    // Cuts the vector to what was delivered: if 8 elements were announced and the call reports 5,
    // the 3 unused ones at the end are dropped.
    values.resize(length);
}

// Used with vectors of unsigned char when the element kind is boolean; the size check in setArray
// and getArray requires DDS_Boolean to be one byte for that.
const ArrayCalls<DDS_Boolean> kBooleanArray{DDS_DynamicData_set_boolean_array, DDS_DynamicData_get_boolean_array,
                                            "Failed to set boolean array", "Failed to get boolean array"};
const ArrayCalls<DDS_Octet> kOctetArray{DDS_DynamicData_set_octet_array, DDS_DynamicData_get_octet_array,
                                        "Failed to set uint8_t array", "Failed to get uint8_t array"};
// Shares the vector<unsigned short> forms with kUshortArray, so DDS_Wchar must be as wide as
// unsigned short.
const ArrayCalls<DDS_Wchar> kWcharArray{DDS_DynamicData_set_wchar_array, DDS_DynamicData_get_wchar_array,
                                        "Failed to set wchar array", "Failed to get wchar array"};
const ArrayCalls<DDS_UnsignedShort> kUshortArray{DDS_DynamicData_set_ushort_array, DDS_DynamicData_get_ushort_array,
                                                 "Failed to set DDS_UnsignedShort array",
                                                 "Failed to get DDS_UnsignedShort array"};
// The single-value counterpart of kWcharArray, chosen by the kind of the member itself rather than
// of its elements.
const ValueCalls<DDS_Wchar> kWcharValue{DDS_DynamicData_set_wchar, DDS_DynamicData_get_wchar,
                                        "Failed to set wchar value", "Failed to get wchar value"};
const ValueCalls<DDS_UnsignedShort> kUshortValue{DDS_DynamicData_set_ushort, DDS_DynamicData_get_ushort,
                                                 "Failed to set uint16_t value", "Failed to get uint16_t value"};

// Callers pass member_kind for a single value and element_kind for an array or sequence; mixing
// them up would select the wrong C call.
bool isWideCharacter(DDS_TCKind kind) { return kind == DDS_TK_WCHAR; }

// A C++ unsigned short can stand for either a 16-bit integer or a wide character, so each call
// first looks up the member's kind. The conditional compiles only while DDS_Wchar and
// DDS_UnsignedShort are the same C++ type, since the two tables are otherwise unrelated types.
void setUshortValue(DDS_DynamicData &handle, ValueKey key, unsigned short v) {
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    setValue(handle, key, v, isWideCharacter(info.member_kind) ? kWcharValue : kUshortValue);
}

// Makes the same choice as setUshortValue, so a wide character written through one is read back
// through the matching getter.
unsigned short getUshortValue(const DDS_DynamicData &handle, ValueKey key) {
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    return getValue<unsigned short>(handle, key, isWideCharacter(info.member_kind) ? kWcharValue : kUshortValue);
}

// Serves three kinds of member from one vector type: a wide string through its own C call, arrays
// and sequences of wide characters, and those of 16-bit integers. The string test looks at
// member_kind, the other choice at element_kind.
void setUshortValues(DDS_DynamicData &handle, ValueKey key, const std::vector<unsigned short> &values) {
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    if (info.member_kind == DDS_TK_WSTRING) {
        (void)zuv::util::size_cast<uint32_t>(values.size());
        // The wide-string call takes no length and needs a terminator, so the text is copied and a
        // zero appended: {72, 105} becomes {72, 105, 0}. An empty vector becomes a lone
        // terminator, and a zero inside the values ends the text early.
        std::vector<DDS_Wchar> text(values.begin(), values.end());
        text.push_back(0);
        check_dynamic_data_return_code(DDS_DynamicData_set_wstring(&handle, key.name, key.id, text.data()),
                                       "Failed to set wstring");
        return;
    }
    setArray(handle, key, values, isWideCharacter(info.element_kind) ? kWcharArray : kUshortArray);
}

// The reading side of setUshortValues. A wide string comes back in a buffer from the C layer,
// which is copied into the vector and released on both the normal and the throwing path.
void getUshortValues(const DDS_DynamicData &handle, ValueKey key, std::vector<unsigned short> &values) {
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    if (info.member_kind == DDS_TK_WSTRING) {
        // Starts as null so that the C call supplies the buffer, and so that the release and the
        // null test below never see an indeterminate pointer.
        DDS_Wchar *text = nullptr;
        DDS_UnsignedLong size = 0;
        // The code is only stored here; checking it inside the try lets a failure pass through the
        // handler that releases the text.
        const DDS_ReturnCode_t rc = DDS_DynamicData_get_wstring(&handle, &text, &size, key.name, key.id);
        try {
            check_dynamic_data_return_code(rc, "Failed to get wstring");
            values.clear();
            // The copy runs over size characters instead of stopping at a zero. It can throw when
            // memory runs out, which the handler also covers. A null text leaves the vector empty.
            if (text != nullptr) values.assign(text, text + size);
        } catch (...) {
            DDS_Wstring_free(text);
            throw;
        }
        DDS_Wstring_free(text);
        return;
    }
    getArray(handle, key, values, isWideCharacter(info.element_kind) ? kWcharArray : kUshortArray);
}

// A vector of unsigned char carries both octets and booleans, so the element kind decides the
// call. Booleans travel this way in bulk because std::vector<bool> is packed and has no data() to
// hand over. The conditional needs DDS_Boolean and DDS_Octet to be the same C++ type.
void setOctetValues(DDS_DynamicData &handle, ValueKey key, const std::vector<unsigned char> &values) {
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    setArray(handle, key, values, info.element_kind == DDS_TK_BOOLEAN ? kBooleanArray : kOctetArray);
}

// Picks the table by the same test as setOctetValues; getArray then looks the member up again for
// its element count.
void getOctetValues(const DDS_DynamicData &handle, ValueKey key, std::vector<unsigned char> &values) {
    const DDS_DynamicDataMemberInfo info = valueMemberInfo(handle, key);
    getArray(handle, key, values, info.element_kind == DDS_TK_BOOLEAN ? kBooleanArray : kOctetArray);
}

// Shared by both string types below. Only a pointer is passed, so the text ends at the first zero
// even if the string object is longer.
void setStringValue(DDS_DynamicData &handle, ValueKey key, const char *text) {
    check_dynamic_data_return_code(DDS_DynamicData_set_string(&handle, key.name, key.id, text),
                                   "Failed to set string value");
}

// The C string the C layer allocates for the member (freed on failure).
char *getStringValue(const DDS_DynamicData &handle, ValueKey key) {
    // Null with size 0 leaves the allocation to the C call. On success the caller owns the result
    // and must release it with DDS_String_free, as getStdString and getCoreHeapString do.
    char *text = nullptr;
    DDS_UnsignedLong size = 0;
    const DDS_ReturnCode_t rc = DDS_DynamicData_get_string(&handle, &text, &size, key.name, key.id);
    if (rc != DDS_RETCODE_OK) {
        // Released before the check, because the check leaves the function by throwing and the
        // caller would never receive the pointer.
        DDS_String_free(text);
        check_dynamic_data_return_code(rc, "Failed to get string value");
    }
    return text;
}

// Copies the C layer's text into a std::string and gives the original back.
std::string getStdString(const DDS_DynamicData &handle, ValueKey key) {
    char *text = getStringValue(handle, key);
    std::string result;
    try {
        // A null text reads as an empty string. The assignment may allocate and throw, so the C
        // string is released in the handler too.
        result = text != nullptr ? text : "";
    } catch (...) {
        DDS_String_free(text);
        throw;
    }
    DDS_String_free(text);
    return result;
}

// A core-heap copy of the C string (the C layer's strings are released as
// strings, the core-heap string's text as an array).
CoreHeapString getCoreHeapString(const DDS_DynamicData &handle, ValueKey key) {
    char *text = getStringValue(handle, key);
    try {
        // Built inside the try because its allocation may fail while the C string is still held.
        CoreHeapString result(text != nullptr ? text : "");
        DDS_String_free(text);
        return result;
    } catch (...) {
        DDS_String_free(text);
        throw;
    }
}

// Hands over the native record of another sample as the member's value; the wrapper object itself
// is not passed.
void setComplexValue(DDS_DynamicData &handle, ValueKey key, const DynamicDataImpl &v) {
    check_dynamic_data_return_code(DDS_DynamicData_set_complex_member(&handle, key.name, key.id, &v.native()),
                                   "Failed to set complex member value");
}

// The C call fills an already constructed sample, so result's destructor cleans up if the check
// throws.
DynamicDataImpl getComplexValue(const DDS_DynamicData &handle, ValueKey key) {
    DynamicDataImpl result;
    check_dynamic_data_return_code(DDS_DynamicData_get_complex_member(&handle, &result.native(), key.name, key.id),
                                   "Failed to get complex member value");
    return result;
}

// Moves the value as raw bytes with no numeric conversion, so it does not depend on the compiler's
// own long double. Both byte arrays must have the same length: this copy is sized by the native
// one, the copy in getLongDouble by the C++ one.
void setLongDouble(DDS_DynamicData &handle, ValueKey key, const LongDouble &v) {
    DDS_LongDouble native;
    std::memcpy(native.bytes, v.bytes, sizeof(native.bytes));
    check_dynamic_data_return_code(DDS_DynamicData_set_longdouble(&handle, key.name, key.id, native),
                                   "Failed to set zuv::core::LongDouble value");
}

LongDouble getLongDouble(const DDS_DynamicData &handle, ValueKey key) {
    DDS_LongDouble native;
    // Zeroed so that no indeterminate bytes are left if the getter writes less than the full
    // width.
    std::memset(native.bytes, 0, sizeof(native.bytes));
    check_dynamic_data_return_code(DDS_DynamicData_get_longdouble(&handle, &native, key.name, key.id),
                                   "Failed to get complex member value");
    LongDouble v;
    std::memcpy(v.bytes, native.bytes, sizeof(v.bytes));
    return v;
}

}  // namespace

// The four member forms of value() over one setter and one getter.
#define ZUV_XTYPES_DEFINE_VALUE_FORMS(T, SET, GET)                        \
    template <>                                                           \
    void DynamicDataImpl::value<T>(const std::string &name, const T &v) { \
        SET(native_, keyOf(name), v);                                     \
    }                                                                     \
    template <>                                                           \
    void DynamicDataImpl::value<T>(uint32_t id, const T &v) {             \
        SET(native_, keyOf(id), v);                                       \
    }                                                                     \
    template <>                                                           \
    T DynamicDataImpl::value<T>(const std::string &name) const {          \
        return GET(native_, keyOf(name));                                 \
    }                                                                     \
    template <>                                                           \
    T DynamicDataImpl::value<T>(uint32_t id) const {                      \
        return GET(native_, keyOf(id));                                   \
    }

// A value type with one C setter and getter.
#define ZUV_XTYPES_DEFINE_PLAIN_VALUE(T, C, NAME, LABEL)                                                         \
    namespace {                                                                                                  \
    const ValueCalls<C> k_##NAME##_value{DDS_DynamicData_set_##NAME, DDS_DynamicData_get_##NAME,                 \
                                         "Failed to set " LABEL " value", "Failed to get " LABEL " value"};      \
    void set_##NAME##_value(DDS_DynamicData &h, ValueKey k, const T &v) { setValue(h, k, v, k_##NAME##_value); } \
    T get_##NAME##_value(const DDS_DynamicData &h, ValueKey k) { return getValue<T>(h, k, k_##NAME##_value); }   \
    }                                                                                                            \
    ZUV_XTYPES_DEFINE_VALUE_FORMS(T, set_##NAME##_value, get_##NAME##_value)

// Each line creates a call table, a setter, a getter and the four value() forms; this one yields
// k_char_value, set_char_value and get_char_value. The long forms must follow the long long line,
// whose functions they reuse: the value is converted to long long on the way in and back on the
// way out. unsigned short is absent because its C call depends on the member's kind.
ZUV_XTYPES_DEFINE_PLAIN_VALUE(char, DDS_Char, char, "char")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(signed char, DDS_Int8, int8, "int8_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(unsigned char, DDS_UInt8, uint8, "uint8_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(short, DDS_Short, short, "int16_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(int, DDS_Long, long, "int32_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(unsigned int, DDS_UnsignedLong, ulong, "uint32_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(long long, DDS_LongLong, longlong, "int64_t")
ZUV_XTYPES_DEFINE_VALUE_FORMS(long, set_longlong_value, get_longlong_value)
ZUV_XTYPES_DEFINE_PLAIN_VALUE(unsigned long long, DDS_UnsignedLongLong, ulonglong, "uint64_t")
ZUV_XTYPES_DEFINE_VALUE_FORMS(unsigned long, set_ulonglong_value, get_ulonglong_value)
ZUV_XTYPES_DEFINE_PLAIN_VALUE(float, DDS_Float, float, "float")
ZUV_XTYPES_DEFINE_PLAIN_VALUE(double, DDS_Double, double, "double")
#undef ZUV_XTYPES_DEFINE_PLAIN_VALUE

namespace {
// The C type is an integer, so true and false are written explicitly as 1 and 0.
void setBoolValue(DDS_DynamicData &h, ValueKey k, const bool &v) {
    check_dynamic_data_return_code(DDS_DynamicData_set_boolean(&h, k.name, k.id, v ? 1 : 0),
                                   "Failed to set bool value");
}
// Any nonzero value from the C layer counts as true, not just 1.
bool getBoolValue(const DDS_DynamicData &h, ValueKey k) {
    DDS_Boolean v = 0;
    check_dynamic_data_return_code(DDS_DynamicData_get_boolean(&h, &v, k.name, k.id), "Failed to get bool value");
    return v != 0;
}
// Passing c_str() means that characters after an embedded zero are not stored.
void setStdString(DDS_DynamicData &h, ValueKey k, const std::string &v) { setStringValue(h, k, v.c_str()); }
void setCoreHeapString(DDS_DynamicData &h, ValueKey k, const CoreHeapString &v) { setStringValue(h, k, v.c_str()); }
}  // namespace

// These types need more than one fixed cast and C call, such as a kind lookup, a release or a byte
// copy, so they name their own functions, which must be defined above.
ZUV_XTYPES_DEFINE_VALUE_FORMS(unsigned short, setUshortValue, getUshortValue)
ZUV_XTYPES_DEFINE_VALUE_FORMS(bool, setBoolValue, getBoolValue)
ZUV_XTYPES_DEFINE_VALUE_FORMS(LongDouble, setLongDouble, getLongDouble)
ZUV_XTYPES_DEFINE_VALUE_FORMS(std::string, setStdString, getStdString)
ZUV_XTYPES_DEFINE_VALUE_FORMS(CoreHeapString, setCoreHeapString, getCoreHeapString)
ZUV_XTYPES_DEFINE_VALUE_FORMS(DynamicDataImpl, setComplexValue, getComplexValue)
#undef ZUV_XTYPES_DEFINE_VALUE_FORMS

// The four member forms of set_values() and get_values().
#define ZUV_XTYPES_DEFINE_VALUES_FORMS(T, SET, GET)                                              \
    template <>                                                                                  \
    void DynamicDataImpl::set_values<T>(const std::string &name, const std::vector<T> &values) { \
        SET(native_, keyOf(name), values);                                                       \
    }                                                                                            \
    template <>                                                                                  \
    void DynamicDataImpl::set_values<T>(uint32_t id, const std::vector<T> &values) {             \
        SET(native_, keyOf(id), values);                                                         \
    }                                                                                            \
    template <>                                                                                  \
    void DynamicDataImpl::get_values<T>(const std::string &name, std::vector<T> &values) const { \
        GET(native_, keyOf(name), values);                                                       \
    }                                                                                            \
    template <>                                                                                  \
    void DynamicDataImpl::get_values<T>(uint32_t id, std::vector<T> & values) const {            \
        GET(native_, keyOf(id), values);                                                         \
    }

#define ZUV_XTYPES_DEFINE_PLAIN_VALUES(T, C, NAME, LABEL)                                                        \
    namespace {                                                                                                  \
    const ArrayCalls<C> k_##NAME##_array{DDS_DynamicData_set_##NAME##_array, DDS_DynamicData_get_##NAME##_array, \
                                         "Failed to set " LABEL " array", "Failed to get " LABEL " array"};      \
    void set_##NAME##_values(DDS_DynamicData &h, ValueKey k, const std::vector<T> &v) {                          \
        setArray(h, k, v, k_##NAME##_array);                                                                     \
    }                                                                                                            \
    void get_##NAME##_values(const DDS_DynamicData &h, ValueKey k, std::vector<T> &v) {                          \
        getArray(h, k, v, k_##NAME##_array);                                                                     \
    }                                                                                                            \
    }                                                                                                            \
    ZUV_XTYPES_DEFINE_VALUES_FORMS(T, set_##NAME##_values, get_##NAME##_values)

ZUV_XTYPES_DEFINE_PLAIN_VALUES(char, DDS_Char, char, "char")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(short, DDS_Short, short, "int16_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(signed char, DDS_Int8, int8, "int8_t")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(int, DDS_Long, long, "DDS_Long")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(unsigned int, DDS_UnsignedLong, ulong, "DDS_UnsignedLong")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(long long, DDS_LongLong, longlong, "DDS_LongLong")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(unsigned long long, DDS_UnsignedLongLong, ulonglong, "DDS_UnsignedLongLong")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(float, DDS_Float, float, "float")
ZUV_XTYPES_DEFINE_PLAIN_VALUES(double, DDS_Double, double, "double")
#undef ZUV_XTYPES_DEFINE_PLAIN_VALUES

// long is the 64-bit integer of this platform's int64_t.
namespace {
// Uses the long long table directly rather than set_longlong_values: a long converts to long long,
// but a vector<long> does not convert to a vector<long long>. If long were 4 bytes, the size check
// in setArray would stop the build.
void setLongValues(DDS_DynamicData &h, ValueKey k, const std::vector<long> &v) { setArray(h, k, v, k_longlong_array); }
void getLongValues(const DDS_DynamicData &h, ValueKey k, std::vector<long> &v) { getArray(h, k, v, k_longlong_array); }
void setUlongValues(DDS_DynamicData &h, ValueKey k, const std::vector<unsigned long> &v) {
    setArray(h, k, v, k_ulonglong_array);
}
// Fills the caller's unsigned long storage through the 8-byte C type, under the same size
// condition as setLongValues.
void getUlongValues(const DDS_DynamicData &h, ValueKey k, std::vector<unsigned long> &v) {
    getArray(h, k, v, k_ulonglong_array);
}
}  // namespace
// Hand-written forms for the element types without a plain table of their own. The unsigned char
// and unsigned short lines lead to functions that look up the element kind on each call, so one
// vector type serves several kinds.
ZUV_XTYPES_DEFINE_VALUES_FORMS(long, setLongValues, getLongValues)
ZUV_XTYPES_DEFINE_VALUES_FORMS(unsigned long, setUlongValues, getUlongValues)

ZUV_XTYPES_DEFINE_VALUES_FORMS(unsigned char, setOctetValues, getOctetValues)
ZUV_XTYPES_DEFINE_VALUES_FORMS(unsigned short, setUshortValues, getUshortValues)
#undef ZUV_XTYPES_DEFINE_VALUES_FORMS

}  // namespace zuv::core::xtypes

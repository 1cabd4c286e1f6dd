// The accessors of the classes that are a C record: a getter named after
// the C member returns it converted to its C++ type, a setter of the same
// name stores the converted value and returns the object so that setters
// chain.  Strings, string lists and nested records are copied deeply.
#ifndef ZUV_CORE_DETAIL_NATIVE_ACCESSORS_HPP
#define ZUV_CORE_DETAIL_NATIVE_ACCESSORS_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "dds/core/duration.hpp"
#include "dds_c/dds_c_sequence.h"
#include "zuv/core/native_conversions.hpp"
#include "zuv/core/optional_value.hpp"

namespace zuv {
namespace core {
namespace detail {

// A copy of a required C string (empty for a null one).
std::string string_of(const char *native);
// Unset for a null C string, else a copy.
zuv::core::optional_value<std::string> optional_string_of(const char *native);
// An unset value frees the C string and stores null, a set one stores a
// copy (std::bad_alloc when memory runs out, the old string then kept).
void set_optional_string(char *&native, const zuv::core::optional_value<std::string> &value);
// A null text is unset.
void set_optional_string(char *&native, const char *text);
// Copies of the elements, in order; empty without a buffer.
std::vector<std::string> strings_of(const DDS_StringSeq &native);

}  // namespace detail
}  // namespace core
}  // namespace zuv

#define ZUV_NATIVE_INT(CLASS, NAME)               \
    int32_t NAME() const { return native_.NAME; } \
    CLASS &NAME(int32_t v) {                      \
        native_.NAME = v;                         \
        return *this;                             \
    }

#define ZUV_NATIVE_UINT(CLASS, NAME)               \
    uint32_t NAME() const { return native_.NAME; } \
    CLASS &NAME(uint32_t v) {                      \
        native_.NAME = v;                          \
        return *this;                              \
    }

#define ZUV_NATIVE_BOOL(CLASS, NAME)                          \
    bool NAME() const { return native_.NAME != 0; }           \
    CLASS &NAME(bool v) {                                     \
        native_.NAME = static_cast<unsigned char>(v ? 1 : 0); \
        return *this;                                         \
    }

#define ZUV_NATIVE_DURATION(CLASS, NAME)                                                                     \
    dds::core::Duration NAME() const { return dds::core::Duration(native_.NAME.sec, native_.NAME.nanosec); } \
    CLASS &NAME(const dds::core::Duration &d) {                                                              \
        native_.NAME.sec = d.sec();                                                                          \
        native_.NAME.nanosec = d.nanosec();                                                                  \
        return *this;                                                                                        \
    }

#define ZUV_NATIVE_KIND(CLASS, NAME, KIND, CKIND)                       \
    KIND NAME() const { return static_cast<KIND::type>(native_.NAME); } \
    CLASS &NAME(KIND v) {                                               \
        native_.NAME = static_cast<CKIND>(v.underlying());              \
        return *this;                                                   \
    }

// A mask of BITS low bits: the setter stores the whole word.
#define ZUV_NATIVE_MASK(CLASS, NAME, MASK, BITS)                                                    \
    MASK NAME() const { return MASK(static_cast<uint32_t>(native_.NAME) & ((1u << (BITS)) - 1u)); } \
    CLASS &NAME(const MASK &v) {                                                                    \
        native_.NAME = static_cast<decltype(native_.NAME)>(v.to_ulong());                           \
        return *this;                                                                               \
    }

// A nested record: references to the member, and a deep copy into it.
#define ZUV_NATIVE_RECORD(CLASS, NAME, TYPE)                                          \
    const TYPE &NAME() const { return reinterpret_cast<const TYPE &>(native_.NAME); } \
    TYPE &NAME() { return reinterpret_cast<TYPE &>(native_.NAME); }                   \
    CLASS &NAME(const TYPE &v) {                                                      \
        reinterpret_cast<TYPE &>(native_.NAME) = v;                                   \
        return *this;                                                                 \
    }

// A nested record read by value.
#define ZUV_NATIVE_RECORD_BY_VALUE(CLASS, NAME, TYPE)                          \
    TYPE NAME() const { return reinterpret_cast<const TYPE &>(native_.NAME); } \
    CLASS &NAME(const TYPE &v) {                                               \
        reinterpret_cast<TYPE &>(native_.NAME) = v;                            \
        return *this;                                                          \
    }

#define ZUV_NATIVE_STRING(CLASS, NAME)                                              \
    std::string NAME() const { return zuv::core::detail::string_of(native_.NAME); } \
    CLASS &NAME(const std::string &v) {                                             \
        zuv::core::native_conversions::to_native(native_.NAME, v);                  \
        return *this;                                                               \
    }

#define ZUV_NATIVE_OPTIONAL_STRING(CLASS, NAME)                     \
    zuv::core::optional_value<std::string> NAME() const {           \
        return zuv::core::detail::optional_string_of(native_.NAME); \
    }                                                               \
    CLASS &NAME(const zuv::core::optional_value<std::string> &v) {  \
        zuv::core::detail::set_optional_string(native_.NAME, v);    \
        return *this;                                               \
    }                                                               \
    CLASS &NAME(const char *v) {                                    \
        zuv::core::detail::set_optional_string(native_.NAME, v);    \
        return *this;                                               \
    }

#define ZUV_NATIVE_STRING_LIST(CLASS, NAME)                                                       \
    std::vector<std::string> NAME() const { return zuv::core::detail::strings_of(native_.NAME); } \
    CLASS &NAME(const std::vector<std::string> &v) {                                              \
        zuv::core::native_conversions::to_native(native_.NAME, v);                                \
        return *this;                                                                             \
    }

#endif

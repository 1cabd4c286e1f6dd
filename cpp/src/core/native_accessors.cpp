// The string conversions of the record accessors: required and optional C
// strings and string sequences.
#include "zuv/core/detail/native_accessors.hpp"

#include <new>

#include "dds_c/dds_c_string.h"

namespace zuv::core::detail {

// Converts between C strings that may be null and standard strings. Reading turns null into an
// empty string or an unset optional, depending on the function, and writing an unset optional
// frees the C string and stores null, so it reads back as unset.
std::string string_of(const char *native) { return native != nullptr ? std::string(native) : std::string(); }

zuv::core::optional_value<std::string> optional_string_of(const char *native) {
    if (native == nullptr) return zuv::core::optional_value<std::string>();
    return zuv::core::optional_value<std::string>(std::string(native));
}

void set_optional_string(char *&native, const zuv::core::optional_value<std::string> &value) {
    set_optional_string(native, value.is_set() ? value.value().c_str() : nullptr);
}

void set_optional_string(char *&native, const char *text) {
    if (text == nullptr) {
        DDS_String_free(native);
        native = nullptr;
        return;
    }
    if (DDS_String_replace(&native, text) == nullptr) throw std::bad_alloc();
}

std::vector<std::string> strings_of(const DDS_StringSeq &native) {
    std::vector<std::string> texts;
    const DDS_Long count = DDS_StringSeq_get_length(&native);
    // The test keeps a negative count from turning into a huge size_t; the loop below then adds
    // nothing.
    texts.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (DDS_Long i = 0; i < count; ++i) texts.push_back(string_of(DDS_StringSeq_get(&native, i)));
    return texts;
}

}  // namespace zuv::core::detail

// Copies of standard strings into C strings owned by the C records.
#include "zuv/core/native_conversions.hpp"

#include <new>

#include "dds_c/dds_c_string.h"
#include "zuv/util/size_cast.hpp"

namespace zuv::core::native_conversions {

// Copies standard strings into C strings or string sequences that the native record owns,
// reporting a failed allocation as std::bad_alloc.
void to_native(char *&native, const std::string &text) {
    if (DDS_String_replace(&native, text.c_str()) == nullptr) throw std::bad_alloc();
}

void to_native(DDS_StringSeq &native, const std::vector<std::string> &texts) {
    // Read before the resize below overwrites it, because the failure path in the loop needs the
    // old length.
    const DDS_Long former = DDS_StringSeq_get_length(&native);
    const int32_t count = zuv::util::size_cast<int32_t>(texts.size());
    if (!DDS_StringSeq_ensure_length(&native, count, count)) throw std::bad_alloc();
    for (int32_t i = 0; i < count; ++i) {
        // The element is taken by address so that DDS_String_replace can change the pointer inside
        // the sequence.
        char **element = DDS_StringSeq_get_reference(&native, i);
        if (DDS_String_replace(element, texts[static_cast<size_t>(i)].c_str()) == nullptr) {
            (void)DDS_StringSeq_ensure_length(&native, former, count);
            throw std::bad_alloc();
        }
    }
}

}  // namespace zuv::core::native_conversions

// Standard strings into the C records' strings and string sequences.
#ifndef ZUV_CORE_NATIVE_CONVERSIONS_HPP
#define ZUV_CORE_NATIVE_CONVERSIONS_HPP

#include <string>
#include <vector>

#include "dds_c/dds_c_sequence.h"

namespace zuv {
namespace core {
namespace native_conversions {

// Replaces the C string with a copy of text (std::bad_alloc when memory
// runs out, the old string then kept).
void to_native(char *&native, const std::string &text);
// Makes the sequence hold copies of the texts (std::out_of_range for more
// than a 32-bit count; std::bad_alloc when memory runs out, the sequence
// then keeping its former length).
void to_native(DDS_StringSeq &native, const std::vector<std::string> &texts);

}  // namespace native_conversions
}  // namespace core
}  // namespace zuv

#endif

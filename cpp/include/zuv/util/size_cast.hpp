// Narrowing of sizes to the 32-bit counts of the C records: a size that
// does not fit is refused instead of wrapping.
#ifndef ZUV_UTIL_SIZE_CAST_HPP
#define ZUV_UTIL_SIZE_CAST_HPP

#include <cstddef>
#include <limits>
#include <stdexcept>

namespace zuv {
namespace util {

template <typename To>
To size_cast(std::size_t value) {
    static_assert(std::numeric_limits<To>::is_integer, "size_cast narrows to an integer type");
    if (value > static_cast<std::size_t>(std::numeric_limits<To>::max())) {
        throw std::out_of_range("possible overflow in cast from size_t");
    }
    return static_cast<To>(value);
}

}  // namespace util
}  // namespace zuv

#endif

// Octets printed as the identity values print them: two hexadecimal
// digits each, no separators, the stream's format left as it was.
#ifndef QOLV_CPP_CORE_OCTET_PRINTING_HPP
#define QOLV_CPP_CORE_OCTET_PRINTING_HPP

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace zuv::core::detail {

std::ostream &print_hex_octets(std::ostream &out, const uint8_t *octets, size_t count);

}  // namespace zuv::core::detail

#endif

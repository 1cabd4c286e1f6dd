// The hexadecimal printing shared by GUIDs, instance handles and cookies.
#include "core/octet_printing.hpp"

#include <iomanip>

namespace zuv::core::detail {

std::ostream &print_hex_octets(std::ostream &out, const uint8_t *octets, size_t count) {
    const std::ios_base::fmtflags flags = out.flags();
    const char fill = out.fill();
    out << std::hex << std::setfill('0');
    for (size_t i = 0; i < count; ++i) out << std::setw(2) << static_cast<unsigned int>(octets[i]);
    out.flags(flags);
    out.fill(fill);
    return out;
}

}  // namespace zuv::core::detail

// What the seven entity QoS values share: the list of a value's policies
// with accessors (reset to their defaults, compared one by one) and the
// XML text of a value printed by its C operation.
#ifndef QOLV_CPP_QOS_ENTITY_QOS_TEXT_HPP
#define QOLV_CPP_QOS_ENTITY_QOS_TEXT_HPP

#include <string>

#include "dds_c/dds_c.h"
#include "zuv/core/detail/exception_helpers.hpp"
#include "zuv/core/qos_print_format.hpp"

namespace zuv::core::detail {

template <typename... Policy>
struct PolicyList {
    // Every listed policy at its class's default.
    template <typename Qos>
    static void reset(Qos &qos) {
        ((qos.template policy<Policy>() = Policy()), ...);
    }
    // All listed policies equal, by their C equality.
    template <typename Qos>
    static bool equal(const Qos &left, const Qos &right) {
        return ((left.template policy<Policy>() == right.template policy<Policy>()) && ...);
    }
};

// The text the C printer makes of the policies of self that differ from
// base: asked for its size first, then written into a string of that size.
template <auto ToString, typename Native>
std::string qos_text(const Native &self, const Native *base, const zuv::core::QosPrintFormat &format) {
    DDS_UnsignedLong size = 0;
    DDS_ReturnCode_t code = ToString(&self, nullptr, &size, base, &format.native());
    if (code != DDS_RETCODE_OK) throw_return_code_ex(code, "to_string failed to calculate string size");
    if (size == 0) return std::string();
    std::string text(size - 1, '\0');
    code = ToString(&self, text.data(), &size, base, &format.native());
    if (code != DDS_RETCODE_OK) throw_return_code_ex(code, "to_string failed to create string");
    return text;
}

}  // namespace zuv::core::detail

#endif

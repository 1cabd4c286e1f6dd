// How an entity QoS is printed as XML text, and the tag that asks for
// every policy rather than those that differ from a base.
#ifndef ZUV_CORE_QOS_PRINT_FORMAT_HPP
#define ZUV_CORE_QOS_PRINT_FORMAT_HPP

#include <cstdint>

#include "dds_c/dds_c.h"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"

namespace zuv {
namespace core {

namespace detail {
inline void initialize_qos_print_format(DDS_QosPrintFormat *self) {
    *self = DDS_QosPrintFormat DDS_QosPrintFormat_INITIALIZER;
}
inline DDS_Boolean qos_print_format_equal(const DDS_QosPrintFormat *left, const DDS_QosPrintFormat *right) {
    return left->is_standalone == right->is_standalone && left->print_private == right->print_private &&
           left->indent == right->indent;
}
}  // namespace detail

using QosPrintFormatAdapter = RecordAdapter<DDS_QosPrintFormat, detail::initialize_qos_print_format, nullptr, nullptr,
                                            detail::qos_print_format_equal>;

// Not standalone, public policies only, no indentation, by default.
class QosPrintFormat : public NativeValue<QosPrintFormatAdapter> {
public:
    QosPrintFormat() = default;
    QosPrintFormat(bool is_standalone, bool print_private, int32_t indent) {
        this->is_standalone(is_standalone).print_private(print_private).indent(indent);
    }
    ZUV_NATIVE_BOOL(QosPrintFormat, is_standalone)
    ZUV_NATIVE_BOOL(QosPrintFormat, print_private)
    ZUV_NATIVE_INT(QosPrintFormat, indent)
};

// Asks to_string for every policy.
struct qos_print_all_t {};
inline constexpr qos_print_all_t qos_print_all{};

}  // namespace core
}  // namespace zuv

#endif

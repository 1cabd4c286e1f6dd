// The QoS value of a publisher: its defaults, equality, swap and printing.
#include "zuv/pub/qos/publisher_qos_impl.hpp"

#include <utility>

#include "qos/entity_qos_text.hpp"

namespace zuv::pub::qos {

namespace {

using PublisherQosPolicies =
    zuv::core::detail::PolicyList<dds::core::policy::Presentation, dds::core::policy::Partition,
                                  dds::core::policy::GroupData, dds::core::policy::EntityFactory,
                                  zuv::core::policy::AsynchronousPublisher, zuv::core::policy::ExclusiveArea,
                                  zuv::core::policy::PublisherProtocol, zuv::core::policy::EntityName>;

}  // namespace

// Resets each listed policy to its class default and adds nothing of its own, unlike the writer's
// constructor. The same list decides equality, so a policy added to it is reset and compared
// together. Swap and printing work on the native struct as a whole.
PublisherQosImpl::PublisherQosImpl() { PublisherQosPolicies::reset(*this); }

// Yields false at the first listed policy that differs.
bool PublisherQosImpl::operator==(const PublisherQosImpl &other) const {
    return PublisherQosPolicies::equal(*this, other);
}

// The native structs trade places, along with ownership of any memory behind them.
void swap(PublisherQosImpl &left, PublisherQosImpl &right) noexcept { std::swap(left.native(), right.native()); }

void swap(dds::core::TEntityQos<PublisherQosImpl> &left, dds::core::TEntityQos<PublisherQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// Prints against class defaults, independent of any factory or provider state. If the C printer
// reports a size of 120, the last byte is the terminator and the returned string has 119
// characters; a size of 0 gives an empty string.
std::string to_string(const PublisherQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const PublisherQosImpl base;
    return zuv::core::detail::qos_text<DDS_PublisherQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// Only the policies of qos appear in the text; base is read for comparison.
std::string to_string(const PublisherQosImpl &qos, const PublisherQosImpl &base,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_PublisherQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// With the C constant in the base's place, no default value has to be built.
std::string to_string(const PublisherQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_PublisherQos_to_string_w_params>(qos.native(), DDS_PUBLISHER_QOS_PRINT_ALL,
                                                                            format);
}

std::string to_string(const dds::core::TEntityQos<PublisherQosImpl> &qos, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<PublisherQosImpl> &qos,
                      const dds::core::TEntityQos<PublisherQosImpl> &base, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<PublisherQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::pub::qos

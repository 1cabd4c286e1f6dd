// The QoS value of a subscriber: its defaults, equality, swap and printing.
#include "zuv/sub/qos/subscriber_qos_impl.hpp"

#include <utility>

#include "qos/entity_qos_text.hpp"

namespace zuv::sub::qos {

namespace {

using SubscriberQosPolicies =
    zuv::core::detail::PolicyList<dds::core::policy::Presentation, dds::core::policy::Partition,
                                  dds::core::policy::GroupData, dds::core::policy::EntityFactory,
                                  zuv::core::policy::ExclusiveArea, zuv::core::policy::SubscriberProtocol,
                                  zuv::core::policy::EntityName>;

}  // namespace

// Construction and operator== both go through SubscriberQosPolicies, so an entry added to or
// removed from that list changes the defaults and the comparison together.
SubscriberQosImpl::SubscriberQosImpl() { SubscriberQosPolicies::reset(*this); }

bool SubscriberQosImpl::operator==(const SubscriberQosImpl &other) const {
    return SubscriberQosPolicies::equal(*this, other);
}

// Exchanges the whole C structs rather than going policy by policy, so the policy list plays no
// part here.
void swap(SubscriberQosImpl &left, SubscriberQosImpl &right) noexcept { std::swap(left.native(), right.native()); }

// The unqualified call picks the overload above for the two delegates, so the wrappers trade
// contents and each keeps its own delegate object.
void swap(dds::core::TEntityQos<SubscriberQosImpl> &left, dds::core::TEntityQos<SubscriberQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// Uses a freshly constructed QoS as the base, so the text is relative to the defaults. The local
// lives until the call has returned its string, which keeps the pointer to its native struct
// valid.
std::string to_string(const SubscriberQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const SubscriberQosImpl base;
    return zuv::core::detail::qos_text<DDS_SubscriberQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// Same path as above with the caller's base; it is read during the call and not kept by this
// function.
std::string to_string(const SubscriberQosImpl &qos, const SubscriberQosImpl &base,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_SubscriberQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// The unnamed tag only selects this overload. DDS_SUBSCRIBER_QOS_PRINT_ALL goes in the place of a
// base QoS.
std::string to_string(const SubscriberQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_SubscriberQos_to_string_w_params>(qos.native(), DDS_SUBSCRIBER_QOS_PRINT_ALL,
                                                                             format);
}

std::string to_string(const dds::core::TEntityQos<SubscriberQosImpl> &qos, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<SubscriberQosImpl> &qos,
                      const dds::core::TEntityQos<SubscriberQosImpl> &base, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

// The tag is passed on so that overload resolution reaches the print-all form, not the one with a
// base.
std::string to_string(const dds::core::TEntityQos<SubscriberQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::sub::qos

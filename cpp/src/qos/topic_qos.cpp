// The QoS value of a topic: its defaults, equality, swap and printing.
#include "zuv/topic/qos/topic_qos_impl.hpp"

#include <utility>

#include "qos/entity_qos_text.hpp"

namespace zuv::topic::qos {

namespace {

using TopicQosPolicies = zuv::core::detail::PolicyList<
    dds::core::policy::TopicData, dds::core::policy::Durability, dds::core::policy::DurabilityService,
    dds::core::policy::Deadline, dds::core::policy::LatencyBudget, dds::core::policy::Liveliness,
    dds::core::policy::Reliability, dds::core::policy::DestinationOrder, dds::core::policy::History,
    dds::core::policy::ResourceLimits, dds::core::policy::TransportPriority, dds::core::policy::Lifespan,
    dds::core::policy::Ownership, dds::core::policy::DataRepresentation, zuv::core::policy::TopicProtocol>;

}  // namespace

// Default values come from resetting the policies named in TopicQosPolicies; a policy missing from
// that list is not reset here.
TopicQosImpl::TopicQosImpl() { TopicQosPolicies::reset(*this); }

// Compares through the same list the constructor resets with, so two default-constructed values
// are judged on the policies that were just given their defaults.
bool TopicQosImpl::operator==(const TopicQosImpl &other) const { return TopicQosPolicies::equal(*this, other); }

// Works on the native structs directly. Being noexcept, it has no way to report a failure: an
// exception leaving it would end the program.
void swap(TopicQosImpl &left, TopicQosImpl &right) noexcept { std::swap(left.native(), right.native()); }

// Forwards to the overload for the delegates; a reference to either wrapper stays valid and sees
// the other's former values.
void swap(dds::core::TEntityQos<TopicQosImpl> &left, dds::core::TEntityQos<TopicQosImpl> &right) noexcept {
    swap(left.delegate(), right.delegate());
}

// The base is built anew on each call, so the result does not depend on a QoS printed earlier.
std::string to_string(const TopicQosImpl &qos, const zuv::core::QosPrintFormat &format) {
    const TopicQosImpl base;
    return zuv::core::detail::qos_text<DDS_TopicQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// The order of the arguments matters: the first QoS is the one printed, the second is what it is
// printed against.
std::string to_string(const TopicQosImpl &qos, const TopicQosImpl &base, const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_TopicQos_to_string_w_params>(qos.native(), &base.native(), format);
}

// No base object is built here; DDS_TOPIC_QOS_PRINT_ALL takes its place in the call.
std::string to_string(const TopicQosImpl &qos, zuv::core::qos_print_all_t, const zuv::core::QosPrintFormat &format) {
    return zuv::core::detail::qos_text<DDS_TopicQos_to_string_w_params>(qos.native(), DDS_TOPIC_QOS_PRINT_ALL, format);
}

std::string to_string(const dds::core::TEntityQos<TopicQosImpl> &qos, const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), format);
}

// Unwraps both values, so the wrapper and the delegate forms give the same text.
std::string to_string(const dds::core::TEntityQos<TopicQosImpl> &qos, const dds::core::TEntityQos<TopicQosImpl> &base,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), base.delegate(), format);
}

std::string to_string(const dds::core::TEntityQos<TopicQosImpl> &qos, zuv::core::qos_print_all_t all,
                      const zuv::core::QosPrintFormat &format) {
    return to_string(qos.delegate(), all, format);
}

}  // namespace zuv::topic::qos

// The QoS of a topic as a C++ value: exactly the C record DDS_TopicQos, its policies
// reached in place by type.  Default construction gives the C++ defaults of the entity kind;
// copies are deep, == compares the policies that have accessors.
#ifndef ZUV_TOPIC_QOS_TOPIC_QOS_IMPL_HPP
#define ZUV_TOPIC_QOS_TOPIC_QOS_IMPL_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "dds/core/tentity_qos.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/entity_qos_record.hpp"
#include "zuv/core/policy/core_policy.hpp"
#include "zuv/core/qos_print_format.hpp"

namespace zuv {
namespace topic {
namespace qos {

namespace detail {
// Binds one C record, DDS_TopicQos, to the three C calls that manage its lifetime, so that the
// generic EntityQosRecord can hold it as a C++ value. TopicQosImpl builds on that record and adds
// access to each policy by type, comparison, swapping and XML printing. The dds::core::TEntityQos
// overloads offer swapping and printing for the wrapped form too. The functions here hand back the
// C return code unchanged, so a failure is visible only to a caller that tests it.
struct TopicQosOps {
    using native_type = DDS_TopicQos;
    static DDS_ReturnCode_t initialize(DDS_TopicQos *self) { return DDS_TopicQos_initialize(self); }
    static DDS_ReturnCode_t finalize(DDS_TopicQos *self) { return DDS_TopicQos_finalize(self); }
    // The destination comes first and the source second, as in the C call.
    static DDS_ReturnCode_t copy(DDS_TopicQos *self, const DDS_TopicQos *from) { return DDS_TopicQos_copy(self, from); }
};
}  // namespace detail

class TopicQosImpl : public zuv::core::detail::EntityQosRecord<detail::TopicQosOps> {
public:
    // The value built here is also the baseline of the to_string overload that takes no base, so
    // changing a default changes which policies that overload prints.
    TopicQosImpl();
    TopicQosImpl(const TopicQosImpl &other) = default;
    TopicQosImpl &operator=(const TopicQosImpl &other) = default;
    // Declaring this assignment leaves the class without an implicit move constructor:
    // initializing from a temporary therefore uses the deep copy constructor, while assigning from
    // one moves.
    TopicQosImpl &operator=(TopicQosImpl &&other) noexcept = default;
    ~TopicQosImpl() = default;

    template <typename Policy>
    const Policy &policy() const;
    // The reference points into the record itself: a write through it takes effect at once, with
    // no separate set step, and the reference must not outlive this object.
    template <typename Policy>
    Policy &policy();

    bool operator==(const TopicQosImpl &other) const;
    bool operator!=(const TopicQosImpl &other) const { return !(*this == other); }
};

// Each entry ties a policy type to the field name of the C record, which may differ from the
// type's name: DataRepresentation goes with representation, TopicProtocol with protocol.
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::TopicData, topic_data)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::Durability, durability)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::DurabilityService, durability_service)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::Deadline, deadline)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::LatencyBudget, latency_budget)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::Liveliness, liveliness)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::Reliability, reliability)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::DestinationOrder, destination_order)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::History, history)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::ResourceLimits, resource_limits)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::TransportPriority, transport_priority)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::Lifespan, lifespan)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::Ownership, ownership)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, dds::core::policy::DataRepresentation, representation)
ZUV_ENTITY_QOS_POLICY(TopicQosImpl, zuv::core::policy::TopicProtocol, protocol)

// Exchanges the two values byte for byte; allocates nothing.
void swap(TopicQosImpl &left, TopicQosImpl &right) noexcept;
void swap(dds::core::TEntityQos<TopicQosImpl> &left, dds::core::TEntityQos<TopicQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const TopicQosImpl &qos, const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The type of the second argument picks the overload: a QoS value is a base to compare with, a
// QosPrintFormat only changes the layout.
std::string to_string(const TopicQosImpl &qos, const TopicQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
// The tag argument carries no data; its type alone selects the printing of every policy.
std::string to_string(const TopicQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<TopicQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<TopicQosImpl> &qos, const dds::core::TEntityQos<TopicQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<TopicQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace topic
}  // namespace zuv

#endif

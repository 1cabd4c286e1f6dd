// The QoS of a subscriber as a C++ value: exactly the C record DDS_SubscriberQos, its policies
// reached in place by type.  Default construction gives the C++ defaults of the entity kind;
// copies are deep, == compares the policies that have accessors.
#ifndef ZUV_SUB_QOS_SUBSCRIBER_QOS_IMPL_HPP
#define ZUV_SUB_QOS_SUBSCRIBER_QOS_IMPL_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "dds/core/tentity_qos.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/entity_qos_record.hpp"
#include "zuv/core/policy/core_policy.hpp"
#include "zuv/core/qos_print_format.hpp"

namespace zuv {
namespace sub {
namespace qos {

namespace detail {
struct SubscriberQosOps {
    using native_type = DDS_SubscriberQos;
    static DDS_ReturnCode_t initialize(DDS_SubscriberQos *self) { return DDS_SubscriberQos_initialize(self); }
    static DDS_ReturnCode_t finalize(DDS_SubscriberQos *self) { return DDS_SubscriberQos_finalize(self); }
    static DDS_ReturnCode_t copy(DDS_SubscriberQos *self, const DDS_SubscriberQos *from) {
        return DDS_SubscriberQos_copy(self, from);
    }
};
}  // namespace detail

class SubscriberQosImpl : public zuv::core::detail::EntityQosRecord<detail::SubscriberQosOps> {
public:
    SubscriberQosImpl();
    SubscriberQosImpl(const SubscriberQosImpl &other) = default;
    SubscriberQosImpl &operator=(const SubscriberQosImpl &other) = default;
    SubscriberQosImpl &operator=(SubscriberQosImpl &&other) noexcept = default;
    ~SubscriberQosImpl() = default;

    template <typename Policy>
    const Policy &policy() const;
    template <typename Policy>
    Policy &policy();

    bool operator==(const SubscriberQosImpl &other) const;
    bool operator!=(const SubscriberQosImpl &other) const { return !(*this == other); }
};

ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, dds::core::policy::Presentation, presentation)
ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, dds::core::policy::Partition, partition)
ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, dds::core::policy::GroupData, group_data)
ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, dds::core::policy::EntityFactory, entity_factory)
ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, zuv::core::policy::ExclusiveArea, exclusive_area)
ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, zuv::core::policy::SubscriberProtocol, protocol)
ZUV_ENTITY_QOS_POLICY(SubscriberQosImpl, zuv::core::policy::EntityName, subscriber_name)

// Exchanges the two values byte for byte; allocates nothing.
void swap(SubscriberQosImpl &left, SubscriberQosImpl &right) noexcept;
void swap(dds::core::TEntityQos<SubscriberQosImpl> &left, dds::core::TEntityQos<SubscriberQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const SubscriberQosImpl &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const SubscriberQosImpl &qos, const SubscriberQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const SubscriberQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<SubscriberQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<SubscriberQosImpl> &qos,
                      const dds::core::TEntityQos<SubscriberQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<SubscriberQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace sub
}  // namespace zuv

#endif

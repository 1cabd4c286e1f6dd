// The QoS of a publisher as a C++ value: exactly the C record DDS_PublisherQos, its policies
// reached in place by type.  Default construction gives the C++ defaults of the entity kind;
// copies are deep, == compares the policies that have accessors.
#ifndef ZUV_PUB_QOS_PUBLISHER_QOS_IMPL_HPP
#define ZUV_PUB_QOS_PUBLISHER_QOS_IMPL_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "dds/core/tentity_qos.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/entity_qos_record.hpp"
#include "zuv/core/policy/core_policy.hpp"
#include "zuv/core/qos_print_format.hpp"

namespace zuv {
namespace pub {
namespace qos {

namespace detail {
struct PublisherQosOps {
    using native_type = DDS_PublisherQos;
    static DDS_ReturnCode_t initialize(DDS_PublisherQos *self) { return DDS_PublisherQos_initialize(self); }
    static DDS_ReturnCode_t finalize(DDS_PublisherQos *self) { return DDS_PublisherQos_finalize(self); }
    static DDS_ReturnCode_t copy(DDS_PublisherQos *self, const DDS_PublisherQos *from) {
        return DDS_PublisherQos_copy(self, from);
    }
};
}  // namespace detail

class PublisherQosImpl : public zuv::core::detail::EntityQosRecord<detail::PublisherQosOps> {
public:
    PublisherQosImpl();
    PublisherQosImpl(const PublisherQosImpl &other) = default;
    PublisherQosImpl &operator=(const PublisherQosImpl &other) = default;
    PublisherQosImpl &operator=(PublisherQosImpl &&other) noexcept = default;
    ~PublisherQosImpl() = default;

    template <typename Policy>
    const Policy &policy() const;
    template <typename Policy>
    Policy &policy();

    bool operator==(const PublisherQosImpl &other) const;
    bool operator!=(const PublisherQosImpl &other) const { return !(*this == other); }
};

ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, dds::core::policy::Presentation, presentation)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, dds::core::policy::Partition, partition)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, dds::core::policy::GroupData, group_data)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, dds::core::policy::EntityFactory, entity_factory)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, zuv::core::policy::AsynchronousPublisher, asynchronous_publisher)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, zuv::core::policy::ExclusiveArea, exclusive_area)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, zuv::core::policy::PublisherProtocol, protocol)
ZUV_ENTITY_QOS_POLICY(PublisherQosImpl, zuv::core::policy::EntityName, publisher_name)

// Exchanges the two values byte for byte; allocates nothing.
void swap(PublisherQosImpl &left, PublisherQosImpl &right) noexcept;
void swap(dds::core::TEntityQos<PublisherQosImpl> &left, dds::core::TEntityQos<PublisherQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const PublisherQosImpl &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const PublisherQosImpl &qos, const PublisherQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const PublisherQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<PublisherQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<PublisherQosImpl> &qos,
                      const dds::core::TEntityQos<PublisherQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<PublisherQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace pub
}  // namespace zuv

#endif

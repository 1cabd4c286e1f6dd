// The QoS of a domain participant as a C++ value: exactly the C record DDS_DomainParticipantQos, its policies
// reached in place by type.  Default construction gives the participant factory's current values;
// copies are deep, == compares the policies that have accessors.
//
// The factory's values come from its QoS profiles, which it loads on first
// need: unless the factory QoS's profile policy sets ignore_user_profile,
// they include USER_QOS_PROFILES.xml of the working directory, whose
// documents can name libraries the C library loads by name (see
// zuv::core::QosProviderParams).
#ifndef ZUV_DOMAIN_QOS_DOMAIN_PARTICIPANT_QOS_IMPL_HPP
#define ZUV_DOMAIN_QOS_DOMAIN_PARTICIPANT_QOS_IMPL_HPP

#include <string>

#include "dds/core/policy/core_policy.hpp"
#include "dds/core/tentity_qos.hpp"
#include "dds_c/dds_c.h"
#include "zuv/core/detail/entity_qos_record.hpp"
#include "zuv/core/policy/core_policy.hpp"
#include "zuv/core/qos_print_format.hpp"

namespace zuv {
namespace domain {
namespace qos {

namespace detail {
struct DomainParticipantQosOps {
    using native_type = DDS_DomainParticipantQos;
    static DDS_ReturnCode_t initialize(DDS_DomainParticipantQos *self) {
        return DDS_DomainParticipantQos_initialize(self);
    }
    static DDS_ReturnCode_t finalize(DDS_DomainParticipantQos *self) { return DDS_DomainParticipantQos_finalize(self); }
    static DDS_ReturnCode_t copy(DDS_DomainParticipantQos *self, const DDS_DomainParticipantQos *from) {
        return DDS_DomainParticipantQos_copy(self, from);
    }
};
}  // namespace detail

class DomainParticipantQosImpl : public zuv::core::detail::EntityQosRecord<detail::DomainParticipantQosOps> {
public:
    // Reads the participant factory's current value.
    DomainParticipantQosImpl();
    // A deep copy of the C record, without reading the factory's value
    // (so without the default QoS provider's lock); std::bad_alloc when
    // the copy fails.
    explicit DomainParticipantQosImpl(const DDS_DomainParticipantQos &native) { copy_from(native); }
    DomainParticipantQosImpl(const DomainParticipantQosImpl &other) = default;
    DomainParticipantQosImpl &operator=(const DomainParticipantQosImpl &other) = default;
    DomainParticipantQosImpl &operator=(DomainParticipantQosImpl &&other) noexcept = default;
    ~DomainParticipantQosImpl() = default;

    template <typename Policy>
    const Policy &policy() const;
    template <typename Policy>
    Policy &policy();

    bool operator==(const DomainParticipantQosImpl &other) const;
    bool operator!=(const DomainParticipantQosImpl &other) const { return !(*this == other); }
};

ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, dds::core::policy::UserData, user_data)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, dds::core::policy::EntityFactory, entity_factory)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::WireProtocol, wire_protocol)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::TransportBuiltin, transport_builtin)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::TransportUnicast, default_unicast)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::Discovery, discovery)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::DomainParticipantResourceLimits, resource_limits)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::Event, event)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::ReceiverPool, receiver_pool)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::Database, database)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::DiscoveryConfig, discovery_config)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::Property, property)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::EntityName, participant_name)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::TransportMulticastMapping, multicast_mapping)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::Service, service)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, dds::core::policy::Partition, partition)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::DomainParticipantProtocol, protocol)
ZUV_ENTITY_QOS_POLICY(DomainParticipantQosImpl, zuv::core::policy::TypeSupport, type_support)

// Exchanges the two values byte for byte; allocates nothing.
void swap(DomainParticipantQosImpl &left, DomainParticipantQosImpl &right) noexcept;
void swap(dds::core::TEntityQos<DomainParticipantQosImpl> &left,
          dds::core::TEntityQos<DomainParticipantQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const DomainParticipantQosImpl &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const DomainParticipantQosImpl &qos, const DomainParticipantQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const DomainParticipantQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DomainParticipantQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DomainParticipantQosImpl> &qos,
                      const dds::core::TEntityQos<DomainParticipantQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DomainParticipantQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace domain
}  // namespace zuv

#endif

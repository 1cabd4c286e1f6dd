// The QoS of the participant factory as a C++ value: exactly the C record DDS_DomainParticipantFactoryQos, its policies
// reached in place by type.  Default construction gives the participant factory's current values;
// copies are deep, == compares the policies that have accessors.
//
// The factory's values come from its QoS profiles, which it loads on first
// need: unless the factory QoS's profile policy sets ignore_user_profile,
// they include USER_QOS_PROFILES.xml of the working directory, whose
// documents can name libraries the C library loads by name (see
// zuv::core::QosProviderParams).
#ifndef ZUV_DOMAIN_QOS_DOMAIN_PARTICIPANT_FACTORY_QOS_IMPL_HPP
#define ZUV_DOMAIN_QOS_DOMAIN_PARTICIPANT_FACTORY_QOS_IMPL_HPP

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
struct DomainParticipantFactoryQosOps {
    using native_type = DDS_DomainParticipantFactoryQos;
    static DDS_ReturnCode_t initialize(DDS_DomainParticipantFactoryQos *self) {
        return DDS_DomainParticipantFactoryQos_initialize(self);
    }
    static DDS_ReturnCode_t finalize(DDS_DomainParticipantFactoryQos *self) {
        return DDS_DomainParticipantFactoryQos_finalize(self);
    }
    static DDS_ReturnCode_t copy(DDS_DomainParticipantFactoryQos *self, const DDS_DomainParticipantFactoryQos *from) {
        return DDS_DomainParticipantFactoryQos_copy(self, from);
    }
};
}  // namespace detail

class DomainParticipantFactoryQosImpl
    : public zuv::core::detail::EntityQosRecord<detail::DomainParticipantFactoryQosOps> {
public:
    // Reads the participant factory's current value.
    DomainParticipantFactoryQosImpl();
    DomainParticipantFactoryQosImpl(const DomainParticipantFactoryQosImpl &other) = default;
    DomainParticipantFactoryQosImpl &operator=(const DomainParticipantFactoryQosImpl &other) = default;
    DomainParticipantFactoryQosImpl &operator=(DomainParticipantFactoryQosImpl &&other) noexcept = default;
    ~DomainParticipantFactoryQosImpl() = default;

    template <typename Policy>
    const Policy &policy() const;
    template <typename Policy>
    Policy &policy();

    bool operator==(const DomainParticipantFactoryQosImpl &other) const;
    bool operator!=(const DomainParticipantFactoryQosImpl &other) const { return !(*this == other); }
};

ZUV_ENTITY_QOS_POLICY(DomainParticipantFactoryQosImpl, dds::core::policy::EntityFactory, entity_factory)
ZUV_ENTITY_QOS_POLICY(DomainParticipantFactoryQosImpl, zuv::core::policy::SystemResourceLimits, resource_limits)
ZUV_ENTITY_QOS_POLICY(DomainParticipantFactoryQosImpl, zuv::core::policy::Monitoring, monitoring)

// Exchanges the two values byte for byte; allocates nothing.
void swap(DomainParticipantFactoryQosImpl &left, DomainParticipantFactoryQosImpl &right) noexcept;
void swap(dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &left,
          dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &right) noexcept;

// XML text of the policies that differ from a default-constructed value,
// from a base, or of every policy.
std::string to_string(const DomainParticipantFactoryQosImpl &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const DomainParticipantFactoryQosImpl &qos, const DomainParticipantFactoryQosImpl &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const DomainParticipantFactoryQosImpl &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &qos,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &qos,
                      const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &base,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());
std::string to_string(const dds::core::TEntityQos<DomainParticipantFactoryQosImpl> &qos, zuv::core::qos_print_all_t,
                      const zuv::core::QosPrintFormat &format = zuv::core::QosPrintFormat());

}  // namespace qos
}  // namespace domain
}  // namespace zuv

#endif

// The standard name of the QoS value of the participant factory.
#ifndef DDS_DOMAIN_QOS_DOMAIN_PARTICIPANT_FACTORY_QOS_HPP
#define DDS_DOMAIN_QOS_DOMAIN_PARTICIPANT_FACTORY_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/domain/qos/domain_participant_factory_qos_impl.hpp"

namespace dds {
namespace domain {
namespace qos {

using DomainParticipantFactoryQos = dds::core::TEntityQos<zuv::domain::qos::DomainParticipantFactoryQosImpl>;

}  // namespace qos
}  // namespace domain
}  // namespace dds

#endif

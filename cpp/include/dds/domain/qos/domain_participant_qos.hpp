// The standard name of the QoS value of a domain participant.
#ifndef DDS_DOMAIN_QOS_DOMAIN_PARTICIPANT_QOS_HPP
#define DDS_DOMAIN_QOS_DOMAIN_PARTICIPANT_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/domain/qos/domain_participant_qos_impl.hpp"

namespace dds {
namespace domain {
namespace qos {

using DomainParticipantQos = dds::core::TEntityQos<zuv::domain::qos::DomainParticipantQosImpl>;

}  // namespace qos
}  // namespace domain
}  // namespace dds

#endif

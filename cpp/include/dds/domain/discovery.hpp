// The remote participants a participant discovered: their handles, their
// data, and ignoring one.
#ifndef DDS_DOMAIN_DISCOVERY_HPP
#define DDS_DOMAIN_DISCOVERY_HPP

#include <vector>

#include "dds/domain/domain_participant.hpp"
#include "dds/topic/builtin_topic_data.hpp"
#include "zuv/core/instance_handle.hpp"

namespace dds {
namespace domain {

// From then on the participant's endpoints do not match the ignored one's.
void ignore(const DomainParticipant &participant, const zuv::core::InstanceHandle &handle);
// Empty when the participant discovered nobody.
std::vector<zuv::core::InstanceHandle> discovered_participants(const DomainParticipant &participant);
dds::topic::ParticipantBuiltinTopicData discovered_participant_data(const DomainParticipant &participant,
                                                                    const zuv::core::InstanceHandle &handle);

}  // namespace domain
}  // namespace dds

#endif

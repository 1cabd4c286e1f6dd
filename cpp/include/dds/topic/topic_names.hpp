// The names of the built-in topics and built-in content filters (whether
// a filter is built in: content_filter.hpp), and ignoring a remote topic.
#ifndef DDS_TOPIC_TOPIC_NAMES_HPP
#define DDS_TOPIC_TOPIC_NAMES_HPP

#include <string>

#include "dds/domain/domain_participant.hpp"
#include "zuv/core/instance_handle.hpp"
#include "zuv/topic/builtin_topic_data.hpp"
#include "zuv/topic/content_filter.hpp"

namespace dds {
namespace topic {

std::string participant_topic_name();
std::string topic_topic_name();
std::string publication_topic_name();
std::string subscription_topic_name();

// What the participant discovered of the remote topic of the handle.
zuv::topic::TopicBuiltinTopicDataImpl discover_topic_data(const dds::domain::DomainParticipant &participant,
                                                          const zuv::core::InstanceHandle &handle);
// The participant no longer sees the remote topic of the handle.
void ignore(dds::domain::DomainParticipant &participant, const zuv::core::InstanceHandle &handle);

}  // namespace topic
}  // namespace dds

namespace zuv {
namespace topic {

std::string service_request_topic_name();
std::string virtual_subscription_topic_name();
std::string sql_filter_name();
std::string stringmatch_filter_name();

}  // namespace topic
}  // namespace zuv

#endif

// The standard names of the discovery data values.
#ifndef DDS_TOPIC_BUILTIN_TOPIC_DATA_HPP
#define DDS_TOPIC_BUILTIN_TOPIC_DATA_HPP

#include "zuv/topic/builtin_topic_data.hpp"

namespace dds {
namespace topic {

using ParticipantBuiltinTopicData = zuv::topic::ParticipantBuiltinTopicDataImpl;
using TopicBuiltinTopicData = zuv::topic::TopicBuiltinTopicDataImpl;
using PublicationBuiltinTopicData = zuv::topic::PublicationBuiltinTopicDataImpl;
using SubscriptionBuiltinTopicData = zuv::topic::SubscriptionBuiltinTopicDataImpl;

}  // namespace topic
}  // namespace dds

#endif

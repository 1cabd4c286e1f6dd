// The standard name of the QoS value of a topic.
#ifndef DDS_TOPIC_QOS_TOPIC_QOS_HPP
#define DDS_TOPIC_QOS_TOPIC_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/topic/qos/topic_qos_impl.hpp"

namespace dds {
namespace topic {
namespace qos {

using TopicQos = dds::core::TEntityQos<zuv::topic::qos::TopicQosImpl>;

}  // namespace qos
}  // namespace topic
}  // namespace dds

#endif

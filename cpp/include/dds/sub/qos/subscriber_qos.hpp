// The standard name of the QoS value of a subscriber.
#ifndef DDS_SUB_QOS_SUBSCRIBER_QOS_HPP
#define DDS_SUB_QOS_SUBSCRIBER_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/sub/qos/subscriber_qos_impl.hpp"

namespace dds {
namespace sub {
namespace qos {

using SubscriberQos = dds::core::TEntityQos<zuv::sub::qos::SubscriberQosImpl>;

}  // namespace qos
}  // namespace sub
}  // namespace dds

#endif

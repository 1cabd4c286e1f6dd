// The standard name of the QoS value of a publisher.
#ifndef DDS_PUB_QOS_PUBLISHER_QOS_HPP
#define DDS_PUB_QOS_PUBLISHER_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/pub/qos/publisher_qos_impl.hpp"

namespace dds {
namespace pub {
namespace qos {

using PublisherQos = dds::core::TEntityQos<zuv::pub::qos::PublisherQosImpl>;

}  // namespace qos
}  // namespace pub
}  // namespace dds

#endif

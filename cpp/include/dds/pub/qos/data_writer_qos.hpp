// The standard name of the QoS value of a data writer.
#ifndef DDS_PUB_QOS_DATA_WRITER_QOS_HPP
#define DDS_PUB_QOS_DATA_WRITER_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/pub/qos/data_writer_qos_impl.hpp"

namespace dds {
namespace pub {
namespace qos {

using DataWriterQos = dds::core::TEntityQos<zuv::pub::qos::DataWriterQosImpl>;

}  // namespace qos
}  // namespace pub
}  // namespace dds

#endif

// The standard name of the QoS value of a data reader.
#ifndef DDS_SUB_QOS_DATA_READER_QOS_HPP
#define DDS_SUB_QOS_DATA_READER_QOS_HPP

#include "dds/core/tentity_qos.hpp"
#include "zuv/sub/qos/data_reader_qos_impl.hpp"

namespace dds {
namespace sub {
namespace qos {

using DataReaderQos = dds::core::TEntityQos<zuv::sub::qos::DataReaderQosImpl>;

}  // namespace qos
}  // namespace sub
}  // namespace dds

#endif

// The C listener records that forward writer statuses to C++ listeners:
// the publisher's (also the writer part of the participant's) and the
// DynamicData writer's.  A record's listener data is the C++ listener; it
// owns nothing.
#ifndef ZUV_PUB_DATA_WRITER_LISTENER_RECORD_HPP
#define ZUV_PUB_DATA_WRITER_LISTENER_RECORD_HPP

#include "dds/core/status/status_mask.hpp"
#include "dds/pub/publisher_listener.hpp"
#include "dds_c/dds_c_publication.h"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace zuv {
namespace pub {
namespace detail {

DDS_PublisherListener create_native_listener(dds::pub::PublisherListener *listener);
DDS_DataWriterListener create_native_writer_listener(
    dds::pub::DataWriterListener<zuv::core::xtypes::DynamicDataImpl> *listener);
// The statuses the records have forwarders for.
dds::core::status::StatusMask forwarded_writer_statuses();

}  // namespace detail
}  // namespace pub
}  // namespace zuv

#endif

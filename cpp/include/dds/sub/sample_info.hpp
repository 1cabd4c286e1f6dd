// What a reader says of one sample: its states, its instance, its writer,
// its timestamps and whether it carries data.  The value holds the C
// sample information and nothing else, so a lent C record is viewed in
// place.
#ifndef DDS_SUB_SAMPLE_INFO_HPP
#define DDS_SUB_SAMPLE_INFO_HPP

#include <cstdint>
#include <type_traits>

#include "dds/core/time.hpp"
#include "dds/sub/status/data_state.hpp"
#include "dds_c/dds_c_sample_info.h"
#include "zuv/core/instance_handle.hpp"

namespace zuv {
namespace sub {

class SampleInfoImpl {
public:
    SampleInfoImpl() : native_(DDS_SAMPLEINFO_DEFAULT) {}
    explicit SampleInfoImpl(const DDS_SampleInfo &native) : native_(native) {}

    // False for a dispose or unregister without data.
    bool valid() const { return native_.valid_data == DDS_BOOLEAN_TRUE; }
    dds::sub::status::DataState state() const {
        return dds::sub::status::DataState(dds::sub::status::SampleState(native_.sample_state),
                                           dds::sub::status::ViewState(native_.view_state),
                                           dds::sub::status::InstanceState(native_.instance_state));
    }
    zuv::core::InstanceHandle instance_handle() const { return zuv::core::InstanceHandle(native_.instance_handle); }
    zuv::core::InstanceHandle publication_handle() const {
        return zuv::core::InstanceHandle(native_.publication_handle);
    }
    dds::core::Time timestamp() const {
        return dds::core::Time(native_.source_timestamp.sec, native_.source_timestamp.nanosec);
    }
    dds::core::Time reception_timestamp() const {
        return dds::core::Time(native_.core_timestamp.sec, native_.core_timestamp.nanosec);
    }
    int32_t disposed_generation_count() const { return native_.disposed_generation_count; }
    int32_t no_writers_generation_count() const { return native_.no_writers_generation_count; }
    int32_t sample_rank() const { return native_.sample_rank; }
    int32_t generation_rank() const { return native_.generation_rank; }
    int32_t absolute_generation_rank() const { return native_.absolute_generation_rank; }

    const DDS_SampleInfo &native() const { return native_; }
    DDS_SampleInfo &native() { return native_; }

private:
    DDS_SampleInfo native_;
};

}  // namespace sub
}  // namespace zuv

namespace dds {
namespace sub {

template <typename DELEGATE>
class TSampleInfo : public DELEGATE {
public:
    using DELEGATE::DELEGATE;
    TSampleInfo() = default;
};

using SampleInfo = TSampleInfo<zuv::sub::SampleInfoImpl>;

// A lent C record is read through this type in place.
static_assert(std::is_standard_layout<SampleInfo>::value && sizeof(SampleInfo) == sizeof(DDS_SampleInfo),
              "SampleInfo must be laid out as the C sample information");

}  // namespace sub
}  // namespace dds

#endif

// How a writer's own samples are made and given back: the C writer
// creates a sample of its type and deletes it again, so the sample's
// memory is the writer's type support's, not the application's.
#ifndef ZUV_PUB_DATA_POLICIES_HPP
#define ZUV_PUB_DATA_POLICIES_HPP

#include "dds_c/dds_c_datawriter.h"
#include "zuv/core/xtypes/dynamic_data.hpp"

namespace zuv {
namespace pub {

template <typename T, typename Enable = void>
struct NativeCreateDataPolicy;

template <typename T, typename Enable = void>
struct NativeDeleteDataPolicy;

template <>
struct NativeCreateDataPolicy<zuv::core::xtypes::DynamicDataImpl, void> {
    // A new sample of the writer's type with the default sample
    // property; dds::core::Error when the writer cannot make one.
    static zuv::core::xtypes::DynamicDataImpl *create_data(DDS_DataWriter *writer);
};

template <>
struct NativeDeleteDataPolicy<zuv::core::xtypes::DynamicDataImpl, void> {
    // Whether the writer deleted the sample (false for a null writer).
    static bool delete_data(DDS_DataWriter *writer, zuv::core::xtypes::DynamicDataImpl *sample);
};

}  // namespace pub
}  // namespace zuv

#endif

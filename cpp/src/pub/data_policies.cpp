// A writer's samples made and deleted by the C writer itself, over the
// DynamicData writer's create and delete calls.
#include "zuv/pub/data_policies.hpp"

#include "dds_c/dds_c_dynamicdata_type_support.h"
#include "zuv/core/detail/exception_helpers.hpp"

namespace zuv::pub {

namespace {

// The sample view of the C record the writer made (one and the same
// layout).
zuv::core::xtypes::DynamicDataImpl *asPolicySample(DDS_DynamicData *native) {
    static_assert(sizeof(zuv::core::xtypes::DynamicDataImpl) == sizeof(DDS_DynamicData));
    return reinterpret_cast<zuv::core::xtypes::DynamicDataImpl *>(native);
}

}  // namespace

zuv::core::xtypes::DynamicDataImpl *NativeCreateDataPolicy<zuv::core::xtypes::DynamicDataImpl, void>::create_data(
    DDS_DataWriter *writer) {
    static const DDS_DynamicDataProperty_t property = DDS_DYNAMIC_DATA_PROPERTY_DEFAULT;
    DDS_DynamicData *sample =
        DDS_DynamicDataWriter_create_data_w_property(DDS_DynamicDataWriter_narrow(writer), &property);
    if (sample == nullptr) zuv::core::detail::throw_create_entity_ex("DynamicData sample from writer");
    return asPolicySample(sample);
}

bool NativeDeleteDataPolicy<zuv::core::xtypes::DynamicDataImpl, void>::delete_data(
    DDS_DataWriter *writer, zuv::core::xtypes::DynamicDataImpl *sample) {
    if (writer == nullptr) return false;
    return DDS_DynamicDataWriter_delete_data(DDS_DynamicDataWriter_narrow(writer),
                                             sample == nullptr ? nullptr : &sample->native()) == DDS_BOOLEAN_TRUE;
}

}  // namespace zuv::pub

// How a pool of objects grows (initial, maximum and incremental counts),
// laid out as the C library's record.
#ifndef ZUV_CORE_ALLOCATION_SETTINGS_HPP
#define ZUV_CORE_ALLOCATION_SETTINGS_HPP

#include <cstdint>

#include "dds_c/dds_c.h"
#include "zuv/core/detail/native_accessors.hpp"
#include "zuv/core/native_value.hpp"

namespace zuv {
namespace core {

namespace detail {
// All counts zero.
inline void initialize_allocation_settings(DDS_AllocationSettings_t *self) {
    *self = DDS_AllocationSettings_t{0, 0, 0};
}
}  // namespace detail

using AllocationSettingsAdapter = RecordAdapter<DDS_AllocationSettings_t, detail::initialize_allocation_settings,
                                                nullptr, nullptr, DDS_AllocationSettings_equalsI>;

class AllocationSettings : public NativeValue<AllocationSettingsAdapter> {
public:
    AllocationSettings() = default;
    AllocationSettings(int32_t initial_count, int32_t max_count, int32_t incremental_count) {
        native_.initial_count = initial_count;
        native_.max_count = max_count;
        native_.incremental_count = incremental_count;
    }
    ZUV_NATIVE_INT(AllocationSettings, initial_count)
    ZUV_NATIVE_INT(AllocationSettings, max_count)
    ZUV_NATIVE_INT(AllocationSettings, incremental_count)
};

}  // namespace core
}  // namespace zuv

#endif

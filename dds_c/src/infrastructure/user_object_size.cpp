// The size rule of user objects: the block the core reserves for an
// entity record with the application's object appended after it, and the
// alignment of that block.  Each entity kind applies it to its own record
// where the record is defined.
#include <algorithm>
#include <cstdint>

#include "dds_c/dds_c_entity_policies.h"

namespace {

constexpr DDS_Long kMinimumAlignment = 8;

}  // namespace

extern "C" {

DDS_Long DDS_UserObjectSettings_calculate_total_sizeI(const DDS_UserObjectSettings *settings, DDS_Long record_size) {
    if (settings->size < 0 || settings->alignment < 0 || record_size < 0) {
        return -1;
    }
    if (settings->size == 0) {
        return record_size;
    }
    if (settings->alignment == 0) {
        return -1;  // no multiple of 0 to round up to
    }
    const int64_t alignment = settings->alignment;
    const int64_t aligned = (static_cast<int64_t>(record_size) + alignment - 1) / alignment * alignment;
    const int64_t total = aligned + settings->size;
    return total >= (int64_t{1} << 31) ? -1 : static_cast<DDS_Long>(total);
}

DDS_Long DDS_UserObjectSettings_calculate_total_alignmentI(const DDS_UserObjectSettings *settings) {
    return settings->size < 1 ? kMinimumAlignment : std::max(settings->alignment, kMinimumAlignment);
}

}  // extern "C"

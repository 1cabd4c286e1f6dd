// The construction property of a DynamicData sample: its checks and the
// inline memory property it turns into.
#include "dynamicdata/dynamic_data2.h"

namespace {

// Checks the sizing fields given for a DynamicData sample and turns them into the settings its
// inline memory manager is created with. One step judges the raw fields, the next derives an
// initial size and a growth percentage, and the last raises the initial size to suit the sample's
// laid-out type. The derivation repeats none of the range checks, so verification has to come
// first.
constexpr DDS_Long kLargestInitialSize = 0x40000000;
constexpr DDS_Long kLargestIncrement = 0x10000000;
constexpr DDS_Long kManagerMaximum = 0x7fffffff;
constexpr DDS_Long kSmallestInitialSize = 128;

DDS_Long effectiveInitialSize(DDS_Long requested) {
    // A request for exactly the largest admitted size becomes the manager maximum; anything under
    // 128, including 0, becomes 128.
    if (requested == kLargestInitialSize) return kManagerMaximum;
    return requested < kSmallestInitialSize ? kSmallestInitialSize : requested;
}

// Growth that adds about one increment to the initial size: 1 to 99 %.
DDS_Long growthPercentage(DDS_Long increment, DDS_Long initial) {
    if (increment <= 0 || increment >= initial) return 100;
    // The product needs 64 bits, since an admitted increment of 0x10000000 times 100 overflows 32.
    // An increment of 1024 on 4096 gives 25; 1 on 65536 divides to 0 and is raised to 1.
    int64_t growth = int64_t(increment) * 100 / initial;
    return growth < 1 ? 1 : DDS_Long(growth);
}

bool invalid(const char *operation, const char *field) {
    DDDLog_exception(operation, DDS_LOG_DYNAMICDATA2_INVALID_PROPERTY_s, field);
    return false;
}

}  // namespace

extern "C" {

const DDS_DynamicDataProperty_t DDS_DYNAMIC_DATA_PROPERTY_DEFAULT = {0, DDS_LENGTH_UNLIMITED, 1024, 1,
                                                                     1, DDS_BOOLEAN_FALSE};

DDS_Boolean DDS_DynamicData2_verify_propertiesI(const DDS_DynamicDataProperty_t *p, const char *operation) {
    if (p->buffer_initial_size < 0 || p->buffer_initial_size > kLargestInitialSize) {
        return invalid(operation, "buffer_initial_size");
    }
    if (p->buffer_max_size < 1 && p->buffer_max_size != DDS_LENGTH_UNLIMITED) {
        return invalid(operation, "buffer_max_size");
    }
    if (p->buffer_max_size > 0 && p->buffer_max_size < p->buffer_initial_size) {
        DDDLog_exception(operation, DDS_LOG_DYNAMICDATA2_INCONSISTENT_PROPERTIES_ss, "buffer_max_size",
                         "buffer_initial_size");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_Long increment = p->buffer_max_size_increment;
    // With equal initial and maximum sizes, only an increment of 0 is accepted.
    bool incrementValid = p->buffer_initial_size == p->buffer_max_size
                              ? increment == 0
                              : increment >= 0 && increment <= kLargestIncrement;
    return incrementValid ? DDS_BOOLEAN_TRUE : invalid(operation, "buffer_max_size_increment");
}

void DDS_DynamicData2_getManagerProperty(struct DDS_DynamicData2ManagerProperty *out,
                                         const DDS_DynamicDataProperty_t *p) {
    out->initialSize = effectiveInitialSize(p->buffer_initial_size);
    out->maximumSize = kManagerMaximum;
    if (p->buffer_initial_size != p->buffer_max_size) {
        // Growth is measured against the effective size: a request of 0 with increment 1024 starts
        // at 128, and the larger increment yields 100.
        out->growthPercentage = growthPercentage(p->buffer_max_size_increment, out->initialSize);
    }
}

void DDS_DynamicData2_managerPropertyToInlineMemoryProperty(REDAInlineMemoryProperty *out,
                                                            const struct DDS_DynamicData2ManagerProperty *mp,
                                                            const DDS_TypeCode *optimizedType) {
    *out = REDAInlineMemoryProperty REDA_INLINE_MEMORY_PROPERTY_DEFAULT;
    // Without a type the value size counts as 0, leaving just the manager's own minimum.
    uint32_t needed =
        REDAInlineMemory_minManagerSizeToHoldBuffer(optimizedType != nullptr ? ddd::valueSizeOf(optimizedType) : 0);
    out->initialSize = mp->initialSize > DDS_Long(needed) ? mp->initialSize : DDS_Long(needed);
    out->maximumSize = mp->maximumSize;
    out->growthPercentage = mp->growthPercentage;
    out->reserved = 0;
}

}  // extern "C"

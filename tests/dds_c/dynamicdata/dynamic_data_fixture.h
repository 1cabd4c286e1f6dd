// Helpers of the DynamicData tests: samples owned by the test, the member
// offsets a laid-out type code carries, and log capture.
#ifndef QOLV_TESTS_DYNAMIC_DATA_FIXTURE_H
#define QOLV_TESTS_DYNAMIC_DATA_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../typecode/type_builders.h"
#include "dds_c/dds_c_dynamicdata.h"
#include "test_support.h"

namespace qolvtest {

struct SampleDeleter {
    void operator()(DDS_DynamicData *d) const { DDS_DynamicData_delete(d); }
};
using Sample = std::unique_ptr<DDS_DynamicData, SampleDeleter>;

inline Sample newSample(const DDS_TypeCode *type,
                        const DDS_DynamicDataProperty_t &property = DDS_DYNAMIC_DATA_PROPERTY_DEFAULT) {
    return Sample(DDS_DynamicData_new(type, &property));
}

// The laid-out copy of a sample's type.
inline const DDS_TypeCode *laidOut(const Sample &s) { return DDS_DynamicData_get_typecode_for_test(s.get(), 0); }

inline uint32_t valueSize(const DDS_TypeCode *tc) { return tc->sample_access_info->sampleSize; }

inline std::vector<uint32_t> offsets(const DDS_TypeCode *tc, uint32_t entries) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < entries; ++i) {
        out.push_back(tc->sample_access_info->memberAccessInfos[i].bindingMemberValueOffset);
    }
    return out;
}

}  // namespace qolvtest

#endif

/*
 * Exercises two small parameter records, one for allocating samples and one for freeing them,
 * through initialize, equals, copy and finalize. The tests share no state: the records live on the
 * stack and start from literal values or from the default constants. Null handling shows up in two
 * ways, as return values from equals and copy and as messages caught by a log capture.
 */
#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

TEST(AllocationParams, InitializeGivesTheDefaults) {
    // These start values are the opposite of the defaults in all three fields, so an initialize
    // that skipped one would fail below.
    DDS_TypeAllocationParams_t alloc = {0, 1, 0};
    DDS_TypeAllocationParams_t_initialize(&alloc);
    EXPECT_TRUE(DDS_TypeAllocationParams_t_equals(&alloc, &DDS_TYPE_ALLOCATION_PARAMS_DEFAULT));
    EXPECT_EQ(alloc.allocate_pointer_members, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(alloc.allocate_optional_fields, DDS_BOOLEAN_FALSE);
    EXPECT_EQ(alloc.allocate_memory, DDS_BOOLEAN_TRUE);
    alloc.allocate_optional_fields = DDS_BOOLEAN_TRUE;
    EXPECT_FALSE(DDS_TypeAllocationParams_t_equals(&alloc, &DDS_TYPE_ALLOCATION_PARAMS_DEFAULT));

    DDS_TypeDeallocationParams_t dealloc = {0, 0};
    DDS_TypeDeallocationParams_t_initialize(&dealloc);
    EXPECT_EQ(dealloc.delete_pointer_members, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(dealloc.delete_optional_fields, DDS_BOOLEAN_TRUE);
    dealloc.delete_optional_fields = DDS_BOOLEAN_FALSE;
    EXPECT_FALSE(DDS_TypeDeallocationParams_t_equals(&dealloc, &DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT));
}

TEST(AllocationParams, EqualsHandlesNulls) {
    DDS_TypeAllocationParams_t a = DDS_TYPE_ALLOCATION_PARAMS_DEFAULT;
    EXPECT_TRUE(DDS_TypeAllocationParams_t_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_TypeAllocationParams_t_equals(&a, nullptr));
    EXPECT_FALSE(DDS_TypeAllocationParams_t_equals(nullptr, &a));
    DDS_TypeDeallocationParams_t d = DDS_TYPE_DEALLOCATION_PARAMS_DEFAULT;
    EXPECT_TRUE(DDS_TypeDeallocationParams_t_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_TypeDeallocationParams_t_equals(&d, nullptr));
}

TEST(AllocationParams, CopyChecksItsArguments) {
    qolvtest::LogCapture log;
    DDS_TypeAllocationParams_t self = {0, 0, 0};
    DDS_TypeAllocationParams_t src = {1, 1, 0};
    EXPECT_EQ(DDS_TypeAllocationParams_t_copy(&self, nullptr), nullptr);
    // A refused copy leaves the target as it was.
    EXPECT_EQ(self.allocate_pointer_members, 0);
    EXPECT_TRUE(log.contains("src"));
    EXPECT_EQ(DDS_TypeAllocationParams_t_copy(nullptr, &src), nullptr);
    EXPECT_TRUE(log.contains("self"));
    EXPECT_EQ(DDS_TypeAllocationParams_t_copy(&self, &src), &self);
    EXPECT_TRUE(DDS_TypeAllocationParams_t_equals(&self, &src));

    DDS_TypeDeallocationParams_t dself = {0, 0};
    DDS_TypeDeallocationParams_t dsrc = {1, 0};
    EXPECT_EQ(DDS_TypeDeallocationParams_t_copy(&dself, &dsrc), &dself);
    EXPECT_TRUE(DDS_TypeDeallocationParams_t_equals(&dself, &dsrc));

    // The null copy above has already logged "self", so the capture is emptied first. The two null
    // calls must then account for a count of exactly 2.
    log.clear();
    DDS_TypeAllocationParams_t_initialize(nullptr);
    DDS_TypeDeallocationParams_t_finalize(nullptr);
    EXPECT_EQ(log.count("self"), 2u);
}

}  // namespace

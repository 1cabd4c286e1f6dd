// The DynamicData object and its handle: construction properties, binding
// and unbinding a type, caller storage and serialized buffers, member
// information over base types, and the handle's life cycle.
#include <gtest/gtest.h>

#include <vector>

#include "dynamic_data_fixture.h"
#include "dynamicdata/dynamic_data2.h"

namespace {

using qolvtest::Sample;

// Starts from the defaults so that fields other than the three sizes keep valid values. The
// arguments follow the order initial, maximum, increment.
DDS_DynamicDataProperty_t property(DDS_Long initial, DDS_Long maximum, DDS_Long increment) {
    DDS_DynamicDataProperty_t p = DDS_DYNAMIC_DATA_PROPERTY_DEFAULT;
    p.buffer_initial_size = initial;
    p.buffer_max_size = maximum;
    p.buffer_max_size_increment = increment;
    return p;
}

// The increment is turned into a percentage of the initial size: 1024 of 4096 gives 25. An initial
// size of 0x40000000 is raised to 0x7fffffff. The manager's maximum is 0x7fffffff in all four
// cases, also where the property itself says 2000, so the property's maximum does not show up
// there.
TEST(DynamicDataProperty, SizesAndGrowthComeFromTheProperty) {
    qolvtest::Tc s = qolvtest::structTc("S", {{"l", &DDS_g_tc_long}});
    struct Case {
        DDS_DynamicDataProperty_t p;
        DDS_Long initial, growth;
    };
    for (const Case &c :
         {Case{DDS_DYNAMIC_DATA_PROPERTY_DEFAULT, 128, 100}, Case{property(4096, -1, 1024), 4096, 25},
          Case{property(0x40000000, -1, 0), 0x7fffffff, 100}, Case{property(2000, 2000, 0), 2000, 50}}) {
        Sample sample = qolvtest::newSample(s.get(), c.p);
        ASSERT_NE(sample, nullptr) << c.initial;
        const DDS_DynamicData2ManagerProperty &mp = sample->_impl->_managerProperty;
        EXPECT_EQ(mp.initialSize, c.initial);
        EXPECT_EQ(mp.maximumSize, 0x7fffffff);
        EXPECT_EQ(mp.growthPercentage, c.growth) << c.initial;
        EXPECT_LT(DDS_DynamicData_get_buffer_size(sample.get()), 2u << 20);  // a huge initial size is not taken
    }
}

// The refused combinations are a maximum below the initial size (500 under 1000), a maximum of
// zero, an increment although initial size and maximum are equal and leave no room to grow, and a
// negative initial size. A maximum of -1 is accepted by the test above, so it is the initial size
// that fails in the last row.
TEST(DynamicDataProperty, InconsistentPropertiesMakeNoSample) {
    qolvtest::Tc s = qolvtest::structTc("S", {{"l", &DDS_g_tc_long}});
    struct Case {
        DDS_DynamicDataProperty_t p;
        const char *logged;
    };
    for (const Case &c :
         {Case{property(1000, 500, 0), "buffer_max_size, buffer_initial_size"},
          Case{property(100, 0, 0), "buffer_max_size"}, Case{property(1000, 1000, 10), "buffer_max_size_increment"},
          Case{property(-1, -1, 0), "buffer_initial_size"}}) {
        // Declared inside the loop, so a message logged for one row cannot satisfy the check of
        // the next.
        qolvtest::HeapCheck heap;
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_new(s.get(), &c.p), nullptr) << c.logged;
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
    // A null property is refused; it does not stand for the default one.
    EXPECT_EQ(DDS_DynamicData_new(s.get(), nullptr), nullptr);
}

TEST(DynamicDataObject, ATypeIsBoundAndUnboundAtWill) {
    qolvtest::Tc s = qolvtest::structTc("S", {{"l", &DDS_g_tc_long}});
    // The handle itself lives on the stack, so it is ended with finalize and not with delete,
    // which would also free the handle.
    DDS_DynamicData handle;
    ASSERT_TRUE(DDS_DynamicData_initialize_emptyI(&handle));
    DDS_Long v = 0;
    {
        // Without a type there is nothing to look the member up in, so access fails on the
        // object's state and not on the name.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_get_long(&handle, &v, "l", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("no associated type") || log.size() > 0);
    }
    ASSERT_EQ(DDS_DynamicData_bind_type(&handle, s.get()), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_set_long(&handle, "l", 0, 3), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_type_kind(&handle), DDS_TK_STRUCT);
    // The type equals its laid-out copy: the copy is what the sample reports.
    EXPECT_EQ(DDS_DynamicData_get_type(&handle), DDS_DynamicData_get_typecode_for_test(&handle, 0));
    DDS_DynamicDataInfo info{};
    DDS_DynamicData_get_info(&handle, &info);
    EXPECT_EQ(info.member_count, 1u);
    EXPECT_GT(info.stored_size, 0u);
    EXPECT_EQ(info.encapsulation_kind, 1);
    // Unbinding drops the type but leaves the handle initialized: it can still be asked for its
    // type, which is now null, and it still has to be finalized.
    ASSERT_EQ(DDS_DynamicData_unbind_type(&handle), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_type(&handle), nullptr);
    EXPECT_TRUE(DDS_DynamicData_finalize(&handle));
    EXPECT_EQ(handle._impl, nullptr);
    EXPECT_TRUE(DDS_DynamicData_finalize(&handle));  // a second finalize does nothing
    // Both calls accept a null handle, so callers need no check of their own.
    DDS_DynamicData_make_permanent(nullptr);
    DDS_DynamicData_delete(nullptr);
}

TEST(DynamicDataObject, CallerStorageIsCheckedBeforeItIsUsed) {
    qolvtest::Tc s = qolvtest::structTc("S", {{"l", &DDS_g_tc_long}});
    Sample sample = qolvtest::newSample(s.get());
    ASSERT_EQ(DDS_DynamicData_set_long(sample.get(), "l", 0, 9), DDS_RETCODE_OK);
    // The alignment to 8 makes the sizes below exact, since storage + 3 is then known to be 5
    // octets short of the next boundary. Static storage also outlives the sample, which is
    // declared earlier and so would be destroyed after a local array.
    alignas(8) static DDS_Octet storage[4096];
    qolvtest::LogCapture log;
    // Reaching the next 8-octet boundary uses up all 5 octets, which leaves no room for a sample.
    // The size is thus judged after alignment. An empty or null buffer is refused earlier, with a
    // different code.
    EXPECT_EQ(DDS_DynamicData_set_buffer(sample.get(), storage + 3, 5), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DynamicData_set_buffer(sample.get(), storage, 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DynamicData_set_buffer(sample.get(), nullptr, 10), DDS_RETCODE_PRECONDITION_NOT_MET);
    DDS_Long v = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &v, "l", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, 9);  // nothing was touched
    // Of the 4093 octets passed, 5 are skipped to reach the boundary, so 4088 remain, which is
    // sizeof(storage) - 8.
    ASSERT_EQ(DDS_DynamicData_set_buffer(sample.get(), storage + 3, sizeof(storage) - 3), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_buffer_size(sample.get()), sizeof(storage) - 8);
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &v, "l", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, 0);  // a fresh sample in the new storage
    EXPECT_EQ(DDS_DynamicData_set_long(sample.get(), "l", 0, 4), DDS_RETCODE_OK);
}

TEST(DynamicDataObject, ASerializedBufferIsHeldInsteadOfValues) {
    qolvtest::Tc s = qolvtest::structTc("S", {{"l", &DDS_g_tc_long}});
    Sample sample = qolvtest::newSample(s.get());
    // The buffer opens with a four-octet header; the remaining octets are zero through the
    // initializer. Three octets cannot hold the header, so that length is refused and the sample
    // keeps its normal form.
    char cdr[64] = {0, 1, 0, 0};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DynamicData_set_cdr_buffer(sample.get(), cdr, 3), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_FALSE(DDS_DynamicData_is_cdr(sample.get()));
    ASSERT_EQ(DDS_DynamicData_set_cdr_buffer(sample.get(), cdr, sizeof(cdr)), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_is_cdr(sample.get()));
    EXPECT_EQ(DDS_DynamicData_get_buffer_size(sample.get()), 64u);
    DDS_UnsignedLong length = 0;
    // The same pointer comes back, so the sample refers to the caller's buffer and holds no copy.
    // The buffer has to stay valid while the sample uses it.
    EXPECT_EQ(DDS_DynamicData_get_cdr_buffer(sample.get(), &length), cdr);
    EXPECT_EQ(length, 64u);
    DDS_Long v = 0;
    // Members cannot be read one by one while the sample holds serialized data, although the type
    // is still bound.
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &v, "l", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("is in CDR format"));
}

TEST(DynamicDataObject, AnObjectWithABoundMemberIsNotDeleted) {
    qolvtest::Tc inner = qolvtest::structTc("In", {{"x", &DDS_g_tc_long}});
    qolvtest::Tc s = qolvtest::structTc("S", {{"p", inner.get()}});
    // Raw pointers are used here because the test itself decides when each object is deleted,
    // including one attempt that must fail.
    DDS_DynamicData2 *parent = DDS_DynamicData2_new(s.get(), &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    DDS_DynamicData2 *view = DDS_DynamicData2_new(nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    ASSERT_EQ(DDS_DynamicData2_bind_complex_member(parent, view, "p", 0), DDS_RETCODE_OK);
    {
        qolvtest::LogCapture log;
        // Deleting the parent now would leave the view pointing into freed memory, so the call
        // logs and returns with the parent intact. The message gives id 1 because p is the first
        // member and ids start at 1.
        DDS_DynamicData2_delete(parent);
        EXPECT_TRUE(log.contains("self has a member with member id 1 bound"));
    }
    EXPECT_EQ(DDS_DynamicData2_set_long(view, "x", 0, 2), DDS_RETCODE_OK);  // parent still there
    DDS_DynamicData2_delete(view);                                          // a view unbinds itself when it goes
    DDS_DynamicData2_delete(parent);
}

// Ids run on from the base type into the derived one: a is 1, b is 2 and c is 3. Indexes start at
// zero, so index 2 is c with id 3.
TEST(DynamicDataObject, MembersOfBaseTypesComeFirst) {
    qolvtest::Tc base = qolvtest::valueTc("Base", nullptr, {{"a", &DDS_g_tc_long}});
    qolvtest::Tc derived = qolvtest::valueTc("Derived", base.get(), {{"b", &DDS_g_tc_long}, {"c", &DDS_g_tc_short}});
    Sample sample = qolvtest::newSample(derived.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(DDS_DynamicData_get_member_count(sample.get()), 3u);
    ASSERT_EQ(DDS_DynamicData_set_long(sample.get(), nullptr, 1, 10), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(sample.get(), "b", 0, 20), DDS_RETCODE_OK);
    DDS_Long a = 0, b = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &a, "a", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &b, nullptr, 2), DDS_RETCODE_OK);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 20);
    DDS_DynamicDataMemberInfo info{};
    ASSERT_EQ(DDS_DynamicData_get_member_info_by_index(sample.get(), &info, 2), DDS_RETCODE_OK);
    EXPECT_STREQ(info.member_name, "c");
    EXPECT_EQ(info.member_id, 3);
    EXPECT_EQ(info.member_kind, DDS_TK_SHORT);
    // Nothing has set c, but a member that is not optional exists from the start.
    EXPECT_TRUE(info.member_exists);
    qolvtest::LogCapture log;
    // When both a name and a nonzero id are given they have to agree. The name a belongs to id 1,
    // so asking for it with id 2 finds no member.
    EXPECT_EQ(DDS_DynamicData_get_long(sample.get(), &a, "a", 2), DDS_RETCODE_NO_DATA);
    const DDS_TypeCode *type = nullptr;
    EXPECT_EQ(DDS_DynamicData_get_member_type(sample.get(), &type, "c", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_TypeCode_kind(type, nullptr), DDS_TK_SHORT);
    // Preset to true, so that the false checked below must have been written by the call.
    DDS_Boolean key = DDS_BOOLEAN_TRUE;
    EXPECT_EQ(DDS_DynamicData_is_member_key(sample.get(), &key, "b", 0), DDS_RETCODE_OK);
    EXPECT_FALSE(key);
}

}  // namespace

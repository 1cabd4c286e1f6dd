// Member views: a bound member reads and writes its parent's memory, the
// parent refuses changes while it is bound, complex members are copied out
// and in, and unions switch branches as members are written.
#include <gtest/gtest.h>

#include "dynamic_data_fixture.h"

namespace {

using qolvtest::AllTypes;
using qolvtest::C;
using qolvtest::Sample;

// The view is created without a type and takes one from whatever member it is bound to. The types
// are declared before the samples, so they exist when the sample is built from them and are
// destroyed after it.
class DynamicDataBinding : public ::testing::Test {
protected:
    AllTypes types;
    Sample sample = qolvtest::newSample(types.all.get());
    Sample view = qolvtest::newSample(nullptr);
    DDS_DynamicData *d() { return sample.get(); }
};

TEST_F(DynamicDataBinding, AViewWritesIntoItsParentWhichRefusesChangesMeanwhile) {
    // Binding marks both ends: the parent and the view each report is_bound until the pair is
    // unbound.
    ASSERT_EQ(DDS_DynamicData_bind_complex_member(d(), view.get(), "p", 0), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_is_bound(d()));
    EXPECT_TRUE(DDS_DynamicData_is_bound(view.get()));
    ASSERT_EQ(DDS_DynamicData_set_long(view.get(), "x", 0, 41), DDS_RETCODE_OK);
    {
        // The block keeps the capture to the calls that are meant to be refused. Each of them is
        // tried on the parent while p is bound.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_set_long(d(), "l", 0, 1), DDS_RETCODE_PRECONDITION_NOT_MET);
        DDS_LongSeq none = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_DynamicData_set_long_seq(d(), "seq", 0, &none), DDS_RETCODE_PRECONDITION_NOT_MET);
        // The member op is not the one that is bound, yet the call is refused: while one member is
        // bound the parent accepts no second binding.
        EXPECT_EQ(DDS_DynamicData_bind_complex_member(d(), view.get(), "op", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
        // Members are numbered from 1 in declaration order, and p is the 21st member of All, so
        // the message names the member holding the binding and not the one that was asked for.
        EXPECT_TRUE(log.contains("has a member with member id 21 bound"));
    }
    // The start value -1 makes sure that the 0 checked below was read from the sample. That 0 also
    // shows that the refused write of 1 to l left nothing behind.
    DDS_Long x = 0, l = -1;
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &l, "l", 0), DDS_RETCODE_OK);  // reading is allowed
    EXPECT_EQ(l, 0);
    EXPECT_EQ(DDS_DynamicData_get_long(view.get(), &x, "x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 41);
    // Unbinding takes the same parent and view as the bind. Afterwards the parent accepts writes
    // again, and the 41 written through the view is found under the path p.x without any copy
    // back.
    ASSERT_EQ(DDS_DynamicData_unbind_complex_member(d(), view.get()), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_is_bound(d()));
    EXPECT_EQ(DDS_DynamicData_set_long(d(), "l", 0, 1), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &x, "p.x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 41);
}

TEST_F(DynamicDataBinding, OnlyContainersCanBeBound) {
    qolvtest::LogCapture log;
    // The member l is a plain long with no members of its own, so there is nothing a view could
    // address. The refusal comes before any state changes, which is why the parent is still
    // unbound afterwards.
    EXPECT_EQ(DDS_DynamicData_bind_complex_member(d(), view.get(), "l", 0), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("invalid TypeCode kind DDS_TK_LONG"));
    EXPECT_FALSE(DDS_DynamicData_is_bound(d()));
}

TEST_F(DynamicDataBinding, AnUnsetOptionalMemberIsSetOnlyWhenWrittenThroughItsView) {
    // Binding an unset optional member succeeds but does not create it. Reading x through the view
    // gives NO_DATA, and the member still does not exist either during the binding or after it is
    // undone.
    ASSERT_EQ(DDS_DynamicData_bind_complex_member(d(), view.get(), "op", 0), DDS_RETCODE_OK);
    DDS_Long v = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(view.get(), &v, "x", 0), DDS_RETCODE_NO_DATA);
    EXPECT_FALSE(DDS_DynamicData_member_exists(d(), "op", 0));
    ASSERT_EQ(DDS_DynamicData_unbind_complex_member(d(), view.get()), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_member_exists(d(), "op", 0));

    // The same member is bound a second time, now with a write. Setting y through the view is what
    // brings op into existence, and the parent sees it at once, before the unbind.
    ASSERT_EQ(DDS_DynamicData_bind_complex_member(d(), view.get(), "op", 0), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(view.get(), "y", 0, 8), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_member_exists(d(), "op", 0));
    ASSERT_EQ(DDS_DynamicData_unbind_complex_member(d(), view.get()), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "op.y", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, 8);
}

TEST_F(DynamicDataBinding, ComplexMembersAreCopiedOutAndIn) {
    Sample inner = qolvtest::newSample(types.inner.get());
    ASSERT_EQ(DDS_DynamicData_set_long(inner.get(), "x", 0, 5), DDS_RETCODE_OK);
    // This sets an optional member that was unset, so the copy in also has to make op exist.
    ASSERT_EQ(DDS_DynamicData_set_complex_member(d(), "op", 0, inner.get()), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_member_exists(d(), "op", 0));
    // The receiving sample has no type of its own. It must have taken the type Inner from the
    // member, as x can be read from it by name afterwards.
    Sample out = qolvtest::newSample(nullptr);
    ASSERT_EQ(DDS_DynamicData_get_complex_member(d(), out.get(), "op", 0), DDS_RETCODE_OK);
    DDS_Long x = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(out.get(), &x, "x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 5);
    ASSERT_EQ(DDS_DynamicData_set_long(out.get(), "x", 0, 6), DDS_RETCODE_OK);  // a copy, not a view
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &x, "op.x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 5);
    qolvtest::LogCapture log;
    // The member p is not optional and was never written, yet it can be copied out, because it is
    // part of every sample of the type. The out sample already holds a copy of op and is reused
    // here.
    EXPECT_EQ(DDS_DynamicData_get_complex_member(d(), out.get(), "p", 0), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_clear_optional_member(d(), "op", 0), DDS_RETCODE_OK);
    // An unset optional member is an ordinary outcome for a caller to handle. It is told by the
    // return code alone, and the empty log checked below shows that no message goes with it.
    EXPECT_EQ(DDS_DynamicData_get_complex_member(d(), out.get(), "op", 0), DDS_RETCODE_NO_DATA);
    EXPECT_EQ(log.size(), 0u);
}

TEST_F(DynamicDataBinding, SequenceElementsAreViewsToo) {
    Sample inner = qolvtest::newSample(types.inner.get());
    qolvtest::Tc seqInner = qolvtest::sequenceTc(types.inner.get(), 0x7FFFFFFF);
    qolvtest::Tc holder = qolvtest::structTc("Holder", {{"items", seqInner.get()}});
    Sample h = qolvtest::newSample(holder.get());
    ASSERT_EQ(DDS_DynamicData_set_long(inner.get(), "y", 0, 9), DDS_RETCODE_OK);
    // The sequence starts empty, so writing index 2 makes it grow to length 3. Elements 0 and 1
    // come into being along the way with default values, which is why items[0].y reads 0 further
    // down while items[2].y reads 9.
    ASSERT_EQ(DDS_DynamicData_set_complex_member(h.get(), "items[2]", 0, inner.get()), DDS_RETCODE_OK);
    DDS_UnsignedLong length = 0;
    EXPECT_EQ(DDS_DynamicData_get_collection_size(h.get(), &length, "items", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 3u);
    DDS_Long y = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(h.get(), &y, "items[2].y", 0), DDS_RETCODE_OK);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(DDS_DynamicData_get_long(h.get(), &y, "items[0].y", 0), DDS_RETCODE_OK);
    EXPECT_EQ(y, 0);
}

// The union has a long discriminator and three branches: a under label 1, b under labels 2 and 3,
// and c under label 4. The two labels of b let a test change the discriminator without changing
// the branch.
class DynamicDataUnion : public ::testing::Test {
protected:
    qolvtest::Tc str = qolvtest::stringTc(0x7FFFFFFF);
    qolvtest::Tc u = qolvtest::unionTc(
        "U", &DDS_g_tc_long, {C{"a", {1}, &DDS_g_tc_long}, C{"b", {2, 3}, str.get()}, C{"c", {4}, &DDS_g_tc_double}});
    Sample sample = qolvtest::newSample(u.get());
    DDS_DynamicData *d() { return sample.get(); }
};

TEST_F(DynamicDataUnion, WritingABranchSelectsItAndReleasesTheOther) {
    ASSERT_NE(sample, nullptr);
    // No discriminator is set by hand. Writing a is enough to select its label 1.
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "a", 0, 5), DDS_RETCODE_OK);
    DDS_Long disc = 0;
    EXPECT_EQ(DDS_DynamicData_get_discriminator(d(), &disc), DDS_RETCODE_OK);
    EXPECT_EQ(disc, 1);
    // Writing b moves the union away from a. As b has the labels 2 and 3, the write has to pick
    // one, and it picks the first.
    ASSERT_EQ(DDS_DynamicData_set_string(d(), "b", 0, "bee"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_discriminator(d(), &disc), DDS_RETCODE_OK);
    EXPECT_EQ(disc, 2);  // b's first label
    DDS_Long a = 0;
    {
        qolvtest::LogCapture log;
        // The value 5 written to a earlier is gone once b is selected, so the read gives NO_DATA
        // and not a stale number.
        EXPECT_EQ(DDS_DynamicData_get_long(d(), &a, "a", 0), DDS_RETCODE_NO_DATA);
    }
    // Another label of the same branch keeps its value.
    ASSERT_EQ(DDS_DynamicData_set_discriminator(d(), 3), DDS_RETCODE_OK);
    // A null pointer asks the getter to allocate the string, so the caller has to release it with
    // DDS_String_free.
    char *text = nullptr;
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DynamicData_get_string(d(), &text, &size, "b", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(text, "bee");
    DDS_String_free(text);
    // A union counts just the selected branch as present, so the result is 1 although the type
    // declares three.
    EXPECT_EQ(DDS_DynamicData_get_member_count(d()), 1u);
    DDS_DynamicDataMemberInfo info{};
    EXPECT_EQ(DDS_DynamicData_get_discriminator_info(d(), &info), DDS_RETCODE_OK);
    EXPECT_STREQ(info.member_name, "b");
    // The id reported for b is 3, equal to the discriminator set above and not to b's first label
    // 2.
    EXPECT_EQ(info.member_id, 3);
}

TEST_F(DynamicDataUnion, DiscriminatorValuesOutOfRangeOrSelectingNothing) {
    qolvtest::Tc byOctet = qolvtest::unionTc("O", &DDS_g_tc_octet, {C{"a", {1}, &DDS_g_tc_long}});
    qolvtest::Tc byBool = qolvtest::unionTc("B", &DDS_g_tc_boolean, {C{"a", {1}, &DDS_g_tc_long}});
    Sample o = qolvtest::newSample(byOctet.get());
    Sample b = qolvtest::newSample(byBool.get());
    qolvtest::LogCapture log;
    // An octet ends at 255 and a boolean at 1, so 256 and 2 are each one past the last value the
    // discriminator type can hold. The check is on the range of the type, not on the labels.
    EXPECT_EQ(DDS_DynamicData_set_discriminator(o.get(), 256), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DynamicData_set_discriminator(b.get(), 2), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("is not in the valid range"));
    // A value no label takes, without a default member, is kept.
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "a", 0, 5), DDS_RETCODE_OK);
    // The value 9 fits a long but belongs to no label. The call succeeds, the discriminator reads
    // back as 9, and the branch a that held 5 is no longer counted, leaving a member count of 0.
    ASSERT_EQ(DDS_DynamicData_set_discriminator(d(), 9), DDS_RETCODE_OK);
    DDS_Long disc = 0;
    EXPECT_EQ(DDS_DynamicData_get_discriminator(d(), &disc), DDS_RETCODE_OK);
    EXPECT_EQ(disc, 9);
    EXPECT_EQ(DDS_DynamicData_get_member_count(d()), 0u);
    DDS_DynamicDataMemberInfo info{};
    // Reported at error level, as every refusal of the member information.
    EXPECT_EQ(DDS_DynamicData_get_discriminator_info(d(), &info), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("deprecated behavior"));
    // Selecting nothing is not a dead end: a discriminator with a label is accepted again from
    // that state.
    EXPECT_EQ(DDS_DynamicData_set_discriminator(sample.get(), 1), DDS_RETCODE_OK);
}

TEST_F(DynamicDataUnion, BindingAnotherBranchSwitchesTheDiscriminator) {
    qolvtest::Tc inner = qolvtest::structTc("In", {{"x", &DDS_g_tc_long}});
    qolvtest::Tc v = qolvtest::unionTc("V", &DDS_g_tc_short, {C{"n", {1}, &DDS_g_tc_long}, C{"s", {5}, inner.get()}});
    Sample w = qolvtest::newSample(v.get());
    Sample view = qolvtest::newSample(nullptr);
    ASSERT_EQ(DDS_DynamicData_set_long(w.get(), "n", 0, 3), DDS_RETCODE_OK);
    // The union holds n under label 1 at this point. Binding s, writing x and unbinding leave the
    // discriminator at 5, the label of s, with no call to set_discriminator.
    ASSERT_EQ(DDS_DynamicData_bind_complex_member(w.get(), view.get(), "s", 0), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(view.get(), "x", 0, 12), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_unbind_complex_member(w.get(), view.get()), DDS_RETCODE_OK);
    DDS_Long disc = 0, x = 0;
    EXPECT_EQ(DDS_DynamicData_get_discriminator(w.get(), &disc), DDS_RETCODE_OK);
    EXPECT_EQ(disc, 5);
    EXPECT_EQ(DDS_DynamicData_get_long(w.get(), &x, "s.x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 12);
}

}  // namespace

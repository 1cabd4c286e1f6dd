// Copying samples (as one block, into views, into memory in caller
// storage) and clearing them, whole or member by member.
#include <gtest/gtest.h>

#include <vector>

#include "dynamic_data_fixture.h"
#include "qolvcore/reda_inline_memory.h"

namespace {

using qolvtest::AllTypes;
using qolvtest::Sample;

// Writes one member of each kind that copying and clearing have to treat differently: a plain
// number, a bounded string, a sequence element, a string inside a sequence and a member of an
// optional struct. Writing seq[2] into an empty sequence gives it length 3. A failing ASSERT here
// leaves this helper only, and the calling test goes on.
void fill(DDS_DynamicData *d) {
    ASSERT_EQ(DDS_DynamicData_set_long(d, "l", 0, 17), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(d, "str", 0, "abc"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d, "seq[2]", 0, 3), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(d, "names[0]", 0, "zero"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d, "op.x", 0, 5), DDS_RETCODE_OK);
}

// Checks what fill wrote. It must be changed together with fill, since the expected values are
// repeated here. The length of 3 follows from writing seq[2].
void expectFilled(const DDS_DynamicData *d) {
    DDS_Long l = 0, e = 0, x = 0;
    // Both pointers start as null so that the getter allocates the strings, which are freed at the
    // end.
    char *s = nullptr, *n = nullptr;
    DDS_UnsignedLong size = 0, length = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(d, &l, "l", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_string(d, &s, &size, "str", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d, &e, "seq[2]", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_string(d, &n, &size, "names[0]", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d, &x, "op.x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_collection_size(d, &length, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(l, 17);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(e, 3);
    EXPECT_STREQ(n, "zero");
    EXPECT_EQ(x, 5);
    EXPECT_EQ(length, 3u);
    DDS_String_free(s);
    DDS_String_free(n);
}

class DynamicDataCopy : public ::testing::Test {
protected:
    AllTypes types;
    Sample src = qolvtest::newSample(types.all.get());
};

TEST_F(DynamicDataCopy, ACopyIsDeepAndIndependent) {
    fill(src.get());
    // The target has no type, so the copy has to bring over the type as well as the values.
    Sample dst = qolvtest::newSample(nullptr);
    ASSERT_EQ(DDS_DynamicData_copy(dst.get(), src.get()), DDS_RETCODE_OK);
    expectFilled(dst.get());
    // The new text has the same length as the old one, so it could be written in place. If both
    // samples shared the string, the change would show up in dst, which must still read abc.
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "str", 0, "chg"), DDS_RETCODE_OK);
    // Now the other direction: a string far longer than the 4 characters of zero is written to the
    // copy, and must not disturb the source.
    ASSERT_EQ(DDS_DynamicData_set_string(dst.get(), "names[0]", 0, "another, longer one"), DDS_RETCODE_OK);
    char *s = nullptr;
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DynamicData_get_string(dst.get(), &s, &size, "str", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(s, "abc");
    DDS_String_free(s);
    // The one member of src that the test changed is put back, so the full check that follows can
    // fail only if the write to dst reached the source.
    ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "str", 0, "abc"), DDS_RETCODE_OK);
    expectFilled(src.get());
}

TEST_F(DynamicDataCopy, CopyingAnUntypedSampleLeavesAnUntypedOne) {
    Sample untyped = qolvtest::newSample(nullptr);
    fill(src.get());
    // The target was typed and filled, but a copy takes over the source's lack of a type too.
    // After that no member can be reached by name, and the read is refused with
    // PRECONDITION_NOT_MET.
    ASSERT_EQ(DDS_DynamicData_copy(src.get(), untyped.get()), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_type(src.get()), nullptr);
    DDS_Long l = 0;
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DynamicData_get_long(src.get(), &l, "l", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
}

TEST_F(DynamicDataCopy, CopyingIntoAViewNeedsTheSameType) {
    Sample view = qolvtest::newSample(nullptr);
    Sample inner = qolvtest::newSample(types.inner.get());
    ASSERT_EQ(DDS_DynamicData_set_long(inner.get(), "y", 0, 4), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_bind_complex_member(src.get(), view.get(), "p", 0), DDS_RETCODE_OK);
    // The target is a view, so the copy lands in the memory of src. The value 4 is then found
    // under p.y once the view is unbound.
    ASSERT_EQ(DDS_DynamicData_copy(view.get(), inner.get()), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_unbind_complex_member(src.get(), view.get()), DDS_RETCODE_OK);
    DDS_Long y = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(src.get(), &y, "p.y", 0), DDS_RETCODE_OK);
    EXPECT_EQ(y, 4);

    ASSERT_EQ(DDS_DynamicData_bind_complex_member(src.get(), view.get(), "p", 0), DDS_RETCODE_OK);
    Sample other = qolvtest::newSample(types.all.get());
    qolvtest::LogCapture log;
    // The view stands for an Inner inside src, and a sample of All cannot be put there. An untyped
    // or unbound target could change its type, but a view cannot.
    EXPECT_EQ(DDS_DynamicData_copy(view.get(), other.get()), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("Objects have different types"));
    // The failed copy has also dissolved the binding on both sides. That is why no unbind call
    // follows here and why src accepts a write right away.
    EXPECT_FALSE(DDS_DynamicData_is_bound(view.get()));
    EXPECT_FALSE(DDS_DynamicData_is_bound(src.get()));
    EXPECT_EQ(DDS_DynamicData_set_long(src.get(), "l", 0, 1), DDS_RETCODE_OK);
}

TEST_F(DynamicDataCopy, ACopyIntoCallerStorageStaysThereOrFails) {
    fill(src.get());
    // The caller's storage outlives the samples placed in it.  The tight one
    // has room for the sample's fixed part only, not for what src holds.
    std::vector<unsigned char> roomy(64 * 1024),
        tight(REDAInlineMemory_minManagerSizeToHoldBuffer(qolvtest::valueSize(qolvtest::laidOut(src))) + 32);
    Sample dst = qolvtest::newSample(types.all.get());
    // The storage is handed over at an odd address on purpose. With the vector's data aligned to
    // 8, offset 3 is rounded up to offset 8, so 65536 - 8 = 65528 bytes remain and are reported as
    // the buffer size.
    ASSERT_EQ(DDS_DynamicData_set_buffer(dst.get(), roomy.data() + 3, DDS_Long(roomy.size() - 3)), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_buffer_size(dst.get()), roomy.size() - 8);
    ASSERT_EQ(DDS_DynamicData_copy(dst.get(), src.get()), DDS_RETCODE_OK);
    expectFilled(dst.get());
    EXPECT_EQ(DDS_DynamicData_get_buffer_size(dst.get()), roomy.size() - 8);  // still the caller's

    Sample small = qolvtest::newSample(types.all.get());
    // Handing over the tight storage succeeds because the fixed part fits.
    ASSERT_EQ(DDS_DynamicData_set_buffer(small.get(), tight.data(), DDS_Long(tight.size())), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    // The copy needs room for strings, sequence elements and the optional member as well. It
    // reports OUT_OF_RESOURCES and does not move the sample to other memory.
    EXPECT_EQ(DDS_DynamicData_copy(small.get(), src.get()), DDS_RETCODE_OUT_OF_RESOURCES);
}

TEST_F(DynamicDataCopy, ClearingGivesMembersTheirDefaults) {
    qolvtest::Tc str = qolvtest::stringTc(10);
    qolvtest::Tc withDefault = qolvtest::structTc("D", {{"name", str.get()}, {"other", str.get()}});
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // The default is written into the type code before the sample is created, because a sample
    // works on its own laid-out copy of the type. Only member 0, name, gets one, so other shows
    // what happens without it.
    DDS_TypeCodeAnnotations *annotations = DDS_TypeCode_member_annotations(withDefault.get(), 0, &ex);
    ASSERT_NE(annotations, nullptr);
    annotations->default_value.kind = DDS_TK_STRING;
    annotations->default_value.value.string_value = DDS_String_dup("anon");
    Sample d = qolvtest::newSample(withDefault.get());
    ASSERT_EQ(DDS_DynamicData_set_string(d.get(), "name", 0, "given"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_string(d.get(), "other", 0, "given"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_clear_member(d.get(), "name", 0), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_clear_member(d.get(), "other", 0), DDS_RETCODE_OK);
    char buffer[16];
    // Here the getter fills the caller's array, and size passes in its capacity. The variable is
    // handed over by address, so it is set again before the second call.
    char *out = buffer;
    DDS_UnsignedLong size = sizeof(buffer);
    EXPECT_EQ(DDS_DynamicData_get_string(d.get(), &out, &size, "name", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(buffer, "anon");
    size = sizeof(buffer);
    EXPECT_EQ(DDS_DynamicData_get_string(d.get(), &out, &size, "other", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(buffer, "");

    fill(src.get());
    qolvtest::LogCapture log;
    // Only an optional member can be made absent. The plain member l is refused, while op is
    // removed and no longer exists.
    EXPECT_EQ(DDS_DynamicData_clear_optional_member(src.get(), "l", 0), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_TRUE(log.contains("cannot clear non-optional members"));
    EXPECT_EQ(DDS_DynamicData_clear_optional_member(src.get(), "op", 0), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DynamicData_member_exists(src.get(), "op", 0));
    EXPECT_EQ(DDS_DynamicData_clear_member(src.get(), "seq", 0), DDS_RETCODE_OK);
    // The start value 9 ensures that the 0 expected below comes from the call. Clearing a sequence
    // leaves it present with no elements.
    DDS_UnsignedLong length = 9;
    EXPECT_EQ(DDS_DynamicData_get_collection_size(src.get(), &length, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(DDS_DynamicData_clear_nonkey_members(src.get()), DDS_RETCODE_UNSUPPORTED);
    ASSERT_EQ(DDS_DynamicData_clear_all_members(src.get()), DDS_RETCODE_OK);
    DDS_Long l = -1;
    EXPECT_EQ(DDS_DynamicData_get_long(src.get(), &l, "l", 0), DDS_RETCODE_OK);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(DDS_DynamicData_get_collection_size(src.get(), &length, "names", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 0u);
    Sample untyped = qolvtest::newSample(nullptr);
    // Without a type there are no members to give defaults to, so the call is refused.
    EXPECT_EQ(DDS_DynamicData_clear_all_members(untyped.get()), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DynamicDataCopy, RepeatedWritesReuseTheSampleMemory) {
    fill(src.get());
    DDS_UnsignedLong before = 0;
    for (int i = 0; i < 200; ++i) {
        // The size is recorded at the start of the third pass, after each of the two texts has
        // been written once. Growth during passes 0 and 1 is therefore allowed, and the remaining
        // 198 passes must end at the same size.
        if (i == 2) before = DDS_DynamicData_get_buffer_size(src.get());
        // Alternating a short and a longer text makes the sample replace a string by one of a
        // different length on each pass, so space that was given up has to be used again.
        ASSERT_EQ(DDS_DynamicData_set_string(src.get(), "names[0]", 0, i % 2 ? "a longer text" : "short"),
                  DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DynamicData_clear_all_members(src.get()), DDS_RETCODE_OK);
        fill(src.get());
    }
    EXPECT_EQ(DDS_DynamicData_get_buffer_size(src.get()), before);
}

}  // namespace

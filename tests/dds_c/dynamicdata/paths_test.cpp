// Members named by paths: nested members, sequence elements (writing one
// grows the sequence), multidimensional arrays, one-based indexing,
// unparsable index lists, and unset optional members seen through a path.
#include <gtest/gtest.h>

#include "dynamic_data_fixture.h"

namespace {

using qolvtest::AllTypes;
using qolvtest::Sample;

class DynamicDataPaths : public ::testing::Test {
protected:
    // Must stay declared before the sample: members are initialized in order of declaration, and
    // the sample is made from these types.
    AllTypes types;
    Sample sample = qolvtest::newSample(types.all.get());
    DDS_DynamicData *d() { return sample.get(); }
};

// A path is resolved by its names alone, which is why the id 99 does no harm here, whereas a plain
// member name must match a nonzero id. Empty parts at the start, in the middle or at the end of a
// path are errors and are not skipped.
TEST_F(DynamicDataPaths, NestedMembersAreReachedByName) {
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "p.x", 0, 11), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "p.y", 99, 22), DDS_RETCODE_OK);  // the id plays no part
    DDS_Long x = 0, y = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &x, "p.x", 0), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &y, "p.y", 0), DDS_RETCODE_OK);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &x, ".p", 0), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_NE(DDS_DynamicData_get_long(d(), &x, "p.", 0), DDS_RETCODE_OK);
    EXPECT_NE(DDS_DynamicData_get_long(d(), &x, "p..x", 0), DDS_RETCODE_OK);
}

// Indexes in paths start at zero, so seq[4] is the fifth element. With a length of 2 reading it
// finds no data, while writing it sets the length to 5 and fills the gap, elements 2 and 3, with
// zeros.
TEST_F(DynamicDataPaths, WritingAnElementBeyondTheLengthGrowsTheSequence) {
    DDS_LongSeq two = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_LongSeq_ensure_length(&two, 2, 2));
    ASSERT_EQ(DDS_DynamicData_set_long_seq(d(), "seq", 0, &two), DDS_RETCODE_OK);
    DDS_Long v = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "seq[4]", 0), DDS_RETCODE_NO_DATA);
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "seq[4]", 0, 44), DDS_RETCODE_OK);
    DDS_UnsignedLong length = 0;
    EXPECT_EQ(DDS_DynamicData_get_collection_size(d(), &length, "seq", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "seq[4]", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, 44);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "seq[3]", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, 0);
    // Strings as elements.
    ASSERT_EQ(DDS_DynamicData_set_string(d(), "names[1]", 0, "second"), DDS_RETCODE_OK);
    // With a null pointer going in, the call allocates the string, and the caller releases it with
    // DDS_String_free.
    char *text = nullptr;
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_DynamicData_get_string(d(), &text, &size, "names[1]", 0), DDS_RETCODE_OK);
    EXPECT_STREQ(text, "second");
    DDS_String_free(text);
    EXPECT_EQ(DDS_DynamicData_get_collection_size(d(), &length, "names", 0), DDS_RETCODE_OK);
    EXPECT_EQ(length, 2u);
    DDS_LongSeq_finalize(&two);
}

// The array has 2 rows of 3. The indexes [1,2] become 1 * 3 + 2 = 5, which is the last element and
// has id 6. Each value written equals the id of its element, so the flat copy shows where it
// landed.
TEST_F(DynamicDataPaths, IndexListsAddressMultidimensionalArraysRowByRow) {
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "m[1,2]", 0, 6), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "m[1]", 0, 2), DDS_RETCODE_OK);
    DDS_Long flat[6] = {};
    // Passed in as the room in the array, which has to cover the 2 * 3 elements.
    DDS_UnsignedLong length = 6;
    ASSERT_EQ(DDS_DynamicData_get_long_array(d(), flat, &length, "m", 0), DDS_RETCODE_OK);
    EXPECT_EQ(flat[5], 6);  // id 6
    EXPECT_EQ(flat[1], 2);  // a single index is the flat index
    struct Case {
        const char *path;
        const char *logged;
    };
    // The number of indexes has to be one or match the dimensions, and each index is checked
    // against its own dimension. [2,0] would be flat index 6, past the end, but the message
    // already names index 0 as the one out of range.
    for (const Case &c : {Case{"m[2,0]", "index number 0 (with value 2) out of bounds"},
                          Case{"m[0,0,0]", "Number of indexes provided (3) do not match the array dimension (2)"},
                          Case{"m[0,x]", "index value could not be parsed"}}) {
        qolvtest::LogCapture log;
        DDS_Long v = 0;
        EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, c.path, 0), DDS_RETCODE_BAD_PARAMETER) << c.path;
        EXPECT_TRUE(log.contains(c.logged)) << c.path;
    }
}

TEST_F(DynamicDataPaths, UnparsableIndexesAreRefused) {
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "arr[1]", 0, 7), DDS_RETCODE_OK);
    DDS_Long v = 0;
    // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and silently read arr[1], so the
    // parser has to notice the overflow. A blank is refused after the number, though it is
    // accepted before it.
    for (const char *bad : {"arr[x]", "arr[]", "arr[1 ]", "arr[1", "arr[-1]", "arr[4294967297]"}) {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, bad, 0), DDS_RETCODE_BAD_PARAMETER) << bad;
        EXPECT_TRUE(log.contains("collection index could not be parsed")) << bad;
    }
    // Leading blanks and a plus sign are accepted, and text after the closing bracket is ignored.
    // Existing paths may rely on this.
    for (const char *good : {"arr[ 1]", "arr[+1]", "arr[1]xyz"}) {
        // Reset so that the 7 read by the previous path cannot make this one pass.
        v = 0;
        EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, good, 0), DDS_RETCODE_OK) << good;
        EXPECT_EQ(v, 7) << good;
    }
}

// With one-based indexing the number in the brackets equals the element id, so arr[1] is the first
// element and arr[0] is out of range.
TEST_F(DynamicDataPaths, OneBasedIndexingShiftsIndexesAndMustMatchTheCache) {
    DDS_DynamicDataProperty_t property = DDS_DYNAMIC_DATA_PROPERTY_DEFAULT;
    property.one_based_indexing = DDS_BOOLEAN_TRUE;
    Sample one = qolvtest::newSample(types.all.get(), property);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(DDS_DynamicData_set_long(one.get(), "arr[1]", 0, 5), DDS_RETCODE_OK);
    DDS_Long first = 0;
    DDS_UnsignedLong length = 10;
    DDS_Long all[10] = {};
    EXPECT_EQ(DDS_DynamicData_get_long_array(one.get(), all, &length, "arr", 0), DDS_RETCODE_OK);
    EXPECT_EQ(all[0], 5);  // 'arr[1]' is element id 1
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DynamicData_get_long(one.get(), &first, "arr[0]", 0), DDS_RETCODE_BAD_PARAMETER);
    // Switching the indexing while the cache was bound the other way.
    ASSERT_EQ(DDS_DynamicData_get_long(d(), &first, "arr[1]", 0), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_one_based_indexing(d(), DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &first, "arr[1]", 0), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("parent and cache should share the same indexing"));
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &first, "m[1,1]", 0), DDS_RETCODE_OK);  // another first member rebinds
}

TEST_F(DynamicDataPaths, AnUnsetOptionalMemberHasNoDataThroughAPath) {
    DDS_Long v = 0;
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "ol", 0), DDS_RETCODE_NO_DATA);
    EXPECT_FALSE(DDS_DynamicData_member_exists(d(), "ol", 0));
    // Reading through an unset optional struct must not create it, which the check after it
    // confirms. Writing op.y does create it, and from then on the member exists.
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "op.x", 0), DDS_RETCODE_NO_DATA);
    EXPECT_FALSE(DDS_DynamicData_member_exists(d(), "op", 0));
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "op.y", 0, 3), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_member_exists(d(), "op", 0));
    EXPECT_EQ(DDS_DynamicData_get_long(d(), &v, "op.y", 0), DDS_RETCODE_OK);
    EXPECT_EQ(v, 3);
    ASSERT_EQ(DDS_DynamicData_set_long(d(), "ol", 0, 9), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DynamicData_member_exists(d(), "ol", 0));
    // This asks the type and not the sample, so the answer does not depend on whether the optional
    // member is set.
    EXPECT_TRUE(DDS_DynamicData_member_exists_in_type(d(), "op.x", 0));
    EXPECT_FALSE(DDS_DynamicData_member_exists_in_type(d(), "nothing.x", 0));
}

}  // namespace

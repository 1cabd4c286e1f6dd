// String sequences and their string-list utilities.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dds_c/dds_c_sequence_util.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/reda_inline_memory.h"
#include "test_support.h"

namespace {

// TearDown runs before the members are destroyed, so the strings in seq_ are released while heap_
// and log_ still exist.
class StringSeqTest : public ::testing::Test {
protected:
    void TearDown() override { DDS_StringSeq_finalize(&seq_); }
    // Setting the length to 0 first makes a second fill start over instead of appending. A failed
    // ASSERT here leaves only fill, so the calling test would carry on.
    void fill(std::initializer_list<const char *> items) {
        ASSERT_TRUE(DDS_StringSeq_set_length(&seq_, 0));
        for (const char *s : items) {
            ASSERT_TRUE(DDS_StringSeq_addElement(&seq_, s));
        }
    }
    // A std::string cannot be built from a null pointer, so a null element reads as "<null>",
    // which also keeps it distinct from an empty one.
    std::string at(int i) {
        const char *s = DDS_StringSeq_get(&seq_, i);
        return s == nullptr ? "<null>" : s;
    }
    qolvtest::HeapCheck heap_;
    qolvtest::LogCapture log_;
    DDS_StringSeq seq_ = DDS_SEQUENCE_INITIALIZER;
};

TEST_F(StringSeqTest, FailedResizeLeavesTheSequenceUnchanged) {
    fill({"x", "y"});
    // The reference is the address of the element itself, so the string can be freed and nulled in
    // place while the length stays 2.
    char **slot = DDS_StringSeq_get_reference(&seq_, 1);
    DDS_String_free(*slot);
    *slot = nullptr;
    char *first = DDS_StringSeq_get(&seq_, 0);
    // Growing has to copy the elements to a new buffer, and the null at index 1 makes that copy
    // fail.
    EXPECT_FALSE(DDS_StringSeq_set_maximum(&seq_, 5));
    EXPECT_TRUE(log_.contains("copy contiguous buffer"));
    EXPECT_EQ(DDS_StringSeq_get_maximum(&seq_), 2);
    EXPECT_EQ(DDS_StringSeq_get_length(&seq_), 2);
    EXPECT_EQ(DDS_StringSeq_get(&seq_, 0), first);
    // A copy from a sequence holding a null string fails too.
    DDS_StringSeq copy = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_StringSeq_copy(&copy, &seq_), nullptr);
    DDS_StringSeq_finalize(&copy);
}

TEST_F(StringSeqTest, ShrinkAndGrowShowsOldStringsAndCopiesDeeply) {
    fill({"a", "b", "c"});
    // Lowering the length does not release the strings beyond it: "c" is still in slot 2 when the
    // length returns to 3.
    ASSERT_TRUE(DDS_StringSeq_set_length(&seq_, 1));
    ASSERT_TRUE(DDS_StringSeq_set_length(&seq_, 3));
    EXPECT_EQ(at(2), "c");
    DDS_StringSeq copy = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_StringSeq_copy(&copy, &seq_), &copy);
    EXPECT_NE(DDS_StringSeq_get(&copy, 0), DDS_StringSeq_get(&seq_, 0));
    EXPECT_TRUE(DDS_StringSeq_equals(&copy, &seq_));
    DDS_String_replace(DDS_StringSeq_get_reference(&copy, 1), "B");
    EXPECT_FALSE(DDS_StringSeq_equals(&copy, &seq_));
    DDS_StringSeq_finalize(&copy);
}

TEST_F(StringSeqTest, JoinWithDelimiter) {
    fill({"a", "b", "c"});
    char buffer[16];
    // The filler ensures that the "" seen after the failed call was written by that call.
    std::memset(buffer, 'z', sizeof buffer);
    // "a,b,c" takes 6 bytes with its terminator, yet the function asks for 7, so a buffer of
    // exactly the final size is refused.
    EXPECT_EQ(DDS_StringSeq_to_delimited_string(&seq_, buffer, 6, ','), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(log_.contains("insufficient space: need 7, have 6"));
    ASSERT_EQ(DDS_StringSeq_to_delimited_string(&seq_, buffer, 7, ','), DDS_RETCODE_OK);
    EXPECT_STREQ(buffer, "a,b,c");

    char *joined = nullptr;
    DDS_UnsignedLongLong size = 0;
    ASSERT_EQ(DDS_StringSeq_to_delimited_string_w_alloc(&seq_, &joined, &size, ';'), DDS_RETCODE_OK);
    EXPECT_STREQ(joined, "a;b;c");
    // The reported size is 8 although text and terminator fill only 6 bytes, so it must not be
    // read as string length plus one.
    EXPECT_EQ(size, 8u);
    DDS_String_free(joined);

    DDS_StringSeq empty = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_StringSeq_to_delimited_string(&empty, buffer, sizeof buffer, ','), DDS_RETCODE_OK);
    EXPECT_STREQ(buffer, "");

    char **slot = DDS_StringSeq_get_reference(&seq_, 1);
    DDS_String_free(*slot);
    *slot = nullptr;
    EXPECT_EQ(DDS_StringSeq_to_delimited_string(&seq_, buffer, sizeof buffer, ','), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(DDS_StringSeq_contains_null_strings(&seq_));
    // joined still holds the pointer freed above, so the null check shows that the failing call
    // resets it.
    EXPECT_EQ(DDS_StringSeq_to_delimited_string_w_alloc(&seq_, &joined, &size, ','), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(joined, nullptr);
}

TEST_F(StringSeqTest, SplitAtDelimiter) {
    ASSERT_EQ(DDS_StringSeq_from_delimited_string(&seq_, "one,two,three", ','), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&seq_), 3);
    EXPECT_EQ(at(2), "three");
    // A trailing delimiter adds one element beyond the core's token count.
    ASSERT_EQ(DDS_StringSeq_from_delimited_string(&seq_, "a,b,", ','), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_StringSeq_get_length(&seq_), 4);
    EXPECT_EQ(at(1), "b");
    EXPECT_EQ(at(2), "");
    // An empty text gives no elements rather than one empty element, and a null text is accepted
    // as well.
    ASSERT_EQ(DDS_StringSeq_from_delimited_string(&seq_, "", ','), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_StringSeq_get_length(&seq_), 0);
    ASSERT_EQ(DDS_StringSeq_from_delimited_string(&seq_, nullptr, ','), DDS_RETCODE_OK);
}

TEST_F(StringSeqTest, SplitIntoLoanedStringsNeverWritesPastThem) {
    // Room for 4 and 2 characters plus terminators, so "abcd,ef" just fits. With "a,efg" the first
    // string is already overwritten when the second, which would need 4 bytes, is refused.
    char *lent[2] = {DDS_String_alloc(4), DDS_String_alloc(2)};
    DDS_StringSeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&loaned, lent, 0, 2));
    ASSERT_EQ(DDS_StringSeq_from_delimited_string(&loaned, "abcd,ef", ','), DDS_RETCODE_OK);
    EXPECT_STREQ(lent[0], "abcd");
    EXPECT_STREQ(lent[1], "ef");
    EXPECT_EQ(DDS_StringSeq_from_delimited_string(&loaned, "a,efg", ','), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_STREQ(lent[0], "a");
    EXPECT_STREQ(lent[1], "ef");
    // Memory the heap cannot size is bounded by the text it holds.
    char stack[8] = "xyz";
    char *fixed[1] = {stack};
    DDS_StringSeq onStack = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_StringSeq_loan_contiguous(&onStack, fixed, 0, 1));
    // "toolong" and its terminator would exactly fill the 8 bytes of stack, but only the 3
    // characters of "xyz" count as room.
    EXPECT_EQ(DDS_StringSeq_from_delimited_string(&onStack, "toolong", ','), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_STREQ(stack, "xyz");
    ASSERT_EQ(DDS_StringSeq_from_delimited_string(&onStack, "ab", ','), DDS_RETCODE_OK);
    EXPECT_STREQ(stack, "ab");
    // Both loans end before the strings are freed, since the test, not the sequence, owns them.
    DDS_StringSeq_unloan(&onStack);
    DDS_StringSeq_unloan(&loaned);
    DDS_String_free(lent[0]);
    DDS_String_free(lent[1]);
}

TEST_F(StringSeqTest, FromStringArrayAndChecks) {
    fill({"keep"});
    // A null array of length 0 succeeds without clearing the sequence.
    EXPECT_TRUE(DDS_StringSeq_from_string_array(&seq_, nullptr, 0));
    EXPECT_EQ(at(0), "keep");
    const char *items[] = {"p", nullptr, ""};
    ASSERT_TRUE(DDS_StringSeq_from_string_array(&seq_, items, 3));
    EXPECT_EQ(at(0), "p");
    EXPECT_EQ(at(1), "<null>");
    EXPECT_TRUE(DDS_StringSeq_contains_null_strings(&seq_));
    EXPECT_TRUE(DDS_StringSeq_contains_empty_strings(&seq_));
    EXPECT_FALSE(DDS_StringSeq_contains_empty_strings(nullptr));
}

TEST_F(StringSeqTest, FromEnvironmentVariable) {
    fill({"unchanged"});
    // When neither source exists the result is NO_DATA, and the earlier contents survive.
    EXPECT_EQ(DDS_StringSeq_from_environment_variable_or_file(&seq_, "QOLV_TEST_NO_SUCH_VARIABLE",
                                                              "QOLV_TEST_NO_SUCH_VARIABLE", ',', ';'),
              DDS_RETCODE_NO_DATA);
    EXPECT_EQ(at(0), "unchanged");
    setenv("QOLV_TEST_PEERS", "udpv4://1.2.3.4,shmem://", 1);
    ASSERT_EQ(DDS_StringSeq_from_environment_variable_or_file(&seq_, "QOLV_TEST_PEERS", "QOLV_TEST_PEERS", ',', ';'),
              DDS_RETCODE_OK);
    // Unsetting before the length check keeps a failure there from leaving the variable set for
    // later tests.
    unsetenv("QOLV_TEST_PEERS");
    ASSERT_EQ(DDS_StringSeq_get_length(&seq_), 2);
    EXPECT_EQ(at(1), "shmem://");
}

TEST_F(StringSeqTest, MemoryManagerCopyAcceptsNullStrings) {
    fill({"a", "b"});
    char **slot = DDS_StringSeq_get_reference(&seq_, 1);
    DDS_String_free(*slot);
    *slot = nullptr;
    REDAInlineMemory *manager = REDAInlineMemory_new(0);
    DDS_StringSeq target = DDS_SEQUENCE_INITIALIZER;
    // Unlike DDS_StringSeq_copy, this copy carries a null element over as null, and no buffer is
    // spent on it.
    ASSERT_EQ(DDS_StringSeq_copy_w_memory_manager(&target, manager, &seq_), &target);
    EXPECT_STREQ(DDS_StringSeq_get(&target, 0), "a");
    EXPECT_EQ(DDS_StringSeq_get(&target, 1), nullptr);
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(manager), 2u);  // the array and "a"
    // The target has to give its buffers back before the manager is deleted.
    EXPECT_TRUE(DDS_StringSeq_unloan_and_finalize_w_memory_manager(&target));
    EXPECT_EQ(REDAInlineMemory_getLiveBufferCount(manager), 0u);
    EXPECT_TRUE(REDAInlineMemory_delete(manager));
}

}  // namespace

/*
 * Exercises the heap calls and the bounded string helpers. The heap tests allocate blocks, read
 * back what the heap records about them, and release them with the call that fits their kind.
 * Differences in the heap counters and the captured log show the effect of a mismatched release,
 * and an injected failure shows what a failed growth leaves behind. The string test works in one
 * buffer, so several of its steps depend on the text left by the step before.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

TEST(Heap, BlocksCarryKindSizeAndTypeNameAndAreZeroed) {
    qolvtest::HeapCheck check;
    void *p = nullptr;
    ASSERT_TRUE(
        ZUVOsapiHeap_reallocateMemoryInternal(&p, 24, -1, 0, 0, "t", ZUV_OSAPI_HEAP_KIND_STRUCTURE, "struct Foo"));
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(p), 24u);
    EXPECT_EQ(ZUVOsapiHeap_getBlockKind(p), ZUV_OSAPI_HEAP_KIND_STRUCTURE);
    EXPECT_STREQ(ZUVOsapiHeap_getBlockTypeName(p), "struct Foo");
    for (int i = 0; i < 24; ++i) EXPECT_EQ(static_cast<char *>(p)[i], 0);
    std::memset(p, 0x5a, 24);
    // Growing with the fourth argument set to 1 keeps the old contents. Bytes 23 and 24 sit on
    // either side of the old end: the first still holds the fill, the second must be zero.
    ASSERT_TRUE(ZUVOsapiHeap_reallocateMemoryInternal(&p, 48, -1, 1, 0, "t", ZUV_OSAPI_HEAP_KIND_STRUCTURE, nullptr));
    EXPECT_EQ(static_cast<unsigned char *>(p)[23], 0x5a);
    EXPECT_EQ(static_cast<unsigned char *>(p)[24], 0);
    ZUVOsapiHeap_freeStructure(p);
}

TEST(Heap, FreeAsWrongKindIsReportedAndNotFreed) {
    qolvtest::LogCapture log;
    char *s = nullptr;
    ASSERT_TRUE(ZUVOsapiHeap_allocateString(&s, 3));
    // The counters are compared as differences, so whatever they held before this test does not
    // matter.
    ZUVOsapiHeapStats before{};
    ZUVOsapiHeap_getStats(&before);
    ZUVOsapiHeap_free(s);  // plain memory release of a string block
    ZUVOsapiHeapStats after{};
    ZUVOsapiHeap_getStats(&after);
    EXPECT_EQ(after.kindMismatches, before.kindMismatches + 1);
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_TRUE(log.contains("string block (char) released as memory"));
    // The mismatched release left the block live, so it still has to be released as a string.
    ZUVOsapiHeap_freeString(s);
}

TEST(Heap, FailureHookFailsTheNthAllocationAndLeavesPointerUnchanged) {
    qolvtest::HeapCheck check;
    void *a = nullptr;
    void *b = nullptr;
    {
        // The hook fails only the second allocation from here: the first block is made, its growth
        // fails, and the malloc after that succeeds again.
        qolvtest::FailAllocation fail(2);
        ASSERT_TRUE(ZUVOsapiHeap_reallocateMemoryInternal(&a, 8, -1, 0, 0, "t", ZUV_OSAPI_HEAP_KIND_ARRAY, "int"));
        // A failed growth must leave the caller's pointer as it was, since the old block is still
        // live and is released through it below.
        void *keep = a;
        EXPECT_FALSE(ZUVOsapiHeap_reallocateMemoryInternal(&a, 64, -1, 1, 0, "t", ZUV_OSAPI_HEAP_KIND_ARRAY, "int"));
        EXPECT_EQ(a, keep);
        b = ZUVOsapiHeap_malloc(4);
        EXPECT_NE(b, nullptr);
    }
    ZUVOsapiHeap_freeArray(a);
    ZUVOsapiHeap_free(b);
}

TEST(Heap, CallocRefusesOverflowingSizes) {
    // The product does not fit in size_t, so the request must be refused.
    EXPECT_EQ(ZUVOsapiHeap_calloc(SIZE_MAX / 2, 4), nullptr);
    // Zero elements still give a real block, which has to be released.
    void *p = ZUVOsapiHeap_calloc(0, 4);
    EXPECT_NE(p, nullptr);
    ZUVOsapiHeap_free(p);
}

TEST(BoundedStrings, CopiesFailWhenTheTextDoesNotFit) {
    // The limit of 7 counts characters without the terminator, so the buffer needs 8 bytes.
    char buf[8];
    EXPECT_EQ(ZUVOsapiUtility_strcpy(buf, 7, "1234567"), buf);
    EXPECT_STREQ(buf, "1234567");
    EXPECT_EQ(ZUVOsapiUtility_strcpy(buf, 7, "12345678"), nullptr);
    // Even after a refused copy the buffer holds terminated text within the limit.
    EXPECT_EQ(std::strlen(buf), 7u);
    EXPECT_EQ(ZUVOsapiUtility_strcpy(buf, 7, "abc"), buf);
    EXPECT_EQ(ZUVOsapiUtility_strcat(buf, 7, "defg"), buf);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(ZUVOsapiUtility_strcat(buf, 7, "h"), nullptr);
    EXPECT_EQ(ZUVOsapiUtility_strncpy(buf, 7, "abcdef", 2), buf);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(ZUVOsapiUtility_snprintf(buf, 7, "%d", 1234567), 7);
    // Eight digits exceed the limit and give -1, whereas the C library's snprintf would return the
    // length it needed.
    EXPECT_EQ(ZUVOsapiUtility_snprintf(buf, 7, "%d", 12345678), -1);
}

}  // namespace

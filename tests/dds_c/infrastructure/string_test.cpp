/*
 * Checks how narrow and wide strings are allocated, replaced, appended, compared and freed, and
 * which heap block kind each gets. The tests mostly follow one member pointer through a chain of
 * calls, so each step depends on the block and text the previous one left. Failure paths run while
 * a FailAllocation object is in scope, and a LogCapture collects the messages they cause. Strings,
 * wide strings and plain memory are different block kinds, so each block goes back through its
 * matching free function.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/osapi.h"
#include "test_support.h"

namespace {

class StringTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test has its own heap check and must
    // release what it allocates.
    qolvtest::HeapCheck heap;
};

TEST_F(StringTest, AllocDupAndFreeUseStringBlocks) {
    // The argument counts characters without the terminator, hence at least 6 bytes for 5.
    char *s = DDS_String_alloc(5);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(ZUVOsapiHeap_getBlockSize(s), 6u);
    EXPECT_EQ(ZUVOsapiHeap_getBlockKind(s), ZUV_OSAPI_HEAP_KIND_STRING);
    EXPECT_STREQ(ZUVOsapiHeap_getBlockTypeName(s), "char");
    DDS_String_free(s);

    // An empty string still gets a block of its own, 1 byte for the terminator, whereas
    // duplicating null gives null.
    char *empty = DDS_String_dup("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(empty), 1u);
    DDS_String_free(empty);
    EXPECT_EQ(DDS_String_dup(nullptr), nullptr);
    DDS_String_free(nullptr);
}

// No heap fixture here: the refused free is the point of the test.
TEST(StringKinds, AStringFreedAsPlainMemoryIsReported) {
    qolvtest::LogCapture log;
    char *s = DDS_String_dup("abc");
    // This snapshot is taken while s is alive, so after the refused free and the one that works,
    // liveBlocks is exactly one lower.
    ZUVOsapiHeapStats before{};
    ZUVOsapiHeap_getStats(&before);
    DDS_Heap_free(s);
    ZUVOsapiHeapStats after{};
    ZUVOsapiHeap_getStats(&after);
    EXPECT_EQ(after.kindMismatches, before.kindMismatches + 1);
    EXPECT_TRUE(log.contains("released as memory"));
    EXPECT_STREQ(s, "abc");  // refused, still alive
    DDS_String_free(s);
    ZUVOsapiHeap_getStats(&after);
    EXPECT_EQ(after.liveBlocks, before.liveBlocks - 1);
}

TEST_F(StringTest, ExhaustionGivesNull) {
    qolvtest::FailAllocation fail(1);
    EXPECT_EQ(DDS_String_dup("abc"), nullptr);
}

TEST_F(StringTest, ReplaceResizesCopiesAndFrees) {
    char *member = DDS_String_dup("abc");
    EXPECT_STREQ(DDS_String_replace(&member, "de"), "de");
    EXPECT_STREQ(member, "de");
    EXPECT_STREQ(DDS_String_replace(&member, "a longer value"), "a longer value");
    // A source inside the member itself.
    EXPECT_STREQ(DDS_String_replace(&member, member + 2), "longer value");
    // A null source frees the member and sets it to null, so no separate free is needed before the
    // pointer is reused.
    EXPECT_EQ(DDS_String_replace(&member, nullptr), nullptr);
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(DDS_String_replace(nullptr, "x"), nullptr);

    EXPECT_STREQ(DDS_String_replace(&member, "new"), "new");  // null member allocates
    {
        qolvtest::FailAllocation fail(1);
        // The null result here means failure, not a cleared member: the old text stays and still
        // has to be freed.
        EXPECT_EQ(DDS_String_replace(&member, "much longer text"), nullptr);
    }
    EXPECT_STREQ(member, "new");
    DDS_String_free(member);
}

TEST_F(StringTest, ReplaceICopiesExactlyTheGivenLength) {
    char *member = nullptr;
    // The block is sized from the given length, 3 characters plus a terminator, not from the 6
    // characters of the source.
    EXPECT_STREQ(DDS_String_replaceI(&member, "abcdef", 3), "abc");
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(member), 4u);
    EXPECT_STREQ(DDS_String_replaceI(&member, "xy", 0), "");
    // A source inside the member that is shorter than the length.
    EXPECT_STREQ(DDS_String_replace(&member, "abcdef"), "abcdef");
    EXPECT_STREQ(DDS_String_replaceI(&member, member + 2, 6), "cdef");
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(member), 7u);
    // The source "cdef" ends after 4 characters, but the block has 6 + 1 = 7 bytes. Index 5 held
    // 'f' in the old text, so a zero there shows that the leftover was overwritten.
    EXPECT_EQ(member[5], '\0');
    EXPECT_EQ(DDS_String_replaceI(&member, nullptr, 3), nullptr);
    EXPECT_EQ(member, nullptr);
}

TEST_F(StringTest, AppendConcatenates) {
    char *member = nullptr;
    EXPECT_STREQ(DDS_String_append(&member, "x"), "x");
    EXPECT_STREQ(DDS_String_append(&member, "yz"), "xyz");
    char *before = member;
    // Appending "" or null returns the same pointer, so the block is not moved.
    EXPECT_EQ(DDS_String_append(&member, ""), before);
    EXPECT_EQ(DDS_String_append(&member, nullptr), before);
    EXPECT_STREQ(DDS_String_append(&member, member), "xyzxyz");
    {
        qolvtest::FailAllocation fail(1);
        // A failed append returns the unchanged member, unlike a failed replace, which returns
        // null. Callers cannot detect the failure by testing for null.
        EXPECT_STREQ(DDS_String_append(&member, "more"), "xyzxyz");
    }
    EXPECT_EQ(DDS_String_append(nullptr, "a"), nullptr);
    DDS_String_free(member);
}

// A string block the heap can recognize from the pointer alone (it cannot
// for the rare block whose header starts on the previous page).
char *heapStringWithKnownBlock(size_t length) {
    // Rejected blocks stay allocated during the search so that the heap cannot hand out the same
    // address again. After four rejections the fifth block is returned without a probe.
    char *spare[4] = {};
    char *s = DDS_String_alloc(length);
    for (int i = 0; i < 4 && ZUVOsapiHeap_probeBlockSize(s) == 0; ++i) {
        spare[i] = s;
        s = DDS_String_alloc(length);
    }
    for (char *p : spare) DDS_String_free(p);
    // Writes 3 bytes, so length must be at least 2.
    std::strcpy(s, "ab");
    return s;
}

TEST_F(StringTest, SafeReplaceCopiesInPlaceOnlyWhatFits) {
    // A heap block with spare room: a longer text still fits in place.
    char *member = heapStringWithKnownBlock(10);
    char *block = member;
    // The block has room for 10 characters, so these 8 fit in place although the current text has
    // only 2.
    DDS_String_safe_replace(&member, "abcdefgh", "owner", "name");
    EXPECT_EQ(member, block);
    EXPECT_STREQ(member, "abcdefgh");
    DDS_String_free(member);

    // A member pointing into memory it does not own: the text may only
    // grow within the current text's length; longer text gets a copy.
    char *storage = static_cast<char *>(DDS_Heap_calloc(1, 64));
    // An address 40 bytes into the block is not one the heap handed out, so the room is judged by
    // the text "abc" alone.
    char *inner = storage + 40;
    std::strcpy(inner, "abc");
    // "abc" and its terminator occupy offsets 40 to 43, so the guard bytes start right behind them
    // and run to the end of the block.
    std::memset(storage + 44, 'Z', 20);
    member = inner;
    DDS_String_safe_replace(&member, "xyz", "owner", "name");
    EXPECT_EQ(member, inner);
    EXPECT_STREQ(inner, "xyz");
    {
        qolvtest::LogCapture log;
        // The leak warning appears only when its level is set in this global mask, so the bit is
        // set just for the call and cleared again.
        DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
        DDS_String_safe_replace(&member, "a much longer text", "owner", "name");
        DDSLog_g_instrumentationMask &= ~static_cast<unsigned>(DDS_LOG_LEVEL_WARN);
        EXPECT_TRUE(log.contains("owner: potentially leaking name (4 bytes)"));
    }
    EXPECT_NE(member, inner);
    EXPECT_STREQ(member, "a much longer text");
    EXPECT_EQ(storage[44], 'Z');  // nothing written past the old text
    DDS_String_free(member);
    DDS_Heap_free(storage);
}

TEST_F(StringTest, SafeReplaceWithNullDropsTheMemberWithAWarning) {
    // The second pointer is needed because replacing with null drops the member without freeing
    // it.
    char *owned = DDS_String_dup("hello");
    char *member = owned;
    qolvtest::LogCapture log;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    DDS_String_safe_replace(&member, nullptr, "QosPolicy", "name");
    DDSLog_g_instrumentationMask &= ~static_cast<unsigned>(DDS_LOG_LEVEL_WARN);
    EXPECT_EQ(member, nullptr);
    auto msgs = log.messages();
    ASSERT_EQ(msgs.size(), 1u);
    // 6 bytes are the 5 characters of "hello" plus the terminator.
    EXPECT_EQ(msgs[0].text, "QosPolicy: potentially leaking name (6 bytes)\n");
    EXPECT_EQ(msgs[0].level, static_cast<unsigned>(DDS_LOG_LEVEL_WARN));
    EXPECT_STREQ(owned, "hello");  // not freed
    DDS_String_free(owned);

    // Quiet when warnings are off; a null member receives a copy.
    log.clear();
    member = nullptr;
    DDS_String_safe_replace(&member, "copy", "o", "m");
    EXPECT_STREQ(member, "copy");
    char *copy = member;
    DDS_String_safe_replace(&member, nullptr, "o", "m");
    EXPECT_EQ(log.size(), 0u);
    DDS_String_free(copy);
}

TEST_F(StringTest, AllocIfNecessary) {
    qolvtest::LogCapture log;
    char *member = nullptr;
    EXPECT_TRUE(DDS_String_alloc_if_necessary(&member, 8, "caller", "name"));
    ASSERT_NE(member, nullptr);
    char *kept = member;
    // A member that is already set is kept whatever size is asked for: the block made for 8
    // characters does not grow to 100. A true result therefore does not promise that much room.
    EXPECT_TRUE(DDS_String_alloc_if_necessary(&member, 100, "caller", "name"));
    EXPECT_EQ(member, kept);
    DDS_String_free(member);
    member = nullptr;
    {
        qolvtest::FailAllocation fail(1);
        EXPECT_FALSE(DDS_String_alloc_if_necessary(&member, 8, "caller", "topic name"));
    }
    auto msgs = log.messages();
    // One message in total: the two successful calls above logged nothing.
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].method, "caller");
    EXPECT_NE(msgs[0].text.find("topic name"), std::string::npos);
}

TEST_F(StringTest, Equals) {
    EXPECT_TRUE(DDS_String_equals(nullptr, nullptr));
    // Null equals only null; an empty string is a different value.
    EXPECT_FALSE(DDS_String_equals("", nullptr));
    EXPECT_FALSE(DDS_String_equals(nullptr, ""));
    EXPECT_TRUE(DDS_String_equals("abc", "abc"));
    EXPECT_FALSE(DDS_String_equals("abc", "abd"));
}

// Copies the units up to the terminator into a type that GoogleTest can compare, so w must not be
// null.
std::u16string units(const DDS_Wchar *w) { return std::u16string(reinterpret_cast<const char16_t *>(w)); }

TEST_F(StringTest, WideStringsAreArraysOfUnits) {
    DDS_Wchar *w = DDS_Wstring_dup_and_widen("ab\xe9");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ZUVOsapiHeap_getBlockKind(w), ZUV_OSAPI_HEAP_KIND_ARRAY);
    EXPECT_STREQ(ZUVOsapiHeap_getBlockTypeName(w), "DDS_Wchar");
    EXPECT_EQ(DDS_Wstring_length(w), 3u);
    // 0xe9 as a signed char is -23, which is 0xffe9 in 16 bits.
    EXPECT_EQ(w[2], 0xffe9);  // sign-extended octet
    DDS_Wchar *copy = DDS_Wstring_dup(w);
    EXPECT_EQ(units(copy), units(w));
    EXPECT_EQ(DDS_Wstring_cmp(copy, w), 0);
    DDS_Wstring_free(copy);

    DDS_Wchar *room = DDS_Wstring_alloc(3);
    ASSERT_NE(room, nullptr);
    // 3 units plus a terminator at 2 bytes each make 8 bytes.
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(room), 8u);
    EXPECT_EQ(DDS_Wstring_copy(room, w), room);
    EXPECT_EQ(units(room), units(w));
    EXPECT_EQ(DDS_Wstring_copy_and_widen(room, "xyz"), room);
    EXPECT_EQ(units(room), u"xyz");
    DDS_Wstring_free(room);
    DDS_Wstring_free(w);
    // Adding the terminator would wrap a 32-bit count to 0, so the request must give null rather
    // than a tiny block.
    EXPECT_EQ(DDS_Wstring_alloc(0xffffffffu), nullptr);
}

TEST_F(StringTest, WideArgumentErrorsAreLogged) {
    qolvtest::LogCapture log;
    DDS_Wchar buf[4] = {};
    // Null arguments give 0 or null, and the message names the parameter. The log is not cleared
    // between the checks, so each one looks for a different text.
    EXPECT_EQ(DDS_Wstring_length(nullptr), 0u);
    EXPECT_TRUE(log.contains("string"));
    EXPECT_EQ(DDS_Wstring_copy(nullptr, buf), nullptr);
    EXPECT_TRUE(log.contains("dst"));
    EXPECT_EQ(DDS_Wstring_copy_and_widen(buf, nullptr), nullptr);
    EXPECT_TRUE(log.contains("src"));
    EXPECT_EQ(DDS_Wstring_replace(nullptr, buf), nullptr);
    EXPECT_TRUE(log.contains("string_ptr"));
    EXPECT_EQ(DDS_Wstring_dup(nullptr), nullptr);
    EXPECT_EQ(DDS_Wstring_dup_and_widen(nullptr), nullptr);
    {
        qolvtest::FailAllocation fail(1);
        EXPECT_EQ(DDS_Wstring_dup_and_widen("abc"), nullptr);
    }
    EXPECT_TRUE(log.contains("allocating string"));
}

TEST_F(StringTest, WideReplace) {
    DDS_Wchar *member = nullptr;
    DDS_Wchar *abc = DDS_Wstring_dup_and_widen("abc");
    DDS_Wchar *longer = DDS_Wstring_dup_and_widen("abcdefgh");
    EXPECT_EQ(units(DDS_Wstring_replace(&member, abc)), u"abc");
    EXPECT_EQ(units(DDS_Wstring_replace(&member, longer)), u"abcdefgh");
    // The source lies inside the member being replaced; skipping 5 units of "abcdefgh" leaves
    // "fgh".
    EXPECT_EQ(units(DDS_Wstring_replace(&member, member + 5)), u"fgh");
    EXPECT_EQ(DDS_Wstring_replace(&member, nullptr), nullptr);
    EXPECT_EQ(member, nullptr);
    DDS_Wstring_free(abc);
    DDS_Wstring_free(longer);
}

// A source in the member's own block but past its terminator (the block
// may move when it is resized, so the source must be read first).
TEST_F(StringTest, SourcePastTheTerminatorOfTheMembersBlock) {
    // Cutting at index 2 leaves the text "ab" with "defghijklmnop" behind it in the same block.
    // Each later cut does the same to the new text: "de" with "ghijklmnop", then "gh" with
    // "jklmnop", which append joins to "ghjklmnop".
    char *member = DDS_String_dup("ab_defghijklmnop");
    member[2] = '\0';
    EXPECT_STREQ(DDS_String_replace(&member, member + 3), "defghijklmnop");
    member[2] = '\0';
    EXPECT_STREQ(DDS_String_replaceI(&member, member + 3, 20), "ghijklmnop");
    member[2] = '\0';
    EXPECT_STREQ(DDS_String_append(&member, member + 3), "ghjklmnop");
    DDS_String_free(member);

    DDS_Wchar *wide = DDS_Wstring_dup_and_widen("ab_defghijklmnop");
    wide[2] = 0;
    EXPECT_EQ(units(DDS_Wstring_replace(&wide, wide + 3)), u"defghijklmnop");
    DDS_Wstring_free(wide);
}

TEST_F(StringTest, WideCompare) {
    // When one string is a prefix of the other the result is positive in both directions, so the
    // comparison is fit for testing equality but not for sorting.
    struct Case {
        const char *left, *right;
        int sign;
    } cases[] = {
        {"ab", "abc", 1}, {"abc", "ab", 1}, {"abc", "abd", -1}, {"bbc", "abc", 1}, {"abc", "abc", 0}, {"", "", 0},
    };
    for (const Case &c : cases) {
        DDS_Wchar *l = DDS_Wstring_dup_and_widen(c.left);
        DDS_Wchar *r = DDS_Wstring_dup_and_widen(c.right);
        DDS_Long result = DDS_Wstring_cmp(l, r);
        // Reduces the result to -1, 0 or 1, because only its sign is checked.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.left << " vs " << c.right;
        DDS_Wstring_free(l);
        DDS_Wstring_free(r);
    }
}

TEST_F(StringTest, HeapWrappersGivePlainMemory) {
    void *p = DDS_Heap_malloc(16);
    void *q = DDS_Heap_calloc(4, 8);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(ZUVOsapiHeap_getBlockKind(p), ZUV_OSAPI_HEAP_KIND_MEMORY);
    // 4 elements of 8 bytes give 32, with nothing added for a terminator as in the string blocks.
    EXPECT_EQ(ZUVOsapiHeap_getBlockSize(q), 32u);
    DDS_Heap_free(p);
    DDS_Heap_free(q);
}

}  // namespace

/*
 * Exercises the string helpers on literal inputs, from comparison and tokens to number conversion,
 * globbing and name suggestions, and then removal from the inline list. The tests share no state
 * and can run in any order. Return conventions differ: conversions and glob matches give nonzero
 * for success, while fnmatch and the compare functions give 0 for a match. Only the token and list
 * tests depend on the order of their calls, as each call there works on what the one before left.
 */
#include <gtest/gtest.h>

#include "qolvcore/reda_string.h"

namespace {

TEST(RedaString, CompareAndCaseBlindCompare) {
    EXPECT_EQ(REDAString_compare("abc", "abc"), 0);
    EXPECT_LT(REDAString_compare("abc", "abd"), 0);
    // Null is accepted and sorts before a text; two nulls are equal.
    EXPECT_LT(REDAString_compare(nullptr, "a"), 0);
    EXPECT_EQ(REDAString_compare(nullptr, nullptr), 0);
    EXPECT_EQ(REDAString_iCompare("HeLLo", "hello"), 0);
    EXPECT_NE(REDAString_iCompare("hello", "hell"), 0);
    // Covers the whole alphabet, while the underscore and the digits must pass through the folding
    // unchanged.
    EXPECT_EQ(REDAString_iCompare("ABCDEFGHIJKLMNOPQRSTUVWXYZ_09", "abcdefghijklmnopqrstuvwxyz_09"), 0);
    EXPECT_LT(REDAString_iCompare("Apple", "banana"), 0);
    EXPECT_GT(REDAString_iCompare("Z", "["), 0);  // ordered as 'z', after '['
    // Octets beyond ASCII are compared as they are.
    EXPECT_NE(REDAString_iCompare("\xC9t\xE9", "\xE9t\xE9"), 0);
    // The result points into the searched text, so it keeps that text's capitals.
    EXPECT_STREQ(REDAString_iFindSubString("The Quick", "quick"), "Quick");
}

TEST(RedaString, TokensCountEmptyOnes) {
    size_t len = 0;
    // The token starts at the pointer passed in; the call writes its length and returns the start
    // of the next one, or null after the last. For "a,,bc" the lengths are 1, 0 and 2.
    const char *rest = REDAString_getToken(&len, "a,,bc", ',');
    EXPECT_EQ(len, 1u);
    rest = REDAString_getToken(&len, rest, ',');
    EXPECT_EQ(len, 0u);
    rest = REDAString_getToken(&len, rest, ',');
    EXPECT_EQ(len, 2u);
    EXPECT_EQ(rest, nullptr);
    EXPECT_EQ(REDAString_getTokenCount("a,,bc", ','), 3);
    // A trailing separator opens one more, empty token, but an empty text has no token at all.
    EXPECT_EQ(REDAString_getTokenCount("a,", ','), 2);
    EXPECT_EQ(REDAString_getTokenCount("", ','), 0);
}

TEST(RedaString, WholeTextNumberConversions) {
    struct Row {
        const char *text;
        bool ok;
        int64_t value;
    };
    // The whole text must be a number: blanks around it and a 0x prefix are accepted, a trailing
    // letter is not. 2147483648 is one above the int32_t range and is refused rather than wrapped.
    const Row rows[] = {
        {"42", true, 42},  {"-7", true, -7}, {"0x1F", true, 31},       {" 5 ", true, 5},
        {"12a", false, 0}, {"", false, 0},   {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
    };
    for (const Row &r : rows) {
        int32_t v = 0;
        EXPECT_EQ(REDAString_strToLong(r.text, &v) != 0, r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    uint32_t u = 0;
    EXPECT_TRUE(REDAString_strToUnsignedLong("4294967295", &u));
    EXPECT_EQ(u, 4294967295u);
    // The C function strtoul would accept "-1" and wrap it to a large value; this conversion must
    // not.
    EXPECT_FALSE(REDAString_strToUnsignedLong("-1", &u));
    EXPECT_FALSE(REDAString_strToUnsignedLong("4294967296", &u));
    int64_t ll = 0;
    EXPECT_TRUE(REDAString_strToLongLong("-9223372036854775808", &ll));
    EXPECT_EQ(ll, INT64_MIN);
    EXPECT_FALSE(REDAString_strToLongLong("9223372036854775808", &ll));
}

TEST(RedaString, GlobMatchingOverExpressionLists) {
    // The blank after the comma is not part of the second expression, or "bar" would not match
    // below.
    EXPECT_TRUE(REDAString_hasMatchingElement("foo*, bar", ',', "foobar"));
    EXPECT_TRUE(REDAString_hasMatchingElement("foo*, bar", ',', "bar"));
    EXPECT_FALSE(REDAString_hasMatchingElement("foo*, bar", ',', "baz"));
    EXPECT_TRUE(REDAString_globMatch("a?c", "abc"));
    EXPECT_TRUE(REDAString_globMatch("[a-c]x", "bx"));
    EXPECT_FALSE(REDAString_globMatch("[!a-c]x", "bx"));
    EXPECT_TRUE(REDAString_globMatch("*", ""));
}

TEST(RedaString, ValidateNameSuggestsTheClosest) {
    // The list has no count, so the null entry marks its end.
    const char *const names[] = {"dds.transport", "dds.participant", nullptr};
    int closest = -1, distance = -1;
    EXPECT_TRUE(REDAString_validateName("dds.participant", names, &closest, &distance));
    EXPECT_EQ(closest, 1);
    // One letter is missing, so the distance is 1 and closest is the index of the full name.
    EXPECT_FALSE(REDAString_validateName("dds.partcipant", names, &closest, &distance));
    EXPECT_EQ(closest, 1);
    EXPECT_EQ(distance, 1);
}

}  // namespace

#include "qolvcore/osapi.h"
#include "qolvcore/reda_inline_list.h"

namespace {

TEST(RedaString, FnmatchAndDuplicate) {
    // Follows the POSIX fnmatch convention: 0 is a match. A null pattern counts as no match.
    EXPECT_EQ(REDAString_fnmatch("Sq*", "Square", 0), 0);
    EXPECT_NE(REDAString_fnmatch("Sq*", "Circle", 0), 0);
    EXPECT_EQ(REDAString_fnmatch("[CS]*", "Circle", 0), 0);
    EXPECT_NE(REDAString_fnmatch(nullptr, "x", 0), 0);
    char *copy = REDAString_duplicate("text");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "text");
    // The duplicate is the caller's and goes back through the matching heap call.
    ZUVOsapiHeap_freeString(copy);
    EXPECT_EQ(REDAString_duplicate(nullptr), nullptr);
}

TEST(RedaInlineList, RemovalKeepsCountAndCursorRight) {
    REDAInlineList list = REDA_INLINE_LIST_INITIALIZER;
    REDAInlineListNode a{}, b{}, c{};
    EXPECT_TRUE(REDAInlineList_addNodeToBack(&list, &b));
    EXPECT_TRUE(REDAInlineList_addNodeToBack(&list, &c));
    EXPECT_TRUE(REDAInlineList_addNodeToFront(&list, &a));
    EXPECT_FALSE(REDAInlineList_addNodeToBack(&list, &a));  // already in
    EXPECT_EQ(REDAInlineList_getSize(&list), 3);
    // The cursor is put on the node about to be removed; removal must move it on to the successor,
    // or a walk in progress would stand on an unlinked node.
    list.cursor = &b;
    EXPECT_TRUE(REDAInlineList_removeNode(&list, &b));
    EXPECT_EQ(list.cursor, &c);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.prev, &a);
    // Refused because the first removal also ended the node's membership, so the count is not
    // lowered twice.
    EXPECT_FALSE(REDAInlineList_removeNode(&list, &b));
    EXPECT_TRUE(REDAInlineList_removeNode(&list, &c));
    EXPECT_EQ(REDAInlineList_getLast(&list), &a);
    EXPECT_TRUE(REDAInlineList_removeNode(&list, &a));
    EXPECT_EQ(REDAInlineList_getFirst(&list), nullptr);
    EXPECT_EQ(REDAInlineList_getSize(&list), 0);
}

}  // namespace

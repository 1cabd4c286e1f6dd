// The JSON parser: the tree it builds and the texts it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qolvcore/json.h"

namespace {

// Owns the tree a parse returns. root is null for a refused text, and the destructor hands it to
// ZUVJSONNode_delete even then. A copy would delete the same root twice, so keep each Tree in one
// place.
struct Tree {
    // Measures up to the first zero octet, so a text that holds one, or has no terminator, needs
    // the constructor with a length.
    explicit Tree(const char *text) : Tree(text, std::strlen(text)) {}
    Tree(const char *text, size_t length) : root(ZUVJSONParser_parse_ex(text, length)) {}
    ~Tree() { ZUVJSONNode_delete(root); }
    ZUVJSONNode *root;
};

TEST(JsonParser, ObjectsKeepMembersInOrderWithTheirValues) {
    Tree t(R"( {"default": {"rtps": 7400, "host": -1}, "mappings": [1, 2.5, "x\u00e9\n", true, null], "e": {}} )");
    ASSERT_NE(t.root, nullptr);
    ASSERT_EQ(ZUVJSONNode_getKind(t.root), ZUV_JSON_NODE_OBJECT);
    ASSERT_EQ(ZUVJSONNode_getChildCount(t.root), 3);
    EXPECT_STREQ(ZUVJSONNode_getName(ZUVJSONNode_getChild(t.root, 1)), "mappings");

    int64_t v = 0;
    const ZUVJSONNode *def = ZUVJSONNode_getMember(t.root, "default");
    ASSERT_TRUE(ZUVJSONNode_getInteger(ZUVJSONNode_getMember(def, "rtps"), &v));
    EXPECT_EQ(v, 7400);
    ASSERT_TRUE(ZUVJSONNode_getInteger(ZUVJSONNode_getMember(def, "host"), &v));
    EXPECT_EQ(v, -1);
    EXPECT_EQ(ZUVJSONNode_getMember(def, "public"), nullptr);

    const ZUVJSONNode *array = ZUVJSONNode_getMember(t.root, "mappings");
    ASSERT_EQ(ZUVJSONNode_getChildCount(array), 5);
    EXPECT_EQ(ZUVJSONNode_getName(ZUVJSONNode_getChild(array, 0)), nullptr);
    EXPECT_FALSE(ZUVJSONNode_getInteger(ZUVJSONNode_getChild(array, 1), &v)) << "2.5 is not an integer";
    double real = 0;
    EXPECT_TRUE(ZUVJSONNode_getReal(ZUVJSONNode_getChild(array, 1), &real));
    EXPECT_DOUBLE_EQ(real, 2.5);
    EXPECT_STREQ(ZUVJSONNode_getString(ZUVJSONNode_getChild(array, 2)), "x\xc3\xa9\n");
    int b = 0;
    EXPECT_TRUE(ZUVJSONNode_getBoolean(ZUVJSONNode_getChild(array, 3), &b));
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ZUVJSONNode_getKind(ZUVJSONNode_getChild(array, 4)), ZUV_JSON_NODE_NULL);
    EXPECT_EQ(ZUVJSONNode_getChildCount(ZUVJSONNode_getMember(t.root, "e")), 0);
}

// Brackets, commas and escaped quotes inside strings are text; empty
// containers have no children; a string's length counts a "\u0000".
TEST(JsonParser, CountsChildrenOfNestedContainersWhateverTheirStringsHold) {
    // The members are a, b, n"[ and z. Counting raw commas would go wrong: b's text has five of
    // them, but only two separate its own elements, which gives three children.
    Tree t(R"({"a":"[,]\"{","b":[[1,2],[],{"c":",","d":[[]]}],"n\"[":0,"z":"\u0000x"})");
    ASSERT_NE(t.root, nullptr);
    ASSERT_EQ(ZUVJSONNode_getChildCount(t.root), 4);
    EXPECT_STREQ(ZUVJSONNode_getString(ZUVJSONNode_getMember(t.root, "a")), "[,]\"{");
    const ZUVJSONNode *b = ZUVJSONNode_getMember(t.root, "b");
    ASSERT_EQ(ZUVJSONNode_getChildCount(b), 3);
    EXPECT_EQ(ZUVJSONNode_getChildCount(ZUVJSONNode_getChild(b, 0)), 2);
    EXPECT_EQ(ZUVJSONNode_getChildCount(ZUVJSONNode_getChild(b, 1)), 0);
    const ZUVJSONNode *inner = ZUVJSONNode_getChild(b, 2);
    ASSERT_EQ(ZUVJSONNode_getChildCount(inner), 2);
    EXPECT_STREQ(ZUVJSONNode_getString(ZUVJSONNode_getMember(inner, "c")), ",");
    const ZUVJSONNode *d = ZUVJSONNode_getMember(inner, "d");
    ASSERT_EQ(ZUVJSONNode_getChildCount(d), 1);
    EXPECT_EQ(ZUVJSONNode_getChildCount(ZUVJSONNode_getChild(d, 0)), 0);
    // Starts at -1 so that the expected 0 can only come from the call.
    int64_t v = -1;
    EXPECT_TRUE(ZUVJSONNode_getInteger(ZUVJSONNode_getMember(t.root, "n\"["), &v));
    EXPECT_EQ(v, 0);
    const ZUVJSONNode *z = ZUVJSONNode_getMember(t.root, "z");
    EXPECT_EQ(ZUVJSONNode_getStringLength(z), 2u);
    // Three octets are compared, the zero, the x and the terminator, since EXPECT_STREQ would stop
    // at the first.
    EXPECT_EQ(std::memcmp(ZUVJSONNode_getString(z), "\0x", 3), 0);
    EXPECT_EQ(ZUVJSONNode_getStringLength(ZUVJSONNode_getMember(t.root, "b")), 0u) << "not a string";

    // A large array: every element, in order.
    std::string big = "[";
    // A comma goes before every element but the first; the text grows to 588891 octets.
    for (int i = 0; i < 100000; ++i) big += (i != 0 ? "," : "") + std::to_string(i);
    Tree many((big + "]").c_str());
    ASSERT_EQ(ZUVJSONNode_getChildCount(many.root), 100000);
    ASSERT_TRUE(ZUVJSONNode_getInteger(ZUVJSONNode_getChild(many.root, 99999), &v));
    EXPECT_EQ(v, 99999);
}

TEST(JsonParser, RefusesMalformedText) {
    const char *bad[] = {"",
                         "{",
                         "{\"a\" 1}",
                         "[1,]",
                         "[1 2]",
                         "[[1],",
                         "{\"a\":[1,2}",
                         "[\"a]\"",
                         "[1]]",
                         "{\"a\":1,}",
                         "01",
                         "1.",
                         "-",
                         "\"unterminated",
                         "tru",
                         "{} {}",
                         "\"\\x\"",
                         "\"\\ud800\"",
                         "{a:1}",
                         "[1 2]",
                         "\"tab\there\"",
                         "99999999999999999999x"};
    for (const char *text : bad) {
        Tree t(text);
        EXPECT_EQ(t.root, nullptr) << text;
    }
}

TEST(JsonParser, LargeIntegersBecomeRealsAndDeepNestingIsRefused) {
    // Twenty nines exceed the largest int64_t, about 9.2e18, so the number is kept as a real
    // instead of being refused.
    Tree big("99999999999999999999");
    ASSERT_NE(big.root, nullptr);
    EXPECT_EQ(ZUVJSONNode_getKind(big.root), ZUV_JSON_NODE_REAL);

    const std::string deepOk = std::string(ZUV_JSON_MAX_DEPTH - 1, '[') + std::string(ZUV_JSON_MAX_DEPTH - 1, ']');
    Tree ok(deepOk.c_str());
    EXPECT_NE(ok.root, nullptr);
    // The brackets balance, so depth alone can be the reason for the refusal.
    const std::string tooDeep = std::string(100000, '[') + std::string(100000, ']');
    Tree refused(tooDeep.c_str());
    EXPECT_EQ(refused.root, nullptr);
}

TEST(JsonParser, ReadsExactlyItsLength) {
    // The bytes past the length are never part of the text.
    const char text[] = "{\"sh\":7}xyz";
    // The first eight octets are {"sh":7}, a complete object.
    Tree cut(text, 8);
    ASSERT_NE(cut.root, nullptr);
    int64_t v = 0;
    EXPECT_TRUE(ZUVJSONNode_getInteger(ZUVJSONNode_getMember(cut.root, "sh"), &v));
    EXPECT_EQ(v, 7);
    // sizeof counts the terminator, so one is taken off; xyz now follows the object and makes the
    // text invalid.
    Tree whole(text, sizeof text - 1);
    EXPECT_EQ(whole.root, nullptr);
    // Cut inside a literal, a string, an escape or a number: nothing is read beyond.
    const struct {
        const char *text;
        size_t length;
    } cuts[] = {{"true", 3}, {"\"ab\"", 3}, {"\"\\u0041\"", 5}, {"[1,2]", 4}, {"nul", 3}};
    for (const auto &c : cuts) {
        // With no terminator after the copy, a parser that waited for a zero octet would run past
        // the allocation, where a memory checker can see it.
        std::vector<char> copy(c.text, c.text + c.length);  // exactly length bytes on the heap
        Tree t(copy.data(), copy.size());
        EXPECT_EQ(t.root, nullptr) << c.text;
    }
    // The zero octet lies within the length and counts as text, so this is not read as a plain 1.
    const char withZero[] = {'1', '\0', '2'};
    Tree zero(withZero, sizeof withZero);
    EXPECT_EQ(zero.root, nullptr);
}

}  // namespace

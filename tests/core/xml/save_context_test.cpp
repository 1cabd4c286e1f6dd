/*
 * Checks the context that collects saved XML text in its three modes: writing into a caller's
 * buffer, only counting when there is no buffer, and growing a buffer of its own. Each test
 * initializes a context, sends formatted text, indentation or comment delimiters through it, and
 * reads back the text, the length and the error flag.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

TEST(XmlSaveContext, WritesIndentedTextIntoACallerBuffer) {
    char buf[64];
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initialize(&ctx, buf, sizeof buf);
    ctx.depth = 2;
    ZUVXMLSaveContext_indent(&ctx);
    ZUVXMLSaveContext_freeform(&ctx, "<%s>%d</%s>\n", "sec", 5, "sec");
    // Depth 2 gives eight blanks, four for each level.
    EXPECT_STREQ(buf, "        <sec>5</sec>\n");
    EXPECT_EQ(ctx.outputStringLength, std::strlen(buf));
    EXPECT_EQ(ctx.error, 0);
    ZUVXMLSaveContext_finalize(&ctx);
}

TEST(XmlSaveContext, CountsOnlyWithoutABuffer) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initialize(&ctx, nullptr, 0);
    ZUVXMLSaveContext_freeform(&ctx, "%s", "hello");
    ctx.depth = 1;
    ZUVXMLSaveContext_indent(&ctx);
    // Five characters of "hello" and four blanks for one level make 9; the terminator is not
    // counted.
    EXPECT_EQ(ctx.outputStringLength, 9u);
    EXPECT_EQ(ctx.error, 0);
}

TEST(XmlSaveContext, OverflowSetsTheErrorFlagAndStopsWriting) {
    // Room for five characters and the terminator, so "12345" just fits and one more character
    // does not.
    char buf[6];
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initialize(&ctx, buf, sizeof buf);
    ZUVXMLSaveContext_freeform(&ctx, "%s", "12345");
    EXPECT_EQ(ctx.error, 0);
    ZUVXMLSaveContext_freeform(&ctx, "%s", "6");
    EXPECT_NE(ctx.error, 0);
    EXPECT_STREQ(buf, "12345");
    // After the overflow the length stays at 5, the text that was really written.
    ZUVXMLSaveContext_freeform(&ctx, "%s", "");
    EXPECT_EQ(ctx.outputStringLength, 5u);
}

TEST(XmlSaveContext, OwnedOutputGrows) {
    qolvtest::HeapCheck check;
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    for (int i = 0; i < 200; ++i) ZUVXMLSaveContext_freeform(&ctx, "<e>%03d</e>", i);
    EXPECT_EQ(ctx.error, 0);
    // Each piece is 3 + 3 + 4 = 10 characters, since %03d pads to three digits. The last piece
    // therefore starts at 1990.
    EXPECT_EQ(std::strlen(ZUVXMLSaveContext_getOutput(&ctx)), 200u * 10u);
    EXPECT_EQ(std::strncmp(ZUVXMLSaveContext_getOutput(&ctx) + 10 * 199, "<e>199</e>", 10), 0);
    ZUVXMLSaveContext_finalize(&ctx);
}

// Text inside a comment never holds "--" (split across calls included)
// nor ends in '-' before the closing delimiter; nested comments write one
// pair of delimiters; counting gives the same length as writing.
TEST(XmlSaveContext, CommentsStayWellFormed) {
    // One sequence serves both contexts, so the two lengths can be compared directly.
    auto write = [](ZUVXMLSaveContext *ctx) {
        ZUVXMLSaveContext_freeform(ctx, "a--b\n");
        ZUVXMLSaveContext_openComment(ctx);
        ZUVXMLSaveContext_freeform(ctx, "x--y-");
        ZUVXMLSaveContext_openComment(ctx);
        ZUVXMLSaveContext_freeform(ctx, "-z<!---->");
        ZUVXMLSaveContext_closeComment(ctx);
        ZUVXMLSaveContext_freeform(ctx, "end-");
        ZUVXMLSaveContext_closeComment(ctx);
        ZUVXMLSaveContext_closeComment(ctx);  // unbalanced close: ignored
        ZUVXMLSaveContext_freeform(ctx, "c--d\n");
    };
    char buf[128];
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initialize(&ctx, buf, sizeof buf);
    write(&ctx);
    EXPECT_EQ(ctx.error, 0);
    // A blank parts each pair of dashes inside the comment, also where "y-" and "-z" come from
    // different calls. The line break before the closing delimiter keeps the dash of "end-" away
    // from it. Outside the comment, "a--b" and "c--d" stay as they are.
    EXPECT_STREQ(buf, "a--b\n<!--\nx- -y- -z<!- - - ->end-\n-->\nc--d\n");
    EXPECT_EQ(ctx.commentDepth, 0);

    ZUVXMLSaveContext counter;
    ZUVXMLSaveContext_initialize(&counter, nullptr, 0);
    write(&counter);
    EXPECT_EQ(counter.outputStringLength, std::strlen(buf));
}

}  // namespace

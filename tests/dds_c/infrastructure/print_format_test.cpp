/*
 * Builds print format records of the default, XML and JSON kinds and checks their literals, flags
 * and callbacks, then runs the callbacks and compares the text they write. A record is made by
 * formatOf, and its function pointers are called C style with the record itself as first argument.
 * The output goes to a save context that render sets up, reads and finalizes around the given
 * lambda. Bad kinds and null arguments are tried too, with the log captured where a message is
 * expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

// Runs fn against a counting-free owned context and returns the text.
template <class Fn>
std::string render(Fn fn) {
    ZUVXMLSaveContext ctx = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    fn(&ctx);
    // The text is copied into a std::string before finalize, so what render returns does not
    // depend on the context still holding its buffer.
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

DDS_PrintFormat formatOf(DDS_PrintFormatKind kind) {
    DDS_PrintFormat f;
    // EXPECT is needed here because gtest's ASSERT macros only work in functions returning void. A
    // failed initialize is therefore reported, but the record is still returned to the caller.
    EXPECT_EQ(DDS_PrintFormat_initialize(&f, kind), DDS_RETCODE_OK);
    return f;
}

std::string escapedString(DDS_PrintFormatKind kind, const char *text) {
    DDS_PrintFormat f = formatOf(kind);
    return render([&](ZUVXMLSaveContext *ctx) { f.printEscapedString(&f, ctx, text); });
}

std::string escapedChar(DDS_PrintFormatKind kind, char c) {
    DDS_PrintFormat f = formatOf(kind);
    return render([&](ZUVXMLSaveContext *ctx) { f.printEscapedChar(&f, ctx, c); });
}

TEST(PrintFormat, PropertyDefaultGivesIndentedPlainText) {
    DDS_PrintFormatProperty p = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    DDS_PrintFormat f;
    ASSERT_EQ(DDS_PrintFormatProperty_to_print_format(&p, &f), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PrintFormat_is_valid(&f));
    EXPECT_EQ(f.indent, 1);
    EXPECT_STREQ(f.newline, "\n");
    EXPECT_STREQ(f.indentText, "   ");
    EXPECT_TRUE(f.enumeratorsByName);
    EXPECT_EQ(f.printTopLevelElement, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(f.printComplexTypeBeginning, DDS_PrintFormatDefault_printComplexTypeBeginning);
}

TEST(PrintFormat, LiteralsPerKind) {
    DDS_PrintFormat d = formatOf(DDS_PRINT_FORMAT_KIND_DEFAULT);
    DDS_PrintFormat x = formatOf(DDS_PRINT_FORMAT_KIND_XML);
    DDS_PrintFormat j = formatOf(DDS_PRINT_FORMAT_KIND_JSON);
    EXPECT_STREQ(d.unsetOptionalMemberText, "NULL");
    EXPECT_STREQ(x.longDoubleBeginning, "0x");
    EXPECT_STREQ(j.nanText, "\"NaN\"");
    EXPECT_STREQ(j.infinityText, "\"Infinity\"");
    EXPECT_STREQ(j.memberSeparator, ",");
    EXPECT_EQ(x.unionDiscriminatorMode, 2u);
    // Plain initialization leaves this flag false, while conversion from the default property in
    // the test above yields true, so the two ways of making a default record are not
    // interchangeable.
    EXPECT_EQ(d.printTopLevelElement, DDS_BOOLEAN_FALSE);
    EXPECT_EQ(j.printArrayBeginning, DDS_PrintFormatJSON_printArrayBeginning);
    EXPECT_EQ(x.printArrayBeginning, DDS_PrintFormatXML_printComplexTypeBeginning);
    EXPECT_EQ(j.printEscapedChar, DDS_PrintFormatDefault_printEscapedChar);
}

TEST(PrintFormat, BadKindIsRefusedAndLeavesAnInvalidRecord) {
    qolvtest::LogCapture log;
    DDS_PrintFormat f;
    EXPECT_EQ(DDS_PrintFormat_initialize(&f, DDS_PrintFormatKind(3)), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_FALSE(DDS_PrintFormat_is_valid(&f));
    // The refused call has still written to the record, so callers must go by the return code or
    // is_valid and not by single fields.
    EXPECT_EQ(f.indent, 3);
    EXPECT_TRUE(log.contains("formatKind"));
    EXPECT_EQ(DDS_PrintFormat_initialize(nullptr, DDS_PRINT_FORMAT_KIND_XML), DDS_RETCODE_BAD_PARAMETER);
    DDS_PrintFormatProperty p = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    p.kind = DDS_PrintFormatKind(7);
    // The same sort of bad kind is BAD_PARAMETER from initialize but plain ERROR from the property
    // conversion.
    EXPECT_EQ(DDS_PrintFormatProperty_to_print_format(&p, &f), DDS_RETCODE_ERROR);
    EXPECT_FALSE(DDS_PrintFormat_is_valid(nullptr));
}

TEST(PrintFormat, NewAndDelete) {
    qolvtest::HeapCheck heap;
    DDS_PrintFormat *f = DDS_PrintFormat_new(DDS_PRINT_FORMAT_KIND_JSON);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(DDS_PrintFormat_is_valid(f));
    DDS_PrintFormat_delete(f, DDS_PRINT_FORMAT_KIND_JSON);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_PrintFormat_new(DDS_PrintFormatKind(9)), nullptr);
    f = DDS_PrintFormat_new(DDS_PRINT_FORMAT_KIND_XML);
    DDS_PrintFormat_delete(f, DDS_PrintFormatKind(9));  // still freed
}

TEST(PrintFormat, Escaping) {
    struct Case {
        DDS_PrintFormatKind kind;
        std::string input;
        std::string expected;
    } cases[] = {
        {DDS_PRINT_FORMAT_KIND_XML, "a<&", "a&lt;&amp;"},
        {DDS_PRINT_FORMAT_KIND_JSON, "a<&", "a<&"},
        {DDS_PRINT_FORMAT_KIND_JSON, "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
        {DDS_PRINT_FORMAT_KIND_XML, "\xF0\x9F\x98\x80", "&#x1F600;"},
        {DDS_PRINT_FORMAT_KIND_JSON, "\xC3\xA9", "\\u00E9"},
        {DDS_PRINT_FORMAT_KIND_JSON,
         "\xFF"
         "b",
         "\\uFFFDb"},
        {DDS_PRINT_FORMAT_KIND_XML, "\xE2\x82", "&#xFFFD;&#xFFFD;"},
        {DDS_PRINT_FORMAT_KIND_JSON, "q\"\\\n", "q\\\"\\\\\\n"},
        {DDS_PRINT_FORMAT_KIND_DEFAULT, "line\nbreak\"", "line\nbreak\""},
    };
    // For U+1F600 the JSON pair comes from 0x1F600 - 0x10000 = 0xF600: the upper ten bits 0x3D
    // give D83D and the lower ten 0x200 give DE00, while XML writes one reference. Malformed input
    // yields one U+FFFD per bad byte, so the cut-off E2 82 gives two. The literal "\xFF" "b" is
    // split because a hex escape would otherwise swallow the b.
    for (const Case &c : cases) {
        EXPECT_EQ(escapedString(c.kind, c.input.c_str()), c.expected) << c.input;
    }
}

TEST(PrintFormat, CharactersThroughTheLookupTables) {
    // Single characters are looked up by byte value and not decoded as UTF-8, so 0x80 alone
    // becomes U+20AC. The cast may give a negative char, which the lookup has to treat as index
    // 128.
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_DEFAULT, char(0x80)), "\\u20AC");
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_JSON, char(0x80)), "\\u20AC");
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_XML, char(0x80)), "&#x20AC;");
    // The default kind escapes a tab given as a character, although its string callback above lets
    // a newline through unchanged.
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_DEFAULT, 9), "\\t");
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_XML, 9), "&#x0009;");
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_XML, '\''), "&apos;");
    EXPECT_EQ(escapedChar(DDS_PRINT_FORMAT_KIND_DEFAULT, 0x7F), "\x7F");
    EXPECT_STREQ(DDS_PrintFormatDefault_ANSI_UTF_LOOKUP[0x81], "\\u0081");
    EXPECT_STREQ(DDS_PrintFormatXML_ANSI_UTF_LOOKUP[0xE9], "&#x00E9;");
    DDS_PrintFormat f = formatOf(DDS_PRINT_FORMAT_KIND_XML);
    // The array has no terminator, so the count of 2 passed below is what ends the read.
    const DDS_Wchar w[] = {'a', 0x263A};
    EXPECT_EQ(render([&](ZUVXMLSaveContext *ctx) { f.printEscapedWString(&f, ctx, w, 2); }), "a&#x263A;");
}

TEST(PrintFormat, CallbackLayout) {
    DDS_PrintFormat d = formatOf(DDS_PRINT_FORMAT_KIND_DEFAULT);
    EXPECT_EQ(render([&](ZUVXMLSaveContext *c) {
                  d.printUnsetOptionalMemberBeginning(&d, c, "m", 1);
                  ZUVXMLSaveContext_freeform(c, "%s", d.unsetOptionalMemberText);
                  d.printUnsetOptionalMemberEnding(&d, c, "m", 1);
                  d.printComplexItemWithNameBeginning(&d, c, "x", 2, 0);
              }),
              "   m: NULL\n[x 2]: \n");
    DDS_PrintFormat x = formatOf(DDS_PRINT_FORMAT_KIND_XML);
    EXPECT_EQ(render([&](ZUVXMLSaveContext *c) {
                  x.printPrimitiveTypeBeginning(&x, c, "v", 1);
                  x.printPrimitiveTypeEnding(&x, c, "v", 1);
                  // XML writes nothing for an unset optional member: the expected text ends after
                  // the v element.
                  x.printUnsetOptionalMemberBeginning(&x, c, "m", 1);
              }),
              "   <v></v>\n");
    DDS_PrintFormat j = formatOf(DDS_PRINT_FORMAT_KIND_JSON);
    EXPECT_EQ(render([&](ZUVXMLSaveContext *c) {
                  j.printTopLevelArrayBeginning(&j, c, "a", 0);
                  j.printUnionDiscriminatorBeginning(&j, c, 0);
              }),
              "\"a\":[\n\"$discriminator\":");
}

}  // namespace

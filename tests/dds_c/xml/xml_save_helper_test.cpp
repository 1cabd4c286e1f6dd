/*
 * Checks the XML save helpers by comparing the exact text they write, indentation and line breaks
 * included. Single calls run as lambdas through saved(), which gives each one a fresh context,
 * while the tag and document tests drive one context by hand because several calls share its
 * depth. Depth is the state that links the calls: opening a container raises it, closing one
 * lowers it, and each level indents by four spaces. Many helpers also take a base value and write
 * nothing when the value equals it, so only differences reach the output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "dds_c/dds_c.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"
#include "xml/xml_save_helper.h"

namespace {

// Runs the writer on a fresh growing context at the given depth and
// returns what it wrote; checks the depth is back where it started.
std::string saved(const std::function<void(ZUVXMLSaveContext *)> &write, int depth = 0) {
    // The checks here are EXPECT, not ASSERT, because a fatal gtest assertion cannot be used in a
    // function that returns a value. The output is copied into a std::string before finalize, so
    // the result does not depend on the context's buffer.
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    ctx.depth = depth;
    write(&ctx);
    EXPECT_EQ(ctx.depth, depth);
    EXPECT_EQ(ctx.error, 0);
    std::string out = ZUVXMLSaveContext_getOutput(&ctx);
    ZUVXMLSaveContext_finalize(&ctx);
    return out;
}

TEST(XmlSaveTag, FlagsControlIndentLineBreakAndDepth) {
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    // Starting at depth 1 shows that indentation follows the context. The container opens at four
    // spaces and raises depth to 2, so the leaf gets eight. The leaf's open tag ends without a
    // line break and its close tag adds no indent, which keeps the value "v" on the same line. The
    // container close lowers depth first, so it lines up with its open tag.
    ctx.depth = 1;
    DDS_XMLHelper_save_tag("outer", DDS_XML_TAG_CONTAINER_OPEN, &ctx);
    EXPECT_EQ(ctx.depth, 2);
    DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_LEAF_OPEN, &ctx, "%s name=\"%s\"", "leaf", "x");
    ZUVXMLSaveContext_freeform(&ctx, "v");
    DDS_XMLHelper_save_tag("leaf", DDS_XML_TAG_LEAF_CLOSE, &ctx);
    DDS_XMLHelper_save_tag("outer", DDS_XML_TAG_CONTAINER_CLOSE, &ctx);
    EXPECT_EQ(ctx.depth, 1);
    EXPECT_STREQ(ZUVXMLSaveContext_getOutput(&ctx),
                 "    <outer>\n"
                 "        <leaf name=\"x\">v</leaf>\n"
                 "    </outer>\n");
    ZUVXMLSaveContext_finalize(&ctx);
}

TEST(XmlSaveScalars, SkipWhenEqualToTheBase) {
    // Declared first so that it is destroyed last, after the case table and the std::function
    // objects in it.
    qolvtest::HeapCheck heap;
    DDS_Boolean t = DDS_BOOLEAN_TRUE, f = DDS_BOOLEAN_FALSE;
    DDS_Long five = 5, minusTwo = -2, unlimited = DDS_LENGTH_UNLIMITED;
    // Too large for a signed 32-bit value: printed as signed it would come out as -294967296. In
    // the same way 65535 would become -1 as a signed 16-bit value.
    DDS_UnsignedLong big = 4000000000u;
    DDS_UnsignedShort us = 65535;
    DDS_Short s = -7;
    int i = 3;
    // Each case pairs one call with its full output at depth 0. A null base means there is nothing
    // to compare with, so the value is written; a base holding the same value gives an empty
    // string. The lambdas capture the locals above by reference, so those must outlive the loop.
    struct Case {
        std::function<void(ZUVXMLSaveContext *)> write;
        std::string expected;
    } cases[] = {
        {[&](auto *c) { DDS_XMLHelper_save_bool("b", t, &t, 0, c); }, ""},
        {[&](auto *c) { DDS_XMLHelper_save_bool("b", t, nullptr, 0, c); }, "<b>true</b>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_bool("b", f, &t, 0, c); }, "<b>false</b>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_int("i", i, &i, c); }, ""},
        {[&](auto *c) { DDS_XMLHelper_save_int("i", i, nullptr, c); }, "<i>3</i>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_long("l", five, &five, 0, c); }, ""},
        {[&](auto *c) { DDS_XMLHelper_save_long("l", minusTwo, &five, 0, c); }, "<l>-2</l>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_short("s", s, nullptr, c); }, "<s>-7</s>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_unsigned_short("u", us, nullptr, c); }, "<u>65535</u>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_unsigned_long("u", big, nullptr, c); }, "<u>4000000000</u>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_unsigned_long("u", big, &big, c); }, ""},
        {[&](auto *c) { DDS_XMLHelper_save_unsigned_long_as_hex("m", 0xABCu, nullptr, c); }, "<m>0xabc</m>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_unsigned_long_as_hex("m", 0u, nullptr, c); }, "<m>0x0</m>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_length("n", unlimited, nullptr, 0, c); }, "<n>LENGTH_UNLIMITED</n>\n"},
        {[&](auto *c) { DDS_XMLHelper_save_length("n", unlimited, &unlimited, 0, c); }, ""},
        {[&](auto *c) { DDS_XMLHelper_save_length("n", minusTwo, nullptr, 0, c); }, "<n>-2</n>\n"},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        // The index in the failure message is the zero-based position in the table, the only clue
        // to which lambda failed.
        EXPECT_EQ(saved(cases[k].write), cases[k].expected) << "case " << k;
    }
}

TEST(XmlSaveScalars, CommentFlagWrapsTheLeaf) {
    DDS_Long v = 9;
    // With the comment flag set, the markers stand on their own lines at the leaf's indentation,
    // and the leaf itself is not indented further.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_long("count", v, nullptr, 1, c); }, 1),
              "    <!--\n"
              "    <count>9</count>\n"
              "    -->\n");
    // A length of -1 is written by name, while other negative values such as -2 stay numeric.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_length("n", -1, nullptr, 1, c); }),
              "<!--\n<n>LENGTH_UNLIMITED</n>\n-->\n");
    int x = 0;
    const void *p = &x;
    std::string out = saved([&](auto *c) { DDS_XMLHelper_save_pointer("ptr", p, nullptr, 0, c); });
    char expected[64];
    // The text that %p produces depends on the platform, so the expected string is built at run
    // time with the same conversion.
    std::snprintf(expected, sizeof expected, "<ptr>%p</ptr>\n", p);
    EXPECT_EQ(out, expected);
    // The base is passed as the address of a pointer, so a null base stays distinct from a base
    // that holds a null pointer.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_pointer("ptr", p, &p, 0, c); }), "");
}

TEST(XmlSaveString, EscapesTheFiveSpecialCharacters) {
    EXPECT_EQ(saved([](auto *c) { DDS_XMLHelper_save_string("s", "a<b & \"c\" 'd'>", nullptr, 0, c); }),
              "<s>a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;</s>\n");
    EXPECT_EQ(saved([](auto *c) { DDS_XMLHelper_save_string("s", "plain", "plain", 0, c); }), "");
    EXPECT_EQ(saved([](auto *c) { DDS_XMLHelper_save_string("s", "plain", "other", 0, c); }), "<s>plain</s>\n");
    // Null and empty differ: a null string writes no leaf, an empty one writes a leaf with no
    // content.
    EXPECT_EQ(saved([](auto *c) { DDS_XMLHelper_save_string("s", nullptr, nullptr, 0, c); }), "");
    EXPECT_EQ(saved([](auto *c) { DDS_XMLHelper_save_string("s", "", nullptr, 0, c); }), "<s></s>\n");
}

TEST(XmlSaveOctets, DecimalListWithoutBlanks) {
    const DDS_Octet a[] = {1, 200, 3};
    const DDS_Octet b[] = {1, 200, 4};
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_array("o", a, 3, nullptr, 0, c); }), "<o>1,200,3</o>\n");
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_array("o", a, 3, a, 3, c); }), "");
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_array("o", a, 3, b, 3, c); }), "<o>1,200,3</o>\n");
    // Length takes part in the comparison: zero octets against three is a difference and gives an
    // empty leaf, zero against zero gives nothing. The sequence form behaves differently and
    // writes nothing for an empty value.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_array("o", a, 0, b, 3, c); }), "<o></o>\n");
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_array("o", a, 0, b, 0, c); }), "");
}

TEST(XmlSaveLists, StringArraysMatchTheSequenceForm) {
    const char *strs[] = {"a&b", nullptr, "c"};
    // A separate array with the same contents, so equality has to come from comparing elements and
    // not the array address. Null entries at the same index count as equal.
    const char *same[] = {"a&b", nullptr, "c"};
    const char *other[] = {"a&b", "x", "c"};
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_string_array("n", strs, 3, 1, same, 3, 0, c); }), "");
    // Null against "x" at index 1 is enough to write the whole list, not just the changed entry.
    // The null entry has no child element, so three entries give two children.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_string_array("n", strs, 3, 1, other, 3, 0, c); }, 1),
              "    <n>\n"
              "        <element>a&amp;b</element>\n"
              "        <element>c</element>\n"
              "    </n>\n");
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_string_array("n", strs, 0, 0, nullptr, 0, 0, c); }),
              "<n>\n</n>\n");
}

TEST(XmlSaveSequenceNumber, HighAndLowLeaves) {
    // The high part is signed and the low part unsigned, hence -1 beside 4294967295. The last
    // value differs from the first only in its high part, yet both leaves are written.
    DDS_SequenceNumber_t sn{-1, 4294967295u}, base{-1, 4294967295u}, other{0, 4294967295u};
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_sequence_number("sn", &sn, &base, c); }), "");
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_sequence_number("sn", &sn, &other, c); }),
              "<sn>\n    <high>-1</high>\n    <low>4294967295</low>\n</sn>\n");
}

TEST(XmlSaveDocument, HeaderAndFooterFrameAQosDocument) {
    qolvtest::HeapCheck heap;
    ZUVXMLSaveContext ctx;
    ZUVXMLSaveContext_initializeOwned(&ctx);
    // Depth goes from 0 to 1 here, then to 2 after the dds tag, which is why the library sits at
    // eight spaces. The footer brings it back to 1, not 0.
    DDS_XMLHelper_save_xmlHeader(&ctx);
    DDS_XMLHelper_save_ddsHeader(&ctx);
    DDS_XMLHelper_save_tag_parameterized(DDS_XML_TAG_CONTAINER_OPEN, &ctx, "%s name=\"%s\"", "qos_library",
                                         "QosLibrary");
    DDS_XMLHelper_save_tag("qos_library", DDS_XML_TAG_CONTAINER_CLOSE, &ctx);
    DDS_XMLHelper_save_ddsFooter(&ctx);
    --ctx.depth;  // the declaration raised it
    EXPECT_EQ(ctx.depth, 0);
    EXPECT_STREQ(ZUVXMLSaveContext_getOutput(&ctx),
                 "<?xml version=\"1.0\"?>\n"
                 "    <dds xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                 "        <qos_library name=\"QosLibrary\">\n"
                 "        </qos_library>\n"
                 "    </dds>\n");
    ZUVXMLSaveContext_finalize(&ctx);
}

TEST(XmlSaveTypeCodeKinds, FormatsByKind) {
    // These kinds have no printf format, and callers get null for them.
    for (DDS_Long kind : {0, 10, 11, 14, 15, 16, 19, 22, -1}) {
        EXPECT_EQ(DDS_XMLHelper_getTcKindFormat(kind), nullptr) << kind;
    }
    EXPECT_STREQ(DDS_XMLHelper_getTcKindFormat(1), "%d");
    EXPECT_STREQ(DDS_XMLHelper_getTcKindFormat(6), "%lf");
    EXPECT_STREQ(DDS_XMLHelper_getTcKindFormat(17), "%lld");
    EXPECT_STREQ(DDS_XMLHelper_getTcKindFormat(18), "%llu");
    EXPECT_STREQ(DDS_XMLHelper_getTcKindFormat(21), "%s");
}

std::string annotation(DDS_Long kind, const void *slotValue, size_t size) {
    // The slot holds at most eight bytes, so size must not exceed 8. For the text kinds it
    // receives the pointer, not the characters, and the text must stay alive during the call.
    unsigned char slot[8] = {};
    std::memcpy(slot, slotValue, size);
    return saved([&](auto *c) {
        DDS_XMLHelper_saveAnnotationParameterValue(c, DDS_XMLHelper_getTcKindFormat(kind), kind, slot);
    });
}

TEST(XmlSaveTypeCodeKinds, AnnotationValuesAreReadByKind) {
    // The values are chosen so that reading the wrong width or sign shows up: 65000 read as signed
    // 16-bit is -536, 250 as a signed byte is -6, and -70000 does not fit in 16 bits. The two
    // floating-point values are exact in binary, so six decimals print without rounding.
    int16_t s = -5;
    uint16_t us = 65000;
    int32_t l = -70000;
    uint32_t ul = 4000000000u;
    float f = 1.5f;
    double d = 2.25;
    int8_t c = 'x';
    uint8_t o = 250;
    int64_t ll = -(1LL << 40);
    uint64_t ull = 1ULL << 63;
    EXPECT_EQ(annotation(1, &s, sizeof s), "-5");
    EXPECT_EQ(annotation(3, &us, sizeof us), "65000");
    EXPECT_EQ(annotation(2, &l, sizeof l), "-70000");
    EXPECT_EQ(annotation(4, &ul, sizeof ul), "4000000000");
    EXPECT_EQ(annotation(5, &f, sizeof f), "1.500000");
    EXPECT_EQ(annotation(6, &d, sizeof d), "2.250000");
    EXPECT_EQ(annotation(8, &c, sizeof c), "x");
    EXPECT_EQ(annotation(9, &o, sizeof o), "250");
    EXPECT_EQ(annotation(17, &ll, sizeof ll), "-1099511627776");
    EXPECT_EQ(annotation(18, &ull, sizeof ull), "9223372036854775808");
    const char *text = "a\"b";
    EXPECT_EQ(annotation(13, &text, sizeof text), "a&quot;b");
    const DDS_Wchar wide[] = {'h', 'i', 0xe9, 0};
    const DDS_Wchar *wp = wide;
    // A character outside ASCII becomes a decimal character reference: 0xe9 is 233. The zero at
    // the end of the array stops the text.
    EXPECT_EQ(annotation(21, &wp, sizeof wp), "hi&#233;");
    // Kind 10 has a null format, so nothing is written although the slot holds a value.
    EXPECT_EQ(annotation(10, &l, sizeof l), "");
}

TEST(XmlSaveSequences, SequenceFormsMatchTheArrayForms) {
    qolvtest::HeapCheck heap;
    DDS_LongSeq longs = DDS_SEQUENCE_INITIALIZER, longBase = DDS_SEQUENCE_INITIALIZER;
    const DDS_Long values[] = {1, 2};
    ASSERT_TRUE(DDS_LongSeq_from_array(&longs, values, 2));
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_long_seq("l", &longs, nullptr, c); }, 1),
              "    <l>\n"
              "        <element>1</element>\n"
              "        <element>2</element>\n"
              "    </l>\n");
    ASSERT_TRUE(DDS_LongSeq_copy(&longBase, &longs) != nullptr);
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_long_seq("l", &longs, &longBase, c); }), "");
    DDS_LongSeq empty = DDS_SEQUENCE_INITIALIZER;
    // An empty long sequence that differs from its base still writes an empty container, unlike
    // the octet sequence below.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_long_seq("l", &empty, &longBase, c); }), "<l>\n</l>\n");

    DDS_ShortSeq shorts = DDS_SEQUENCE_INITIALIZER;
    const DDS_Short shortValues[] = {-4, 5};
    ASSERT_TRUE(DDS_ShortSeq_from_array(&shorts, shortValues, 2));
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_short_seq("s", &shorts, nullptr, c); }),
              "<s>\n    <element>-4</element>\n    <element>5</element>\n</s>\n");

    DDS_OctetSeq octets = DDS_SEQUENCE_INITIALIZER, octetBase = DDS_SEQUENCE_INITIALIZER;
    const DDS_Octet bytes[] = {0, 255, 7};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&octets, bytes, 3));
    // The base is still empty at this point, so the sequences differ and the list is written. Only
    // after the copy further down do they match.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_seq("o", &octets, &octetBase, c); }), "<o>0,255,7</o>\n");
    // Empty writes nothing, even against a non-empty base.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_seq("o", &octetBase, &octets, c); }), "");
    ASSERT_TRUE(DDS_OctetSeq_copy(&octetBase, &octets) != nullptr);
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_octet_seq("o", &octets, &octetBase, c); }), "");

    DDS_StringSeq names = DDS_SEQUENCE_INITIALIZER, nameBase = DDS_SEQUENCE_INITIALIZER;
    const char *texts[] = {"a<b", "c"};
    ASSERT_TRUE(DDS_StringSeq_from_array(&names, const_cast<char **>(texts), 2));
    ASSERT_TRUE(DDS_StringSeq_copy(&nameBase, &names) != nullptr);
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_string_seq("n", &names, &nameBase, 0, c); }), "");
    // These replacements turn the base into {null, "d"} and leave names untouched, since the copy
    // has its own strings. Both entries now differ, and the base then doubles as the input for the
    // null-entry check.
    DDS_String_replace(DDS_StringSeq_get_reference(&nameBase, 1), "d");
    DDS_String_replace(DDS_StringSeq_get_reference(&nameBase, 0), nullptr);
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_string_seq("n", &names, &nameBase, 1, c); }),
              "<!--\n<n>\n    <element>a&lt;b</element>\n    <element>c</element>\n</n>\n-->\n");
    // A null string writes no child.
    EXPECT_EQ(saved([&](auto *c) { DDS_XMLHelper_save_string_seq("n", &nameBase, nullptr, 0, c); }),
              "<n>\n    <element>d</element>\n</n>\n");
    DDS_StringSeq_finalize(&names);
    DDS_StringSeq_finalize(&nameBase);

    DDS_LongSeq_finalize(&longs);
    DDS_LongSeq_finalize(&longBase);
    DDS_ShortSeq_finalize(&shorts);
    DDS_OctetSeq_finalize(&octets);
    DDS_OctetSeq_finalize(&octetBase);
}

}  // namespace

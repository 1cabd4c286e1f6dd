// Printing samples as plain text, XML and JSON: the layout of each format,
// the text of each kind of value, union discriminators, base members, and
// the size protocol of string output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "dynamicdata/dynamic_data_visitor.h"
#include "qolvcore/cdr_compliance.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/xml_save.h"
#include "text_fixture.h"

namespace {

using qolvtest::jsonOf;
using qolvtest::newSample;
using qolvtest::propertyOf;
using qolvtest::Sample;
using qolvtest::ShapeTypes;
using qolvtest::Tc;
using qolvtest::textOf;

class ShapePrinting : public ::testing::Test {
protected:
    // Runs before each test, so every test of the fixture starts from the same filled sample.
    void SetUp() override { qolvtest::fillShape(sample.get()); }
    // Has to come before the sample, which is built from it during member initialization.
    ShapeTypes types;
    Sample sample = newSample(types.shape.get());
};

// Nesting adds three blanks per level. A member that opens a struct or sequence keeps the blank
// after its colon, so the expected text has trailing blanks that must not be trimmed. An unset
// optional member is shown here as NULL, unlike in the other two formats.
TEST_F(ShapePrinting, DefaultFormatGivesOneLinePerValue) {
    EXPECT_EQ(textOf(sample.get(), DDS_PrintFormatProperty DDS_PRINT_FORMAT_PROPERTY_DEFAULT),
              "   color: \"red\"\n"
              "   p: \n"
              "      x: 1\n"
              "      y: 2\n"
              "   s: \n"
              "      [0]: 3\n"
              "      [1]: 4\n"
              "   o: NULL\n"
              "   c: GREEN\n");
}

// The root element takes the name of the type. Sequence elements have no member name, so they are
// written as item.
TEST_F(ShapePrinting, XmlFormatNamesElementsAfterMembersAndSkipsUnsetOptionals) {
    EXPECT_EQ(textOf(sample.get(), propertyOf(DDS_PRINT_FORMAT_KIND_XML)),
              "<Shape>\n"
              "   <color>red</color>\n"
              "   <p>\n"
              "      <x>1</x>\n"
              "      <y>2</y>\n"
              "   </p>\n"
              "   <s>\n"
              "      <item>3</item>\n"
              "      <item>4</item>\n"
              "   </s>\n"
              "   <c>GREEN</c>\n"
              "</Shape>\n");
}

// Newlines go between members, while the sequence of numbers stays on one line. The unset optional
// o is left out together with its comma, in both variants.
TEST_F(ShapePrinting, JsonFormatWithAndWithoutNewlines) {
    EXPECT_EQ(jsonOf(sample.get()), "{\"color\":\"red\",\"p\":{\"x\":1,\"y\":2},\"s\":[3,4],\"c\":\"GREEN\"}");
    EXPECT_EQ(textOf(sample.get(), propertyOf(DDS_PRINT_FORMAT_KIND_JSON)),
              "{\n"
              "   \"color\":\"red\",\n"
              "   \"p\":{\n"
              "      \"x\":1,\n"
              "      \"y\":2\n"
              "   },\n"
              "   \"s\":[3,4],\n"
              "   \"c\":\"GREEN\"\n"
              "}\n");
}

// A null string asks for the size, which counts the terminator. A string that is too small is
// refused, and the needed size is written back so that the caller can retry.
TEST_F(ShapePrinting, StringOutputAsksForTheSizeAndRefusesTooSmallStrings) {
    const DDS_PrintFormatProperty property = propertyOf(DDS_PRINT_FORMAT_KIND_JSON, false);
    const std::string expected = jsonOf(sample.get());
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DynamicData_to_string(sample.get(), nullptr, &size, &property), DDS_RETCODE_OK);
    EXPECT_EQ(size, expected.size() + 1);

    // The string is larger than needed, so the refusals below come from the size that is passed
    // and not from the real room.
    std::string text(expected.size() + 10, 'x');
    // Short by exactly the terminator: the characters would fit, but the call must still refuse.
    DDS_UnsignedLong shortSize = DDS_UnsignedLong(expected.size());
    EXPECT_EQ(DDS_DynamicData_to_string(sample.get(), text.data(), &shortSize, &property),
              DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(shortSize, expected.size() + 1);
    // A size of zero with a string present is a string that is too small, not a question for the
    // size. The null pointer makes that difference.
    DDS_UnsignedLong zero = 0;
    EXPECT_EQ(DDS_DynamicData_to_string(sample.get(), text.data(), &zero, &property), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(zero, expected.size() + 1);

    DDS_UnsignedLong large = DDS_UnsignedLong(text.size());
    ASSERT_EQ(DDS_DynamicData_to_string(sample.get(), text.data(), &large, &property), DDS_RETCODE_OK);
    // On success the size keeps the room that was passed in and does not become the length of the
    // text.
    EXPECT_EQ(large, text.size());
    EXPECT_STREQ(text.c_str(), expected.c_str());

    DDS_UnsignedLong jsonSize = 0;
    EXPECT_EQ(DDS_DynamicDataFormatter_to_json(sample.get(), nullptr, &jsonSize, 1), DDS_RETCODE_OK);
    std::string json(jsonSize, '\0');
    EXPECT_EQ(DDS_DynamicDataFormatter_to_json(sample.get(), json.data(), &jsonSize, 1), DDS_RETCODE_OK);
    // The JSON functions follow the same protocol, so one octet less than the reported size is
    // refused and the size is corrected.
    DDS_UnsignedLong oneShort = jsonSize - 1;
    EXPECT_EQ(DDS_DynamicDataFormatter_to_json(sample.get(), json.data(), &oneShort, 1), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(oneShort, jsonSize);
}

// An argument that is missing altogether gives BAD_PARAMETER. A sample that cannot be printed in
// its present state, because it has no type or holds serialized data, gives PRECONDITION_NOT_MET,
// and so does a negative indent.
TEST_F(ShapePrinting, SamplesInSerializedFormOrWithoutTypeAreRefused) {
    const DDS_PrintFormatProperty property = DDS_PRINT_FORMAT_PROPERTY_DEFAULT;
    DDS_UnsignedLong size = 0;
    Sample untyped = newSample(nullptr);
    EXPECT_EQ(DDS_DynamicData_to_string(untyped.get(), nullptr, &size, &property), DDS_RETCODE_PRECONDITION_NOT_MET);

    char cdr[64] = {0, 1, 0, 0};
    Sample serialized = newSample(types.shape.get());
    ASSERT_EQ(DDS_DynamicData_set_cdr_buffer(serialized.get(), cdr, sizeof cdr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DynamicData_to_string(serialized.get(), nullptr, &size, &property), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DynamicData_print(serialized.get(), stdout, 0), DDS_RETCODE_PRECONDITION_NOT_MET);

    EXPECT_EQ(DDS_DynamicData_to_string(nullptr, nullptr, &size, &property), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DynamicData_to_string(sample.get(), nullptr, nullptr, &property), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DynamicData_to_string(sample.get(), nullptr, &size, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DynamicData_print(sample.get(), stdout, -1), DDS_RETCODE_PRECONDITION_NOT_MET);
}

TEST_F(ShapePrinting, FilePrintingWritesTheSameTextAsTheString) {
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DDS_DynamicDataFormatter_print_json(sample.get(), file, 1), DDS_RETCODE_OK);
    // The stream was just written, so it has to be repositioned before it may be read.
    std::rewind(file);
    char buffer[512] = {};
    // One octet is left free, so the zero-filled buffer stays terminated.
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    DDS_UnsignedLong size = 0;
    ASSERT_EQ(DDS_DynamicDataFormatter_to_json(sample.get(), nullptr, &size, 1), DDS_RETCODE_OK);
    std::string text(size, '\0');
    ASSERT_EQ(DDS_DynamicDataFormatter_to_json(sample.get(), text.data(), &size, 1), DDS_RETCODE_OK);
    // The reported size counts the terminator, so text ends in a null character that the file does
    // not contain. Going through c_str() drops it; comparing text directly would fail.
    EXPECT_EQ(std::string(buffer, n), std::string(text.c_str()));
}

// One member of one kind, printed in the default format.
struct ValueCase {
    // Labels the case in a failure message and takes no part in the check.
    const char *what;
    const DDS_TypeCode *type;
    // A plain function pointer, so the lambdas in the table cannot capture anything and have to
    // work on the sample alone.
    void (*set)(DDS_DynamicData *);
    const char *text;
};

TEST(ValuePrinting, EachKindHasItsText) {
    Tc color = qolvtest::enumTc("Color", {{"RED", 0}, {"GREEN", 1}});
    // Floats are printed with up to 9 significant digits and doubles with up to 17, enough to read
    // back the same value; that is why 0.1 shows its rounding error. Octets are printed as numbers
    // and characters in quotes. A zero character leaves the quotes empty, so it does not end the
    // text early. A wide character outside ASCII is written as an escape with four hexadecimal
    // digits.
    const ValueCase cases[] = {
        {"float 0.1", &DDS_g_tc_float, [](DDS_DynamicData *d) { DDS_DynamicData_set_float(d, "v", 0, 0.1f); },
         "0.100000001"},
        {"double 0.1", &DDS_g_tc_double, [](DDS_DynamicData *d) { DDS_DynamicData_set_double(d, "v", 0, 0.1); },
         "0.10000000000000001"},
        {"+inf", &DDS_g_tc_double,
         [](DDS_DynamicData *d) { DDS_DynamicData_set_double(d, "v", 0, std::numeric_limits<double>::infinity()); },
         "inf"},
        {"-inf", &DDS_g_tc_float,
         [](DDS_DynamicData *d) { DDS_DynamicData_set_float(d, "v", 0, -std::numeric_limits<float>::infinity()); },
         "inf"},
        {"nan", &DDS_g_tc_double, [](DDS_DynamicData *d) { DDS_DynamicData_set_double(d, "v", 0, std::nan("")); },
         "nan"},
        {"octet 255", &DDS_g_tc_octet, [](DDS_DynamicData *d) { DDS_DynamicData_set_octet(d, "v", 0, 255); }, "255"},
        {"zero char", &DDS_g_tc_char, [](DDS_DynamicData *) {}, "''"},
        {"char", &DDS_g_tc_char, [](DDS_DynamicData *d) { DDS_DynamicData_set_char(d, "v", 0, 'q'); }, "'q'"},
        {"short", &DDS_g_tc_short, [](DDS_DynamicData *d) { DDS_DynamicData_set_short(d, "v", 0, -7); }, "-7"},
        {"ulong", &DDS_g_tc_ulong, [](DDS_DynamicData *d) { DDS_DynamicData_set_ulong(d, "v", 0, 4000000000u); },
         "4000000000"},
        {"longlong", &DDS_g_tc_longlong, [](DDS_DynamicData *d) { DDS_DynamicData_set_longlong(d, "v", 0, INT64_MIN); },
         "-9223372036854775808"},
        {"boolean", &DDS_g_tc_boolean,
         [](DDS_DynamicData *d) { DDS_DynamicData_set_boolean(d, "v", 0, DDS_BOOLEAN_TRUE); }, "true"},
        {"wchar", &DDS_g_tc_wchar, [](DDS_DynamicData *d) { DDS_DynamicData_set_wchar(d, "v", 0, 0x20AC); },
         "'\\u20AC'"},
        {"long double", &DDS_g_tc_longdouble,
         [](DDS_DynamicData *d) {
             // The 16 octets are printed as they are stored, two digits each: bytes[0] = 1 gives
             // the leading 01 and bytes[15] gives the closing ff. No number is computed from them.
             DDS_LongDouble v{};
             v.bytes[0] = 1;
             v.bytes[15] = char(0xff);
             DDS_DynamicData_set_longdouble(d, "v", 0, v);
         },
         "<010000000000000000000000000000ff>"},
        {"enum without enumerator", color.get(),
         [](DDS_DynamicData *d) {
             // Held only where the process accepts undeclared enumerator values.
             const uint32_t mask = ZUVXCdrInterpreter_getGlobalXtypeComplianceMask();
             ZUVXCdrInterpreter_setGlobalXtypeComplianceMask(mask | ZUV_XCDR_COMPLIANCE_ACCEPT_UNKNOWN_ENUM);
             EXPECT_EQ(DDS_DynamicData_set_long(d, "v", 0, 9), DDS_RETCODE_OK);
             ZUVXCdrInterpreter_setGlobalXtypeComplianceMask(mask);
         },
         "9"},
    };
    // Each case gets a type of its own with the single member v, so the whole output is one line
    // and can be compared in full.
    for (const ValueCase &c : cases) {
        Tc type = qolvtest::structTc("One", {{"v", c.type}});
        Sample s = newSample(type.get());
        c.set(s.get());
        EXPECT_EQ(textOf(s.get(), DDS_PrintFormatProperty DDS_PRINT_FORMAT_PROPERTY_DEFAULT),
                  std::string("   v: ") + c.text + "\n")
            << c.what;
    }
}

// Neither alias name appears in the output. The alias of a struct is opened like the struct
// itself, and its member x prints as 0 because nothing has set it.
TEST(ValuePrinting, AliasedMembersPrintAsTheirType) {
    Tc alias = qolvtest::aliasTc("Count", &DDS_g_tc_long);
    Tc point = qolvtest::structTc("P", {{"x", &DDS_g_tc_long}});
    Tc aliasedPoint = qolvtest::aliasTc("Where", point.get());
    Tc type = qolvtest::structTc("T", {{"n", alias.get()}, {"w", aliasedPoint.get()}});
    Sample s = newSample(type.get());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "n", 0, 3), DDS_RETCODE_OK);
    EXPECT_EQ(jsonOf(s.get()), "{\"n\":3,\"w\":{\"x\":0}}");
}

// Whether a comma is due depends on what has been printed before, not on the position of the
// member. The first member o is skipped, so a comma placed by position would give {,"a":0. An
// empty sequence still prints its brackets, because it is present and merely has no elements.
TEST(ValuePrinting, JsonLeavesNoCommaForAnUnsetFirstOptionalAndFramesEmptySequences) {
    Tc seq = qolvtest::sequenceTc(&DDS_g_tc_long, 10);
    Tc type = qolvtest::structTc("T", {{"o", &DDS_g_tc_long, false, true}, {"a", &DDS_g_tc_long}, {"s", seq.get()}});
    Sample s = newSample(type.get());
    EXPECT_EQ(jsonOf(s.get()), "{\"a\":0,\"s\":[]}");
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "o", 0, 5), DDS_RETCODE_OK);
    EXPECT_EQ(jsonOf(s.get()), "{\"o\":5,\"a\":0,\"s\":[]}");
}

// JSON has no literal for a real that is not finite, so such a value is written as a string. In
// the text the quote, the backslash and the newline are escaped, since they would otherwise break
// the document.
TEST(ValuePrinting, JsonQuotesNonFiniteRealsAndEscapesTexts) {
    Tc str = qolvtest::stringTc(100);
    Tc type = qolvtest::structTc("T", {{"d", &DDS_g_tc_double}, {"f", &DDS_g_tc_float}, {"t", str.get()}});
    Sample s = newSample(type.get());
    DDS_DynamicData_set_double(s.get(), "d", 0, std::nan(""));
    DDS_DynamicData_set_float(s.get(), "f", 0, -std::numeric_limits<float>::infinity());
    DDS_DynamicData_set_string(s.get(), "t", 0, "a\"b\\c\n");
    EXPECT_EQ(jsonOf(s.get()), "{\"d\":\"NaN\",\"f\":\"Infinity\",\"t\":\"a\\\"b\\\\c\\n\"}");
}

// union U switch (long) { case 1: long a; case 2: case 3: short b; default: octet other; };
class UnionPrinting : public ::testing::Test {
protected:
    // The last argument is the zero-based position of the default branch, here other. The
    // discriminator 7 matches none of the labels and therefore selects it.
    Tc u = qolvtest::unionTc(
        "U", &DDS_g_tc_long,
        {{"a", {1}, &DDS_g_tc_long}, {"b", {2, 3}, &DDS_g_tc_short}, {"other", {9}, &DDS_g_tc_octet}}, 2);
    Tc holder = qolvtest::structTc("H", {{"u", u.get()}, {"z", &DDS_g_tc_long}});

    // Sets the discriminator through a view bound to the member u. The view is unbound and
    // finalized before the sample is printed. Newlines are turned off, so the expected texts fit
    // on one line.
    std::string print(DDS_Long discriminator, DDS_PrintFormatKind kind) {
        Sample s = newSample(holder.get());
        DDS_DynamicData member;
        EXPECT_TRUE(DDS_DynamicData_initialize(&member, nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT));
        EXPECT_EQ(DDS_DynamicData_bind_complex_member(s.get(), &member, "u", 0), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_set_discriminator(&member, discriminator), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DynamicData_unbind_complex_member(s.get(), &member), DDS_RETCODE_OK);
        DDS_DynamicData_finalize(&member);
        return textOf(s.get(), propertyOf(kind, false));
    }
};

// Member a has the single label 1, so its name already tells the discriminator. Member b stands
// for 2 and 3, and the default branch for many values, so there the discriminator has to be
// printed or it would be lost. The selected branch itself prints as 0, since just the
// discriminator was set.
TEST_F(UnionPrinting, TheDiscriminatorIsPrintedOnlyWhenTheMemberDoesNotNameIt) {
    const struct {
        DDS_Long discriminator;
        const char *json;
    } cases[] = {
        {1, "{\"u\":{\"a\":0},\"z\":0}"},
        {2, "{\"u\":{\"$discriminator\":2,\"b\":0},\"z\":0}"},
        {7, "{\"u\":{\"$discriminator\":7,\"other\":0},\"z\":0}"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(print(c.discriminator, DDS_PRINT_FORMAT_KIND_JSON), c.json) << c.discriminator;
        EXPECT_EQ(print(c.discriminator, DDS_PRINT_FORMAT_KIND_XML).find("<d>"), std::string::npos);
    }
    // The default format calls the discriminator _d. Without newlines nothing separates one value
    // from the next name, so 3 runs straight into b.
    EXPECT_EQ(print(3, DDS_PRINT_FORMAT_KIND_DEFAULT), "u: _d: 3b: 0z: 0");
}

// Base and derived members are printed in two groups, but they form one JSON object. The comma
// between the groups is what the check is about: without it the text would read {"b":1"d":2}.
TEST(ValueTypePrinting, BaseMembersComeFirstWithASeparatorBeforeTheOwnOnes) {
    Tc base = qolvtest::valueTc("Base", nullptr, {{"b", &DDS_g_tc_long}});
    Tc derived = qolvtest::valueTc("Derived", base.get(), {{"d", &DDS_g_tc_long}});
    Sample s = newSample(derived.get());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "b", 0, 1), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DynamicData_set_long(s.get(), "d", 0, 2), DDS_RETCODE_OK);
    EXPECT_EQ(jsonOf(s.get()), "{\"b\":1,\"d\":2}");
}

// Sets the depth of the visitor by hand, which avoids building a type nested up to the limit. The
// print context is put together from the sample's own memory manager and data, as the visitor
// needs both to reach the values.
TEST(Visitor, NestingBeyondTheLimitFailsInsteadOfRecursing) {
    ShapeTypes types;
    Sample s = newSample(types.shape.get());
    DDS_PrintFormat format;
    ASSERT_EQ(DDS_PrintFormat_initialize(&format, DDS_PRINT_FORMAT_KIND_JSON), DDS_RETCODE_OK);
    ZUVXMLSaveContext out = ZUV_XML_SAVE_CONTEXT_INITIALIZER;
    ZUVXMLSaveContext_initialize(&out, nullptr, 0);
    DDS_DynamicData2VisitorPrintContext context;
    DDS_DynamicData2VisitorPrintContext_initialize(&context, s->_impl->_memoryManager, s->_impl->_sample, &out,
                                                   &format);
    // The visitor walks the values by their offsets, so it is given the laid-out type and not the
    // one the fixture types hold.
    const DDS_TypeCode *laidOut = qolvtest::laidOut(s);
    context.visitor.depth = DDS_DYNAMIC_DATA2_VISITOR_MAX_DEPTH - 1;
    EXPECT_EQ(DDS_DynamicData2Visitor_visitContainer(&context.visitor, laidOut, nullptr, nullptr),
              DDS_RETCODE_OUT_OF_RESOURCES);
    // One level lower the same visit succeeds, which pins the limit to a single step. The depth is
    // set afresh, so the result does not depend on what the refused visit left in the context.
    context.visitor.depth = DDS_DYNAMIC_DATA2_VISITOR_MAX_DEPTH - 2;
    EXPECT_EQ(DDS_DynamicData2Visitor_visitContainer(&context.visitor, laidOut, nullptr, nullptr), DDS_RETCODE_OK);
    ZUVXMLSaveContext_finalize(&out);
}

}  // namespace

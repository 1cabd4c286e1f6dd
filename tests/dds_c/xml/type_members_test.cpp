// Members of XML type definitions: ids, optional and key marks, bounds,
// array dimensions, bit fields and annotations.
#include <string>

#include "dds_c/dds_c_typecode_annotations.h"
#include "type_document_fixture.h"

namespace {

using qolvtest::memberId;
using qolvtest::memberType;

class TypeMembers : public qolvtest::TypeDocument {};

// Automatic ids follow the previous member's id rather than the position, and the starting number
// depends on the kind of type.
TEST_F(TypeMembers, IdsCountFromZeroInStructsAndFromOneInUnions) {
    ASSERT_TRUE(parseTypes(R"(
<struct name="S"><member name="a" type="long"/><member name="b" type="long"/>
  <member name="c" type="long" id="0x10"/><member name="d" type="long"/></struct>
<struct name="H" autoid="hash"><member name="x" type="long"/></struct>
<union name="U"><discriminator type="long"/>
  <case><caseDiscriminator value="1"/><member name="a" type="long"/></case>
  <case><caseDiscriminator value="2"/><member name="b" type="long"/></case></union>
)"));
    DDS_TypeCode *s = type("S");
    EXPECT_EQ(memberId(s, 0), 0);
    EXPECT_EQ(memberId(s, 1), 1);
    EXPECT_EQ(memberId(s, 2), 16);
    // c has the explicit id 0x10 = 16, so d continues with 17 and not with its position 3.
    EXPECT_EQ(memberId(s, 3), 17);
    // With autoid set to hash the id comes from the member's name, so renaming x would change the
    // expected value.
    EXPECT_EQ(memberId(type("H"), 0), 0x1E4D49D);
    // Union ids start at 1 and are independent of the labels, although here the two happen to be
    // equal.
    EXPECT_EQ(memberId(type("U"), 0), 1);
    EXPECT_EQ(memberId(type("U"), 1), 2);
}

// Members are added without the member index, which each type builds once
// at its end tag: lookups answer for every member, the last one included,
// and repeated names and ids are still refused.
TEST_F(TypeMembers, LookupsFindEveryMemberAndRepeatsAreRefused) {
    ASSERT_TRUE(parseTypes(R"(
<struct name="S"><member name="a" type="long"/><member name="b" type="long" id="7"/><member name="c" type="long"/></struct>
<union name="U"><discriminator type="long"/>
  <case><caseDiscriminator value="1"/><member name="a" type="long"/></case>
  <case><caseDiscriminator value="5"/><caseDiscriminator value="6"/><member name="b" type="long"/></case></union>
<enum name="E"><enumerator name="X"/><enumerator name="Y" value="9"/></enum>
)"));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_EQ(DDS_TypeCode_find_member_by_name(type("S"), "c", &ex), 2);
    // c follows b, whose id is 7, and so has id 8. It is the last member, the one that an index
    // built too early would miss.
    EXPECT_EQ(DDS_TypeCode_find_member_by_id(type("S"), 8, &ex), 2);
    // Label 6 is the second label of its case, so the lookup must cover more than the first label
    // of each member.
    EXPECT_EQ(DDS_TypeCode_find_member_by_label(type("U"), 6, &ex), 1);
    EXPECT_EQ(DDS_TypeCode_find_member_by_name(type("U"), "b", &ex), 1);
    // For an enum the label is the ordinal: 9 belongs to Y at index 1.
    EXPECT_EQ(DDS_TypeCode_find_member_by_label(type("E"), 9, &ex), 1);
    // Covers a repeated name in a struct, an enum and a union, and a repeated id in a struct. The
    // union's labels differ, so only the repeated name can cause its refusal.
    const char *repeats[] = {
        R"(<struct name="S"><member name="a" type="long"/><member name="a" type="short"/></struct>)",
        R"(<struct name="S"><member name="a" type="long" id="3"/><member name="b" type="long" id="3"/></struct>)",
        R"(<enum name="E"><enumerator name="X"/><enumerator name="X"/></enum>)",
        R"(<union name="U"><discriminator type="long"/><case><caseDiscriminator value="1"/><member name="a" type="long"/>
           </case><case><caseDiscriminator value="2"/><member name="a" type="long"/></case></union>)",
    };
    for (const char *body : repeats) {
        SCOPED_TRACE(body);
        qolvtest::LogCapture log;
        // Each body gets a tree of its own instead of the fixture's, so the types S, U and E
        // parsed above have no part in the refusal.
        qolvtest::TypeTree refused;
        EXPECT_FALSE(refused.parseTypes(body));
    }
}

// The bodies combine attributes that are valid alone but not for their element or not together,
// and values just outside a range. For instance 65521 is 0xFFF1, one above the highest id allowed,
// and a sequence length of -2 is one below the -1 that means unbounded. In the last body the
// constant is defined after the member, so the kind of the named element can be judged only once
// the reference is resolved.
TEST_F(TypeMembers, RefusesMembersThatBreakTheirElementsRules) {
    const struct {
        const char *body;
        const char *message;
    } cases[] = {
        {R"(<sparse_valuetype name="V"><member name="a" type="long" id="65521"/></sparse_valuetype>)",
         "id attribute must be in the interval [0,0xFFF0]"},
        {R"(<sparse_valuetype name="V"><member name="a" type="long"/></sparse_valuetype>)",
         "Attributes 'id' or 'hashid' are required"},
        {R"(<struct name="S"><member name="a" type="double" bitField="3"/></struct>)",
         "bit fields are not allowed with this member type"},
        {R"(<union name="U"><discriminator type="long"/><case><caseDiscriminator value="1"/>
            <member name="a" type="long" key="true"/></case></union>)",
         "members in unions are always optional"},
        {R"(<struct name="S"><member name="a" type="long" optional="true" required="true"/></struct>)",
         "inconsistent values for attributes 'required' and 'optional'"},
        {R"(<struct name="S"><member name="a" type="long" id="1" hashid="a"/></struct>)",
         "cannot be set simultaneously"},
        {R"(<struct name="S"><member name="a" type="long" mustUnderstand="true"/></struct>)",
         "Attribute 'mustUnderstand' cannot be 'True'"},
        {R"(<struct name="S"><member name="a" type="long" sequenceMaxLength="-2"/></struct>)", "small"},
        {R"(<struct name="S"><member name="a" type="long" arrayDimensions=""/></struct>)",
         "at least one dimension is required"},
        {R"(<struct name="S"><member name="a" type="long" arrayDimensions="0"/></struct>)", "small"},
        {R"(<struct name="S"><member name="a" type="long" min="10" max="5"/></struct>)",
         "annotation values are inconsistent"},
        {R"(<struct name="S"><member name="a" type="long" min="1"/></struct>)", "annotation values are inconsistent"},
        {R"(<struct name="S"><member name="a" type="long" optional="true" default="1"/></struct>)",
         "default annotation is not supported for optional members"},
        {R"(<struct name="S"><member name="a" type="nonBasic" nonBasicTypeName="C"/></struct><const name="C" type="long" value="1"/>)",
         "is not a struct, enum, bitset, typedef, valuetype, sparse_valuetype or union"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseTypes(c.body));
        // The message has to match too, because a refusal alone would not show that the intended
        // rule was the one applied.
        EXPECT_TRUE(log.contains(c.message));
    }
}

// Members are addressed by position from here on: text 0, bounded 1, many 2, grid 3, flags 4,
// level 5 and color 6. A member inserted in the middle shifts the indexes of the checks that
// follow.
TEST_F(TypeMembers, BoundsAndDimensionsTakeTheParsersUnboundedBound) {
    ASSERT_TRUE(parseTypes(R"(
<enum name="Color"><enumerator name="RED"/><enumerator name="GREEN"/></enum>
<struct name="S">
  <member name="text" type="string"/>
  <member name="bounded" type="string" stringMaxLength="8"/>
  <member name="many" type="long" sequenceMaxLength="-1"/>
  <member name="grid" type="long" arrayDimensions="2, 3"/>
  <member name="flags" type="long" bitField="3"/>
  <member name="level" type="short" min="1" max="9" default="4"/>
  <member name="color" type="nonBasic" nonBasicTypeName="Color" default="GREEN"/>
</struct>)"));
    DDS_TypeCode *s = type("S");
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    // A string without stringMaxLength gets the parser's bound for unbounded types, the largest
    // positive 32-bit signed value. A sequence length of -1 leads to the same bound.
    EXPECT_EQ(DDS_TypeCode_length(memberType(s, 0), &ex), 0x7FFFFFFFu);
    EXPECT_EQ(DDS_TypeCode_length(memberType(s, 1), &ex), 8u);
    EXPECT_EQ(DDS_TypeCode_kind(memberType(s, 2), &ex), DDS_TK_SEQUENCE);
    EXPECT_EQ(DDS_TypeCode_length(memberType(s, 2), &ex), 0x7FFFFFFFu);
    // The count is asserted first, since reading dimension 1 makes sense only for an array of two
    // dimensions.
    ASSERT_EQ(DDS_TypeCode_array_dimension_count(memberType(s, 3), &ex), 2u);
    EXPECT_EQ(DDS_TypeCode_array_dimension(memberType(s, 3), 0, &ex), 2u);
    EXPECT_EQ(DDS_TypeCode_array_dimension(memberType(s, 3), 1, &ex), 3u);
    EXPECT_EQ(DDS_TypeCode_member_bitfield_bits(s, 4, &ex), 3);
    const DDS_AnnotationParameterValue *low = DDS_TypeCode_member_min_value(s, 5, &ex);
    const DDS_AnnotationParameterValue *initial = DDS_TypeCode_member_default_value(s, 5, &ex);
    // The pointers are dereferenced below, so the test has to stop here if either annotation is
    // absent.
    ASSERT_NE(low, nullptr);
    ASSERT_NE(initial, nullptr);
    // The annotation value is a union, and the field to read follows the member's type:
    // short_value for level, enum_value for color.
    EXPECT_EQ(low->value.short_value, 1);
    EXPECT_EQ(initial->value.short_value, 4);
    const DDS_AnnotationParameterValue *color = DDS_TypeCode_member_default_value(s, 6, &ex);
    ASSERT_NE(color, nullptr);
    // The default is written as the name GREEN but stored as its ordinal, 1.
    EXPECT_EQ(color->value.enum_value, 1);
}

TEST_F(TypeMembers, OversizedTypesFailWithTheirNameAndLine) {
    // Each struct holds two of the previous one: the 40th would have 2^40
    // nodes.
    std::string body = "<struct name=\"T0\"><member name=\"v\" type=\"long\"/></struct>\n";
    // Each struct takes one line of the body and refers only to the struct on the line before it,
    // so the text stays small while the unfolded type doubles at each step.
    for (int i = 1; i < 40; ++i) {
        const std::string previous = "T" + std::to_string(i - 1);
        body += "<struct name=\"T" + std::to_string(i) + "\"><member name=\"a\" type=\"nonBasic\" nonBasicTypeName=\"" +
                previous + "\"/><member name=\"b\" type=\"nonBasic\" nonBasicTypeName=\"" + previous +
                "\"/></struct>\n";
    }
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseTypes(body));
        // Counting the structs alone, Ti unfolds to 2^(i+1) - 1 nodes: 65535 for T15 and 131071
        // for T16. The parse has to stop there instead of unfolding the remaining types.
        EXPECT_TRUE(log.contains("type 'T16' exceeds")) << "2^17 nodes pass the limit at T16";
        EXPECT_TRUE(log.contains("Parse error at line 19"));
    }
    qolvtest::LogCapture log;
    // 65536 * 65537 is 4295032832, just over the 32-bit maximum. In 32-bit arithmetic the product
    // would wrap around to 65536 and look harmless, so the check needs a wider type or a division.
    EXPECT_FALSE(
        parseTypes(R"(<struct name="S"><member name="a" type="octet" arrayDimensions="65536,65537"/></struct>)"));
    EXPECT_TRUE(log.contains("exceed 4294967295 elements"));
}

}  // namespace

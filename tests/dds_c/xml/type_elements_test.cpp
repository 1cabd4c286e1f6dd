// The type elements: enums, bitsets, unions, typedefs, constants, value
// types and modules, and the forward references that the types container
// resolves at its end.
#include <string>

#include "type_document_fixture.h"

namespace {

using qolvtest::memberType;
using qolvtest::nameOf;

class TypeElements : public qolvtest::TypeDocument {};

// Ordinals, flag values and typedef targets are checked in the built type codes first and then in
// the saved XML, so both the parser and the writer are covered by one document.
TEST_F(TypeElements, EnumsBitsetsAndTypedefsBuildTheirTypeCodes) {
    ASSERT_TRUE(parseTypes(R"(
<const name="MAX" type="long" value="12"/>
<enum name="E"><enumerator name="A"/><enumerator name="B" value="10"/><enumerator name="C"/>
  <enumerator name="D" value="MAX - 1"/></enum>
<bitset name="Plain"><flag name="f1"/><flag name="f2" value="0x10"/><flag name="f3"/></bitset>
<bitset name="Small" bitBound="8"/>
<typedef name="Inner" type="long"/>
<typedef name="Outer" type="nonBasic" nonBasicTypeName="Inner"/>
)"));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *e = type("E");
    EXPECT_EQ(DDS_TypeCode_member_ordinal(e, 0, &ex), 0);
    // An explicit value moves the counter: A takes 0 as the first enumerator, B is set to 10, and
    // C continues with 10 + 1 = 11.
    EXPECT_EQ(DDS_TypeCode_member_ordinal(e, 1, &ex), 10);
    EXPECT_EQ(DDS_TypeCode_member_ordinal(e, 2, &ex), 11);
    // D is evaluated as an expression over the constant, 12 - 1 = 11. That equals C, so two
    // enumerators of one enum may share an ordinal as long as their names differ.
    EXPECT_EQ(DDS_TypeCode_member_ordinal(e, 3, &ex), 11);
    // A bitset is built over an integer type picked from bitBound: without the attribute it is the
    // 32-bit unsigned long, while a bound of 8 fits in an octet.
    EXPECT_EQ(DDS_TypeCode_kind(DDS_TypeCode_content_type(type("Plain"), &ex), &ex), DDS_TK_ULONG);
    EXPECT_EQ(DDS_TypeCode_kind(DDS_TypeCode_content_type(type("Small"), &ex), &ex), DDS_TK_OCTET);
    // Outer names Inner, which names long, so resolving the alias kind has to pass through two
    // typedefs.
    EXPECT_EQ(DDS_TypeCode_resolve_alias_kind(type("Outer"), &ex), DDS_TK_LONG);
    const std::string text = saved();
    // f3 has no value in the source, but the writer puts it out explicitly. It follows f2 = 0x10 =
    // 16, and so becomes 17, written in decimal.
    EXPECT_NE(text.find("<flag name=\"f3\" value=\"17\"/>"), std::string::npos) << text;
    // The saved form of Outer carries the type at the end of the alias chain, long, and not the
    // name Inner that the source used.
    EXPECT_NE(text.find("<typedef name=\"Outer\" type=\"long\""), std::string::npos) << text;
}

// Each body breaks one rule, and the logged text is matched as well as the result, so that a body
// refused for an unrelated reason does not pass as a success. Several bodies place the constant or
// struct after its use, which shows the difference between values that may wait for the end of the
// container and values that may not: an enumerator needs its constant already defined, while a
// union label such as ONE can wait and is compared with the other labels once it is known to be 1.
TEST_F(TypeElements, RefusesBadElementValues) {
    // The message is a fragment of the expected log text. Short fragments such as "large" leave
    // the rest of the wording free to change.
    const struct {
        const char *body;
        const char *message;
    } cases[] = {
        {R"(<bitset name="B" bitBound="65"/>)", "invalid bitBound"},
        {R"(<bitset name="B" bitBound="twelve"/>)", "bitBound"},
        {R"(<enum name="E"><enumerator name="A" value="2147483648"/></enum>)", "outside range"},
        {R"(<enum name="E"><enumerator name="A" value="2147483647"/><enumerator name="B"/></enum>)",
         "Enumerator 'B' would take the value after 2147483647"},
        {R"(<enum name="E"><enumerator name="A" value="LATER"/></enum><const name="LATER" type="long" value="1"/>)",
         "cannot be evaluated"},
        {R"(<union name="U"><discriminator type="octet"/></union>)", "discriminator type not valid"},
        {R"(<union name="U"><discriminator type="long"/><case><member name="a" type="long"/></case></union>)",
         "Missing discriminator value(s) for union member"},
        {R"(<union name="U"><discriminator type="long"/><case><caseDiscriminator value="4294967296"/>
            <member name="a" type="long"/></case></union>)",
         "large"},
        {R"(<union name="U"><discriminator type="long"/>
            <case><caseDiscriminator value="1"/><member name="a" type="long"/></case>
            <case><caseDiscriminator value="2"/><caseDiscriminator value="1"/><member name="b" type="string"/></case>
            </union>)",
         "union 'U': label 1 is used by cases 'a' and 'b'"},
        {R"(<union name="U"><discriminator type="long"/>
            <case><caseDiscriminator value="ONE"/><member name="a" type="long"/></case>
            <case><caseDiscriminator value="1"/><member name="b" type="string"/></case>
            </union><const name="ONE" type="long" value="1"/>)",
         "label 1 is used by cases 'a' and 'b'"},
        {R"(<union name="U"><discriminator type="long"/>
            <case><caseDiscriminator value="default"/><member name="a" type="long"/></case>
            <case><caseDiscriminator value="default"/><member name="b" type="string"/></case></union>)",
         "cases 'a' and 'b' are both the default case"},
        {R"(<struct name="S" extensibility="Final"/>)", "extensibility value not valid"},
        {R"(<struct name="S" autoid="random"/>)", "expected values: 'sequential' or 'hash'"},
        {R"(<const name="C" type="nonBasic" nonBasicTypeName="S" value="1"/><struct name="S"/>)",
         "is not a typedef or enum"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // The capture is created anew for each body, so a message logged for an earlier case
        // cannot satisfy the check of a later one.
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseTypes(c.body));
        EXPECT_TRUE(log.contains(c.message));
    }
}

// Labels of a union over an enum are stored as ordinals. Both the bare enumerator name and the
// form qualified with the enum's name are accepted, here mixed within one case.
TEST_F(TypeElements, UnionLabelsTakeEnumeratorsAndTheDefault) {
    ASSERT_TRUE(parseTypes(R"(
<enum name="Color"><enumerator name="RED"/><enumerator name="GREEN"/><enumerator name="BLUE"/></enum>
<union name="U"><discriminator type="nonBasic" nonBasicTypeName="Color"/>
  <case><caseDiscriminator value="RED"/><caseDiscriminator value="Color::BLUE"/><member name="a" type="long"/></case>
  <case><caseDiscriminator value="default"/><member name="b" type="string"/></case>
</union>)"));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *u = type("U");
    // This is an ASSERT because the two label reads below are only meaningful if the first member
    // really has two labels.
    ASSERT_EQ(DDS_TypeCode_member_label_count(u, 0, &ex), 2u);
    EXPECT_EQ(DDS_TypeCode_member_label(u, 0, 0, &ex), 0);
    // Color::BLUE is the third enumerator and none has an explicit value, so its label is 2.
    EXPECT_EQ(DDS_TypeCode_member_label(u, 0, 1, &ex), 2);
    // The default index is the position of the member in the union, not a label value: b is the
    // second member, hence 1.
    EXPECT_EQ(DDS_TypeCode_default_index(u, &ex), 1);
    const std::string text = saved();
    const size_t discriminator = text.find("<discriminator type=\"nonBasic\" nonBasicTypeName=\"Color\"/>");
    EXPECT_NE(discriminator, std::string::npos) << text;
    // The order in the saved text matters, not just the presence of the element: the discriminator
    // has to come before the cases, as it does in the source document.
    EXPECT_LT(discriminator, text.find("<case>")) << text;
    EXPECT_NE(text.find("<caseDiscriminator value=\"default\"/>"), std::string::npos) << text;
}

// Nearly every kind of use that can precede its definition appears here: a member type, an array
// dimension, a string bound, a discriminator with its label, and a base class. N itself depends on
// the later K, so resolving in the order of the text would not be enough.
TEST_F(TypeElements, ForwardReferencesResolveAtTheEndOfTheContainer) {
    ASSERT_TRUE(parseTypes(R"(
<module name="M">
  <struct name="Outer">
    <member name="inner" type="nonBasic" nonBasicTypeName="M::Inner"/>
    <member name="grid" type="long" arrayDimensions="N, 2"/>
    <member name="text" type="string" stringMaxLength="N"/>
  </struct>
  <union name="U"><discriminator type="nonBasic" nonBasicTypeName="Later"/>
    <case><caseDiscriminator value="SECOND"/><member name="a" type="long"/></case>
  </union>
  <valuetype name="Derived" baseClass="Base"><member name="d" type="long"/><member name="e" type="long" id="9"/></valuetype>
  <struct name="Inner"><member name="v" type="long"/></struct>
  <const name="N" type="long" value="K + 1"/>
  <const name="K" type="long" value="3"/>
  <enum name="Later"><enumerator name="FIRST"/><enumerator name="SECOND"/></enum>
  <valuetype name="Base"><member name="b0" type="long"/><member name="b1" type="long"/></valuetype>
</module>)"));
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    DDS_TypeCode *outer = type("M::Outer");
    EXPECT_EQ(nameOf(memberType(outer, 0)), "M::Inner");
    EXPECT_FALSE(DDS_TypeCode_has_unresolved_symbols(outer));
    // K is 3 and N is K + 1, so the first dimension is 4, and the string bound below takes the
    // same value.
    EXPECT_EQ(DDS_TypeCode_array_dimension(memberType(outer, 1), 0, &ex), 4u);
    EXPECT_EQ(DDS_TypeCode_length(memberType(outer, 2), &ex), 4u);
    DDS_TypeCode *u = type("M::U");
    EXPECT_EQ(DDS_TypeCode_kind(DDS_TypeCode_discriminator_type(u, &ex), &ex), DDS_TK_ENUM);
    // The label SECOND can only be given its number once the enum Later is known, where it is the
    // second enumerator and so 1.
    EXPECT_EQ(DDS_TypeCode_member_label(u, 0, 0, &ex), 1);
    DDS_TypeCode *derived = type("M::Derived");
    EXPECT_EQ(nameOf(DDS_TypeCode_concrete_base_type(derived, &ex)), "M::Base");
    // Ids continue after the inherited members: b0 and b1 of Base take 0 and 1, so d starts at 2.
    // This id depends on a base that is defined after Derived.
    EXPECT_EQ(DDS_TypeCode_member_id(derived, 0, &ex), 2);
    // An explicit id is kept as written and is not shifted by the members of the base.
    EXPECT_EQ(DDS_TypeCode_member_id(derived, 1, &ex), 9);
}

TEST_F(TypeElements, AnUndefinedNameFailsTheDocumentWithItsLine) {
    qolvtest::LogCapture log;
    EXPECT_FALSE(parseTypes(R"(<struct name="S">
<member name="a" type="nonBasic" nonBasicTypeName="Nowhere"/></struct>
)"));
    EXPECT_TRUE(log.contains("Parse error at line 4: type 'Nowhere' not found"));
}

TEST_F(TypeElements, TypesThatReferToEachOtherStayUnresolvedAndAreNamed) {
    qolvtest::LogCapture log;
    // Unlike an undefined name, a cycle between two defined types does not fail the document: the
    // parse succeeds, and the types stay marked as unresolved.
    ASSERT_TRUE(parseTypes(R"(<struct name="A"><member name="b" type="nonBasic" nonBasicTypeName="B"/></struct>
<struct name="B"><member name="a" type="nonBasic" nonBasicTypeName="A"/></struct>
)"));
    EXPECT_TRUE(DDS_TypeCode_has_unresolved_symbols(type("A")));
    EXPECT_TRUE(log.contains("Parse error at line 3: 'B' cannot be resolved"));
    EXPECT_TRUE(log.contains("Parse error at line 4: 'A' cannot be resolved"));
    DDS_XMLObject *a = DDS_XMLObject_lookup(tree_, "A");
    // The objects remain in the tree, but the lookup refuses to hand out a type code that still
    // has unresolved symbols.
    EXPECT_EQ(DDS_XMLTypeCode_get_lookup_typecode(a, "lib", "A", "test"), nullptr);
}

TEST_F(TypeElements, TypeLibrariesResolveTheirForwardReferencesAndNameTypesWithoutTheLibrary) {
    ASSERT_TRUE(parse(R"(<dds><type_library name="L"><module name="M">
  <struct name="Shape"><member name="p" type="nonBasic" nonBasicTypeName="Point"/></struct>
  <struct name="Point"><member name="x" type="long"/></struct>
</module></type_library></dds>)"));
    DDS_TypeCode *shape = type("L::M::Shape");
    // The library takes part in the lookup path L::M::Shape but not in the type's own name, which
    // starts at the module.
    EXPECT_EQ(nameOf(shape), "M::Shape");
    EXPECT_EQ(nameOf(memberType(shape, 0)), "M::Point");
    EXPECT_FALSE(DDS_TypeCode_has_unresolved_symbols(shape));
}

// The first document creates library L, the second fails while C still waits for Later, and the
// third resolves a forward reference of its own in the same library. References left waiting by
// the second document would surface in that last step.
TEST_F(TypeElements, AFailedDocumentLeavesNoSymbolsInALibraryThatOutlivesIt) {
    ASSERT_TRUE(parse(R"(<dds><type_library name="L"><struct name="A"/></type_library></dds>)"));
    {
        qolvtest::LogCapture log;
        EXPECT_FALSE(parseMore(R"(<dds><type_library name="L">
  <struct name="C"><member name="x" type="nonBasic" nonBasicTypeName="Later"/></struct>
  <struct name="Bad" extensibility="sideways"/>
</type_library></dds>)"));
    }
    ASSERT_TRUE(parseMore(R"(<dds><type_library name="L">
  <struct name="D"><member name="a" type="nonBasic" nonBasicTypeName="E"/></struct><struct name="E"/>
</type_library></dds>)"));
    EXPECT_EQ(qolvtest::nameOf(memberType(type("L::D"), 0)), "E");
    // C itself was well formed up to its missing type, yet it goes away with the document that
    // failed.
    EXPECT_EQ(DDS_XMLObject_lookup(tree_, "L::C"), nullptr);
}

TEST_F(TypeElements, AliasChainsDeeperThanTheLimitFail) {
    std::string body = "<typedef name=\"T0\" type=\"long\"/>\n";
    // The 301 typedefs are each defined after their target, so the failure comes from the depth
    // alone and not from forward references.
    for (int i = 1; i <= 300; ++i) {
        body += "<typedef name=\"T" + std::to_string(i) + "\" type=\"nonBasic\" nonBasicTypeName=\"T" +
                std::to_string(i - 1) + "\"/>\n";
    }
    qolvtest::LogCapture log;
    EXPECT_FALSE(parseTypes(body));
    // T255 is a chain of 256 typedefs that ends in long. The long counts as a level too, which
    // makes 257, and so T255 is the first type over the limit.
    EXPECT_TRUE(log.contains("type 'T255' exceeds 256 levels"));
}

}  // namespace

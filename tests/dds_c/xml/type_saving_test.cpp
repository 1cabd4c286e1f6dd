// Type definitions written back as XML, and type codes handed out by the
// participant factory's type libraries.
#include <string>

#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_typecode_compare.h"
#include "type_document_fixture.h"

namespace {

// Checks that type definitions survive being written back as XML, and that the participant factory
// finds type codes by library and qualified name. The fixture tests parse a document into the
// fixture's tree and take its saved text, then search that text for exact fragments or parse it
// into a second tree and compare type codes. The factory test feeds its document in through the
// factory's QoS instead and takes it out again before it ends, because the factory is one instance
// shared by the whole process.
class TypeSaving : public qolvtest::TypeDocument {};

TEST_F(TypeSaving, ASavedStructReadsBackEqual) {
    // Each member has a different shape, such as a bounded string, a wide string without a bound,
    // a sequence of bounded strings or a three-dimensional array, so a lost bound or dimension
    // makes the type codes differ.
    ASSERT_TRUE(parseTypes(R"(<struct name="S" extensibility="final">
  <member name="id" type="long" key="true"/>
  <member name="ratio" type="double"/>
  <member name="name" type="string" stringMaxLength="16"/>
  <member name="any" type="wstring"/>
  <member name="values" type="short" sequenceMaxLength="10"/>
  <member name="names" type="string" stringMaxLength="4" sequenceMaxLength="3"/>
  <member name="cube" type="octet" arrayDimensions="2,3,4"/>
</struct>
)"));
    const std::string text = saved();
    EXPECT_NE(text.find("<struct name=\"S\" extensibility=\"final\">"), std::string::npos) << text;
    EXPECT_NE(text.find("arrayDimensions=\"2,3,4\""), std::string::npos) << text;
    // A second tree is used so that its S can come from the saved text alone and not from the
    // definition parsed first.
    qolvtest::TypeTree again;
    ASSERT_TRUE(again.parse(text)) << text;
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_TRUE(DDS_TypeCode_equal(type("S"), again.type("S"), &ex)) << text;
}

TEST_F(TypeSaving, EachElementIsWrittenInItsOwnForm) {
    ASSERT_TRUE(parseTypes(R"(<sparse_valuetype name="Sparse"><member name="a" type="long" id="3"/></sparse_valuetype>
<typedef name="T1" type="long"/>
<typedef name="T2" type="nonBasic" nonBasicTypeName="T1"/>
<struct name="Holder"><member name="t" type="nonBasic" nonBasicTypeName="T2"/>
  <member name="s" type="nonBasic" nonBasicTypeName="Sparse"/></struct>
<const name="C" type="long" value="1 + 2"/>
<enum name="E"><enumerator name="A" value="4"/></enum>
)"));
    const std::string text = saved();
    // Not everything comes back as it went in. A sparse_valuetype is written as valuetype, and an
    // alias is followed to its basic type, so T2, which names T1, is saved as long. A reference to
    // Sparse keeps its name, and the constant keeps the expression 1 + 2 rather than 3. The line
    // break inside the typedef fragment is part of the expected text.
    const char *expected[] = {
        "<valuetype name=\"Sparse\">",
        "</valuetype>",
        "<typedef name=\"T2\" type=\"long\"\n/>",
        "<member name=\"t\" type=\"long\"/>",
        "<member name=\"s\" type=\"nonBasic\" nonBasicTypeName=\"Sparse\"/>",
        "<const name=\"C\" type=\"long\" value=\"1 + 2\"/>",
        "<enumerator name=\"A\" value=\"4\"/>",
    };
    for (const char *fragment : expected) EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
}

TEST(TypeLibraryLookup, TheFactoryHandsOutTheTypeCodeOfALibraryType) {
    setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    DDS_DomainParticipantFactoryQos qos;
    DDS_DomainParticipantFactoryQos_initialize(&qos);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
    // With both of these ignored, library L has to come from the string added below.
    qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
    qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
    // Adjacent literals join into one, so the whole document is a single element of the sequence.
    DDS_StringSeq_addElement(&qos.profile.string_profile,
                             "<dds><type_library name=\"L\"><module name=\"M\"><struct name=\"Shape\">"
                             "<member name=\"x\" type=\"long\"/></struct><typedef name=\"Id\" type=\"long\"/>"
                             "</module></type_library></dds>");
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
    DDS_TypeCode *shape = DDS_DomainParticipantFactory_get_typecode_from_type_library(factory, "L", "M::Shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(qolvtest::nameOf(shape), "M::Shape");
    EXPECT_NE(DDS_DomainParticipantFactory_get_typecode_from_type_library(factory, "L", "M::Id"), nullptr);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DomainParticipantFactory_get_typecode_from_type_library(factory, "L", "M::Nothing"), nullptr);
    }
    // An emptied sequence set on the shared factory withdraws the document, so later tests in this
    // process do not inherit it. The type codes fetched above are not used after this point.
    DDS_StringSeq_set_length(&qos.profile.string_profile, 0);
    ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos_finalize(&qos);
}

}  // namespace

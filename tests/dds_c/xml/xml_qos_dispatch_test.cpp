/*
 * Parses small QoS documents, or feeds single elements through a driver, and checks how nested
 * tags are dispatched: which open a policy, which are refused, which only warn and how attributes
 * are read. The document tests call parse() and then look up objects or search the captured log.
 * The driver tests inspect element_stack, list_state, nil_flags and value_text between one element
 * and the next, so the sequence of open and close calls is part of what they check. A log capture
 * is constructed ahead of the parse whose messages it must hold. The tag classification functions
 * are called directly, with no document.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;
using qolvtest::QosElementDriver;

class XmlQosDispatch : public QosDocument {};

// A writer element with levels of nested elements inside it.
std::string nested(int levels) {
    // Opening tags are appended and closing tags are put in front, so they pair from the inside
    // out: two levels give l1, l2, /l2, /l1.
    std::string open, close;
    for (int i = 1; i <= levels; ++i) {
        open += "<l" + std::to_string(i) + ">";
        close = "</l" + std::to_string(i) + ">" + close;
    }
    // The level count goes into the profile name, so the two documents below declare P10 and P11,
    // both inside a library named N.
    return R"(<qos_library name="N"><qos_profile name="P)" + std::to_string(levels) + R"("><datawriter_qos>)" + open +
           close + "</datawriter_qos></qos_profile></qos_library>";
}

// These documents are outside the configuration document type: they are
// read without validation, as the element objects must refuse them on their
// own.
TEST_F(XmlQosDispatch, TenLevelsInsideAQosElementAreAcceptedNotEleven) {
    ZUVXMLParser_setValidation(&parser_->base, ZUV_FALSE);
    qolvtest::LogCapture log;
    EXPECT_NE(parse(nested(10)), nullptr);
    EXPECT_EQ(parse(nested(11)), nullptr);
    // A null result alone would not show that depth was the cause, so the message is checked as
    // well.
    EXPECT_TRUE(log.contains("qos too deeply nested"));
}

// One document that must not parse, with a piece of text that must then appear in the log.
struct Refused {
    const char *body;
    const char *message;
};

TEST_F(XmlQosDispatch, RefusedElementsFailTheParseWithTheirMessage) {
    ZUVXMLParser_setValidation(&parser_->base, ZUV_FALSE);
    // Parsed first so that there is earlier state to protect: a default profile and a writer with
    // depth 6, both checked again after each refusal.
    ASSERT_NE(parse(R"(<qos_library name="Good"><qos_profile name="P" is_default_qos="true">
        <datawriter_qos name="w"><history><depth>6</depth></history></datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    // Kept as a pointer, because the check below compares addresses: a default profile that was
    // replaced or built anew would fail it.
    DDS_XMLObject *good = object("Good::P");
    const Refused cases[] = {
        {"<qos_library name=\"X\"><qos_profile name=\"Q\"><datawriter_qos>\n"
         "<deadline><period><sec>1</sec></period></deadline>\n<deadline/>\n"
         "</datawriter_qos></qos_profile></qos_library>",
         "tag 'deadline' already defined at line 2"},
        {"<qos_library name=\"X\"><qos_profile name=\"Q\"><publisher_qos>\n<deadline/>"
         "</publisher_qos></qos_profile></qos_library>",
         "Parse error at line 2: deadline"},
        {R"(<qos_library name="X"><qos_profile name="Q" is_default_qos="maybe"/></qos_library>)",
         "boolean expected for attribute 'is_default_qos'"},
        {R"(<qos_library name="X"><qos_profile name="Q"><topic_qos is_default_participant_factory_profile="01"/></qos_profile></qos_library>)",
         "boolean expected for attribute 'is_default_participant_factory_profile'"},
        {R"(<qos_library name="X"><qos_profile name="Q"><publisher_qos><durability><storage_settings><file_name>f</file_name></storage_settings></durability></publisher_qos></qos_profile></qos_library>)",
         "durability"},
        {R"(<qos_library name="X"><qos_profile name="Q"><publisher_qos><entity_factory><file_name>f</file_name></entity_factory></publisher_qos></qos_profile></qos_library>)",
         "file_name"},
        {R"(<qos_library name="X"><qos_profile name="Q"><topic_qos><publication_name><name>n</name></publication_name></topic_qos></qos_profile></qos_library>)",
         "publication_name"},
        {R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos><publication_name><name xsi:nil="maybe">n</name></publication_name></datawriter_qos></qos_profile></qos_library>)",
         "boolean expected"},
        {R"(<qos_library name="X"><qos_profile name="Q"><datawriter_qos><property inherit="sometimes"/></datawriter_qos></qos_profile></qos_library>)",
         "boolean expected"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.body);
        // A new capture for each row keeps an earlier message from satisfying a later one; several
        // rows expect text that begins with the same words.
        qolvtest::LogCapture log;
        EXPECT_EQ(parse(c.body), nullptr);
        EXPECT_TRUE(log.contains(c.message));
        // Library X was already open when the error came, so it must be gone from the tree again.
        // The rows also reuse its name.
        EXPECT_EQ(DDS_XMLObject_lookup(tree_, "X"), nullptr);
        EXPECT_EQ(DDS_XMLDds_get_default_qos_profile(reinterpret_cast<DDS_XMLDds *>(tree_)), good);
        EXPECT_EQ(DDS_XMLDataWriterQos_get_dds_qos(object("Good::P::w"))->history.depth, 6);
    }
}

TEST_F(XmlQosDispatch, UnservedElementsOnlyWarn) {
    // Both objects must exist before the parse, since the messages checked below are logged while
    // it runs.
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <participant_factory_qos name="f"><resource_limits><max_objects_per_thread>9</max_objects_per_thread></resource_limits></participant_factory_qos>
        <domain_participant_qos name="p"><resource_limits><local_type_allocation/></resource_limits></domain_participant_qos>
        <participant_factory_qos name="f2"><logging><verbosity>ALL</verbosity></logging></participant_factory_qos>
        <datawriter_qos name="w"><durability><kind>TRANSIENT_LOCAL_DURABILITY_QOS</kind></durability></datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    EXPECT_TRUE(log.contains("tag 'resource_limits' is not supported"));
    EXPECT_TRUE(log.contains("tag 'local_type_allocation' is not supported"));
    EXPECT_FALSE(log.contains("tag 'logging'"));     // served
    EXPECT_FALSE(log.contains("tag 'durability'"));  // served
    // The participant's resource limits opened a policy; the factory's did not.
    EXPECT_TRUE(
        qos("L::P::p")->policy_defined[DDS_QosPolicyId_to_index(DDS_DOMAINPARTICIPANTRESOURCELIMITS_QOS_POLICY_ID)]);
    for (DDS_Boolean defined : qos("L::P::f")->policy_defined) EXPECT_FALSE(defined);
}

TEST_F(XmlQosDispatch, NilAttributesMarkTheirLeaves) {
    QosElementDriver reader(parser_, "datareader_qos");
    reader.open("durability").open("storage_settings");
    // Of the nil values given here, true and 1 set a flag, while FALSE is accepted in capitals and
    // sets none.
    reader.open("file_name", {{"xsi:nil", "true"}}).close("file_name");
    reader.open("trace_file_name", {{"xsi:nil", "FALSE"}}).close("trace_file_name");
    reader.close("storage_settings").close("durability");
    reader.open("name", {{"xsi:nil", "yes"}}).close("name");  // no entity-name policy open: nothing
    reader.open("subscription_name").open("name", {{"xsi:nil", "1"}});
    EXPECT_FALSE(reader.failed());
    // Equality with exactly two flags also proves that trace_file_name set nothing. The file_name
    // flag is still there although its element was closed long before.
    EXPECT_EQ(reader.qos()->nil_flags, DDS_XML_QOS_NIL_FILE_NAME | DDS_XML_QOS_NIL_NAME);
}

TEST_F(XmlQosDispatch, NamesAreNestedElementsOrPoliciesByWhereTheyStand) {
    QosElementDriver participant(parser_, "domain_participant_qos");
    participant.open("discovery_config").open("asynchronous_publisher");
    // Slot 1 holds the policy and slot 2 the element nested in it. Under publisher_qos, further
    // down, the same tag takes slot 1 as a policy of its own.
    EXPECT_EQ(participant.qos()->element_stack[2], 61);
    participant.close("asynchronous_publisher");
    EXPECT_EQ(participant.qos()->element_stack[1], DDS_DISCOVERYCONFIG_QOS_POLICY_ID);  // still open
    participant.close("discovery_config");
    EXPECT_EQ(participant.qos()->element_stack[1], 0);
    participant.open("default_unicast").open("value");
    // Under default_unicast a value tag leaves slot 2 at 0; under representation the same tag puts
    // 100 there.
    EXPECT_EQ(participant.qos()->element_stack[2], 0);
    participant.close("value").close("default_unicast");

    QosElementDriver publisher(parser_, "publisher_qos");
    publisher.open("asynchronous_publisher");
    EXPECT_EQ(publisher.qos()->element_stack[1], DDS_ASYNCHRONOUSPUBLISHER_QOS_POLICY_ID);

    QosElementDriver topic(parser_, "topic_qos");
    // Set to 1 beforehand so that the zero expected below must come from opening the value
    // element, not from a field nobody touched.
    topic.qos()->list_state = 1;
    topic.open("representation").open("value");
    EXPECT_EQ(topic.qos()->element_stack[2], 100);
    EXPECT_EQ(topic.qos()->list_state, 0);
    EXPECT_FALSE(participant.failed() || publisher.failed() || topic.failed());
}

TEST_F(XmlQosDispatch, CommunicationPortsCollectTheirMembers) {
    QosElementDriver participant(parser_, "domain_participant_qos");
    participant.open("transport_builtin").open("udpv4_wan").open("comm_ports");
    EXPECT_STREQ(participant.qos()->value_text, "{");
    participant.open("mappings");
    EXPECT_STREQ(participant.qos()->value_text, "{\"mappings\":[");
    participant.open("element");
    // One check after these three steps covers the closing brace of the entry, the closing bracket
    // of the list and the comma before the next key. The text ends in an open brace because
    // default is still open.
    participant.close("element").close("mappings").open("default");
    // The built-in transport handler closes the members as they end.
    EXPECT_STREQ(participant.qos()->value_text, "{\"mappings\":[{}],\"default\":{");
    EXPECT_FALSE(participant.failed());
}

TEST_F(XmlQosDispatch, ABaseNameAfterAPolicyDoesNotReachItsHandler) {
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <publisher_qos name="b"><presentation><ordered_access>true</ordered_access></presentation></publisher_qos>
        <publisher_qos name="e">
          <partition><name><element>A</element></name></partition>
          <base_name><element>b</element></base_name>
        </publisher_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_PublisherQos *e = DDS_XMLPublisherQos_get_dds_qos(object("L::P::e"));
    // Both partition names and base names are given as element tags. If the one in base_name went
    // to the partition handler, b would turn up here as a second name.
    ASSERT_EQ(DDS_StringSeq_get_length(&e->partition.name), 1);
    EXPECT_STREQ(DDS_StringSeq_get(&e->partition.name, 0), "A");
    // Only the base b sets ordered_access, so a true value here proves that base_name was still
    // resolved.
    EXPECT_TRUE(e->presentation.ordered_access);
}

// Needs no fixture, as the functions take nothing but a tag and a kind.
TEST(XmlQosTags, KindsAndTheirAliases) {
    struct Row {
        const char *tag;
        DDS_XMLQosKind kind;
        bool match;
    };
    // Rows cover short and long tag names and upper case. The cast in the last row passes a bare
    // number as the kind, which must match no tag.
    const Row rows[] = {
        {"WRITER_QOS", DDS_XML_DATAWRITER_QOS_KIND, true},
        {"datawriter_qos", DDS_XML_DATAWRITER_QOS_KIND, true},
        {"reader_qos", DDS_XML_DATAREADER_QOS_KIND, true},
        {"participant_qos", DDS_XML_PARTICIPANT_QOS_KIND, true},
        {"topic_qos", DDS_XML_PUBLISHER_QOS_KIND, false},
        {"participant_factory_qos", DDS_XML_PARTICIPANT_FACTORY_QOS_KIND, true},
        {"datawriter_qos", static_cast<DDS_XMLQosKind>(7), false},
    };
    for (const Row &r : rows) {
        // Comparing with 0 first turns the result into a bool, so that it can be held against
        // match whatever nonzero value stands for true.
        EXPECT_EQ(DDS_XMLQos_is_tag_of_kind(r.tag, r.kind) != 0, r.match) << r.tag << " " << r.kind;
    }
    EXPECT_TRUE(DDS_XMLQos_is_writer_qos("Writer_Qos"));
    EXPECT_TRUE(DDS_XMLQos_is_reader_qos("DATAREADER_QOS"));
    EXPECT_TRUE(DDS_XMLQos_is_participant_qos("domain_participant_qos"));
    EXPECT_FALSE(DDS_XMLQos_is_participant_qos("participant_factory_qos"));
}

TEST_F(XmlQosDispatch, DefaultAttributesTakeBooleanWords) {
    ASSERT_NE(parse(R"(<qos_library name="L">
        <qos_profile name="A" is_default_qos="YES"/>
        <qos_profile name="B" is_default_qos="True" is_default_participant_factory_profile="1"/>
        <qos_profile name="C"><participant_factory_qos name="f" is_default_participant_factory_profile="true"/></qos_profile>
      </qos_library>)"),
              nullptr);
    auto *root = reinterpret_cast<DDS_XMLDds *>(tree_);
    EXPECT_EQ(DDS_XMLDds_get_default_qos_profile(root), object("L::B"));  // the later one wins
    // Profile B and the factory element f both claim this default. f comes later and wins, and the
    // result is the element itself rather than its profile C.
    EXPECT_EQ(DDS_XMLDds_get_default_participant_factory_profile(root), object("L::C::f"));
}

}  // namespace

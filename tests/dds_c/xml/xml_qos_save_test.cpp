/*
 * Checks that a parsed QoS document can be written out as XML and keep its meaning, and that
 * elements and names the library makes itself stay out of the text. Each test parses a document
 * through the QosDocument fixture and then takes the written text from saved(). The first test
 * feeds that text to a second parser and compares the two object trees element by element. The
 * other two search the text for fragments that must or must not be there. The comparison works on
 * the QoS values the elements answer, so inheritance has to resolve alike on both sides.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;

// Every policy element these QoS elements read, in every kind that holds
// it; the derived profile stores what only a base makes visible: names
// made nil, emptied octets, a single octet, a property list that drops a
// base's entry.  (The vendor-specific protocol flags of participants,
// topics, publishers and subscribers are saved inside comments, as the
// document type does not have them, so they are left out.)
const char *const kRoundTripLibrary = R"(
<qos_library name="Lib">
  <qos_profile name="Base">
    <domain_participant_qos name="part">
      <user_data><value>1,2,3</value></user_data>
      <property>
        <value>
          <element><name>a</name><value>1</value><propagate>true</propagate></element>
          <element><name>b</name><value>x y</value></element>
        </value>
      </property>
      <participant_name><name>app</name><role_name>role</role_name></participant_name>
      <partition><name><element>P1</element><element>P*</element></name></partition>
      <type_support><cdr_padding_kind>AUTO_CDR_PADDING</cdr_padding_kind></type_support>
    </domain_participant_qos>
    <topic_qos name="topic">
      <topic_data><value>0A0B</value></topic_data>
      <deadline><period><sec>1</sec><nanosec>5</nanosec></period></deadline>
      <latency_budget><duration><sec>DURATION_INFINITE_SEC</sec><nanosec>DURATION_INFINITE_NSEC</nanosec></duration></latency_budget>
      <liveliness><kind>MANUAL_BY_TOPIC_LIVELINESS_QOS</kind><lease_duration><sec>3</sec><nanosec>0</nanosec></lease_duration><assertions_per_lease_duration>4</assertions_per_lease_duration></liveliness>
      <reliability><kind>RELIABLE_RELIABILITY_QOS</kind><max_blocking_time><sec>0</sec><nanosec>7</nanosec></max_blocking_time><acknowledgment_kind>APPLICATION_AUTO_ACKNOWLEDGMENT_MODE</acknowledgment_kind><instance_state_consistency_kind>RECOVER_INSTANCE_STATE_CONSISTENCY</instance_state_consistency_kind></reliability>
      <destination_order><kind>BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS</kind><scope>TOPIC_SCOPE_DESTINATIONORDER_QOS</scope><source_timestamp_tolerance><sec>2</sec><nanosec>0</nanosec></source_timestamp_tolerance></destination_order>
      <history><kind>KEEP_ALL_HISTORY_QOS</kind><depth>9</depth></history>
      <resource_limits><max_samples>100</max_samples><max_instances>LENGTH_UNLIMITED</max_instances><max_samples_per_instance>50</max_samples_per_instance><initial_samples>4</initial_samples><initial_instances>2</initial_instances><instance_hash_buckets>3</instance_hash_buckets></resource_limits>
      <transport_priority><value>12</value></transport_priority>
      <lifespan><duration><sec>60</sec><nanosec>0</nanosec></duration></lifespan>
      <ownership><kind>EXCLUSIVE_OWNERSHIP_QOS</kind></ownership>
    </topic_qos>
    <publisher_qos name="pub">
      <presentation><access_scope>GROUP_PRESENTATION_QOS</access_scope><coherent_access>true</coherent_access><ordered_access>yes</ordered_access><drop_incomplete_coherent_set>false</drop_incomplete_coherent_set></presentation>
      <partition><name><element>A</element></name></partition>
      <group_data><value>0x05,0x06</value></group_data>
      <exclusive_area><use_shared_exclusive_area>true</use_shared_exclusive_area></exclusive_area>
      <publisher_name><name>p</name></publisher_name>
    </publisher_qos>
    <subscriber_qos name="sub">
      <presentation><access_scope>TOPIC_PRESENTATION_QOS</access_scope></presentation>
      <partition><name><element>B</element></name></partition>
      <group_data><value>0xff</value></group_data>
      <exclusive_area><use_shared_exclusive_area>true</use_shared_exclusive_area></exclusive_area>
      <subscriber_name><role_name>r</role_name></subscriber_name>
    </subscriber_qos>
    <datawriter_qos name="writer">
      <deadline><period><sec>2</sec><nanosec>0</nanosec></period></deadline>
      <history><depth>3</depth></history>
      <user_data><value>0x07</value></user_data>
      <ownership_strength><value>-5</value></ownership_strength>
      <property><value><element><name>w</name><value>1</value></element></value></property>
      <data_tags><tags><element><name>t</name><value>v</value></element></tags></data_tags>
      <service><kind>KELVARO_SERVICE_QOS</kind></service>
      <publication_name><name>pw</name></publication_name>
      <type_support><cdr_padding_kind>ZERO_CDR_PADDING</cdr_padding_kind></type_support>
      <transport_priority><value>3</value></transport_priority>
      <lifespan><duration><sec>5</sec><nanosec>0</nanosec></duration></lifespan>
    </datawriter_qos>
    <datareader_qos name="reader">
      <type_consistency><kind>ALLOW_TYPE_COERCION</kind><ignore_sequence_bounds>true</ignore_sequence_bounds><ignore_string_bounds>true</ignore_string_bounds><ignore_member_names>true</ignore_member_names><prevent_type_widening>true</prevent_type_widening><force_type_validation>true</force_type_validation><ignore_enum_literal_names>true</ignore_enum_literal_names></type_consistency>
      <data_tags><tags><element><name>rt</name><value>rv</value></element></tags></data_tags>
      <property><value><element><name>r</name><value>2</value><propagate>true</propagate></element></value></property>
      <service><kind>NO_SERVICE_QOS</kind></service>
      <subscription_name><name>sr</name><role_name>rr</role_name></subscription_name>
      <reliability><kind>BEST_EFFORT_RELIABILITY_QOS</kind></reliability>
      <ownership><kind>SHARED_OWNERSHIP_QOS</kind></ownership>
      <user_data><value>1,2</value></user_data>
    </datareader_qos>
    <participant_factory_qos name="factory"/>
  </qos_profile>
  <qos_profile name="Derived" base_name="Base">
    <domain_participant_qos name="part2">
      <user_data><value></value></user_data>
      <participant_name><name xsi:nil="true"/></participant_name>
      <property inherit="false"><value><element><name>b</name><value>only</value></element></value></property>
      <partition><name/></partition>
    </domain_participant_qos>
    <publisher_qos name="pub2" topic_filter="Sq*">
      <group_data><value>0x0A</value></group_data>
      <publisher_name><name xsi:nil="true"/></publisher_name>
    </publisher_qos>
    <datawriter_qos name="writer2">
      <data_tags inherit="false"><tags><element><name>t2</name><value>v2</value></element></tags></data_tags>
      <user_data><value></value></user_data>
    </datawriter_qos>
    <datareader_qos name="reader2" base_name="Lib::Base::topic">
      <history><depth>4</depth></history>
    </datareader_qos>
  </qos_profile>
  <qos_profile name="Listed">
    <base_name><element>Base</element></base_name>
    <topic_qos name="topic3"><deadline><period><sec>8</sec><nanosec>0</nanosec></period></deadline></topic_qos>
  </qos_profile>
</qos_library>
)";

// Pairs a lookup path of the form library::profile::element with the kind the element must have.
// The kind is stated here on its own, so that an element read as the wrong kind in both documents
// still fails the test.
struct Kinded {
    const char *name;
    DDS_XMLQosKind kind;
};

// Compares two QoS elements by the union member that their kind selects. The kinds are compared
// first because only the member belonging to the kind may be read; with different kinds the wrong
// member of one element would be compared. The result covers the QoS values alone, not names,
// topic filters or base names.
bool sameQosOfAnyKind(DDS_XMLQos *a, DDS_XMLQos *b) {
    if (a->kind != b->kind) return false;
    switch (a->kind) {
        case DDS_XML_PARTICIPANT_QOS_KIND:
            return DDS_DomainParticipantQos_equals_w_params(&a->qos.participant, &b->qos.participant, DDS_BOOLEAN_TRUE);
        case DDS_XML_TOPIC_QOS_KIND:
            return DDS_TopicQos_equals_w_params(&a->qos.topic, &b->qos.topic, DDS_BOOLEAN_TRUE);
        case DDS_XML_PUBLISHER_QOS_KIND:
            return DDS_PublisherQos_equals_w_params(&a->qos.publisher, &b->qos.publisher, DDS_BOOLEAN_TRUE);
        case DDS_XML_SUBSCRIBER_QOS_KIND:
            return DDS_SubscriberQos_equals_w_params(&a->qos.subscriber, &b->qos.subscriber, DDS_BOOLEAN_TRUE);
        case DDS_XML_DATAWRITER_QOS_KIND:
            return DDS_DataWriterQos_equals_w_params(&a->qos.writer, &b->qos.writer, DDS_BOOLEAN_TRUE);
        case DDS_XML_DATAREADER_QOS_KIND:
            return DDS_DataReaderQos_equals_w_params(&a->qos.reader, &b->qos.reader, DDS_BOOLEAN_TRUE);
        case DDS_XML_PARTICIPANT_FACTORY_QOS_KIND:
            return DDS_DomainParticipantFactoryQos_equals_w_params(&a->qos.factory, &b->qos.factory, DDS_BOOLEAN_TRUE);
    }
    // Reached when both kinds agree but match none of the seven cases. Such a pair counts as
    // different, so a kind added later fails the test until it gets a case here.
    return false;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class XmlQosSave : public QosDocument {};

TEST_F(XmlQosSave, ALibrarySavedAndReadBackAnswersEqualQos) {
    ASSERT_NE(parse(kRoundTripLibrary), nullptr);
    // The text is taken before any QoS is looked up in the test, so it reflects the document as
    // parsed. The lookups below may add elements to a profile, as the next test shows.
    const std::string text = saved();

    // A second parser keeps the reloaded tree apart from the fixture's. Both trees must exist at
    // the same time, as the loop below reads one element from each.
    DDS_XMLParser *again = DDS_XMLParser_new();
    ASSERT_NE(again, nullptr);
    // The parser takes its input as an array of string pieces. The whole text goes in as a single
    // piece, hence the count of 1 in the call. The array points into text, which must therefore
    // outlive the parse.
    const char *chunks[] = {text.c_str()};
    DDS_XMLObject *reloaded = DDS_XMLParser_parse_from_string(again, nullptr, 0, chunks, 1, nullptr);
    ASSERT_NE(reloaded, nullptr) << text;
    // The seven elements of Base take each case of sameQosOfAnyKind once. The rest depend on
    // inheritance: reader2 names a topic element as its base, and topic3 sits in a profile that
    // gives its base as a list of elements instead of an attribute.
    const Kinded elements[] = {
        {"Lib::Base::part", DDS_XML_PARTICIPANT_QOS_KIND},
        {"Lib::Base::topic", DDS_XML_TOPIC_QOS_KIND},
        {"Lib::Base::pub", DDS_XML_PUBLISHER_QOS_KIND},
        {"Lib::Base::sub", DDS_XML_SUBSCRIBER_QOS_KIND},
        {"Lib::Base::writer", DDS_XML_DATAWRITER_QOS_KIND},
        {"Lib::Base::reader", DDS_XML_DATAREADER_QOS_KIND},
        {"Lib::Base::factory", DDS_XML_PARTICIPANT_FACTORY_QOS_KIND},
        {"Lib::Derived::part2", DDS_XML_PARTICIPANT_QOS_KIND},
        {"Lib::Derived::pub2", DDS_XML_PUBLISHER_QOS_KIND},
        {"Lib::Derived::writer2", DDS_XML_DATAWRITER_QOS_KIND},
        {"Lib::Derived::reader2", DDS_XML_DATAREADER_QOS_KIND},
        {"Lib::Listed::topic3", DDS_XML_TOPIC_QOS_KIND},
    };
    for (const Kinded &e : elements) {
        SCOPED_TRACE(e.name);
        // The first element comes from the fixture's own document, the second from the reloaded
        // one under the same path. A name lost or changed while saving therefore shows up as a
        // null second element.
        DDS_XMLQos *first = qos(e.name);
        auto *second = reinterpret_cast<DDS_XMLQos *>(DDS_XMLObject_lookup(reloaded, e.name));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr) << text;
        // Only the original's kind is checked against the table. The comparison on the next line
        // demands equal kinds, so the reloaded element is covered too.
        EXPECT_EQ(first->kind, e.kind);
        EXPECT_TRUE(sameQosOfAnyKind(first, second)) << text;
    }
    // Lookups through the derived profiles answer the same too.
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    // Derived has no topic element of its own, so the topic QoS has to come from Base through the
    // reloaded base_name. The flag starts as true, so the check below also fails if the call
    // leaves it untouched.
    auto *derived = reinterpret_cast<DDS_XMLQosProfile *>(DDS_XMLObject_lookup(reloaded, "Lib::Derived"));
    DDS_TopicQos *topic = DDS_XMLQosProfile_get_topic_dds_qos(derived, &usedDefault);
    EXPECT_FALSE(usedDefault);
    EXPECT_TRUE(DDS_TopicQos_equals(topic, DDS_XMLTopicQos_get_dds_qos(object("Lib::Base::topic"))));
    // The tree is freed through the parser that built it, and the parser is deleted last. The
    // fixture's tree is not touched here.
    DDS_XMLParser_free_dom(again, reloaded);
    DDS_XMLParser_delete(again);
}

TEST_F(XmlQosSave, BuiltInLibrariesAndLookupElementsAreNotWritten) {
    // The first library carries a built-in name although it is read from a document, so it is the
    // name that keeps it out of the text. Q is empty and derives from it, which leaves a reference
    // to the library in the saved text.
    ASSERT_NE(parse(R"(<qos_library name="BuiltinQosLib"><qos_profile name="P"><topic_qos/></qos_profile></qos_library>
                       <qos_library name="Mine"><qos_profile name="Q" base_name="BuiltinQosLib::P"/></qos_library>)"),
              nullptr);
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    ASSERT_NE(DDS_XMLQosProfile_get_topic_dds_qos_filtered(profile("Mine::Q"), &usedDefault, "T"), nullptr);
    EXPECT_FALSE(usedDefault);  // an element made for the topic now lives in Q
    const std::string text = saved();
    // The closing quote in the pattern matters. It matches the library's name attribute, but not
    // base_name="BuiltinQosLib::P", where colons follow the name and which has to stay in the
    // text.
    EXPECT_EQ(text.find("BuiltinQosLib\""), std::string::npos) << text;
    EXPECT_EQ(text.find(DDS_XML_ARTIFICIAL_OBJECT_NAME_PREFIX), std::string::npos) << text;
    // Q must still be written, with its reference to the unwritten library intact, or its
    // inheritance would be lost on the next load.
    EXPECT_NE(text.find("<qos_profile name=\"Q\" base_name=\"BuiltinQosLib::P\">"), std::string::npos) << text;
    // The name test knows more than one built-in library and respects case: the lower-case
    // spelling counts as an ordinary user library.
    EXPECT_TRUE(DDS_XMLQosLibrary_is_builtin_libraryI("BuiltinQosSnippetLib"));
    EXPECT_FALSE(DDS_XMLQosLibrary_is_builtin_libraryI("builtinqoslib"));
}

TEST_F(XmlQosSave, DefaultAndAnonymousNamesAreNotWritten) {
    // The first two elements have names that must not come back, one beginning with default_ and
    // one with _zuv_anonymous_. The third has an ordinary name and a filter containing an
    // ampersand, as the contrast.
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <datawriter_qos name="default_writer"><history><depth>2</depth></history></datawriter_qos>
        <datareader_qos name="_zuv_anonymous_7"><history><depth>2</depth></history></datareader_qos>
        <topic_qos name="kept" topic_filter="A&amp;B"/>
      </qos_profile></qos_library>)"),
              nullptr);
    const std::string text = saved();
    // The tag closes straight after its element name, so this pattern fails if a name attribute is
    // written. The same holds for the reader below.
    EXPECT_NE(text.find("<datawriter_qos>"), std::string::npos) << text;
    EXPECT_NE(text.find("<datareader_qos>"), std::string::npos) << text;
    // The parser turns the entity into a plain ampersand, so the writer has to escape it again. An
    // unescaped one would make the saved text malformed XML.
    EXPECT_NE(text.find("<topic_qos name=\"kept\" topic_filter=\"A&amp;B\">"), std::string::npos) << text;
}

}  // namespace

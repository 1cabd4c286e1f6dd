// Domains, participants, groups, writers and readers of configuration
// documents: what loading refuses, the values read from attributes, the
// lookups and iterations along base chains, readers' filters and the QoS
// a writer falls back on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "type_document_fixture.h"
#include "xml/xml_application.h"
#include "xml_qos_fixture.h"

namespace {

// One parsed document with lookups of its objects by qualified name.
class Document : public qolvtest::TypeTree {
public:
    // Parses <dds>body</dds>; false when loading failed.
    bool load(const std::string &body) { return parse("<dds>\n" + body + "</dds>\n"); }
    // A miss fails the running test but still returns null, because EXPECT does not leave the
    // function. The tree check covers a document whose load failed, for which there is nothing to
    // search.
    DDS_XMLObject *at(const char *name) {
        DDS_XMLObject *found = tree_ != nullptr ? DDS_XMLObject_lookup(tree_, name) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Both narrowing lookups go through at(), so a misspelt name is reported with its text before
    // the narrowed pointer is used.
    DDS_XMLParticipant *participant(const char *name) { return DDS_XMLParticipant_narrow(at(name)); }
    DDS_XMLDomain *domain(const char *name) { return DDS_XMLDomain_narrow(at(name)); }
};

// The fixture is itself a Document, so a test can call load(), at() and participant() directly and
// can pass *this to helpers taking a Document. Tests that need several trees create further
// Document objects instead of loading twice.
class ApplicationObjects : public ::testing::Test, public Document {};

// The one type of these documents. Register type R in domain Base refers to it by its plain name,
// so it has to be part of any document that contains Base.
const std::string kTypes = "<types><struct name=\"Hello\"><member name=\"x\" type=\"long\"/></struct></types>\n";

// A domain library D with domain Base (topics T1 T2 T3 T4, register type
// R) and the body given inside domain library D.
std::string domains(const std::string &more = "") {
    // The extra body goes in after Base and inside the same library, so it can write
    // base_name="Base" without a qualifier. The domain id 7 is what tests expect wherever an id
    // comes from Base.
    return kTypes +
           "<domain_library name=\"D\">"
           "<domain name=\"Base\" domain_id=\"7\"><register_type name=\"R\" type_ref=\"Hello\"/>"
           "<topic name=\"T1\" register_type_ref=\"R\"/><topic name=\"T2\" register_type_ref=\"R\"/>"
           "<topic name=\"T3\" register_type_ref=\"R\"/><topic name=\"T4\" register_type_ref=\"R\"/></domain>" +
           more + "</domain_library>\n";
}

// Participants in the body are reached under the library name, for example as PL::P.
std::string participants(const std::string &body) {
    return "<domain_participant_library name=\"PL\">" + body + "</domain_participant_library>\n";
}

// One document that has to be refused, with a label that names the row when a check fails.
struct Refused {
    const char *what;
    std::string body;
    const char *message;  // a fragment of some logged message, or null
};

TEST_F(ApplicationObjects, LoadingRefusesInvalidElementsWithTheirMessage) {
    // The bodies that start with domains() need Base, its topics or type Hello; the others hold no
    // reference and stand alone. In the row with base Base::T1 the name does exist but belongs to
    // a topic, so the refusal comes from the kind of the object, not from a missing name. The
    // regex filter row has no message and checks the refusal alone.
    const std::vector<Refused> cases = {
        {"writer topic unknown",
         domains() + participants("<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                                  "<data_writer name=\"W\" topic_ref=\"Nowhere\"/>"
                                  "</domain_participant>"),
         "get failure: referred XMLTopic"},
        {"domain_ref beside a base",
         domains() + participants("<domain_participant name=\"A\"/>"
                                  "<domain_participant name=\"B\" base_name=\"A\" domain_ref=\"D::Base\"/>"),
         "domain_ref is not overridable"},
        {"domain based on a topic", domains("<domain name=\"X\" base_name=\"Base::T1\"/>"), "get failure: Base"},
        {"multiplicity not a number",
         participants("<domain_participant name=\"P\"><publisher name=\"Pub\" multiplicity=\"abc\"/>"
                      "</domain_participant>"),
         "No valid digit found"},
        {"negative sample buffer size",
         participants("<domain_participant name=\"P\"><memory_management>"
                      "<sample_buffer_min_size>-2</sample_buffer_min_size></memory_management>"
                      "</domain_participant>"),
         "sample_buffer_min_size cannot be a negative number"},
        {"unknown filter kind",
         domains() + participants("<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                                  "<data_reader name=\"R\" topic_ref=\"T1\"><content_filter kind=\"builtin.regex\">"
                                  "<expression>x &gt; 1</expression></content_filter></data_reader>"
                                  "</domain_participant>"),
         nullptr},
        {"registered name of a built-in type",
         domains("<domain name=\"X\"><register_type name=\"O\" kind=\"builtin.octets\">"
                 "<registered_name>Mine</registered_name></register_type></domain>"),
         "registered type name cannot be overridden for a built-in type"},
        {"unknown register type kind",
         domains("<domain name=\"X\"><register_type name=\"O\" kind=\"builtin.float\"/></domain>"),
         "register type kind"},
        {"two publisher QoS",
         participants("<domain_participant name=\"P\"><publisher name=\"Pub\"><publisher_qos/>\n<publisher_qos/>"
                      "</publisher></domain_participant>"),
         "tag 'publisher_qos' already previously defined"},
    };
    // The checks inside are EXPECTs, so one row that fails does not keep the later rows from
    // running.
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.what);
        // A new Document gives the row its own parser and tree, so nothing from a refused document
        // can reach the next row.
        Document document;
        // The capture has to exist before load(), since the messages are logged while the document
        // is parsed.
        qolvtest::LogCapture log;
        EXPECT_FALSE(document.load(c.body));
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

TEST_F(ApplicationObjects, IntegerAttributesAndDomainIds) {
    // P covers three ways to get a multiplicity: hexadecimal 0x3 reads as 3, LENGTH_UNLIMITED as
    // -1, and a missing attribute gives 1. The three participants do the same for the domain id.
    ASSERT_TRUE(load(domains() + participants("<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                                              "<publisher name=\"Three\" multiplicity=\"0x3\"/>"
                                              "<subscriber name=\"All\" multiplicity=\"LENGTH_UNLIMITED\"/>"
                                              "<data_writer name=\"One\" topic_ref=\"T1\"/>"
                                              "</domain_participant>"
                                              "<domain_participant name=\"Q\" domain_ref=\"D::Base\" domain_id=\"3\"/>"
                                              "<domain_participant name=\"Z\"/>")));
    DDS_XMLParticipant *p = participant("PL::P");
    EXPECT_EQ(DDS_XMLPublisher_get_multiplicity(DDS_XMLParticipant_getXmlPublisher(p, "Three")), 3);
    EXPECT_EQ(DDS_XMLSubscriber_get_multiplicity(DDS_XMLParticipant_getXmlSubscriber(p, "All")), -1);
    EXPECT_EQ(DDS_XMLDataWriter_get_multiplicity(DDS_XMLParticipant_getXmlDataWriter(p, "One")), 1);
    // P has no domain_id of its own and takes 7 from the domain it refers to. Q refers to the same
    // domain, but its own attribute 3 wins. Z has neither and gets 0.
    EXPECT_EQ(DDS_XMLParticipant_get_domain_id(p), 7);
    EXPECT_EQ(DDS_XMLParticipant_get_domain_id(participant("PL::Q")), 3);
    EXPECT_EQ(DDS_XMLParticipant_get_domain_id(participant("PL::Z")), 0);
}

// Collects the names in iteration order, so a test can check both which topics are visited and
// which come first. The overload for participants does the same walk with the participant's
// functions.
std::vector<std::string> topicNames(DDS_XMLDomain *d) {
    std::vector<std::string> names;
    // The next call gets the starting domain as well as the current topic. The topic may belong to
    // a base of d, and the walk still has to skip names that d or a nearer base has defined.
    for (DDS_XMLTopic *t = DDS_XMLDomain_get_first_xml_topic(d); t != nullptr;
         t = DDS_XMLDomain_get_next_xml_topic(d, t)) {
        // A topic holds its generic object in the member base, and that is where the name is kept.
        names.push_back(ZUVXMLObject_getName(&t->base));
    }
    return names;
}

std::vector<std::string> topicNames(DDS_XMLParticipant *p) {
    std::vector<std::string> names;
    // As with domains, p stays the object the walk began at, even once t has moved on to a topic
    // of p's base.
    for (DDS_XMLTopic *t = DDS_XMLParticipant_getFirstXmlTopic(p); t != nullptr;
         t = DDS_XMLParticipant_getNextXmlTopic(p, t)) {
        names.push_back(ZUVXMLObject_getName(&t->base));
    }
    return names;
}

// The rule checked is that an object's own topics come first in document order, followed by those
// of its base whose names were not met before, and so on up the chain.
TEST_F(ApplicationObjects, DerivedObjectsIterateTheirOwnElementsThenTheBasesOthers) {
    ASSERT_TRUE(
        load(domains("<domain name=\"Derived\" base_name=\"Base\">"
                     "<topic name=\"T3\" register_type_ref=\"R\"/><topic name=\"New\" register_type_ref=\"R\"/>"
                     "<topic name=\"T2\" register_type_ref=\"R\"/></domain>"
                     "<domain name=\"Grand\" base_name=\"Derived\"><topic name=\"T4\" register_type_ref=\"R\"/>"
                     "</domain>") +
             participants("<domain_participant name=\"A\"><topic name=\"T1\" register_type_ref=\"R\"/>"
                          "<topic name=\"T2\" register_type_ref=\"R\"/><topic name=\"T3\" register_type_ref=\"R\"/>"
                          "</domain_participant>"
                          "<domain_participant name=\"B\" base_name=\"A\">"
                          "<topic name=\"T2\" register_type_ref=\"R\"/><topic name=\"T1\" register_type_ref=\"R\"/>"
                          "</domain_participant>")));
    // Derived gives T3, New, T2 in the order written. Base would add T1 to T4, but T2 and T3 are
    // already defined, which leaves T1 and T4.
    EXPECT_EQ(topicNames(domain("D::Derived")), (std::vector<std::string>{"T3", "New", "T2", "T1", "T4"}));
    // Grand gives T4, then Derived adds T3, New and T2. Of Base only T1 is left, because its other
    // three names were defined nearer to Grand.
    EXPECT_EQ(topicNames(domain("D::Grand")), (std::vector<std::string>{"T4", "T3", "New", "T2", "T1"}));
    // B redefines T2 and T1 in the opposite order to A, and B's order is kept; A contributes only
    // T3.
    EXPECT_EQ(topicNames(participant("PL::B")), (std::vector<std::string>{"T2", "T1", "T3"}));
    // Derived sets no domain_id, so the 7 is read from its base.
    EXPECT_EQ(DDS_XMLDomain_get_domain_id(domain("D::Derived")), 7);
    // A lookup finds the nearest definition.
    DDS_XMLTopic *t2 = DDS_XMLDomain_getXmlTopic(domain("D::Grand"), "T2");
    // Grand has no T2 while Derived and Base both define one. Comparing the parent tells the two
    // apart, which the name alone could not do.
    EXPECT_EQ(ZUVXMLObject_getParent(&t2->base), at("D::Derived"));
}

TEST_F(ApplicationObjects, ANameOfAnotherKindEndsATopicLookupWithAWarning) {
    // The publisher carries the name of a topic in Base on purpose: T1 then exists both as a
    // publisher in P and as a topic in the domain P refers to.
    ASSERT_TRUE(load(domains() + participants("<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                                              "<publisher name=\"T1\"/></domain_participant>")));
    DDS_XMLParticipant *p = participant("PL::P");
    // Warnings are turned on and captured before the first lookup, since the checks below look for
    // text logged during these calls.
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    // The search meets P's publisher first and stops there, so the topic T1 of the domain is not
    // returned although it exists.
    EXPECT_EQ(DDS_XMLParticipant_get_xml_topic(p, "T1"), nullptr);
    EXPECT_TRUE(log.contains("is not a XML Topic object"));
    // P has nothing called T2, so the lookup goes on to the referred domain and finds the topic
    // there.
    EXPECT_NE(DDS_XMLParticipant_get_xml_topic(p, "T2"), nullptr);
    // Dropping the earlier messages makes the last check depend on the T9 lookup alone. T9 exists
    // neither in P nor in Base.
    log.clear();
    EXPECT_EQ(DDS_XMLParticipant_get_xml_topic(p, "T9"), nullptr);
    EXPECT_TRUE(log.contains("XML Topic \"T9\" not found"));
}

// One filter text placed inside a reader, and what the reader's getters have to return for it.
struct FilterCase {
    const char *what;
    const char *filter;
    // This is independent of filtered_name: a reader can report no filter and still have a
    // filtered topic name.
    bool has_filter;
    // Null means that the getter returns null. Otherwise the text is the topic name, "::" and the
    // filter's name, as in T1::F, with "filtered" in place of a name that was not given.
    const char *filtered_name;
    const char *filter_name;
};

TEST_F(ApplicationObjects, ReadersKeepTheirContentFilter) {
    // A filter counts only with both a kind and an expression that is not empty; lacking either,
    // the reader still gets its filtered topic name but no filter name. Of two filter elements the
    // later one decides, whichever of the two tags it uses. Its name is longer than the first, so
    // a buffer sized for the first name would not hold it.
    const std::vector<FilterCase> cases = {
        {"named sql filter",
         "<content_filter name=\"F\" kind=\"builtin.sql\"><expression>x &gt; %0</expression>"
         "<expression_parameters><param>1</param><param>'two'</param></expression_parameters></content_filter>",
         true, "T1::F", "DDSSQL"},
        {"unnamed string-match filter", "<filter kind=\"builtin.stringMatch\"><expression>a*</expression></filter>",
         true, "T1::filtered", "DDSSTRINGMATCH"},
        {"no kind", "<content_filter name=\"F\"><expression>x &gt; 1</expression></content_filter>", false, "T1::F",
         nullptr},
        {"empty expression", "<content_filter kind=\"builtin.sql\"><expression></expression></content_filter>", false,
         "T1::filtered", nullptr},
        {"two filter elements",
         "<content_filter name=\"F\" kind=\"builtin.sql\"><expression>x &gt; 1</expression></content_filter>"
         "<filter name=\"AMuchLongerFilterName\" kind=\"builtin.sql\"><expression>x &lt; 2</expression></filter>",
         true, "T1::AMuchLongerFilterName", "DDSSQL"},
        {"no filter element", "", false, nullptr, nullptr},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        // The reader sits inside subscriber S, so S becomes a level of its qualified name:
        // PL::P::S::R.
        const std::string body =
            domains() + participants(
                            "<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                            "<subscriber name=\"S\"><data_reader name=\"R\" "
                            "topic_ref=\"T1\">" +
                            std::string(c.filter) + "</data_reader></subscriber></domain_participant>");
        ASSERT_TRUE(document.load(body));
        DDS_XMLDataReader *reader = DDS_XMLDataReader_narrow(document.at("PL::P::S::R"));
        // Unlike the checks below, this one ends the whole test, because the getters that follow
        // need a reader.
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(DDS_XMLDataReader_has_filter(reader), c.has_filter ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        const char *filtered = DDS_XMLDataReader_get_filtered_topic_name(reader);
        // Null is mapped to "-" on both sides. A std::string cannot be built from a null pointer,
        // and the mapping lets an expected null be compared like any other text.
        EXPECT_EQ(filtered != nullptr ? std::string(filtered) : "-",
                  c.filtered_name != nullptr ? c.filtered_name : "-");
        const char *name = DDS_XMLDataReader_get_filter_name(reader);
        EXPECT_EQ(name != nullptr ? std::string(name) : "-", c.filter_name != nullptr ? c.filter_name : "-");
    }
}

// Here the reader stands directly in the participant, without a subscriber element, so its
// qualified name has one level less: PL::P::R.
TEST_F(ApplicationObjects, AFilterKeepsItsExpressionAndParametersInOrder) {
    ASSERT_TRUE(load(domains() + participants("<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                                              "<data_reader name=\"R\" topic_ref=\"T1\">"
                                              "<content_filter name=\"F\" kind=\"builtin.sql\">"
                                              "<expression>x &gt; %0 AND y = %1</expression><expression_parameters>"
                                              "<param>1</param><param>'two'</param></expression_parameters>"
                                              "</content_filter></data_reader></domain_participant>")));
    DDS_XMLDataReader *reader = DDS_XMLDataReader_narrow(at("PL::P::R"));
    ASSERT_NE(reader, nullptr);
    // The XML entity &gt; has become a plain character, while %0 and %1 are left in place and are
    // not replaced by the parameters.
    EXPECT_STREQ(DDS_XMLDataReader_get_filter_expression(reader), "x > %0 AND y = %1");
    const DDS_StringSeq *params = DDS_XMLDataReader_get_filter_parameters(reader);
    // The length is asserted first because the reads below index elements 0 and 1.
    ASSERT_EQ(DDS_StringSeq_get_length(params), 2);
    EXPECT_STREQ(DDS_StringSeq_get(params, 0), "1");
    // The single quotes belong to the parameter and are kept.
    EXPECT_STREQ(DDS_StringSeq_get(params, 1), "'two'");
    EXPECT_STREQ(DDS_XMLDataReader_get_xml_topic_name(reader), "T1");
    // Comparing pointers shows that the reader leads back to the same object in the tree that a
    // lookup by name finds.
    EXPECT_EQ(DDS_XMLDataReader_get_parent_xml_participant(reader), participant("PL::P"));
}

}  // namespace

namespace {

// Two writers of the same topic: Sens gives no QoS at all, and Own sets a history depth of 4. Any
// difference between them therefore comes from the element inside Own.
std::string writers() {
    return domains() + participants(
                           "<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                           "<data_writer name=\"Sens\" topic_ref=\"T1\"/>"
                           "<data_writer name=\"Own\" topic_ref=\"T1\"><datawriter_qos><history>"
                           "<kind>KEEP_LAST_HISTORY_QOS</kind><depth>4</depth></history></datawriter_qos>"
                           "</data_writer></domain_participant>");
}

// The history depth a writer element gives, with whether the default
// profile's note was logged.
std::pair<int, bool> writerDepth(Document &document, const char *name) {
    // The record is initialized before the getter fills it and finalized afterwards, so the depth
    // has to be copied out in between.
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    // Both objects have to exist before the getter runs, as the note is logged during that call.
    qolvtest::WarningsOn warnings;
    qolvtest::LogCapture log;
    // With EXPECT instead of ASSERT, a failing getter still reaches the finalize call below.
    EXPECT_TRUE(DDS_XMLDataWriter_get_datawriter_qos(DDS_XMLDataWriter_narrow(document.at(name)), &qos));
    const int depth = qos.history.depth;
    DDS_DataWriterQos_finalize(&qos);
    return {depth, log.contains("Default QoS profile will be used for entity")};
}

TEST_F(ApplicationObjects, AWriterWithoutQosTakesTheDefaultProfilesForItsTopic) {
    // The profile is marked as default and filters on T*, which matches topic T1 of both writers.
    // Only a writer without its own QoS should take the depth 9 from it.
    ASSERT_TRUE(
        load("<qos_library name=\"Q\"><qos_profile name=\"Def\" is_default_qos=\"true\">"
             "<datawriter_qos topic_filter=\"T*\"><history><kind>KEEP_LAST_HISTORY_QOS</kind>"
             "<depth>9</depth></history></datawriter_qos></qos_profile></qos_library>\n" +
             writers()));
    // Sens gets 9 from the profile and the note is logged. Own keeps its 4, and no note appears.
    EXPECT_EQ(writerDepth(*this, "PL::P::Sens"), std::make_pair(9, true));
    EXPECT_EQ(writerDepth(*this, "PL::P::Own"), std::make_pair(4, false));

    // The same writers in a document without any QoS library show the last fallback.
    Document bare;
    ASSERT_TRUE(bare.load(writers()));
    DDS_DataWriterQos builtin;
    DDS_DataWriterQos_initialize(&builtin);
    // The expected depth is read from the library and not written as a number, so the test does
    // not depend on what the built-in default is.
    ASSERT_EQ(DDS_DataWriterQos_get_defaultI(&builtin), DDS_RETCODE_OK);
    // The cast makes the pair a pair of int and bool, the type writerDepth() returns. The flag is
    // false because no default profile was used.
    EXPECT_EQ(writerDepth(bare, "PL::P::Sens"), std::make_pair(static_cast<int>(builtin.history.depth), false));
    DDS_DataWriterQos_finalize(&builtin);
}

}  // namespace

namespace {

// The topic filter a QoS element inside an application object defaults to.
std::string filterOf(Document &document, const char *owner, const char *qos_tag) {
    // Only the first child with the tag is looked at, so an owner should hold one element of that
    // kind.
    DDS_XMLObject *qos = DDS_XMLObject_get_first_child_with_tag(document.at(owner), qos_tag);
    EXPECT_NE(qos, nullptr) << owner;
    const char *filter = qos != nullptr ? DDS_XMLQos_get_topic_filter(qos) : nullptr;
    // A missing element and a missing filter both give "-", so the comparison fails with readable
    // text and no string is built from null.
    return filter != nullptr ? filter : "-";
}

TEST_F(ApplicationObjects, QosElementsFilterOnTheTopicNameOfTheirEntity) {
    // The two topics differ only in where topic_qos stands relative to registered_name, because
    // that order changes the filter. W refers to a topic with a registered name, and Rd to one
    // without.
    ASSERT_TRUE(load(domains() +
                     participants("<domain_participant name=\"P\" domain_ref=\"D::Base\">"
                                  "<topic name=\"Before\" register_type_ref=\"R\"><topic_qos/>"
                                  "<registered_name>Wire</registered_name></topic>"
                                  "<topic name=\"After\" register_type_ref=\"R\">"
                                  "<registered_name>Wire2</registered_name><topic_qos/></topic>"
                                  "<data_writer name=\"W\" topic_ref=\"After\"><datawriter_qos/></data_writer>"
                                  "<data_reader name=\"Rd\" topic_ref=\"T2\"><datareader_qos/></data_reader>"
                                  "</domain_participant>")));
    // At this topic_qos the registered name has not been read yet, so the filter is the element
    // name. In After it has been read, and the filter is Wire2.
    EXPECT_EQ(filterOf(*this, "PL::P::Before", "topic_qos"), "Before");
    EXPECT_EQ(filterOf(*this, "PL::P::After", "topic_qos"), "Wire2");
    // A writer's filter follows the topic it refers to, so it is the registered name Wire2 and not
    // After. T2 has no registered name, so the reader filters on T2 itself.
    EXPECT_EQ(filterOf(*this, "PL::P::W", "datawriter_qos"), "Wire2");
    EXPECT_EQ(filterOf(*this, "PL::P::Rd", "datareader_qos"), "T2");
    // The topic name itself does become Wire. The filter Before above therefore keeps the value it
    // got when topic_qos was met and is not updated later.
    EXPECT_STREQ(DDS_XMLTopic_get_topic_name(DDS_XMLTopic_narrow(at("PL::P::Before"))), "Wire");
}

}  // namespace

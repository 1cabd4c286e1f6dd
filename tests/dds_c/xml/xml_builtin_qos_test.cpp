// The built-in texts: their chunk arrays, the document type definition that
// every parse is validated against, and the built-in QoS libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c_string.h"
#include "dds_c/dds_c_xml_builtin.h"
#include "test_support.h"
#include "xml_qos_fixture.h"

namespace {

using qolvtest::QosDocument;

// Tests the built-in XML texts first as raw data and then as parsed QoS. The texts are arrays of
// string chunks, which are measured and joined; small documents then show which elements a parse
// accepts or refuses. The BuiltinQos fixture parses both built-in QoS texts into one tree, and its
// tests compare the profiles with the defaults, with literal values and with their own saved form.
// Its accessors look a profile up by qualified name and return pointers that the tests read but do
// not finalize. Captured log messages are run together into one string here to explain a failure.
std::string logText(const qolvtest::LogCapture &log) {
    std::string text;
    for (const auto &m : log.messages()) text += m.method + ": " + m.text;
    return text;
}

// Joins the chunks in index order with nothing between them, so a word split over two chunks is
// whole again and can be searched for. A null chunk is not allowed, since appending a null C
// string is undefined.
std::string concatenated(const char *const *chunks, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += chunks[i];
    return text;
}

// Every chunk is present and at most 1024 characters, and once a chunk is
// short the rest are empty: the text fits its count.
void expectFits(const char *const *chunks, int count, const char *name) {
    // Turns true at the first chunk below the maximum length. Lengths of 1024, 300, 0 pass, while
    // 1024, 300, 5 fail at the last chunk because text follows a short one.
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        // A null chunk must stop the loop before strlen reads it. The assertion leaves just this
        // function, so the calling test goes on with its next text.
        ASSERT_NE(chunks[i], nullptr) << name << " chunk " << i;
        const size_t length = std::strlen(chunks[i]);
        EXPECT_LE(length, static_cast<size_t>(DDS_XML_BUILTIN_CHUNK_LENGTH_MAX)) << name << " chunk " << i;
        // Tested before the flag is updated for this chunk, so the first short chunk may still
        // hold the tail of the text and emptiness is asked for from the next one on.
        if (ended) {
            EXPECT_EQ(length, 0u) << name << " chunk " << i;
        }
        if (length < DDS_XML_BUILTIN_CHUNK_LENGTH_MAX) ended = true;
    }
    // A text that ends exactly at the last chunk's limit fails too, because it looks the same as
    // one that was cut there. At least one chunk has to stay short.
    EXPECT_TRUE(ended) << name << " fills every chunk: it may have been cut";
}

TEST(XmlBuiltinTexts, EachTextFitsItsChunkCount) {
    // The counts are fixed numbers here, so a text that grows or shrinks by a chunk has to be
    // changed together with its count and this line.
    EXPECT_EQ(DDS_XML_DTD_CHUNK_COUNT, 92);
    EXPECT_EQ(DDS_BASELINE_ROOT_XML_CHUNK_COUNT, 54);
    EXPECT_EQ(DDS_BUILTIN_XML_CHUNK_COUNT, 165);
    expectFits(DDS_XML_DTD, DDS_XML_DTD_CHUNK_COUNT, "DDS_XML_DTD");
    expectFits(DDS_BASELINE_ROOT_XML, DDS_BASELINE_ROOT_XML_CHUNK_COUNT, "DDS_BASELINE_ROOT_XML");
    expectFits(DDS_BUILTIN_XML, DDS_BUILTIN_XML_CHUNK_COUNT, "DDS_BUILTIN_XML");
    // For two C strings EXPECT_EQ compares the addresses and not the characters, so both arrays
    // must point at the very same chunks; equal copies would fail.
    for (int i = 0; i < DDS_XML_DTD_CHUNK_COUNT; ++i) EXPECT_EQ(DDS_XML_TYPECODE_DTD[i], DDS_XML_DTD[i]) << i;
    const std::string dtd = concatenated(DDS_XML_DTD, DDS_XML_DTD_CHUNK_COUNT);
    EXPECT_EQ(concatenated(DDS_XML_TYPECODE_DTD, DDS_XML_DTD_CHUNK_COUNT), dtd);
    // The space after dds keeps a longer element name that starts with the same letters from
    // matching. Both searches run on the joined text, where a declaration that crosses a chunk
    // border is still found.
    EXPECT_NE(dtd.find("<!ELEMENT dds "), std::string::npos);
    EXPECT_EQ(dtd.find("<!ENTITY"), std::string::npos);
}

// ---- Validation ----------------------------------------------------------------------

class XmlDocumentType : public QosDocument {};

TEST_F(XmlDocumentType, AnUndeclaredElementFailsTheParseWithItsLine) {
    qolvtest::LogCapture log;
    EXPECT_EQ(parse("<qos_library name=\"L\"><qos_profile name=\"P\">\n<datawriter_qos>\n<bogus/>\n"
                    "</datawriter_qos></qos_profile></qos_library>"),
              nullptr);
    EXPECT_TRUE(log.contains("Parse error at line 3: No declaration for element bogus")) << logText(log);
    // An element out of its place fails as well.
    EXPECT_EQ(parse("<qos_library name=\"L\"><qos_profile name=\"P\">\n<topic_qos>\n"
                    "<batch><enable>true</enable></batch>\n</topic_qos></qos_profile></qos_library>"),
              nullptr);
    // The same capture holds the messages of both parses. That works because the two expected
    // texts differ, so the first failure cannot satisfy the second check. This message names the
    // parent whose content is wrong, topic_qos, and not the misplaced batch.
    EXPECT_TRUE(log.contains("Element topic_qos content does not follow the DTD")) << logText(log);
}

TEST_F(XmlDocumentType, ProtocolOfParticipantsTopicsAndGroupsValidatesAndReachesItsHandler) {
    // One document carries the element for all four kinds. If the definition refuses it in one of
    // them the parse returns null and the test stops here; if it is accepted but not stored, the
    // check of that kind fails below.
    ASSERT_NE(parse(R"(<qos_library name="L"><qos_profile name="P">
        <domain_participant_qos><protocol><vendor_specific_entity>true</vendor_specific_entity></protocol></domain_participant_qos>
        <topic_qos><protocol><vendor_specific_entity>true</vendor_specific_entity></protocol></topic_qos>
        <publisher_qos><protocol><vendor_specific_entity>true</vendor_specific_entity></protocol></publisher_qos>
        <subscriber_qos><protocol><vendor_specific_entity>true</vendor_specific_entity></protocol></subscriber_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_XMLQosProfile *p = profile("L::P");
    // The getters need somewhere to report whether a default was used. The same flag serves all
    // four calls and its value is not checked.
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    EXPECT_TRUE(DDS_XMLQosProfile_get_participant_dds_qos(p, &usedDefault)->protocol.vendor_specific_entity);
    EXPECT_TRUE(DDS_XMLQosProfile_get_topic_dds_qos(p, &usedDefault)->protocol.vendor_specific_entity);
    EXPECT_TRUE(DDS_XMLQosProfile_get_publisher_dds_qos(p, &usedDefault)->protocol.vendor_specific_entity);
    EXPECT_TRUE(DDS_XMLQosProfile_get_subscriber_dds_qos(p, &usedDefault)->protocol.vendor_specific_entity);
}

TEST_F(XmlDocumentType, ApplicationTypeAndVariableSectionsValidate) {
    // Only acceptance is tested: a non-null result is enough, and nothing is looked up afterwards.
    // The document refers across its sections, for example stringMaxLength to the constant N, the
    // topic's type to M::S and the participant to D::d. The bare > in the filter expression is
    // legal in XML text, whereas a < there would have to be escaped.
    ASSERT_NE(
        parse(R"(<configuration_variables><element><name>V</name><value>1</value></element></configuration_variables>
      <types>
        <const name="N" type="long" value="4"/>
        <enum name="Color"><enumerator name="RED"/><enumerator name="GREEN" value="3"/></enum>
        <module name="M">
          <struct name="S" extensibility="appendable">
            <member name="id" type="long" key="true"/>
            <member name="text" type="string" stringMaxLength="N" optional="true"/>
            <member name="c" type="nonBasic" nonBasicTypeName="Color" arrayDimensions="2,3"/>
          </struct>
          <union name="U"><discriminator type="long"/>
            <case><caseDiscriminator value="1"/><member name="a" type="short"/></case>
          </union>
          <typedef name="T" type="long" sequenceMaxLength="10"/>
        </module>
      </types>
      <domain_library name="D">
        <domain name="d" domain_id="3">
          <register_type name="S" type_ref="M::S"/>
          <topic name="t" register_type_ref="S"><topic_qos><history><depth>2</depth></history></topic_qos></topic>
        </domain>
      </domain_library>
      <domain_participant_library name="PL">
        <domain_participant name="p" domain_ref="D::d">
          <publisher name="pub"><data_writer name="w" topic_ref="t"><datawriter_qos/></data_writer></publisher>
          <subscriber name="sub"><data_reader name="r" topic_ref="t">
            <content_filter name="f" kind="builtin.sql"><expression>id > %0</expression>
              <expression_parameters><element>1</element></expression_parameters></content_filter>
          </data_reader></subscriber>
        </domain_participant>
      </domain_participant_library>)"),
        nullptr);
}

// ---- The built-in libraries ------------------------------------------------------------

// The two built-in documents parsed, the baseline first, into one tree.
class BuiltinQos : public QosDocument {
protected:
    // The base fixture is set up first because parser_ comes from it. A fatal failure in here
    // makes the test framework skip the test body, so the tests can rely on a complete tree
    // without checking it again.
    void SetUp() override {
        QosDocument::SetUp();
        // Warnings have to be switched on before the first parse, or the check for an empty log at
        // the end would prove less than it says. Both objects last until the end of this method,
        // so they cover the two parses and not the test body.
        qolvtest::WarningsOn warnings;
        qolvtest::LogCapture log;
        // The null last argument starts a new tree. The second call passes tree_ and so adds its
        // libraries to the same root; its own result is merely checked for null, and tree_ keeps
        // the root from the first call.
        tree_ = DDS_XMLParser_parse_from_string(parser_, nullptr, 0, DDS_BASELINE_ROOT_XML,
                                                DDS_BASELINE_ROOT_XML_CHUNK_COUNT, nullptr);
        ASSERT_NE(tree_, nullptr) << logText(log);
        ASSERT_NE(
            DDS_XMLParser_parse_from_string(parser_, nullptr, 0, DDS_BUILTIN_XML, DDS_BUILTIN_XML_CHUNK_COUNT, tree_),
            nullptr)
            << logText(log);
        EXPECT_EQ(log.size(), 0u) << logText(log);  // not even a warning
    }

    // Works for any profile in the tree despite its name: the tests also use it for libraries they
    // add themselves, such as App::P.
    DDS_XMLQosProfile *builtin(const std::string &name) { return profile(name.c_str()); }
    // With a topic name the lookup can pick among several writer elements of one profile; without
    // one, null is passed as the topic. The flag that reports the use of a default is dropped, so
    // a caller can judge the values but not whether the profile set them itself.
    DDS_DataWriterQos *writer(const std::string &name, const char *topic = nullptr) {
        DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
        return DDS_XMLQosProfile_get_datawriter_dds_qos_filtered(builtin(name), &usedDefault, topic);
    }
    // The reader's counterpart of writer(), with the same meaning of a null topic and the same
    // dropped flag.
    DDS_DataReaderQos *reader(const std::string &name, const char *topic = nullptr) {
        DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
        return DDS_XMLQosProfile_get_datareader_dds_qos_filtered(builtin(name), &usedDefault, topic);
    }
    DDS_DomainParticipantQos *participant(const std::string &name) {
        DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
        return DDS_XMLQosProfile_get_participant_dds_qos(builtin(name), &usedDefault);
    }
    DDS_DomainParticipantFactoryQos *factory(const std::string &name) {
        DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
        return DDS_XMLQosProfile_get_participant_factory_dds_qos(builtin(name), nullptr, &usedDefault);
    }
    // Every profile of the three libraries, qualified.
    std::vector<std::string> allProfiles() {
        // Walks two levels, the libraries below the root and the profiles below each library, and
        // skips children with other tags. Names are copied into strings, so the list stays as it
        // is while a test adds more libraries. A call made after that would list the added
        // profiles too, so tests that want just the built-in ones call it first.
        std::vector<std::string> names;
        for (DDS_XMLObject *lib = DDS_XMLObject_get_first_child(tree_); lib != nullptr;
             lib = DDS_XMLObject_get_next_sibling(lib)) {
            if (std::strcmp(DDS_XMLObject_get_tag_name(lib), "qos_library") != 0) continue;
            for (DDS_XMLObject *p = DDS_XMLObject_get_first_child(lib); p != nullptr;
                 p = DDS_XMLObject_get_next_sibling(p)) {
                if (std::strcmp(DDS_XMLObject_get_tag_name(p), "qos_profile") != 0) continue;
                names.push_back(std::string(DDS_XMLObject_get_name(lib)) + "::" + DDS_XMLObject_get_name(p));
            }
        }
        return names;
    }
};

// Scans in sequence order and returns the first property of that name, or null if there is none.
// EXPECT_STREQ treats null as different from any string, so an absent property fails the check
// instead of crashing. The result points into the policy and is valid only as long as the policy
// is.
const char *propertyValue(const DDS_PropertyQosPolicy &policy, const char *name) {
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&policy.value); ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&policy.value, i);
        if (std::strcmp(p->name, name) == 0) return p->value;
    }
    return nullptr;
}

TEST_F(BuiltinQos, EveryNamedProfileAndSnippetIsLoaded) {
    const char *const profiles[] = {DDS_PROFILE_BASELINE_ROOT,
                                    DDS_PROFILE_BASELINE,
                                    DDS_PROFILE_BASELINE_5_0_0,
                                    DDS_PROFILE_BASELINE_5_1_0,
                                    DDS_PROFILE_BASELINE_5_2_0,
                                    DDS_PROFILE_BASELINE_5_3_0,
                                    DDS_PROFILE_BASELINE_6_0_0,
                                    DDS_PROFILE_BASELINE_6_1_0,
                                    DDS_PROFILE_BASELINE_7_0_0,
                                    DDS_PROFILE_BASELINE_7_1_0,
                                    DDS_PROFILE_GENERIC_COMMON,
                                    DDS_PROFILE_GENERIC_MONITORING_COMMON,
                                    DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY,
                                    DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY_2_4_9,
                                    DDS_PROFILE_GENERIC_LUMVEX_COMPATIBILITY_2_4_3,
                                    DDS_PROFILE_GENERIC_OTHER_DDS_VENDOR_COMPATIBILITY,
                                    DDS_PROFILE_GENERIC_510_TRANSPORT_COMPATIBILITY,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE,
                                    DDS_PROFILE_GENERIC_BEST_EFFORT,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE_HIGH_THROUGHPUT,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE_LOW_LATENCY,
                                    DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA,
                                    DDS_PROFILE_GENERIC_PARTICIPANT_LARGE_DATA_MONITORING,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_FAST_FLOW,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_MEDIUM_FLOW,
                                    DDS_PROFILE_GENERIC_STRICT_RELIABLE_LARGE_DATA_SLOW_FLOW,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_FAST_FLOW,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_MEDIUM_FLOW,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_LARGE_DATA_SLOW_FLOW,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT_LOCAL,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_TRANSIENT,
                                    DDS_PROFILE_GENERIC_KEEP_LAST_RELIABLE_PERSISTENT,
                                    DDS_PROFILE_GENERIC_AUTO_TUNING,
                                    DDS_PROFILE_GENERIC_MINIMAL_MEMORY_FOOTPRINT,
                                    DDS_PROFILE_GENERIC_SECURITY,
                                    DDS_PROFILE_GENERIC_MONITORING2,
                                    DDS_PROFILE_PATTERN_PERIODIC_DATA,
                                    DDS_PROFILE_PATTERN_STREAMING,
                                    DDS_PROFILE_PATTERN_RELIABLE_STREAMING,
                                    DDS_PROFILE_PATTERN_EVENT,
                                    DDS_PROFILE_PATTERN_ALARM_EVENT,
                                    DDS_PROFILE_PATTERN_STATUS,
                                    DDS_PROFILE_PATTERN_ALARM_STATUS,
                                    DDS_PROFILE_PATTERN_LAST_VALUE_CACHE};
    // The constants hold bare profile names, so the library name is put in front to form the
    // qualified name. The result is dropped: this loop, the next one and the single lookup after
    // it rest on profile() itself reporting a name it cannot find.
    for (const char *name : profiles) profile((std::string(DDS_BUILTIN_QOS_LIB) + "::" + name).c_str());
    const char *const snippets[] = {DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_COMMON,
                                    DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_KEEP_ALL,
                                    DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_KEEP_LAST,
                                    DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_HIGH_RATE,
                                    DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_LOW_LATENCY,
                                    DDS_SNIPPET_OPTIMIZATION_RELIABILITY_PROTOCOL_LARGE_DATA,
                                    DDS_SNIPPET_OPTIMIZATION_DATACACHE_LARGE_DATA_DYNAMICMEMALLOC,
                                    DDS_SNIPPET_OPTIMIZATION_DISCOVERY_COMMON,
                                    DDS_SNIPPET_OPTIMIZATION_DISCOVERY_PARTICIPANT_COMPACT,
                                    DDS_SNIPPET_OPTIMIZATION_DISCOVERY_ENDPOINT_FAST,
                                    DDS_SNIPPET_OPTIMIZATION_TRANSPORT_LARGE_BUFFERS,
                                    DDS_SNIPPET_QOS_POLICY_RELIABILITY_RELIABLE,
                                    DDS_SNIPPET_QOS_POLICY_RELIABILITY_BEST_EFFORT,
                                    DDS_SNIPPET_QOS_POLICY_HISTORY_KEEP_LAST_1,
                                    DDS_SNIPPET_QOS_POLICY_HISTORY_KEEP_ALL,
                                    DDS_SNIPPET_QOS_POLICY_PUBLISH_MODE_ASYNCHRONOUS,
                                    DDS_SNIPPET_QOS_POLICY_DURABILITY_TRANSIENT_LOCAL,
                                    DDS_SNIPPET_QOS_POLICY_DURABILITY_TRANSIENT,
                                    DDS_SNIPPET_QOS_POLICY_DURABILITY_PERSISTENT,
                                    DDS_SNIPPET_QOS_POLICY_BATCHING_ENABLE,
                                    DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_838MBPS,
                                    DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_209MBPS,
                                    DDS_SNIPPET_FEATURE_FLOW_CONTROLLER_52MBPS,
                                    DDS_SNIPPET_FEATURE_AUTO_TUNING_ENABLE,
                                    DDS_SNIPPET_FEATURE_MONITORING_ENABLE,
                                    DDS_SNIPPET_FEATURE_MONITORING2_ENABLE,
                                    DDS_SNIPPET_FEATURE_SECURITY_ENABLE,
                                    DDS_SNIPPET_FEATURE_TOPIC_QUERY_ENABLE,
                                    DDS_SNIPPET_TRANSPORT_TCP_LAN_CLIENT,
                                    DDS_SNIPPET_TRANSPORT_TCP_WAN_SYMMETRIC_CLIENT,
                                    DDS_SNIPPET_TRANSPORT_TCP_WAN_ASYMMETRIC_SERVER,
                                    DDS_SNIPPET_TRANSPORT_TCP_WAN_ASYMMETRIC_CLIENT,
                                    DDS_SNIPPET_TRANSPORT_UDP_AVOID_IP_FRAGMENTATION,
                                    DDS_SNIPPET_TRANSPORT_UDP_WAN,
                                    DDS_SNIPPET_COMPATIBILITY_LUMVEX_VERSION_2_4_3,
                                    DDS_SNIPPET_COMPATIBILITY_OTHER_DDS_VENDORS_ENABLE,
                                    DDS_SNIPPET_5_1_0_TRANSPORT_ENABLE};
    for (const char *name : snippets) profile((std::string(DDS_BUILTIN_QOS_SNIPPET_LIB) + "::" + name).c_str());
    profile((std::string(DDS_BUILTIN_QOS_LIB_EXP) + "::" + DDS_PROFILE_PATTERN_EVENT).c_str());

    std::vector<std::string> names = allProfiles();
    // The :: is part of the prefix so that counting BuiltinQosLib does not also take in
    // BuiltinQosLibExp. Searching backwards from position 0 can match only at the start, which
    // makes rfind a plain prefix test.
    auto count = [&](const char *prefix) {
        const std::string head = std::string(prefix) + "::";
        return std::count_if(names.begin(), names.end(), [&](const std::string &n) { return n.rfind(head, 0) == 0; });
    };
    // The lists above name 47 profiles and 37 snippets, fewer than the libraries hold, so the
    // totals also notice a profile that is added or lost without being in a list. The three
    // numbers add up to the 119 that the save test expects, and both places must change together.
    EXPECT_EQ(count("BuiltinQosSnippetLib"), 41);
    EXPECT_EQ(count("BuiltinQosLib"), 50);  // Baseline.Root and the 49 of the built-in text
    EXPECT_EQ(count("BuiltinQosLibExp"), 28);
}

TEST_F(BuiltinQos, TheLatestBaselinesAreTheDefaultsOfEveryKind) {
    // The built-in defaults: no peers from the environment.
    struct NoPeersFromEnvironment {
        // The value is copied before the variable is removed, because the pointer from getenv may
        // not stay valid once the environment changes.
        NoPeersFromEnvironment() {
            if (const char *v = std::getenv("QOLV_DISCOVERY_PEERS")) saved = v;
            unsetenv("QOLV_DISCOVERY_PEERS");
        }
        // Restoring in the destructor also covers the early returns that a failed ASSERT makes, so
        // the other tests in this process see the variable again.
        ~NoPeersFromEnvironment() {
            if (!saved.empty()) setenv("QOLV_DISCOVERY_PEERS", saved.c_str(), 1);
        }
        std::string saved;
    } noPeers;
    // Each structure is initialized before a default is written into it and finalized at the end
    // of the test. The defaults are fetched only after noPeers has cleared the environment, since
    // peers taken from there would make the participant differ from the profiles.
    DDS_DomainParticipantQos p;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&p), DDS_RETCODE_OK);
    DDS_TopicQos t;
    ASSERT_EQ(DDS_TopicQos_initialize(&t), DDS_RETCODE_OK);
    DDS_PublisherQos pub;
    ASSERT_EQ(DDS_PublisherQos_initialize(&pub), DDS_RETCODE_OK);
    DDS_SubscriberQos sub;
    ASSERT_EQ(DDS_SubscriberQos_initialize(&sub), DDS_RETCODE_OK);
    DDS_DataWriterQos w;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&w), DDS_RETCODE_OK);
    DDS_DataReaderQos r;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&r), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos f;
    ASSERT_EQ(DDS_DomainParticipantFactoryQos_initialize(&f), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantQos_get_defaultI(&p), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_TopicQos_get_defaultI(&t), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PublisherQos_get_defaultI(&pub), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_SubscriberQos_get_defaultI(&sub), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataWriterQos_get_defaultI(&w), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataReaderQos_get_defaultI(&r), DDS_RETCODE_OK);
    DDS_DomainParticipantFactoryQos_get_defaultI(&f);
    // All three names must equal the same defaults in all seven kinds of QoS. A change to a
    // library default therefore needs the matching change in these profiles, or the list here has
    // to be revised. The trace puts the profile name into a failure message.
    for (const char *name :
         {"BuiltinQosLib::Baseline", "BuiltinQosLib::Baseline.7.3.0", "BuiltinQosLib::Baseline.7.3.1"}) {
        SCOPED_TRACE(name);
        DDS_XMLQosProfile *b = builtin(name);
        DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
        EXPECT_TRUE(DDS_DomainParticipantQos_equals(DDS_XMLQosProfile_get_participant_dds_qos(b, &usedDefault), &p));
        EXPECT_TRUE(DDS_TopicQos_equals(DDS_XMLQosProfile_get_topic_dds_qos(b, &usedDefault), &t));
        EXPECT_TRUE(DDS_PublisherQos_equals(DDS_XMLQosProfile_get_publisher_dds_qos(b, &usedDefault), &pub));
        EXPECT_TRUE(DDS_SubscriberQos_equals(DDS_XMLQosProfile_get_subscriber_dds_qos(b, &usedDefault), &sub));
        EXPECT_TRUE(DDS_DataWriterQos_equals(DDS_XMLQosProfile_get_datawriter_dds_qos(b, &usedDefault), &w));
        EXPECT_TRUE(DDS_DataReaderQos_equals(DDS_XMLQosProfile_get_datareader_dds_qos(b, &usedDefault), &r));
        EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(
            DDS_XMLQosProfile_get_participant_factory_dds_qos(b, nullptr, &usedDefault), &f));
    }
    // Baseline.Root holds the first release's values where its table fixes
    // them; everything else is the default.
    DDS_XMLQosProfile *root = builtin("BuiltinQosLib::Baseline.Root");
    DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
    DDS_DomainParticipantQos *rootParticipant = DDS_XMLQosProfile_get_participant_dds_qos(root, &usedDefault);
    // The differing fields are checked one by one first, since the comparison of the whole
    // structure further down says no more than equal or not equal.
    EXPECT_STREQ(rootParticipant->participant_name.name, "[ENTITY]");
    EXPECT_EQ(rootParticipant->wire_protocol.rtps_auto_id_kind, DDS_RTPS_AUTO_ID_FROM_IP);
    EXPECT_EQ(rootParticipant->receiver_pool.buffer_size, 9216);
    EXPECT_EQ(rootParticipant->database.shutdown_cleanup_period.sec, 1);
    EXPECT_EQ(rootParticipant->database.shutdown_cleanup_period.nanosec, 0u);
    DDS_DomainParticipantQos expected;
    ASSERT_EQ(DDS_DomainParticipantQos_initialize(&expected), DDS_RETCODE_OK);
    // Starts from the defaults and changes just the four settings checked above. If the whole
    // structure then equals the profile's, no other participant field of Baseline.Root departs
    // from its default.
    ASSERT_EQ(DDS_DomainParticipantQos_copy(&expected, &p), DDS_RETCODE_OK);
    // The name is a string owned by the structure and released when it is finalized, so it is
    // replaced through the string function and not by assigning a literal.
    DDS_String_replace(&expected.participant_name.name, "[ENTITY]");
    expected.wire_protocol.rtps_auto_id_kind = DDS_RTPS_AUTO_ID_FROM_IP;
    expected.receiver_pool.buffer_size = 9216;
    expected.database.shutdown_cleanup_period = DDS_Duration_t{1, 0};
    EXPECT_TRUE(DDS_DomainParticipantQos_equals(rootParticipant, &expected));
    EXPECT_TRUE(DDS_TopicQos_equals(DDS_XMLQosProfile_get_topic_dds_qos(root, &usedDefault), &t));
    EXPECT_TRUE(DDS_PublisherQos_equals(DDS_XMLQosProfile_get_publisher_dds_qos(root, &usedDefault), &pub));
    EXPECT_TRUE(DDS_SubscriberQos_equals(DDS_XMLQosProfile_get_subscriber_dds_qos(root, &usedDefault), &sub));
    EXPECT_TRUE(DDS_DataWriterQos_equals(DDS_XMLQosProfile_get_datawriter_dds_qos(root, &usedDefault), &w));
    EXPECT_TRUE(DDS_DataReaderQos_equals(DDS_XMLQosProfile_get_datareader_dds_qos(root, &usedDefault), &r));
    // Only the structures initialized in this test are finalized. rootParticipant points at the
    // QoS held for the profile and must be left alone.
    DDS_DomainParticipantQos_finalize(&expected);
    DDS_DomainParticipantQos_finalize(&p);
    DDS_TopicQos_finalize(&t);
    DDS_PublisherQos_finalize(&pub);
    DDS_SubscriberQos_finalize(&sub);
    DDS_DataWriterQos_finalize(&w);
    DDS_DataReaderQos_finalize(&r);
    DDS_DomainParticipantFactoryQos_finalize(&f);
}

TEST_F(BuiltinQos, ProfilesHoldTheSettingsOfTheirBasesAndTheirOwn) {
    // Generic.StrictReliable: its snippets in order.
    DDS_DataWriterQos *w = writer("BuiltinQosLib::Generic.StrictReliable");
    EXPECT_EQ(w->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(w->history.kind, DDS_KEEP_ALL_HISTORY_QOS);
    EXPECT_EQ(w->reliability.max_blocking_time.sec, 5);
    EXPECT_EQ(w->reliability.max_blocking_time.nanosec, 0u);
    // Minimum and maximum are equal, which pins the send window at 40 samples instead of letting
    // it move between two bounds.
    EXPECT_EQ(w->protocol.rtps_reliable_writer.max_send_window_size, 40);
    EXPECT_EQ(w->protocol.rtps_reliable_writer.min_send_window_size, 40);
    // 200000000 nanoseconds are 0.2 seconds.
    EXPECT_EQ(w->protocol.rtps_reliable_writer.heartbeat_period.nanosec, 200000000u);
    EXPECT_EQ(w->protocol.rtps_reliable_writer.max_heartbeat_retries, 500);
    DDS_DataReaderQos *r = reader("BuiltinQosLib::Generic.StrictReliable");
    EXPECT_EQ(r->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(r->history.kind, DDS_KEEP_ALL_HISTORY_QOS);
    EXPECT_EQ(r->resource_limits.max_samples, 256);
    // Its participant comes from Generic.Common.
    EXPECT_EQ(
        participant("BuiltinQosLib::Generic.StrictReliable")->resource_limits.participant_property_list_max_length, 45);

    // Generic.BestEffort: its own depth overrides the snippet's 1.
    EXPECT_EQ(writer("BuiltinQosLib::Generic.BestEffort")->reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);
    // Writer and reader are checked separately because each has its own history element, and an
    // override in one of them does not reach the other.
    EXPECT_EQ(writer("BuiltinQosLib::Generic.BestEffort")->history.depth, 100);
    EXPECT_EQ(reader("BuiltinQosLib::Generic.BestEffort")->history.depth, 100);

    // Generic.Participant.LargeData: the three flow controllers' properties
    // merged by name; the writer keeps the default controller.
    const DDS_PropertyQosPolicy &props = participant("BuiltinQosLib::Generic.Participant.LargeData")->property;
    // Counts the properties whose name starts with the 33 characters of the prefix, the final dot
    // included. With five properties for each of three controllers the sum is 15; if one
    // controller's list replaced another's instead of being merged with it, fewer would remain.
    int buckets = 0;
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&props.value); ++i) {
        if (std::strncmp(DDS_PropertySeq_get_reference(&props.value, i)->name, "dds.flow_controller.token_bucket.",
                         33) == 0) {
            ++buckets;
        }
    }
    EXPECT_EQ(buckets, 15);  // max_tokens, tokens_added_per_period, bytes_per_token, period.sec and .nanosec
    EXPECT_STREQ(propertyValue(props, "dds.flow_controller.token_bucket.medium_flow.token_bucket.max_tokens"), "32");
    // 10000000 nanoseconds make a period of 10 milliseconds. Values are compared as text because
    // properties hold strings.
    EXPECT_STREQ(propertyValue(props, "dds.flow_controller.token_bucket.slow_flow.token_bucket.period.nanosec"),
                 "10000000");
    EXPECT_STREQ(writer("BuiltinQosLib::Generic.Participant.LargeData")->publish_mode.flow_controller_name,
                 DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    // The writer refers to a controller by the prefix of the participant's properties: with
    // .token_bucket.max_tokens added, this name becomes the property checked above for 32.
    // Renaming a controller means changing both sides.
    EXPECT_STREQ(
        writer("BuiltinQosLib::Generic.StrictReliable.LargeData.MediumFlow")->publish_mode.flow_controller_name,
        "dds.flow_controller.token_bucket.medium_flow");
    EXPECT_EQ(writer("BuiltinQosLib::Generic.StrictReliable.LargeData")->publish_mode.kind,
              DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS);
    // Generic.StrictReliable has 40 here, so a large-data profile that merely took over the plain
    // reliable settings would fail.
    EXPECT_EQ(
        writer("BuiltinQosLib::Generic.StrictReliable.LargeData")->protocol.rtps_reliable_writer.max_send_window_size,
        10);
    // Unlimited, against the 256 that the reader of Generic.StrictReliable has.
    EXPECT_EQ(reader("BuiltinQosLib::Generic.KeepLastReliable.LargeData")->resource_limits.max_samples,
              DDS_LENGTH_UNLIMITED);

    // The durability snippets.
    DDS_DataWriterQos *transient = writer("BuiltinQosLib::Generic.KeepLastReliable.Transient");
    EXPECT_EQ(transient->durability.kind, DDS_TRANSIENT_DURABILITY_QOS);
    EXPECT_EQ(transient->durability_service.max_samples, DDS_LENGTH_UNLIMITED);
    EXPECT_EQ(writer("BuiltinQosLib::Pattern.LastValueCache")->durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    EXPECT_EQ(writer("BuiltinQosLib::Pattern.AlarmStatus")->history.kind, DDS_KEEP_LAST_HISTORY_QOS);

    // Patterns.
    EXPECT_EQ(writer("BuiltinQosLib::Pattern.Streaming")->deadline.period.sec, 4);
    EXPECT_EQ(reader("BuiltinQosLib::Pattern.PeriodicData")->deadline.period.sec, 10);
    EXPECT_EQ(reader("BuiltinQosLib::Pattern.AlarmEvent")->liveliness.lease_duration.sec, 10);
    // The whole structures are compared, so a setting changed for Pattern.Event in one library has
    // to be changed in the other as well. The reader check below does the same for its side.
    EXPECT_TRUE(
        DDS_DataWriterQos_equals(writer("BuiltinQosLibExp::Pattern.Event"), writer("BuiltinQosLib::Pattern.Event")));
    EXPECT_TRUE(
        DDS_DataReaderQos_equals(reader("BuiltinQosLibExp::Pattern.Event"), reader("BuiltinQosLib::Pattern.Event")));

    // Generic.Monitoring2: elements chosen by topic.
    DDS_DataWriterQos *logging = writer("BuiltinQosLib::Generic.Monitoring2", "DCPSLoggingStatusMonitoring");
    // The topic name decides which writer element of the one profile applies. The logging topic
    // blocks for at most 0 seconds and 250000000 nanoseconds, a quarter of a second; the event
    // topic may block without limit, and the periodic topic is best effort. A lookup that ignored
    // the topic would give the same writer three times and could not pass all the checks.
    EXPECT_EQ(logging->reliability.max_blocking_time.sec, 0);
    EXPECT_EQ(logging->reliability.max_blocking_time.nanosec, 250000000u);
    EXPECT_EQ(
        writer("BuiltinQosLib::Generic.Monitoring2", "DCPSEventStatusMonitoring")->reliability.max_blocking_time.sec,
        DDS_DURATION_INFINITE_SEC);
    EXPECT_EQ(writer("BuiltinQosLib::Generic.Monitoring2", "DCPSPeriodicStatusMonitoring")->reliability.kind,
              DDS_BEST_EFFORT_RELIABILITY_QOS);
    EXPECT_EQ(reader("BuiltinQosLib::Generic.Monitoring2", "DCPSEventStatusMonitoring")
                  ->reader_resource_limits.max_samples_per_read,
              1024);
    DDS_DomainParticipantQos *collector = participant("BuiltinQosLib::Generic.Monitoring2");
    EXPECT_EQ(DDS_StringSeq_get_length(&collector->discovery.multicast_receive_addresses), 0);
    EXPECT_EQ(collector->resource_limits.participant_property_string_max_length, 2048);
    EXPECT_EQ(collector->database.initial_weak_references, 256);  // from Generic.MinimalMemoryFootprint

    // Participant snippets.
    EXPECT_STREQ(propertyValue(participant("BuiltinQosLib::Generic.Security")->property, "com.zuv.serv.secure.library"),
                 "qolvsecurity");
    const DDS_DomainParticipantQos *tcp = participant("BuiltinQosSnippetLib::Transport.TCP.WAN.Symmetric.Client");
    EXPECT_STREQ(propertyValue(tcp->property, "dds.transport.TCPv4.tcp1.public_address"),
                 "my_public_ip_address:my_port_number");
    // An ASSERT and not an EXPECT, because element 0 is read next and must exist.
    ASSERT_EQ(DDS_StringSeq_get_length(&tcp->discovery.initial_peers), 1);
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&tcp->discovery.initial_peers, 0),
                 "tcpv4_wan://public_ip_address_remote_client:port_number_remote_client");
    // The mask is compared as a whole and not tested for one bit, so the profile must enable this
    // transport and no other. The cast brings the enumerator to the type of the mask.
    EXPECT_EQ(participant("BuiltinQosSnippetLib::Transport.UDP.WAN")->transport_builtin.mask,
              static_cast<DDS_TransportBuiltinKindMask>(DDS_TRANSPORTBUILTIN_UDPv4_WAN));
    EXPECT_EQ(
        participant("BuiltinQosLib::Generic.LumvexCompatibility")->resource_limits.type_code_max_serialized_length, 0);
    const DDS_DomainParticipantFactoryQos *monitoring2 = factory("BuiltinQosSnippetLib::Feature.Monitoring2.Enable");
    EXPECT_TRUE(monitoring2->monitoring.enable);
    // The length is asserted before the first selection is read, as for the initial peers above.
    ASSERT_EQ(DDS_MonitoringMetricSelectionSeq_get_length(&monitoring2->monitoring.telemetry_data.metrics), 1);
    EXPECT_STREQ(DDS_MonitoringMetricSelectionSeq_get_reference(&monitoring2->monitoring.telemetry_data.metrics, 0)
                     ->resource_selection,
                 "//*");
}

// Every built-in profile's QoS of every kind, saved as a user profile and
// read back, is the same QoS.
TEST_F(BuiltinQos, EveryProfileSavedIntoAUserLibraryReadsBackEqual) {
    // Taken before the loop adds the user libraries, so it holds the built-in names alone. The
    // size is asserted so that a list cut short cannot pass with most profiles untested.
    const std::vector<std::string> names = allProfiles();
    ASSERT_EQ(names.size(), 119u);
    DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    // Turns a QoS of any kind into XML text; the generic parameters let one body serve all seven
    // types and their print functions. The last argument asks for all fields to be written, not
    // just those that differ from some base, so the text stands by itself.
    auto text = [&](auto *qos, auto toString, const auto *all) {
        DDS_UnsignedLong size = 0;
        // The first call has no buffer and only reports the size needed. The second writes into a
        // string of that size.
        toString(qos, nullptr, &size, all, &format);
        std::string out(size, '\0');
        EXPECT_EQ(toString(qos, out.data(), &size, all, &format), DDS_RETCODE_OK);
        // Cuts the string at its terminator. The null character and any unused rest would
        // otherwise end up in the middle of the document assembled below.
        out.resize(std::strlen(out.c_str()));
        return out;
    };
    int index = 0;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        DDS_XMLQosProfile *p = builtin(name);
        DDS_Boolean usedDefault = DDS_BOOLEAN_TRUE;
        // These pointers are read again after the new document has been parsed into the same tree,
        // so adding a library must leave the QoS of existing profiles in place and unchanged.
        DDS_DomainParticipantQos *pq = DDS_XMLQosProfile_get_participant_dds_qos(p, &usedDefault);
        DDS_TopicQos *tq = DDS_XMLQosProfile_get_topic_dds_qos(p, &usedDefault);
        DDS_PublisherQos *pubq = DDS_XMLQosProfile_get_publisher_dds_qos(p, &usedDefault);
        DDS_SubscriberQos *subq = DDS_XMLQosProfile_get_subscriber_dds_qos(p, &usedDefault);
        DDS_DataWriterQos *wq = DDS_XMLQosProfile_get_datawriter_dds_qos(p, &usedDefault);
        DDS_DataReaderQos *rq = DDS_XMLQosProfile_get_datareader_dds_qos(p, &usedDefault);
        DDS_DomainParticipantFactoryQos *fq =
            DDS_XMLQosProfile_get_participant_factory_dds_qos(p, nullptr, &usedDefault);
        // All the saved copies gather in one tree, so each needs a library name of its own: User0
        // up to User118 for the 119 profiles.
        const std::string user = "User" + std::to_string(index++);
        // The pieces are the QoS elements themselves, so one library and one profile element
        // around them are enough. The profile names no base, and what is read back has to come
        // from the written text.
        std::string doc = "<qos_library name=\"" + user + "\"><qos_profile name=\"P\">";
        doc +=
            text(pq, DDS_DomainParticipantQos_to_string_w_params, DDS_DomainParticipantQos_get_print_all_sentinelI());
        doc += text(tq, DDS_TopicQos_to_string_w_params, DDS_TopicQos_get_print_all_sentinelI());
        doc += text(pubq, DDS_PublisherQos_to_string_w_params, DDS_PublisherQos_get_print_all_sentinelI());
        doc += text(subq, DDS_SubscriberQos_to_string_w_params, DDS_SubscriberQos_get_print_all_sentinelI());
        doc += text(wq, DDS_DataWriterQos_to_string_w_params, DDS_DataWriterQos_get_print_all_sentinelI());
        doc += text(rq, DDS_DataReaderQos_to_string_w_params, DDS_DataReaderQos_get_print_all_sentinelI());
        doc += text(fq, DDS_DomainParticipantFactoryQos_to_string_w_params,
                    DDS_DomainParticipantFactoryQos_get_print_all_sentinelI());
        doc += "</qos_profile></qos_library>";
        // Created anew for each profile, so a failed parse shows the messages of its own document
        // and not those of earlier ones.
        qolvtest::LogCapture log;
        ASSERT_NE(parse(doc), nullptr) << logText(log);
        DDS_XMLQosProfile *back = builtin(user + "::P");
        // The original is the expected side, and the comparison covers the whole structure. A
        // field that the writer omits or the parser ignores shows up here as soon as a built-in
        // profile gives it a value other than the default.
        EXPECT_TRUE(DDS_DomainParticipantQos_equals(DDS_XMLQosProfile_get_participant_dds_qos(back, &usedDefault), pq));
        EXPECT_TRUE(DDS_TopicQos_equals(DDS_XMLQosProfile_get_topic_dds_qos(back, &usedDefault), tq));
        EXPECT_TRUE(DDS_PublisherQos_equals(DDS_XMLQosProfile_get_publisher_dds_qos(back, &usedDefault), pubq));
        EXPECT_TRUE(DDS_SubscriberQos_equals(DDS_XMLQosProfile_get_subscriber_dds_qos(back, &usedDefault), subq));
        EXPECT_TRUE(DDS_DataWriterQos_equals(DDS_XMLQosProfile_get_datawriter_dds_qos(back, &usedDefault), wq));
        EXPECT_TRUE(DDS_DataReaderQos_equals(DDS_XMLQosProfile_get_datareader_dds_qos(back, &usedDefault), rq));
        EXPECT_TRUE(DDS_DomainParticipantFactoryQos_equals(
            DDS_XMLQosProfile_get_participant_factory_dds_qos(back, nullptr, &usedDefault), fq));
    }
    // The tree saved writes the user libraries and none of the built-in ones.
    const std::string saved = this->saved();
    EXPECT_NE(saved.find("<qos_library name=\"User0\">"), std::string::npos);
    // This search also covers BuiltinQosLibExp, which begins with the same text.
    EXPECT_EQ(saved.find("BuiltinQosLib"), std::string::npos);
    EXPECT_EQ(saved.find("BuiltinQosSnippetLib"), std::string::npos);
    EXPECT_EQ(saved.find("Baseline"), std::string::npos);
}

TEST_F(BuiltinQos, UserProfilesInheritFromBuiltinProfilesAndSnippets) {
    // The profile draws on three sources: the base in its attribute, the snippet in its base_name
    // list and its own history element. Each check below reads a value from a different one.
    ASSERT_NE(parse(R"(<qos_library name="App"><qos_profile name="P" base_name="BuiltinQosLib::Generic.StrictReliable">
        <base_name><element>BuiltinQosSnippetLib::QosPolicy.Durability.TransientLocal</element></base_name>
        <datawriter_qos><history><depth>7</depth></history></datawriter_qos>
      </qos_profile></qos_library>)"),
              nullptr);
    DDS_DataWriterQos *w = writer("App::P");
    EXPECT_EQ(w->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(w->durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    // The depth is set in App::P itself, so it has to win over whatever the two bases give for
    // history.
    EXPECT_EQ(w->history.depth, 7);
}

}  // namespace

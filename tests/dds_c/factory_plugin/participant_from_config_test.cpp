// Whole participants created from their configuration elements: the names
// and role names they and their groups, writers and readers get, the
// domain id, the QoS sources, the memory properties, the readers of
// content-filtered topics, and what a failure leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "dds_c/dds_c_factory_plugin.h"
#include "dds_c/dds_c_log.h"
#include "profile_sandbox.h"
#include "test_support.h"

namespace {

// With the prefix "T::" this filter name makes a topic name of 255 characters, which still fits.
// The "#1" of a second reader makes it 257, which does not.
const std::string kLongFilter(252, 'f');

// One document serves the whole fixture. It must stay below kLongFilter: namespace-scope objects
// of a file are initialized in order of definition, and the concatenation here reads that string.
// Many participants differ in a single detail, so a change to one element can shift the counts and
// orders that several tests expect.
const std::string kParticipantsDocument =
    "<dds><types><struct name=\"Shape\"><member name=\"color\" type=\"string\" stringMaxLength=\"32\"/>"
    "<member name=\"x\" type=\"long\"/></struct></types>"
    "<qos_library name=\"QL\"><qos_profile name=\"Deep\"><datawriter_qos><history>"
    "<kind>KEEP_LAST_HISTORY_QOS</kind><depth>7</depth></history></datawriter_qos></qos_profile></qos_library>"
    "<domain_library name=\"DL\"><domain name=\"D\" domain_id=\"3\">"
    "<register_type name=\"ShapeType\" type_ref=\"Shape\"/><topic name=\"T\" register_type_ref=\"ShapeType\"/>"
    "</domain></domain_library>"
    "<domain_participant_library name=\"PL\">"
    "<domain_participant name=\"P\" domain_ref=\"DL::D\"><topic name=\"Own\" register_type_ref=\"ShapeType\"/>"
    "</domain_participant>"
    "<domain_participant name=\"Named\" domain_ref=\"DL::D\"><domain_participant_qos><participant_name>"
    "<name>FromQos</name></participant_name></domain_participant_qos></domain_participant>"
    "<domain_participant name=\"Placeholder\" domain_ref=\"DL::D\"><domain_participant_qos><participant_name>"
    "<name>EntityName</name></participant_name></domain_participant_qos></domain_participant>"
    "<domain_participant name=\"Writers\" domain_ref=\"DL::D\">"
    "<publisher name=\"pub\"><data_writer name=\"w\" topic_ref=\"T\" multiplicity=\"3\"/>"
    "<data_writer name=\"q\" topic_ref=\"T\" multiplicity=\"3\"><datawriter_qos><publication_name><name>Q</name>"
    "</publication_name></datawriter_qos></data_writer>"
    "<data_writer name=\"none\" topic_ref=\"T\" multiplicity=\"0\"/></publisher>"
    "<publisher name=\"two\" multiplicity=\"2\"><data_writer name=\"a\" topic_ref=\"T\"/>"
    "<data_writer name=\"b\" topic_ref=\"T\"/></publisher>"
    "<data_writer name=\"direct\" topic_ref=\"T\"/></domain_participant>"
    "<domain_participant name=\"Memory\" domain_ref=\"DL::D\"><memory_management>"
    "<sample_buffer_min_size>4096</sample_buffer_min_size><sample_buffer_trim_to_size>true"
    "</sample_buffer_trim_to_size></memory_management>"
    "<publisher name=\"pub\"><data_writer name=\"w\" topic_ref=\"T\"/></publisher>"
    "<subscriber name=\"sub\"><data_reader name=\"r\" topic_ref=\"T\"/></subscriber></domain_participant>"
    "<domain_participant name=\"TrimOnly\" domain_ref=\"DL::D\"><memory_management>"
    "<sample_buffer_trim_to_size>true</sample_buffer_trim_to_size></memory_management>"
    "<publisher name=\"pub\"><data_writer name=\"w\" topic_ref=\"T\"/></publisher>"
    "<subscriber name=\"sub\"><data_reader name=\"r\" topic_ref=\"T\"/></subscriber></domain_participant>"
    "<domain_participant name=\"Filtered\" domain_ref=\"DL::D\"><subscriber name=\"sub\">"
    "<data_reader name=\"r1\" topic_ref=\"T\" multiplicity=\"2\"><content_filter name=\"f\" kind=\"builtin.sql\">"
    "<expression>x &gt; 1</expression></content_filter></data_reader>"
    "<data_reader name=\"r2\" topic_ref=\"T\" multiplicity=\"2\"><content_filter name=\"f\" kind=\"builtin.sql\">"
    "<expression>x &gt; 1</expression></content_filter></data_reader>"
    "<data_reader name=\"long\" topic_ref=\"T\" multiplicity=\"2\"><content_filter name=\"" +
    kLongFilter +
    "\" kind=\"builtin.sql\"><expression>x &gt; 1</expression></content_filter></data_reader>"
    "</subscriber></domain_participant>"
    "<domain_participant name=\"Unlimited\" domain_ref=\"DL::D\"><publisher name=\"pub\">"
    "<data_writer name=\"w\" topic_ref=\"T\" multiplicity=\"LENGTH_UNLIMITED\"/></publisher></domain_participant>"
    "<domain_participant name=\"Huge\" domain_ref=\"DL::D\">"
    "<data_writer name=\"w\" topic_ref=\"T\" multiplicity=\"2147483647\"/></domain_participant>"
    "<domain_participant name=\"NoGroups\" domain_ref=\"DL::D\"><subscriber name=\"sub\" multiplicity=\"-3\"/>"
    "</domain_participant>"
    "<domain_participant name=\"Multiplied\" domain_ref=\"DL::D\"><publisher name=\"pub\" multiplicity=\"200\">"
    "<data_writer name=\"w\" topic_ref=\"T\" multiplicity=\"100\"/></publisher></domain_participant>"
    "<domain_participant name=\"Lost\" domain_ref=\"DL::Dom5\"/>"
    "<domain_participant name=\"LostBase\" base_name=\"Lost\"/>"
    "<domain_participant name=\"Clash\" domain_ref=\"DL::D\"><subscriber name=\"sub\">"
    "<data_reader name=\"above\" topic_ref=\"T\"><content_filter name=\"f\" kind=\"builtin.sql\">"
    "<expression>x &gt; 1</expression></content_filter></data_reader>"
    "<data_reader name=\"below\" topic_ref=\"T\"><content_filter name=\"f\" kind=\"builtin.sql\">"
    "<expression>x &lt; 1</expression></content_filter></data_reader>"
    "</subscriber></domain_participant>"
    "<domain_participant name=\"Readers\" domain_ref=\"DL::D\">"
    "<subscriber name=\"sub\"><data_reader name=\"r\" topic_ref=\"T\" multiplicity=\"3\"/></subscriber>"
    "</domain_participant>"
    "</domain_participant_library></dds>";

// Lets messages of a level through the log masks while it lives.
class LevelOn {
public:
    // The member initializer copies the mask before the body changes it, so the destructor can put
    // back exactly what was there.
    explicit LevelOn(unsigned int level) : saved_(DDSLog_g_instrumentationMask) {
        // The level is OR-ed in, so levels that were already on stay on.
        DDSLog_g_instrumentationMask |= level;
    }
    // The saved mask is written back whole. Guards that overlap must therefore end in reverse
    // order of their creation, which local variables do by themselves.
    ~LevelOn() { DDSLog_g_instrumentationMask = saved_; }

private:
    unsigned int saved_;
};

// What the recording creation table saw.
struct Seen {
    // Holds one entry per call, in call order and including the call made to fail, so it shows
    // both the order of creation and the names asked for.
    std::vector<std::pair<DDS_Publisher *, std::string>> writers;  // publisher, writer name
    // Gets an entry when a content-filtered topic is asked for. A reader that reuses an existing
    // one adds nothing.
    std::vector<std::string> filter_names;
    int readers = 0;
    // Counts from 1: with 3, the first two calls pass through and the third returns null. The
    // count is at least 1 when it is compared, so 0 never matches.
    int failing_reader = 0;  // the call that fails, 0 for none
    // Counted the same way, but against the length of writers, so writers recorded earlier in the
    // test count too.
    int failing_writer = 0;
};
// The creation table holds plain function pointers, which cannot carry state of their own, so the
// functions below share this global. SetUp replaces it before each test.
Seen g_seen;

// Stands in for the default writer creation: it notes the call, then either fails on request or
// passes the arguments on unchanged.
DDS_DataWriter *recordingCreateDatawriter(DDS_Publisher *publisher, DDS_Topic *topic, const DDS_DataWriterQos *qos,
                                          void *listener, DDS_StatusMask mask) {
    // The name is read from the QoS as it arrives, after the configuration code has settled it. It
    // must not be null, because a std::string is built from it.
    g_seen.writers.emplace_back(publisher, qos->publication_name.name);
    // The check follows the append, so the length is the number of this call: with failing_writer
    // 2 the second call is recorded and then fails.
    if (static_cast<int>(g_seen.writers.size()) == g_seen.failing_writer) return nullptr;
    return DDS_FactoryPluginSupportC_createDatawriter(publisher, topic, qos, listener, mask);
}

DDS_DataReader *failingCreateDatareader(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                        const DDS_DataReaderQos *qos, void *listener, DDS_StatusMask mask) {
    // The counter goes up before the comparison and does so for failing calls too. Once it has
    // passed failing_reader no later call fails, unless a test sets it back.
    if (++g_seen.readers == g_seen.failing_reader) return nullptr;
    return DDS_FactoryPluginSupportC_createDatareader(subscriber, topic, qos, listener, mask);
}

DDS_TopicDescription *recordingCreateContentFilteredTopic(DDS_DomainParticipant *participant, const char *name,
                                                          DDS_Topic *related, const char *expression,
                                                          const DDS_StringSeq *parameters, const char *filter_name) {
    // Noted before the creation is attempted, so an entry means that the topic was asked for, not
    // that it was made.
    g_seen.filter_names.emplace_back(filter_name);
    return DDS_FactoryPluginSupportC_createContentFilteredTopic(participant, name, related, expression, parameters,
                                                                filter_name);
}

// Builds a table that behaves like the default one except in three slots: content-filtered topics,
// writers and readers go through the functions above.
DDS_FactoryPluginSupport recordingTable() {
    // The initializers are positional, so they must stand in the order in which the structure
    // declares its members.
    return {DDS_FactoryPluginSupportC_createParticipant,
            DDS_FactoryPluginSupportC_deleteParticipant,
            DDS_FactoryPluginSupportC_createPublisher,
            DDS_FactoryPluginSupportC_getImplicitPublisher,
            DDS_FactoryPluginSupportC_createSubscriber,
            DDS_FactoryPluginSupportC_getImplicitSubscriber,
            DDS_FactoryPluginSupportC_createTopic,
            recordingCreateContentFilteredTopic,
            recordingCreateDatawriter,
            failingCreateDatareader,
            DDS_FactoryPluginSupportC_createDynamicDataProxyTypeSupport,
            DDS_FactoryPluginSupportC_createUserProxyTypeSupport};
}

// Building a std::string from a null pointer is undefined, and names in a QoS may be null. The
// marker makes such a name show up as a readable mismatch.
std::string textOf(const char *text) { return text != nullptr ? text : "(null)"; }

// Gives each test a factory that has loaded the document above and creates entities through the
// recording table. Tests may leave their participants behind, since TearDown collects them from
// the factory.
class FromConfig : public ::testing::Test {
protected:
    // The profiles and the creation table are both in place before a test body runs, because
    // creating from a configuration depends on the two of them.
    void SetUp() override {
        // Clears the calls and the failure settings of the previous test. A leftover
        // failing_reader would otherwise break an unrelated one.
        g_seen = Seen{};
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        // Starting from the factory's current QoS means that only the profile settings below
        // change.
        ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        // With the environment, resource and user profiles ignored, the names a test looks up are
        // resolved from the document added below and not from files of the machine it runs on.
        qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_user_profile = DDS_BOOLEAN_TRUE;
        DDS_StringSeq_addElement(&qos.profile.string_profile, kParticipantsDocument.c_str());
        ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&qos);
        DDS_FactoryPluginSupport table = recordingTable();
        ASSERT_EQ(DDS_DomainParticipantFactory_set_factory_plugin_supportI(factory, &table), DDS_RETCODE_OK);
    }
    // Takes things down from the inside out: the entities in a participant, the participant, then
    // the factory. Each step requires the one before it, as DDS refuses to delete a parent that
    // still has children.
    void TearDown() override {
        DDS_DomainParticipantSeq all = DDS_SEQUENCE_INITIALIZER;
        // Asking the factory, rather than keeping a list in the tests, also finds participants
        // that a test made directly or left behind when an assertion ended it early.
        ASSERT_EQ(DDS_DomainParticipantFactory_get_participants(factory, &all), DDS_RETCODE_OK);
        for (DDS_Long i = 0; i < DDS_DomainParticipantSeq_get_length(&all); ++i) {
            DDS_DomainParticipant *p = DDS_DomainParticipantSeq_get(&all, i);
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        DDS_DomainParticipantSeq_finalize(&all);
        // Ends the singleton, so the next SetUp gets a new instance without this test's QoS and
        // table. It succeeds only when no participant is left, which makes it a check on the loop
        // above as well.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Null parameters select the plain function here. A test that wants to pass null to the form
    // with parameters has to call that form itself.
    DDS_DomainParticipant *create(const char *name, const DDS_DomainParticipantConfigParams_t *params = nullptr) {
        return params == nullptr
                   ? DDS_DomainParticipantFactory_create_participant_from_config(factory, name)
                   : DDS_DomainParticipantFactory_create_participant_from_config_w_params(factory, name, params);
    }

    // Returns the name first and the role name second. Both are copied into strings before the QoS
    // is finalized, since finalizing releases the memory they point to.
    static std::pair<std::string, std::string> namesOf(DDS_DomainParticipant *p) {
        DDS_DomainParticipantQos qos;
        DDS_DomainParticipantQos_initialize(&qos);
        EXPECT_EQ(DDS_DomainParticipant_get_qos(p, &qos), DDS_RETCODE_OK);
        std::pair<std::string, std::string> names{textOf(qos.participant_name.name),
                                                  textOf(qos.participant_name.role_name)};
        DDS_DomainParticipantQos_finalize(&qos);
        return names;
    }
    static std::pair<std::string, std::string> namesOf(DDS_DataWriter *w) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        EXPECT_EQ(DDS_DataWriter_get_qos(w, &qos), DDS_RETCODE_OK);
        std::pair<std::string, std::string> names{textOf(qos.publication_name.name),
                                                  textOf(qos.publication_name.role_name)};
        DDS_DataWriterQos_finalize(&qos);
        return names;
    }
    static std::pair<std::string, std::string> namesOf(DDS_Publisher *pub) {
        DDS_PublisherQos qos;
        DDS_PublisherQos_initialize(&qos);
        EXPECT_EQ(DDS_Publisher_get_qos(pub, &qos), DDS_RETCODE_OK);
        std::pair<std::string, std::string> names{textOf(qos.publisher_name.name),
                                                  textOf(qos.publisher_name.role_name)};
        DDS_PublisherQos_finalize(&qos);
        return names;
    }
    // The depth tells which QoS a writer got: the profile QL::Deep sets 7, while the default is 1.
    static DDS_Long depthOf(DDS_DataWriter *w) {
        DDS_DataWriterQos qos;
        DDS_DataWriterQos_initialize(&qos);
        EXPECT_EQ(DDS_DataWriter_get_qos(w, &qos), DDS_RETCODE_OK);
        const DDS_Long depth = qos.history.depth;
        DDS_DataWriterQos_finalize(&qos);
        return depth;
    }
    // A missing property gives "(absent)", which differs from a property with a null value,
    // "(null)", and from an empty one.
    static std::string propertyOf(const DDS_PropertyQosPolicy &policy, const char *name) {
        const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&policy, name);
        return p != nullptr ? textOf(p->value) : "(absent)";
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlasts the
    // factory that each test configures.
    qolvtest::ProfileSandbox sandbox;
    // Points to the singleton, which TearDown finalizes. It must not be used after that.
    DDS_DomainParticipantFactory *factory = nullptr;
};

using Names = std::pair<std::string, std::string>;

TEST_F(FromConfig, ParticipantsOfOneConfigurationGetUniqueNamesAndItsRoleName) {
    // Nothing is deleted between the rounds, so the three participants exist side by side and the
    // names have to differ. The first takes the bare "P", the next ones add "#1" and "#2", and the
    // role name stays "P".
    for (const char *expected : {"P", "P#1", "P#2"}) {
        DDS_DomainParticipant *p = create("PL::P");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(namesOf(p), Names(expected, "P"));
        // Finding this very participant, not just some participant, shows that the name leads to
        // one entity.
        EXPECT_EQ(DDS_DomainParticipantFactory_lookup_participant_by_name(factory, expected), p);
        EXPECT_EQ(DDS_DomainParticipant_get_domain_id(p), 3);
        // Its own topic elements are created with it, the domain's when used.
        EXPECT_NE(DDS_DomainParticipant_lookup_topicdescription(p, "Own"), nullptr);
        // No writer or reader of "P" refers to "T", so the domain's topic has not been created in
        // this participant.
        EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(p, "T"), nullptr);
    }
}

TEST_F(FromConfig, TheParametersNameTheParticipantAndChooseItsDomain) {
    struct Case {
        const char *configuration;
        const char *participant_name;  // null: the default parameters' marker
        DDS_DomainId_t domain_id;
        Names names;
        DDS_DomainId_t expected_domain;
    };
    // Row one: the parameter "X" beats the QoS name "FromQos", and the domain marker leaves the
    // configured domain 3. Row two: without a name parameter "FromQos" stands, and domain 4
    // overrides 3. Row three: the QoS name "EntityName" is not taken literally, so the participant
    // gets its element's name. The role name is the element's name in each row.
    const std::vector<Case> cases = {
        {"PL::Named", "X", DDS_DOMAIN_ID_USE_XML_CONFIG, {"X", "Named"}, 3},
        {"PL::Named", nullptr, 4, {"FromQos", "Named"}, 4},
        {"PL::Placeholder", nullptr, DDS_DOMAIN_ID_USE_XML_CONFIG, {"Placeholder", "Placeholder"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.configuration) + " " + textOf(c.participant_name));
        // Starts from the default markers in each round, so a field the case does not set keeps
        // its meaning of "take it from the configuration".
        DDS_DomainParticipantConfigParams_t params = DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT;
        if (c.participant_name != nullptr) params.participant_name = const_cast<char *>(c.participant_name);
        params.domain_id = c.domain_id;
        DDS_DomainParticipant *p = create(c.configuration, &params);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(namesOf(p), c.names);
        EXPECT_EQ(DDS_DomainParticipant_get_domain_id(p), c.expected_domain);
    }
}

TEST_F(FromConfig, WritersGetComposedNamesUnlessTheirQosNamesThem) {
    DDS_DomainParticipant *p = create("PL::Writers");
    ASSERT_NE(p, nullptr);
    DDS_Publisher *pub = DDS_DomainParticipant_lookup_publisher_by_name(p, "pub");
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(namesOf(pub), Names("pub", "pub"));
    // The element "w" has multiplicity 3, which gives the bare name and then the suffixes 1 and 2.
    // The role name keeps the element's name without a suffix.
    for (const char *name : {"w", "w#1", "w#2"}) {
        DDS_DataWriter *w = DDS_Publisher_lookup_datawriter_by_name(pub, name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(namesOf(w), Names(name, "w"));
    }
    // From the participant a writer is addressed as publisher::writer, from its publisher by its
    // own name. Both ways must reach the same entity.
    EXPECT_EQ(DDS_DomainParticipant_lookup_datawriter_by_name(p, "pub::w#1"),
              DDS_Publisher_lookup_datawriter_by_name(pub, "w#1"));
    // Q names all three; multiplicity 0 makes none.
    std::vector<std::string> names_in_pub;
    // Filtering by publisher leaves out the writers of "two", "two#1" and the implicit publisher,
    // which the same creation records. The record is needed because three writers called "Q"
    // cannot be told apart by a lookup.
    for (const auto &[publisher, name] : g_seen.writers) {
        if (publisher == pub) names_in_pub.push_back(name);
    }
    // A name given by the QoS is used as it stands, without "#1" or "#2". The sequence also shows
    // that the elements are taken in document order.
    EXPECT_EQ(names_in_pub, (std::vector<std::string>{"w", "w#1", "w#2", "Q", "Q", "Q"}));
    EXPECT_EQ(DDS_Publisher_lookup_datawriter_by_name(pub, "none"), nullptr);
}

TEST_F(FromConfig, GroupsOfMultiplicityTakeTheirWritersElementByElement) {
    DDS_DomainParticipant *p = create("PL::Writers");
    ASSERT_NE(p, nullptr);
    DDS_Publisher *first = DDS_DomainParticipant_lookup_publisher_by_name(p, "two");
    DDS_Publisher *second = DDS_DomainParticipant_lookup_publisher_by_name(p, "two#1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(namesOf(second), Names("two#1", "two"));
    // Keeps the recorded order of the calls for the two publishers, since the order is what this
    // test is about.
    std::vector<std::pair<DDS_Publisher *, std::string>> in_two;
    for (const auto &seen : g_seen.writers) {
        if (seen.first == first || seen.first == second) in_two.push_back(seen);
    }
    // The outer step is the writer element and the inner one the publisher: "a" goes into both
    // publishers before "b" goes into either. Filling one publisher completely first would give a,
    // b, a, b.
    const std::vector<std::pair<DDS_Publisher *, std::string>> expected = {
        {first, "a"}, {second, "a"}, {first, "b"}, {second, "b"}};
    EXPECT_EQ(in_two, expected);
}

TEST_F(FromConfig, WritersOfTheParticipantElementGoToTheImplicitPublisher) {
    DDS_DomainParticipant *p = create("PL::Writers");
    ASSERT_NE(p, nullptr);
    DDS_DataWriter *direct = DDS_DomainParticipant_lookup_datawriter_by_name(p, "direct");
    ASSERT_NE(direct, nullptr);
    // The element "direct" stands outside any publisher element, so its writer is found by its
    // bare name and its publisher has to be the participant's implicit one.
    DDS_Publisher *implicit = DDS_DataWriter_get_publisher(direct);
    EXPECT_EQ(implicit, DDS_DomainParticipant_get_implicit_publisher(p));
    EXPECT_EQ(namesOf(implicit), Names("implicit", "implicit"));
    DDS_PublisherQos qos;
    DDS_PublisherQos_initialize(&qos);
    // The name "implicit" is also left in the participant's default publisher QoS, not just on the
    // publisher itself.
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(p, &qos), DDS_RETCODE_OK);
    EXPECT_STREQ(qos.publisher_name.name, "implicit");
    EXPECT_STREQ(qos.publisher_name.role_name, "implicit");
    DDS_PublisherQos_finalize(&qos);
}

TEST_F(FromConfig, TheSampleBufferMinimumBecomesMemoryProperties) {
    struct Case {
        const char *configuration;
        std::string min_size, trim, writer_pool, reader_pool;
    };
    // With a minimum of 4096 the participant gets both content filter properties, trim appearing
    // as "1" for true, and the writer and reader pools get the same 4096. Trimming without a
    // minimum sets none of the four.
    const std::vector<Case> cases = {
        {"PL::Memory", "4096", "1", "4096", "4096"},
        {"PL::TrimOnly", "(absent)", "(absent)", "(absent)", "(absent)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.configuration);
        DDS_DomainParticipant *p = create(c.configuration);
        ASSERT_NE(p, nullptr);
        DDS_DomainParticipantQos pq;
        DDS_DomainParticipantQos_initialize(&pq);
        ASSERT_EQ(DDS_DomainParticipant_get_qos(p, &pq), DDS_RETCODE_OK);
        EXPECT_EQ(propertyOf(pq.property, "dds.content_filter.sql.deserialized_sample.min_buffer_size"), c.min_size);
        EXPECT_EQ(propertyOf(pq.property, "dds.content_filter.sql.deserialized_sample.trim_to_size"), c.trim);
        DDS_DomainParticipantQos_finalize(&pq);

        // The minimum belongs to the participant element, yet it has to reach entities nested in
        // its publisher and subscriber, so each is looked up and its own QoS read.
        DDS_DataWriter *w = DDS_DomainParticipant_lookup_datawriter_by_name(p, "pub::w");
        ASSERT_NE(w, nullptr);
        DDS_DataWriterQos wq;
        DDS_DataWriterQos_initialize(&wq);
        ASSERT_EQ(DDS_DataWriter_get_qos(w, &wq), DDS_RETCODE_OK);
        EXPECT_EQ(propertyOf(wq.property, "dds.data_writer.history.memory_manager.fast_pool.pool_buffer_max_size"),
                  c.writer_pool);
        DDS_DataWriterQos_finalize(&wq);

        DDS_DataReader *r = DDS_DomainParticipant_lookup_datareader_by_name(p, "sub::r");
        ASSERT_NE(r, nullptr);
        DDS_DataReaderQos rq;
        DDS_DataReaderQos_initialize(&rq);
        ASSERT_EQ(DDS_DataReader_get_qos(r, &rq), DDS_RETCODE_OK);
        EXPECT_EQ(propertyOf(rq.property, "dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size"),
                  c.reader_pool);
        DDS_DataReaderQos_finalize(&rq);
    }
}

TEST_F(FromConfig, FilteredReadersShareTheContentFilteredTopicsOfTheirIndex) {
    // The participant is made directly because a failure while creating a whole one from its
    // configuration removes it. Here the failure is in the subscriber, and the readers made before
    // it must remain for inspection.
    DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(factory, 3, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                               nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    DDS_SubscriberSeq subscribers = DDS_SEQUENCE_INITIALIZER;
    // Reuse of a filtered topic is reported as a warning. The level has to be on for the count
    // below to see it.
    LevelOn warnings(DDS_LOG_LEVEL_WARN);
    qolvtest::LogCapture log;
    // The "long" element's second filtered topic name would not fit.
    EXPECT_EQ(DDS_DomainParticipant_create_subscribers_from_config(p, &subscribers, "PL::Filtered::sub"),
              DDS_RETCODE_ERROR);
    // The call reports an error and still hands out the subscriber it made.
    ASSERT_EQ(DDS_SubscriberSeq_get_length(&subscribers), 1);
    // The pointer is taken out before the sequence is finalized. The subscriber itself belongs to
    // the participant and lives on.
    DDS_Subscriber *sub = DDS_SubscriberSeq_get(&subscribers, 0);
    DDS_SubscriberSeq_finalize(&subscribers);

    // Six readers are asked for but three topics: "T::f" and "T::f#1" for r1, then one for "long".
    // The two of r2 reuse those of r1, and the second of "long" fails before its topic is
    // requested. The kind "builtin.sql" of the document arrives as "DDSSQL".
    EXPECT_EQ(g_seen.filter_names, (std::vector<std::string>{"DDSSQL", "DDSSQL", "DDSSQL"}));
    // One warning for each reader of r2, which finds the topic of its own index already there.
    EXPECT_EQ(log.count("already exists"), 2u);
    EXPECT_TRUE(log.contains("compose ContentFilteredTopic name"));
    // Readers with the same index share a topic across elements: r1 with r2, and r1#1 with r2#1.
    // Null stands for the long name, which is composed in the loop.
    const std::vector<std::pair<const char *, const char *>> readers = {
        {"r1", "T::f"}, {"r1#1", "T::f#1"}, {"r2", "T::f"}, {"r2#1", "T::f#1"}, {"long", nullptr}};
    for (const auto &[reader_name, topic_name] : readers) {
        SCOPED_TRACE(reader_name);
        DDS_DataReader *r = DDS_Subscriber_lookup_datareader_by_name(sub, reader_name);
        ASSERT_NE(r, nullptr);
        const std::string expected = topic_name != nullptr ? topic_name : "T::" + kLongFilter;
        DDS_TopicDescription *description = DDS_DataReader_get_topicdescription(r);
        EXPECT_EQ(DDS_TopicDescription_get_name(description), expected);
        // Narrowing succeeds for content-filtered topics, so this shows that the reader is not
        // attached to the plain topic "T".
        EXPECT_NE(DDS_ContentFilteredTopic_narrow(description), nullptr);
    }
    EXPECT_EQ(DDS_Subscriber_lookup_datareader_by_name(sub, "long#1"), nullptr);
}

// A multiplicity stands for that many entities: a negative one (such as
// LENGTH_UNLIMITED) or one past the limit, alone or multiplied by its
// group's, is refused before anything is made.
TEST_F(FromConfig, MultiplicitiesOutsideTheirRangeAreRefused) {
    // LENGTH_UNLIMITED is read as -1 and fails the lower bound, as does -3 on a subscriber.
    // 2147483647 fails the upper bound by itself. In the last case 200 and 100 are both allowed,
    // but their product of 20000 passes 10000.
    const struct {
        const char *participant;
        const char *message;
    } cases[] = {
        {"PL::Unlimited",
         "XML DataWriter \"::PL::Unlimited::pub::w\" has multiplicity -1: a multiplicity is 0 to 10000"},
        {"PL::Huge", "has multiplicity 2147483647: a multiplicity is 0 to 10000"},
        {"PL::NoGroups", "XML Subscriber \"::PL::NoGroups::sub\" has multiplicity -3"},
        {"PL::Multiplied",
         "of multiplicity 200 holds XML DataWriter \"::PL::Multiplied::pub::w\" of multiplicity 100: "
         "20000 entities pass the limit of 10000 per element"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.participant);
        // A new capture in each round ties the message to its own case.
        qolvtest::LogCapture log;
        EXPECT_EQ(create(c.participant), nullptr);
        // A null result alone would not show whether a participant had been left in the factory.
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
        EXPECT_TRUE(log.contains(c.message));
    }
}

// A domain reference that names no domain element would leave the
// participant in domain 0 without the domain's types and topics.
TEST_F(FromConfig, AParticipantWhoseDomainReferenceNamesNoDomainIsRefused) {
    // "LostBase" has no domain reference of its own and takes the one of "Lost" through base_name,
    // so both report the same missing domain.
    for (const char *name : {"PL::Lost", "PL::LostBase"}) {
        SCOPED_TRACE(name);
        qolvtest::LogCapture log;
        EXPECT_EQ(create(name), nullptr);
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
        EXPECT_TRUE(log.contains("refers to XML Domain \"DL::Dom5\", which does not exist"));
    }
}

// Two readers whose filters share a name on one topic but filter otherwise
// would read one content-filtered topic: the second would get the first's
// samples.  The participant is refused, naming both filters.
TEST_F(FromConfig, ReadersWhoseFiltersShareANameButNotTheirExpressionAreRefused) {
    // Both elements have multiplicity 1 and so compose the same name "T::f": "above" creates it
    // with "x > 1", then "below" asks for it with "x < 1". Equal expressions would share the
    // topic, as r1 and r2 of "PL::Filtered" do.
    qolvtest::LogCapture log;
    EXPECT_EQ(create("PL::Clash"), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
    EXPECT_TRUE(log.contains("ContentFilteredTopic \"T::f\" already exists with the DDSSQL filter \"x > 1\""));
    EXPECT_TRUE(log.contains("asks for the DDSSQL filter \"x < 1\" under the same name"));
}

TEST_F(FromConfig, AFailingEntityUndoesTheParticipantButNotTheGroupsEntities) {
    // The element "r" has multiplicity 3, so the third call is the one for "r#2". By then "r" and
    // "r#1" exist and have to be removed along with the participant.
    g_seen.failing_reader = 3;
    qolvtest::LogCapture log;
    EXPECT_EQ(create("PL::Readers"), nullptr);
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
    EXPECT_TRUE(log.contains("!create DomainParticipant from configuration \"PL::Readers\""));

    // The counter stands at 3 after the first part. Without this reset the next calls would be 4,
    // 5 and 6, none would fail, and the creation below would succeed.
    g_seen.readers = 0;
    DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(factory, 3, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                               nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    DDS_Subscriber *sub =
        DDS_DomainParticipant_create_subscriber(p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(sub, nullptr);
    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_Subscriber_create_datareaders_from_config(sub, &readers, "PL::Readers::sub::r"), DDS_RETCODE_ERROR);
    // Creating readers in an existing subscriber is not undone: the call reports an error, and the
    // sequence holds the two readers made before it.
    EXPECT_EQ(DDS_DataReaderSeq_get_length(&readers), 2);
    DDS_DataReaderSeq_finalize(&readers);
    // The lookups confirm that the readers in the sequence still exist in the subscriber and that
    // the failed one left nothing.
    EXPECT_NE(DDS_Subscriber_lookup_datareader_by_name(sub, "r"), nullptr);
    EXPECT_NE(DDS_Subscriber_lookup_datareader_by_name(sub, "r#1"), nullptr);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader_by_name(sub, "r#2"), nullptr);

    // The publisher's form reports the failure as well.
    g_seen.failing_writer = 2;
    // No reset is needed for the writers, since "PL::Readers" has none and the record is still
    // empty. The second call, for "w#1", fails and leaves one writer in the sequence.
    DDS_DataWriterSeq writers = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_Publisher_create_datawriters_from_config(DDS_DomainParticipant_get_implicit_publisher(p), &writers,
                                                           "PL::Writers::pub::w"),
              DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DataWriterSeq_get_length(&writers), 1);
    DDS_DataWriterSeq_finalize(&writers);
    EXPECT_TRUE(log.contains("!create DataWriter from configuration \"PL::Writers::pub::w\""));
}

TEST_F(FromConfig, NamesThatDesignateNoParticipantConfigurationAreRefused) {
    struct Case {
        const char *name;
        bool null_params;
        const char *message;
    };
    // Three separate reasons: no element has the name, the element exists but is a QoS profile,
    // and the element is right but the parameters are null.
    const std::vector<Case> cases = {
        {"PL::Nobody", false, "ERROR: Profile library 'PL::Nobody' not found"},
        {"QL::Deep", false, "the element 'QL::Deep' is not a participant configuration"},
        {"PL::P", true, "ERROR: Bad parameter: params"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qolvtest::LogCapture log;
        // The null parameters go to the function directly, because create() would turn them into
        // the plain call, which succeeds for "PL::P".
        DDS_DomainParticipant *p = c.null_params ? DDS_DomainParticipantFactory_create_participant_from_config_w_params(
                                                       factory, c.name, nullptr)
                                                 : create(c.name);
        EXPECT_EQ(p, nullptr);
        EXPECT_TRUE(log.contains(c.message));
    }
    // Checked after the loop, so it covers the three refusals together.
    EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
}

TEST_F(FromConfig, CreationsRefuseElementsOfAnotherKind) {
    DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(factory, 3, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                               nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    DDS_Publisher *pub = DDS_DomainParticipant_get_implicit_publisher(p);
    DDS_Subscriber *sub = DDS_DomainParticipant_get_implicit_subscriber(p);
    // Opened once for the five refusals below, which are counted together.
    qolvtest::LogCapture log;
    // Each of the first four calls names an existing element of another kind: a publisher for
    // writers, a writer for readers, a subscriber for publishers and a participant for
    // subscribers. The null sequences mean that the result code alone carries the outcome.
    EXPECT_EQ(DDS_Publisher_create_datawriters_from_config(pub, nullptr, "PL::Writers::pub"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_Subscriber_create_datareaders_from_config(sub, nullptr, "PL::Writers::pub::w"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DomainParticipant_create_publishers_from_config(p, nullptr, "PL::Readers::sub"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DomainParticipant_create_subscribers_from_config(p, nullptr, "PL::Writers"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DomainParticipant_create_datawriters_from_config(p, nullptr, "PL::Nobody"), DDS_RETCODE_ERROR);
    // Five calls fail but four messages match: "PL::Nobody" does not exist, so it has no kind to
    // complain about.
    EXPECT_EQ(log.count("is not a"), 4u);
    EXPECT_TRUE(log.contains("'PL::Writers::pub' is not a data writer configuration"));
    // A null name is rejected as a bad parameter, unlike a name that leads to the wrong element or
    // to none.
    EXPECT_EQ(DDS_DomainParticipant_create_datareaders_from_config(p, nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);

    // The right kinds work through every form.
    DDS_DataWriterSeq writers = DDS_SEQUENCE_INITIALIZER;
    // The sequence receives one writer for each count of the multiplicity, here 3.
    EXPECT_EQ(DDS_DomainParticipant_create_datawriters_from_config(p, &writers, "PL::Writers::pub::w"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataWriterSeq_get_length(&writers), 3);
    DDS_DataWriterSeq_finalize(&writers);
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_DomainParticipant_create_publishers_from_config(p, &publishers, "PL::Writers::two"), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_PublisherSeq_get_length(&publishers), 2);
    DDS_PublisherSeq_finalize(&publishers);
    // The publisher's form also creates the writers nested in it, in the second publisher as well
    // as in the first.
    EXPECT_NE(DDS_DomainParticipant_lookup_datawriter_by_name(p, "two#1::b"), nullptr);
}

TEST_F(FromConfig, NamedEntityProfilesGiveTheWritersTheirQos) {
    // The copy has the same text at another address, so the cases below pass only if the marker is
    // recognized by its content and not by its pointer.
    const std::string marker_copy = DDS_QOS_ELEMENT_NAME_USE_XML_CONFIG;
    struct Case {
        const char *library;
        const char *profile;
        DDS_Long depth;
        const char *note;  // null when none
    };
    // A marker in either field is enough to set the named profile aside, and the writers then keep
    // the default depth of 1. Each field has a note of its own, so the text shows which one was
    // the cause.
    const std::vector<Case> cases = {
        {"QL", "Deep", 7, nullptr},
        {marker_copy.c_str(), "Deep", 1, "domain_entity_qos_library_name indicates to use the QoS specified"},
        {"QL", marker_copy.c_str(), 1, "domain_qos_profile_name indicates to use the QoS specified"},
    };
    // The notes are logged at the local level, which has to be on for them to be captured. The
    // guard spans the loop, so the first case also proves that no note appears while the level is
    // on.
    LevelOn notes(DDS_LOG_LEVEL_LOCAL);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.library) + "::" + c.profile);
        DDS_DomainParticipantConfigParams_t params = DDS_PARTICIPANT_CONFIG_PARAMS_DEFAULT;
        params.domain_entity_qos_library_name = const_cast<char *>(c.library);
        params.domain_entity_qos_profile_name = const_cast<char *>(c.profile);
        qolvtest::LogCapture log;
        DDS_DomainParticipant *p = create("PL::Writers", &params);
        ASSERT_NE(p, nullptr);
        // The four cover a first writer, one with a suffix, one in a multiplied publisher and one
        // in the implicit publisher, so the profile has to reach each way of placing a writer.
        for (const char *name : {"pub::w", "pub::w#2", "two#1::b", "direct"}) {
            DDS_DataWriter *w = DDS_DomainParticipant_lookup_datawriter_by_name(p, name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(depthOf(w), c.depth) << name;
        }
        if (c.note != nullptr) {
            EXPECT_TRUE(log.contains(c.note));
        } else {
            // The text is the part common to both notes, so neither of them may appear when
            // library and profile are real names.
            EXPECT_FALSE(log.contains("indicates to use the QoS specified"));
        }
    }
}

}  // namespace

// Entities made and configured from QoS profiles: the element a profile's
// topic filters select for each topic, the defaults that participants,
// publishers and subscribers fall back on, and failures that leave nothing
// behind.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "infrastructure/participant_access.h"
#include "keyed_test_type.h"
#include "profile_sandbox.h"
#include "profile_test_text.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "subscription/datareader_impl.h"
#include "test_support.h"

namespace {

using profiletest::firstPartition;
using profiletest::partition;

// Builds one QoS element with a keep-last history of the given depth. A null name or filter leaves
// that attribute out, and an element without a filter serves the topics that no filter matches.
// The tag closes the element as well, so it must be a bare element name. Text goes in without XML
// escaping, so a quote or ampersand in an argument would break the document.
std::string history(const char *tag, int depth, const char *filter = nullptr, const char *name = nullptr) {
    std::string open = std::string("<") + tag;
    if (name != nullptr) open += std::string(" name=\"") + name + "\"";
    if (filter != nullptr) open += std::string(" topic_filter=\"") + filter + "\"";
    return open + "><history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>" + std::to_string(depth) +
           "</depth></history></" + tag + ">";
}

// Only whole seconds vary, which is enough for the tests to tell by the deadline which topic
// element was chosen.
std::string deadline(int seconds, const char *filter = nullptr) {
    std::string open = "<topic_qos";
    if (filter != nullptr) open += std::string(" topic_filter=\"") + filter + "\"";
    return open + "><deadline><period><sec>" + std::to_string(seconds) +
           "</sec><nanosec>0</nanosec></period></deadline></topic_qos>";
}

// Profile P filters readers, writers and topics by name; Q gives groups
// other partitions; the library also holds bare elements.
const std::string kDocument =
    "<dds><qos_library name=\"L\"><qos_profile name=\"P\">" + history("datareader_qos", 7, "Sens*") +
    history("datareader_qos", 3) + history("datawriter_qos", 9, "Sens*") + history("datawriter_qos", 4) +
    deadline(5, "Sens*") + deadline(2) + partition("publisher_qos", "pubP") + partition("subscriber_qos", "subP") +
    "</qos_profile><qos_profile name=\"Q\">" + partition("publisher_qos", "pubQ") +
    partition("subscriber_qos", "subQ") + "</qos_profile>" + history("writer_qos", 6, nullptr, "bareWriter") +
    partition("publisher_qos", "bare", "barePublisher") + "</qos_library></dds>";

// Ties a QoS structure to its initialize and finalize functions, so that whatever it holds is
// released on each way out of a test, including the early return of a failed ASSERT. The functions
// are template arguments, so each alias below fixes its matching pair at compile time.
template <typename Q, DDS_ReturnCode_t (*Initialize)(Q *), DDS_ReturnCode_t (*Finalize)(Q *)>
struct Holder {
    Q value;
    Holder() { Initialize(&value); }
    ~Holder() { Finalize(&value); }
    // A member-wise copy would share the sequences' memory with the original, and both destructors
    // would finalize it.
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
};
using ReaderQos = Holder<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;
using WriterQos = Holder<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize>;
using TopicQos = Holder<DDS_TopicQos, DDS_TopicQos_initialize, DDS_TopicQos_finalize>;
using PublisherQos = Holder<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>;
using SubscriberQos = Holder<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>;

// Gives each test a factory loaded with the profile document, one participant in domain 0, two
// topics, a publisher and a subscriber. The entities start with default QoS, so a value from the
// document seen later must come from a profile call in the test. A fatal failure in SetUp skips
// the test body, but TearDown still runs.
class EntityProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the factory is obtained, and the final 1 replaces a value already in the
        // environment.
        setenv("QOLV_LOAD_BUILTIN_QOS_PROFILES", "0", 1);
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        // Reading the current QoS first means that setting it back changes the profile members and
        // nothing else.
        ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory, &qos), DDS_RETCODE_OK);
        // Profiles from the environment and from resource files are switched off, leaving the
        // string added below as the source the expected numbers rely on.
        qos.profile.ignore_environment_profile = DDS_BOOLEAN_TRUE;
        qos.profile.ignore_resource_profile = DDS_BOOLEAN_TRUE;
        DDS_StringSeq_addElement(&qos.profile.string_profile, kDocument.c_str());
        // Has to come before the lookups by library and profile name, which search the document
        // given here.
        ASSERT_EQ(DDS_DomainParticipantFactory_set_qos(factory, &qos), DDS_RETCODE_OK);
        DDS_DomainParticipantFactoryQos_finalize(&qos);

        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        // The type must be registered before the topics, because they refer to it by name. The
        // test gives up its own plugin object straight afterwards.
        PRESTypePlugin *plugin = QolvTestKeyedPlugin_new();
        ASSERT_EQ(DDS_DomainParticipant_register_type(participant, QolvTestKeyedTYPENAME, plugin, nullptr),
                  DDS_RETCODE_OK);
        QolvTestKeyedPlugin_delete(plugin);
        // The first name matches the filter Sens* and the second does not, so the pair covers both
        // the filtered and the unfiltered elements.
        sensor = topic("Sensor1");
        other = topic("Other");
        ASSERT_NE(sensor, nullptr);
        ASSERT_NE(other, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        ASSERT_NE(subscriber, nullptr);
    }
    // Works from the inside out: a participant can be deleted only once its contained entities are
    // gone, and the factory finalized only once it has no participants. Finalizing also drops the
    // loaded document, so the next test starts from a new factory.
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Passes the default QoS marker, not a fixed QoS, so a profile set as the participant's topic
    // default applies to topics made here afterwards. The result may be null, which callers check.
    DDS_Topic *topic(const char *name) {
        return DDS_DomainParticipant_create_topic(participant, name, QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                  nullptr, DDS_STATUS_MASK_NONE);
    }
    REDAWorker *worker() { return DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant)); }
    // The history depth the core endpoint was made with.
    int depthOf(DDS_DataReader *reader) {
        // The zeroed property makes a failed read yield depth 0, which matches none of the
        // expected depths. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        PRESPsReaderProperty property{};
        EXPECT_TRUE(PRESPsReader_getProperty(DDS_DataReader_get_presentation_readerI(reader), &property, worker()));
        return property.history.depth;
    }
    int depthOf(DDS_DataWriter *writer) {
        // The writer overload reads through the writer's own core property, so the tests can use
        // one name for both kinds of endpoint.
        PRESPsWriterProperty property{};
        EXPECT_TRUE(PRESPsWriter_getProperty(DDS_DataWriter_get_presentation_writerI(writer), &property, worker()));
        return property.history.depth;
    }
    // Goes through the public get call. The seconds are copied out before the holder finalizes the
    // QoS on return.
    int deadlineOf(DDS_Topic *t) {
        TopicQos qos;
        EXPECT_EQ(DDS_Topic_get_qos(t, &qos.value), DDS_RETCODE_OK);
        return qos.value.deadline.period.sec;
    }
    // Reader creation takes a topic description where writer creation takes the topic itself,
    // hence the conversion.
    DDS_TopicDescription *description(DDS_Topic *t) { return DDS_Topic_as_topicdescription(t); }

    // As a member it is constructed before SetUp runs and destroyed after TearDown has finalized
    // the factory.
    qolvtest::ProfileSandbox sandbox;
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *sensor = nullptr;
    DDS_Topic *other = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
};

TEST_F(EntityProfiles, EndpointsAndTopicsTakeTheElementTheirTopicSelects) {
    // Sensor1 matches Sens*; Other falls back on the unfiltered element.
    DDS_DataReader *r1 = DDS_Subscriber_create_datareader_with_profile(subscriber, description(sensor), "L", "P",
                                                                       nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *r2 = DDS_Subscriber_create_datareader_with_profile(subscriber, description(other), "L", "P",
                                                                       nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriter *w1 =
        DDS_Publisher_create_datawriter_with_profile(publisher, sensor, "L", "P", nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriter *w2 =
        DDS_Publisher_create_datawriter_with_profile(publisher, other, "L", "P", nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    // Each of the four elements has its own depth, 7 and 3 for readers, 9 and 4 for writers, so a
    // wrong filter match or a mix-up of kinds shows in the number.
    EXPECT_EQ(depthOf(r1), 7);
    EXPECT_EQ(depthOf(r2), 3);
    EXPECT_EQ(depthOf(w1), 9);
    EXPECT_EQ(depthOf(w2), 4);

    // Here the filter is matched against the name of the topic being created: SensorA selects the
    // deadline of 5 seconds, and Plain the unfiltered 2 seconds.
    DDS_Topic *t1 = DDS_DomainParticipant_create_topic_with_profile(participant, "SensorA", QolvTestKeyedTYPENAME, "L",
                                                                    "P", nullptr, DDS_STATUS_MASK_NONE);
    DDS_Topic *t2 = DDS_DomainParticipant_create_topic_with_profile(participant, "Plain", QolvTestKeyedTYPENAME, "L",
                                                                    "P", nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(deadlineOf(t1), 5);
    EXPECT_EQ(deadlineOf(t2), 2);
    // A topic's QoS from the profile is chosen with its own name.
    ASSERT_EQ(DDS_Topic_set_qos_with_profile(sensor, "L", "P"), DDS_RETCODE_OK);
    // This topic was made in SetUp with default QoS, so the 5 seconds prove that the call changed
    // an existing topic.
    EXPECT_EQ(deadlineOf(sensor), 5);

    // A bare writer element gives its QoS; an element of another kind the
    // built-in default.
    DDS_DataWriter *bare = DDS_Publisher_create_datawriter_with_profile(publisher, other, "L", "bareWriter", nullptr,
                                                                        DDS_STATUS_MASK_NONE);
    // The name refers to a publisher element, which holds nothing for a writer. The call still
    // succeeds, and the depth is 1, the DDS default, although the topic is Sensor1.
    DDS_DataWriter *fallback = DDS_Publisher_create_datawriter_with_profile(publisher, sensor, "L", "barePublisher",
                                                                            nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(depthOf(bare), 6);
    EXPECT_EQ(depthOf(fallback), 1);
}

TEST_F(EntityProfiles, UnknownProfilesFailCleanly) {
    // The library and profile are passed to every call in the loop, and the message must turn up
    // in the log they share.
    struct Case {
        const char *library;
        const char *profile;
        const char *message;
    };
    const Case cases[] = {
        {"L", "missing", "ERROR: Profile 'L::missing' not found"},
        {"Nope", "P", "ERROR: Profile 'Nope::P' not found"},
        {"L", nullptr, "ERROR: profile not found"},  // no default profile anywhere
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // A new capture for each case, so that the message of an earlier case cannot satisfy this
        // one.
        qolvtest::LogCapture log;
        // Calls that create something report failure by returning null, while those that change an
        // existing entity return an error code. Both kinds run with the same bad names, so each
        // has to handle a failed lookup.
        EXPECT_EQ(DDS_Subscriber_create_datareader_with_profile(subscriber, description(sensor), c.library, c.profile,
                                                                nullptr, DDS_STATUS_MASK_NONE),
                  nullptr);
        EXPECT_EQ(DDS_Publisher_create_datawriter_with_profile(publisher, sensor, c.library, c.profile, nullptr,
                                                               DDS_STATUS_MASK_NONE),
                  nullptr);
        EXPECT_EQ(DDS_DomainParticipant_create_topic_with_profile(participant, "Fresh", QolvTestKeyedTYPENAME,
                                                                  c.library, c.profile, nullptr, DDS_STATUS_MASK_NONE),
                  nullptr);
        EXPECT_EQ(DDS_DomainParticipant_create_publisher_with_profile(participant, c.library, c.profile, nullptr,
                                                                      DDS_STATUS_MASK_NONE),
                  nullptr);
        // The subscriber and the topic exist already, so here it is the lookup of the profile that
        // fails, not that of the entity.
        EXPECT_EQ(DDS_Subscriber_set_qos_with_profile(subscriber, c.library, c.profile), DDS_RETCODE_ERROR);
        EXPECT_EQ(DDS_Topic_set_qos_with_profile(sensor, c.library, c.profile), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains(c.message));
    }
    // Nothing was made, and the factory mutex was given back every time.
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(subscriber, "Sensor1"), nullptr);
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher, "Sensor1"), nullptr);
    // The name Fresh is used nowhere else in the test, so finding it would mean that a failed
    // create had left a topic behind.
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(participant, "Fresh"), nullptr);
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_publishers(participant, &publishers), DDS_RETCODE_OK);
    // The one publisher is the fixture's own, so the failed creates added none.
    EXPECT_EQ(DDS_PublisherSeq_get_length(&publishers), 1);
    DDS_PublisherSeq_finalize(&publishers);
    // A valid profile must still work after the failures. The lookup goes through the same
    // factory, which would not be possible with its mutex still held.
    EXPECT_NE(DDS_DomainParticipant_create_publisher_with_profile(participant, "L", "Q", nullptr, DDS_STATUS_MASK_NONE),
              nullptr);
}

TEST_F(EntityProfiles, ParticipantDefaultsFromProfiles) {
    // Remembered: read again for each topic name, until an explicit set.
    ASSERT_EQ(DDS_DomainParticipant_set_default_datareader_qos_with_profile(participant, "L", "P"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_set_default_topic_qos_with_profile(participant, "L", "P"), DDS_RETCODE_OK);
    ReaderQos reader;
    // No topic called Sensor9 exists: only the name is matched against the filters. The same
    // holder is then filled again for Other, and the depth changes from 7 to 3 although the
    // default was set once.
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(participant, &reader.value, "Sensor9"),
              DDS_RETCODE_OK);
    EXPECT_EQ(reader.value.history.depth, 7);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(participant, &reader.value, "Other"),
              DDS_RETCODE_OK);
    EXPECT_EQ(reader.value.history.depth, 3);
    // The helper passes the default marker, which now leads to the remembered profile, and SensorB
    // matches Sens*.
    DDS_Topic *made = topic("SensorB");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(deadlineOf(made), 5);
    // Setting a QoS explicitly, even the default marker, ends the remembered profile. The name
    // that gave 7 before now gives the built-in depth of 1.
    ASSERT_EQ(DDS_DomainParticipant_set_default_datareader_qos(participant, &DDS_DATAREADER_QOS_DEFAULT),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos_w_topic_name(participant, &reader.value, "Sensor9"),
              DDS_RETCODE_OK);
    EXPECT_EQ(reader.value.history.depth, 1);

    // Applied: the group QoS is taken now; an element of another kind
    // stands for the default.
    ASSERT_EQ(DDS_DomainParticipant_set_default_publisher_qos_with_profile(participant, "L", "Q"), DDS_RETCODE_OK);
    // Publisher QoS has no topic to select by, so the plain getter is enough to see what was
    // applied.
    PublisherQos pub;
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(participant, &pub.value), DDS_RETCODE_OK);
    EXPECT_EQ(firstPartition(pub.value.partition), "pubQ");
    // The named element describes a writer, so the publisher default is reset, not kept: pubQ from
    // the previous call must be gone.
    ASSERT_EQ(DDS_DomainParticipant_set_default_publisher_qos_with_profile(participant, "L", "bareWriter"),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(participant, &pub.value), DDS_RETCODE_OK);
    EXPECT_EQ(firstPartition(pub.value.partition), "");

    // The participant's default profile stands in for a missing name; the
    // library given with it is then ignored.
    EXPECT_EQ(DDS_DomainParticipant_get_default_profile(participant), nullptr);
    ASSERT_EQ(DDS_DomainParticipant_set_default_profile(participant, "L", "Q"), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_DomainParticipant_get_default_profile_library(participant), "L");
    // The library Nope does not exist, yet creation succeeds, because a null profile name brings
    // in the participant's default profile with its own library L.
    DDS_Subscriber *sub = DDS_DomainParticipant_create_subscriber_with_profile(participant, "Nope", nullptr, nullptr,
                                                                               DDS_STATUS_MASK_NONE);
    ASSERT_NE(sub, nullptr);
    SubscriberQos subQos;
    ASSERT_EQ(DDS_Subscriber_get_qos(sub, &subQos.value), DDS_RETCODE_OK);
    EXPECT_EQ(firstPartition(subQos.value.partition), "subQ");
    // Publishers and subscribers fall back on the participant's names.
    EXPECT_STREQ(DDS_Subscriber_get_default_profile(sub), "Q");
    {
        qolvtest::LogCapture log;
        // The default profile's library does not help here. P is named explicitly, so only the
        // library is missing, and that comes from the separate default library, which has not been
        // set yet.
        EXPECT_EQ(DDS_Subscriber_set_qos_with_profile(sub, nullptr, "P"), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("ERROR: library not found"));
    }
    ASSERT_EQ(DDS_DomainParticipant_set_default_library(participant, "L"), DDS_RETCODE_OK);
    // The same call succeeds once the participant has a default library: the subscriber has none
    // of its own and takes L from there, which gives subP.
    ASSERT_EQ(DDS_Subscriber_set_qos_with_profile(sub, nullptr, "P"), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Subscriber_get_qos(sub, &subQos.value), DDS_RETCODE_OK);
    EXPECT_EQ(firstPartition(subQos.value.partition), "subP");
    {
        qolvtest::LogCapture log;
        // A default library must exist when it is set. The refused call leaves the earlier choice
        // of L in place, as the getter shows next.
        EXPECT_EQ(DDS_DomainParticipant_set_default_library(participant, "Nope"), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("Profile library 'Nope' not found"));
    }
    EXPECT_STREQ(DDS_DomainParticipant_get_default_library(participant), "L");
    // A null name is not an error but clears the default.
    ASSERT_EQ(DDS_DomainParticipant_set_default_library(participant, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_get_default_library(participant), nullptr);
}

TEST_F(EntityProfiles, GroupDefaultsFromProfiles) {
    // A remembered writer profile is read with each new writer's topic.
    ASSERT_EQ(DDS_Publisher_set_default_datawriter_qos_with_profile(publisher, "L", "P"), DDS_RETCODE_OK);
    // Both writers are created with the same default marker, yet get depths 9 and 4, because the
    // profile is searched again with each topic's name.
    DDS_DataWriter *w1 =
        DDS_Publisher_create_datawriter(publisher, sensor, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriter *w2 =
        DDS_Publisher_create_datawriter(publisher, other, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    EXPECT_EQ(depthOf(w1), 9);
    EXPECT_EQ(depthOf(w2), 4);
    ASSERT_EQ(DDS_Subscriber_set_default_datareader_qos_with_profile(subscriber, "L", "P"), DDS_RETCODE_OK);
    // The subscriber keeps its own remembered reader profile in the same way, and Sensor1 again
    // selects the filtered depth of 7.
    DDS_DataReader *r1 = DDS_Subscriber_create_datareader(subscriber, description(sensor), &DDS_DATAREADER_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(depthOf(r1), 7);

    // A group's own default profile wins over the participant's; cleared,
    // the participant's applies again.
    ASSERT_EQ(DDS_DomainParticipant_set_default_profile(participant, "L", "Q"), DDS_RETCODE_OK);
    // The two levels name different profiles, Q for the participant and P for the publisher, so
    // the partition that results tells which one was used.
    ASSERT_EQ(DDS_Publisher_set_default_profile(publisher, "L", "P"), DDS_RETCODE_OK);
    // With a null profile name the given library is not looked up, so a name that matches no
    // library does no harm.
    ASSERT_EQ(DDS_Publisher_set_qos_with_profile(publisher, "ignored", nullptr), DDS_RETCODE_OK);
    PublisherQos qos;
    ASSERT_EQ(DDS_Publisher_get_qos(publisher, &qos.value), DDS_RETCODE_OK);
    EXPECT_EQ(firstPartition(qos.value.partition), "pubP");
    // Clearing removes only the publisher's own choice. The getter then reports the participant's
    // Q, and the set call that follows moves the partition from pubP to pubQ.
    ASSERT_EQ(DDS_Publisher_set_default_profile(publisher, nullptr, nullptr), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_Publisher_get_default_profile(publisher), "Q");
    ASSERT_EQ(DDS_Publisher_set_qos_with_profile(publisher, nullptr, nullptr), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_get_qos(publisher, &qos.value), DDS_RETCODE_OK);
    EXPECT_EQ(firstPartition(qos.value.partition), "pubQ");
    {
        qolvtest::LogCapture log;
        // Groups check that the library exists just as the participant does, with the same
        // message.
        EXPECT_EQ(DDS_Subscriber_set_default_library(subscriber, "Nope"), DDS_RETCODE_ERROR);
        EXPECT_TRUE(log.contains("Profile library 'Nope' not found"));
    }
    ASSERT_EQ(DDS_Subscriber_set_default_library(subscriber, "L"), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_Subscriber_get_default_library(subscriber), "L");
}

}  // namespace

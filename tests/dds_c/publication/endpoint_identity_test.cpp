// Who a new writer or reader is: its object id by protocol flags and key
// kind, the ids of the monitoring topics' endpoints (one per participant),
// an isolated reader's kind; the enable refusals for a disabled parent or
// topic; and the operations that find or make the topic with the endpoint.
#include <gtest/gtest.h>

#include <strings.h>

#include <string>

#include "dds_c/dds_c.h"
#include "publication/datawriter_impl.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_ps_writer.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "test_support.h"
#include "writer_fixture.h"

namespace {

using writertest::ReaderQos;
using writertest::WriterQos;
using writertest::WriterTest;

// The id is read from the presentation writer underneath, not from the DDS entity. The guid starts
// zeroed and the return code is dropped, so a lookup that fills in nothing shows up as id 0, which
// none of the expected values in these tests equals.
uint32_t objectIdOf(DDS_DataWriter *writer) {
    PRESGuid guid{};
    (void)PRESPsWriter_getGuid(DDS_DataWriter_get_presentation_writerI(writer), &guid);
    return guid.objectId;
}

// Overload for readers, so a test reads the same for both endpoint types; zero again stands for an
// id that was not obtained.
uint32_t objectIdOf(DDS_DataReader *reader) {
    PRESGuid guid{};
    (void)PRESPsReader_getGuid(DDS_DataReader_get_presentation_readerI(reader), &guid);
    return guid.objectId;
}

// Adds to the writer fixture what identity checks need: both topics as descriptions, which the
// reader side and the id generators take, a subscriber made on demand, and a topic with a
// monitoring name. The fixture's teardown deletes whatever a test creates through these helpers in
// the shared participant.
class EndpointIdentity : public WriterTest {
protected:
    DDS_TopicDescription *keyed() { return DDS_Topic_as_topicdescription(keyedTopic); }
    DDS_TopicDescription *unkeyed() { return DDS_Topic_as_topicdescription(stringTopic); }
    // The subscriber is kept in the base fixture's field, the one reader() also fills, so both
    // helpers share a single subscriber whichever is called first. Nothing is asserted here: a
    // failed creation returns null, and the next call tries again.
    DDS_Subscriber *sub() {
        if (subscriber == nullptr) {
            subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                 DDS_STATUS_MASK_NONE);
        }
        return subscriber;
    }
    // A topic of the periodic monitoring data (any keyed type registered
    // under its type name).
    DDS_Topic *monitoringTopic() {
        // The type must be registered before the topic is created, because the topic refers to it
        // by name. Both strings matter, since the refusal messages checked later quote the topic
        // name and the type name.
        registerType("dds::monitoring::Periodic", DDS_KeyedStringPlugin_new, DDS_KeyedStringPlugin_delete);
        return DDS_DomainParticipant_create_topic(participant, "DCPSPeriodicStatusMonitoring",
                                                  "dds::monitoring::Periodic", &DDS_TOPIC_QOS_DEFAULT, nullptr,
                                                  DDS_STATUS_MASK_NONE);
    }
};

// The loop calls the id generators directly, without creating endpoints, so it covers flag
// combinations cheaply. The part after it creates real writers, to show that the same rule reaches
// the id the core reports.
TEST_F(EndpointIdentity, ObjectIdsFollowTheProtocolFlagsAndTheKey) {
    struct Case {
        bool vendor, meta;
        DDS_UnsignedLong writerKeyed, writerUnkeyed, readerKeyed, readerUnkeyed;
    };
    // Each id is the requested object id 5 shifted up by one byte, with a kind in the low byte:
    // 0x502 is 5 << 8 plus 0x02. Without flags the kinds are 02 and 03 for a keyed and an unkeyed
    // writer, 07 and 04 for a keyed and an unkeyed reader. The vendor flag adds 0x40, the meta
    // flag 0xC0, and both together 0x80, so the two flags cannot simply be combined with a bitwise
    // or.
    const Case cases[] = {
        {false, false, 0x502, 0x503, 0x507, 0x504},
        {true, false, 0x542, 0x543, 0x547, 0x544},
        {false, true, 0x5C2, 0x5C3, 0x5C7, 0x5C4},
        {true, true, 0x582, 0x583, 0x587, 0x584},
    };
    for (const Case &c : cases) {
        // Labels a failure with the two flags as digits, for example "10" for vendor without meta.
        SCOPED_TRACE(std::to_string(c.vendor) + std::to_string(c.meta));
        WriterQos writerQos;
        DDS_DataWriterProtocolQosPolicy writerProtocol = writerQos.value.protocol;
        // A fixed id keeps the upper part of the result constant, so that rows differ only in the
        // kind byte.
        writerProtocol.rtps_object_id = 5;
        writerProtocol.vendor_specific_entity = c.vendor ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        writerProtocol.meta_entity = c.meta ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
        EXPECT_EQ(DDS_DataWriter_generateObjectId(publisher, keyed(), &writerProtocol), c.writerKeyed);
        // The policy is the same as in the call before; only the topic changes, so the step from
        // 0x502 to 0x503 comes from the type having no key.
        EXPECT_EQ(DDS_DataWriter_generateObjectId(publisher, unkeyed(), &writerProtocol), c.writerUnkeyed);
        ReaderQos readerQos;
        DDS_DataReaderProtocolQosPolicy readerProtocol = readerQos.value.protocol;
        readerProtocol.rtps_object_id = 5;
        // The flags are taken over from the writer's policy, so that both sides are tested with
        // the same row.
        readerProtocol.vendor_specific_entity = writerProtocol.vendor_specific_entity;
        readerProtocol.meta_entity = writerProtocol.meta_entity;
        // The third argument is the requested kind. Zero requests none, and the kind then follows
        // from the key and the flags.
        EXPECT_EQ(DDS_DataReader_generateObjectId(sub(), keyed(), 0, &readerProtocol), c.readerKeyed);
        EXPECT_EQ(DDS_DataReader_generateObjectId(sub(), unkeyed(), 0, &readerProtocol), c.readerUnkeyed);
        // A requested kind wins unless the reader is a meta entity.
        EXPECT_EQ(DDS_DataReader_generateObjectId(sub(), keyed(), 0x3D, &readerProtocol),
                  c.meta ? c.readerKeyed : 0x53D);
    }
    // The core chooses the key part of an automatic id.
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    // Only the kind byte can be predicted here, so the rest is masked off: 0x02 is a keyed writer
    // without flags, as in the first row of the table.
    EXPECT_EQ(objectIdOf(w) & 0xFFu, 0x02u);
    WriterQos qos;
    ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &qos.value), DDS_RETCODE_OK);
    // With a given id nothing is left to the core, and the whole value can be compared: 0x77 << 8
    // plus 0x03, the unkeyed kind of the string topic, gives 0x7703.
    qos.value.protocol.rtps_object_id = 0x77;
    DDS_DataWriter *fixed = writer(stringTopic, &qos.value);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(objectIdOf(fixed), 0x7703u);
}

// Creates one real reader per row with the isolation property set, and reads the kind back from
// the presentation reader. The rows cover spellings of true and false as well as both key kinds.
TEST_F(EndpointIdentity, AnIsolatedReaderTakesTheIsolatedKind) {
    struct Case {
        const char *value;
        DDS_TopicDescription *topic;
        // Expected low byte of the id. It also decides the user-created check in the loop: 0x04
        // and 0x07 lie below 0x3C and must be a user's readers, 0x3C and 0x3D must not.
        DDS_UnsignedLong kind;
    };
    const Case cases[] = {{"YES", keyed(), 0x3D},
                          {"true", unkeyed(), 0x3C},
                          {"1", keyed(), 0x3D},
                          {"no", keyed(), 0x07},
                          {"0", unkeyed(), 0x04}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // A new holder for each row, so that no property value from an earlier row is left when
        // the next one is added.
        ReaderQos qos;
        ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos(sub(), &qos.value), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&qos.value.property, "dds.data_reader.is_isolated", c.value,
                                                           DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        DDS_DataReader *r = DDS_Subscriber_create_datareader(sub(), c.topic, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(objectIdOf(r) & 0xFFu, c.kind);
        // Isolated readers are no user's.
        EXPECT_EQ(DDS_Entity_isUserCreated(DDS_DataReader_as_entity(r)) != 0, c.kind < 0x3C);
        EXPECT_EQ(DDS_Subscriber_delete_datareader(sub(), r), DDS_RETCODE_OK);
    }
}

// Walks one monitoring topic through its life: a first writer and reader are accepted, a second of
// either is refused, and a deleted writer can be replaced. The participant's endpoint mask is
// compared at the end, when only the replacement writer is left.
TEST_F(EndpointIdentity, AMonitoringTopicHasOneWriterAndOneReaderPerParticipant) {
    DDS_Topic *topic = monitoringTopic();
    ASSERT_NE(topic, nullptr);
    DDS_DataWriter *first = writer(topic);
    ASSERT_NE(first, nullptr);
    // The id is fixed and not chosen by the core. Its low byte 0x83 is the unkeyed writer kind
    // with both flags set, although the type registered for this topic is keyed; the reader's 0x84
    // below follows the same pattern.
    EXPECT_EQ(objectIdOf(first), 0x183u);
    DDS_DataReader *reader = DDS_Subscriber_create_datareader(
        sub(), DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(objectIdOf(reader), 0x184u);
    {
        // One capture serves both refusals. The messages stay distinguishable because one starts
        // with DataWriter and the other with DataReader.
        qolvtest::LogCapture log;
        EXPECT_EQ(writer(topic), nullptr);
        EXPECT_TRUE(
            log.contains("DataWriter. There is already an external built-in writer for the topic "
                         "'DCPSPeriodicStatusMonitoring' and type 'dds::monitoring::Periodic' in that "
                         "participant."));
        EXPECT_EQ(DDS_Subscriber_create_datareader(sub(), DDS_Topic_as_topicdescription(topic),
                                                   &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
                  nullptr);
        EXPECT_TRUE(
            log.contains("DataReader. There is already an external built-in reader for the topic "
                         "'DCPSPeriodicStatusMonitoring'"));
    }
    // Deleting the writer frees its place; the refusals left none taken.
    EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, first), DDS_RETCODE_OK);
    DDS_DataWriter *second = writer(topic);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(objectIdOf(second), 0x183u);
    EXPECT_EQ(DDS_Subscriber_delete_datareader(sub(), reader), DDS_RETCODE_OK);
    // The order matters: the reader has just been deleted while the second writer still lives, so
    // the expected 0x1 stands for the writer alone. Checking before the deletion would see the
    // reader as well.
    EXPECT_EQ(
        PRESParticipant_getVendorBuiltinEndpointMask(DDS_DomainParticipant_get_presentation_participantI(participant)),
        0x1u);
}

// Takes one writer and one reader from disabled to enabled by enabling what they depend on a step
// at a time. A participant of its own is needed, because the fixture's participant has the default
// QoS and its topics and publisher already exist.
TEST_F(EndpointIdentity, EnableNeedsAnEnabledParentAndTopic) {
    // A participant whose children start disabled.
    DDS_DomainParticipantQos pqos;
    DDS_DomainParticipantQos_initialize(&pqos);
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &pqos), DDS_RETCODE_OK);
    pqos.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    DDS_DomainParticipant *quiet =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &pqos, nullptr, DDS_STATUS_MASK_NONE);
    // Finalized before the null check, so that a failed creation does not leave the QoS's memory
    // behind when the assertion returns.
    DDS_DomainParticipantQos_finalize(&pqos);
    ASSERT_NE(quiet, nullptr);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(quiet, "Quiet", DDS_KeyedStringTYPENAME,
                                                          &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Publisher *pub =
        DDS_DomainParticipant_create_publisher(quiet, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    // This local hides the fixture's sub() for the rest of the test, so the reader below belongs
    // to the quiet participant and not to the shared one.
    DDS_Subscriber *sub =
        DDS_DomainParticipant_create_subscriber(quiet, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(sub, nullptr);
    DDS_DataWriter *w =
        DDS_Publisher_create_datawriter(pub, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic),
                                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);

    // One attempt to enable an endpoint. Entities enabled by a row stay enabled for the rows after
    // it, so the rows build on each other and cannot be reordered.
    struct Step {
        DDS_Entity *enableFirst;  // null: nothing
        DDS_Entity *endpoint;
        const char *refusal;  // null: enabled
    };
    DDS_Entity *participantEntity = DDS_DomainParticipant_as_entity(quiet);
    // In the first row publisher and topic are both disabled and the message names the publisher:
    // the parent is checked before the topic. Once the publisher is enabled in the third row, the
    // same writer is refused for its topic. Enabling the topic in the fifth row lets the writer
    // through, and the reader in the sixth needs nothing more.
    const Step steps[] = {
        {participantEntity, DDS_DataWriter_as_entity(w), "ERROR: parent publisher is not enabled"},
        {nullptr, DDS_DataReader_as_entity(r), "ERROR: parent subscriber is not enabled"},
        {DDS_Publisher_as_entity(pub), DDS_DataWriter_as_entity(w), "ERROR: associated topic is not enabled"},
        {DDS_Subscriber_as_entity(sub), DDS_DataReader_as_entity(r), "ERROR: associated topic is not enabled"},
        {DDS_Topic_as_entity(topic), DDS_DataWriter_as_entity(w), nullptr},
        {nullptr, DDS_DataReader_as_entity(r), nullptr},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.refusal != nullptr ? s.refusal : "enabled");
        if (s.enableFirst != nullptr) {
            // A fatal check, since the remaining rows mean nothing if a dependency did not become
            // enabled.
            ASSERT_EQ(DDS_Entity_enable(s.enableFirst), DDS_RETCODE_OK);
        }
        // Started after the dependency is enabled, so that it holds only what the endpoint's own
        // attempt logs.
        qolvtest::LogCapture log;
        if (s.refusal != nullptr) {
            // A refused attempt must leave the endpoint disabled but usable: the writer refused in
            // the first and third rows is the one that succeeds in the fifth.
            EXPECT_EQ(DDS_Entity_enable(s.endpoint), DDS_RETCODE_PRECONDITION_NOT_MET);
            EXPECT_TRUE(log.contains(s.refusal));
            EXPECT_FALSE(DDS_Entity_is_enabled(s.endpoint));
        } else {
            EXPECT_EQ(DDS_Entity_enable(s.endpoint), DDS_RETCODE_OK);
            EXPECT_TRUE(DDS_Entity_is_enabled(s.endpoint));
            // Enabling an entity that is already enabled succeeds and changes nothing.
            EXPECT_EQ(DDS_Entity_enable(s.endpoint), DDS_RETCODE_OK);
        }
    }
    // The fixture's teardown knows only its own participant, so this one has to be emptied and
    // deleted here. A participant that still has entities cannot be deleted, and one left over
    // would stand in the way of finalizing the factory.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(quiet), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, quiet), DDS_RETCODE_OK);
}

// Follows a topic that exists only because endpoints asked for it: the writer creates it, the
// reader joins it, a conflicting type is refused, and it disappears with the last endpoint.
TEST_F(EndpointIdentity, EndpointsComeAndGoWithTheirTopic) {
    static const char *const kCaller = "EndpointIdentityTest";
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    // The logger is one instance for the whole process, so its level is remembered here and put
    // back once both endpoints are created.
    const QOLV_Config_LogVerbosity verbosity =
        QOLV_Config_Logger_get_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API);
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_LOCAL);
    // Covers both creations, so the counts further down show that each was reported exactly once.
    qolvtest::LogCapture creationLog;
    // No topic called "Paired" exists yet, so this call has to create the topic before the writer.
    // The third argument is a label for messages, which the bad-parameter check below finds in the
    // log.
    DDS_DataWriter *w = DDS_Publisher_assert_topic_and_create_datawriterI(
        publisher, kCaller, "test writer", "Paired", DDS_KeyedStringTYPENAME, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
        DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);
    DDS_TopicDescription *paired = DDS_DomainParticipant_lookup_topicdescription(participant, "Paired");
    ASSERT_NE(paired, nullptr);
    // The topic made along the way must be enabled too; a disabled one would keep its endpoints
    // from being enabled.
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_Topic_as_entity(DDS_Topic_narrow(paired))));
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher, "Paired"), w);

    // The reader finds the same topic; the lookup finds the reader.
    DDS_DataReader *r = DDS_Subscriber_assert_topic_and_create_datareaderI(
        sub(), kCaller, "test reader", "Paired", DDS_KeyedStringTYPENAME, &DDS_DATAREADER_QOS_DEFAULT, nullptr,
        DDS_STATUS_MASK_NONE);
    // Restored before the reader is checked, so that a failed reader creation does not leave later
    // tests with the raised level.
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_API, verbosity);
    ASSERT_NE(r, nullptr);
    // Each creation names its topic in the local-status log.
    EXPECT_EQ(creationLog.count("created writer: topic=Paired"), 1u);
    EXPECT_EQ(creationLog.count("created reader: topic=Paired"), 1u);
    EXPECT_EQ(DDS_DataReader_get_topicdescription(r), paired);
    // Both flags start as true, so the false values expected below can only have been written by
    // the lookup. They tell that the reader was found, not made, and needs no enabling.
    DDS_Boolean created = DDS_BOOLEAN_TRUE;
    DDS_Boolean needsEnable = DDS_BOOLEAN_TRUE;
    EXPECT_EQ(DDS_Subscriber_lookup_datareaderI(sub(), &created, &needsEnable, nullptr, "Paired"), r);
    EXPECT_FALSE(created);
    EXPECT_FALSE(needsEnable);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(sub(), "Paired"), r);
    EXPECT_EQ(DDS_Subscriber_lookup_datareader(sub(), "Unknown"), nullptr);

    {
        qolvtest::LogCapture log;
        // A type of another name under the same topic name is refused.
        EXPECT_EQ(DDS_Publisher_assert_topic_and_create_datawriterI(publisher, kCaller, "test writer", "Paired",
                                                                    DDS_StringTYPENAME, &DDS_DATAWRITER_QOS_DEFAULT,
                                                                    nullptr, DDS_STATUS_MASK_NONE),
                  nullptr);
        EXPECT_TRUE(log.contains("topic"));
        // A null writer is rejected as a bad parameter, and the message names it by the label that
        // the caller passed in.
        EXPECT_EQ(DDS_Publisher_release_topic_and_delete_datawriterI(publisher, kCaller, "test writer", nullptr),
                  DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("Bad parameter: test writer"));
        // The topic still has the other endpoint: its deletion is refused
        // after the writer went.
        EXPECT_EQ(DDS_Publisher_release_topic_and_delete_datawriterI(publisher, kCaller, "test writer", w),
                  DDS_RETCODE_PRECONDITION_NOT_MET);
    }
    // The writer is gone even though the release returned an error, so after that result the
    // pointer must not be used or released again.
    EXPECT_EQ(DDS_Publisher_lookup_datawriter(publisher, "Paired"), nullptr);
    // With the writer gone this reader is the topic's last endpoint, so its release can delete the
    // topic as well, and the lookup that follows finds nothing.
    EXPECT_EQ(DDS_Subscriber_release_topic_and_delete_datareaderI(sub(), kCaller, "test reader", r), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(participant, "Paired"), nullptr);
}

}  // namespace

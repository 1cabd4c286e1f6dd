// The participant's type registration, default QoS of its children, ignore
// operations, liveliness assertion and clock.
#include <cstring>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "domain/domain_participant_impl.h"
#include "qolvcore/pres_participant.h"
#include "test_support.h"
#include "topic_fixture.h"

namespace topictest {
namespace {

// Type names may be 255 characters long and no longer. Registering the same type again under its
// name succeeds, while a different type under a used name is refused and leaves the earlier
// registration as it was.
TEST_F(TopicTest, RegisterTypeChecksNamesAndKeepsTheFirstType) {
    DDS_DomainParticipant *p = participant();
    PRESTypePlugin *keyed = QolvTestKeyedPlugin_new();
    PRESTypePlugin *plain = QolvTestPlainPlugin_new();
    const std::string longest = nameOfLength(255);
    const std::string tooLong = nameOfLength(256);
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, longest.c_str(), keyed, nullptr), DDS_RETCODE_OK);
    // Repeating a registration with the same name and plug-in is no error.
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, longest.c_str(), keyed, nullptr), DDS_RETCODE_OK);
    // The capture starts after the calls that succeed, so the messages it finds come from the
    // refused ones. Each message must name the parameter at fault.
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, tooLong.c_str(), keyed, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("type_name"));
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, "T", nullptr, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("type_plugin"));
    // Another type under a name in use is refused; the first stays.
    EXPECT_EQ(DDS_DomainParticipant_register_type(p, QolvTestKeyedTYPENAME, plain, nullptr),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    // A topic made after the refusal shows which type the name stands for: its key kind would be
    // zero if the plain type had replaced the keyed one.
    DDS_Topic *topic = keyedTopic(p, "StillKeyed");
    ASSERT_NE(topic, nullptr);
    DDS_Long keyKind = 0;
    ASSERT_EQ(DDS_TopicDescription_get_key_kind(DDS_Topic_as_topicdescription(topic), &keyKind), DDS_RETCODE_OK);
    EXPECT_NE(keyKind, 0);
    // The plug-ins are released while the participant still lives and still holds the long name
    // registered with the keyed one.
    QolvTestKeyedPlugin_delete(keyed);
    QolvTestPlainPlugin_delete(plain);

    EXPECT_NE(DDS_DomainParticipant_get_typecode(p, QolvTestKeyedTYPENAME), nullptr);
    // Clearing the log lets the size check below cover the failed lookup alone. Asking for an
    // unknown name returns null and logs nothing.
    log.clear();
    EXPECT_EQ(DDS_DomainParticipant_get_typecode(p, "Not::Registered"), nullptr);
    EXPECT_EQ(log.size(), 0u);
}

// Type plug-ins read the participant's properties when they attach,
// long after the QoS given at creation is gone.
TEST_F(TopicTest, BuiltinTypesReadTheParticipantsOwnProperties) {
    // The rounds repeat the allocation and release of the property strings, which gives a stale
    // pointer more chances to show.
    for (int round = 0; round < 3; ++round) {
        DDS_DomainParticipantQos qos = DDS_PARTICIPANT_QOS_DEFAULT;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&qos.property, "dds.builtin_type.string.max_size", "64",
                                                           DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        // This frees the property strings given at creation. The registrations that follow can
        // therefore work only from what the participant keeps itself.
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(DDS_StringTypeSupport_register_type(p, "DDS::String"), DDS_RETCODE_OK);
        // This registers the built-in types as a group after the string type was registered by
        // name, and the repeated registration must succeed.
        EXPECT_EQ(DDS_BuiltinTypes_register_typesI(p), DDS_RETCODE_OK);
    }
}

// New participants register the four built-in types unless their
// properties switch it off; only "0", "false" and "no" do.
TEST_F(TopicTest, NewParticipantsRegisterTheBuiltinTypesUnlessTold) {
    static const char *const kTypes[] = {"DDS::String", "DDS::Octets", "DDS::KeyedString", "DDS::KeyedOctets"};
    struct Case {
        const char *value;  // null: no property
        // "FALSE" shows that upper case is accepted. "off" is not among the recognized words, so
        // the types are registered as if nothing had been set.
        bool registered;
    } cases[] = {{nullptr, true}, {"FALSE", false}, {"no", false}, {"off", true}};
    for (const Case &c : cases) {
        DDS_DomainParticipantQos qos = DDS_PARTICIPANT_QOS_DEFAULT;
        ASSERT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        // Without a value the property is left out altogether, which tests the default and not an
        // empty setting.
        if (c.value != nullptr) {
            ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(&qos.property, DDS_BUILTIN_TYPE_AUTO_REGISTER_PROPERTY,
                                                               c.value, DDS_BOOLEAN_FALSE),
                      DDS_RETCODE_OK);
        }
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DomainParticipantQos_finalize(&qos);
        ASSERT_NE(p, nullptr);
        for (const char *type : kTypes) {
            // The type code lookup returns null for an unregistered name, so it serves as the test
            // for registration. All four types must follow the same setting.
            EXPECT_EQ(DDS_DomainParticipant_get_typecode(p, type) != nullptr, c.registered)
                << type << " with " << (c.value != nullptr ? c.value : "no property");
        }
        // Each case needs a new participant because the property takes effect when the participant
        // is created.
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
}

// A type cannot be unregistered while a topic uses it. The refusal changes nothing, and the same
// call succeeds once the topic is deleted.
TEST_F(TopicTest, UnregisterTypeWhileTopicsUseIt) {
    DDS_DomainParticipant *p = participant();
    DDS_Topic *topic = plainTopic(p, "Uses");
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_unregister_type(p, QolvTestPlainTYPENAME), DDS_RETCODE_ERROR);
    ASSERT_EQ(DDS_DomainParticipant_delete_topic(p, topic), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_unregister_type(p, QolvTestPlainTYPENAME), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_get_typecode(p, QolvTestPlainTYPENAME), nullptr);
    // Nothing left to unregister is no error.
    EXPECT_EQ(DDS_DomainParticipant_unregister_type(p, QolvTestPlainTYPENAME), DDS_RETCODE_OK);
    // Creating a topic fails now because its type name is no longer registered.
    EXPECT_EQ(plainTopic(p, "Gone"), nullptr);
}

// The participant's default starts equal to the library's, applies to topics created after it is
// set, survives a refused change and can be reset.
TEST_F(TopicTest, DefaultTopicQosIsWhatTopicsGet) {
    DDS_DomainParticipant *p = participant();
    TopicQos qos;
    ASSERT_EQ(DDS_DomainParticipant_get_default_topic_qos(p, &qos.value), DDS_RETCODE_OK);
    // This one is left untouched, so it can serve as the reference both here and after the reset.
    TopicQos library;
    EXPECT_TRUE(DDS_TopicQos_equals(&qos.value, &library.value));

    // The priority of 9 differs from the library default and marks the changed QoS in the checks
    // that follow.
    qos.value.transport_priority.value = 9;
    ASSERT_EQ(DDS_DomainParticipant_set_default_topic_qos(p, &qos.value), DDS_RETCODE_OK);
    DDS_Topic *topic = keyedTopic(p, "Defaulted");
    ASSERT_NE(topic, nullptr);
    TopicQos read;
    ASSERT_EQ(DDS_Topic_get_qos(topic, &read.value), DDS_RETCODE_OK);
    EXPECT_EQ(read.value.transport_priority.value, 9);

    TopicQos bad;
    // KEEP_LAST must keep at least one sample, so a depth of 0 contradicts the history kind.
    bad.value.history.depth = 0;
    bad.value.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    EXPECT_EQ(DDS_DomainParticipant_set_default_topic_qos(p, &bad.value), DDS_RETCODE_INCONSISTENT_POLICY);
    // Reading the default again shows that the refused QoS was not stored in part: the priority is
    // still 9.
    ASSERT_EQ(DDS_DomainParticipant_get_default_topic_qos(p, &read.value), DDS_RETCODE_OK);
    EXPECT_EQ(read.value.transport_priority.value, 9);
    // The sentinel resets the default.
    ASSERT_EQ(DDS_DomainParticipant_set_default_topic_qos(p, &DDS_TOPIC_QOS_DEFAULT), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_topic_qos(p, &read.value), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_TopicQos_equals(&read.value, &library.value));
    EXPECT_EQ(DDS_DomainParticipant_get_default_topic_qos(p, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// Each kind of default is read, changed and set again through the participant. The QoS structures
// own memory, so each is initialized before use and finalized after it.
TEST_F(TopicTest, DefaultGroupAndEndpointQos) {
    DDS_DomainParticipant *p = participant();
    DDS_PublisherQos publisher;
    DDS_PublisherQos_initialize(&publisher);
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(p, &publisher), DDS_RETCODE_OK);
    // The blocking kind is refused here with asynchronous batching switched on. The log must name
    // the setting, since the return code alone does not tell which one is unsupported.
    publisher.asynchronous_publisher.disable_asynchronous_batch = DDS_BOOLEAN_FALSE;
    publisher.asynchronous_publisher.asynchronous_batch_blocking_kind =
        static_cast<DDS_AsynchronousPublisherBlockingKind>(1);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_set_default_publisher_qos(p, &publisher), DDS_RETCODE_UNSUPPORTED);
    EXPECT_TRUE(log.contains("batch blocking kind"));
    // Only the blocking kind goes back to 0. Batching stays on, so the successful set below shows
    // that the kind was what caused the refusal.
    publisher.asynchronous_publisher.asynchronous_batch_blocking_kind =
        static_cast<DDS_AsynchronousPublisherBlockingKind>(0);
    // The QoS owns its name and frees it when finalized. The old string must be freed first, and
    // the new one must come from DDS_String_dup and not be a literal.
    DDS_String_free(publisher.publisher_name.name);
    publisher.publisher_name.name = DDS_String_dup("pub");
    ASSERT_EQ(DDS_DomainParticipant_set_default_publisher_qos(p, &publisher), DDS_RETCODE_OK);
    DDS_PublisherQos read;
    DDS_PublisherQos_initialize(&read);
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(p, &read), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_PublisherQos_equals(&read, &publisher));
    ASSERT_EQ(DDS_DomainParticipant_set_default_publisher_qos(p, &DDS_PUBLISHER_QOS_DEFAULT), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_publisher_qos(p, &read), DDS_RETCODE_OK);
    // The name "pub" and the batching flag are still set in publisher, so a default that was
    // really reset can no longer equal it.
    EXPECT_FALSE(DDS_PublisherQos_equals(&read, &publisher));
    DDS_PublisherQos_finalize(&read);
    DDS_PublisherQos_finalize(&publisher);

    DDS_SubscriberQos subscriber;
    DDS_SubscriberQos_initialize(&subscriber);
    // The default that the participant hands out must itself be acceptable as a default.
    ASSERT_EQ(DDS_DomainParticipant_get_default_subscriber_qos(p, &subscriber), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_set_default_subscriber_qos(p, &subscriber), DDS_RETCODE_OK);
    DDS_SubscriberQos_finalize(&subscriber);

    DDS_DataWriterQos writer;
    DDS_DataWriterQos_initialize(&writer);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos(p, &writer), DDS_RETCODE_OK);
    writer.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    // The same rule as for topics holds here: KEEP_LAST with depth 0 is refused, and depth 3 in
    // the same structure is accepted.
    writer.history.depth = 0;
    EXPECT_EQ(DDS_DomainParticipant_set_default_datawriter_qos(p, &writer), DDS_RETCODE_INCONSISTENT_POLICY);
    writer.history.depth = 3;
    ASSERT_EQ(DDS_DomainParticipant_set_default_datawriter_qos(p, &writer), DDS_RETCODE_OK);
    DDS_DataWriterQos_finalize(&writer);
    // The structure is initialized again because it was just finalized, and so that the depth of 3
    // read below comes from the participant and not from the earlier contents.
    DDS_DataWriterQos_initialize(&writer);
    // No QoS was set up here for the topic name "Any", so the lookup by name yields the plain
    // default.
    ASSERT_EQ(DDS_DomainParticipant_get_default_datawriter_qos_w_topic_name(p, &writer, "Any"), DDS_RETCODE_OK);
    EXPECT_EQ(writer.history.depth, 3);
    DDS_DataWriterQos_finalize(&writer);

    DDS_DataReaderQos reader;
    DDS_DataReaderQos_initialize(&reader);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos(p, &reader), DDS_RETCODE_OK);
    reader.history.depth = 4;
    ASSERT_EQ(DDS_DomainParticipant_set_default_datareader_qos(p, &reader), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_set_default_datareader_qos(p, &DDS_DATAREADER_QOS_DEFAULT), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos(p, &reader), DDS_RETCODE_OK);
    // Setting the sentinel discards the depth of 4 and brings back the library default of 1.
    EXPECT_EQ(reader.history.depth, 1);
    DDS_DataReaderQos_finalize(&reader);

    DDS_FlowControllerProperty_t property;
    ASSERT_EQ(DDS_DomainParticipant_get_default_flowcontroller_property(p, &property), DDS_RETCODE_OK);
    // The value 7 is a marker. It has to survive the sentinel below, unlike the QoS defaults
    // above, which the sentinel resets.
    property.token_bucket.max_tokens = 7;
    ASSERT_EQ(DDS_DomainParticipant_set_default_flowcontroller_property(p, &property), DDS_RETCODE_OK);
    // The sentinel keeps what is set.
    ASSERT_EQ(DDS_DomainParticipant_set_default_flowcontroller_property(p, &DDS_FLOW_CONTROLLER_PROPERTY_DEFAULT),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_default_flowcontroller_property(p, &property), DDS_RETCODE_OK);
    EXPECT_EQ(property.token_bucket.max_tokens, 7);
}

// The three participants share domain 5, so one can name another and its topic by handle. The test
// separates handles that are refused for their form, for the state of the caller, for being local
// and for being unknown.
TEST_F(TopicTest, IgnoreOperationsCheckTheirHandles) {
    // This participant is left disabled. It gets handles that an enabled one accepts below, so its
    // refusals are due to its state alone.
    DDS_DomainParticipant *disabled = participant(5, false);
    DDS_DomainParticipant *p = participant(5);
    DDS_DomainParticipant *other = participant(5);
    DDS_Topic *remote = keyedTopic(other, "Remote");
    DDS_Topic *local = keyedTopic(p, "Local");
    ASSERT_TRUE(remote != nullptr && local != nullptr);
    const DDS_InstanceHandle_t otherHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(other));
    const DDS_InstanceHandle_t ownHandle = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(p));
    const DDS_InstanceHandle_t remoteTopic = DDS_Entity_get_instance_handle(DDS_Topic_as_entity(remote));
    const DDS_InstanceHandle_t localTopic = DDS_Entity_get_instance_handle(DDS_Topic_as_entity(local));

    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipant_ignore_participant(p, &DDS_HANDLE_NIL), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("handle"));
    EXPECT_EQ(DDS_DomainParticipant_ignore_participant(disabled, &otherHandle), DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DomainParticipant_ignore_topic(disabled, &remoteTopic), DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DomainParticipant_assert_liveliness(disabled), DDS_RETCODE_NOT_ENABLED);

    EXPECT_EQ(DDS_DomainParticipant_ignore_topic(p, &remoteTopic), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_ignore_participant(p, &otherHandle), DDS_RETCODE_OK);
    // What belongs to the participant itself is not remote.
    EXPECT_EQ(DDS_DomainParticipant_ignore_participant(p, &ownHandle), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DomainParticipant_ignore_topic(p, &localTopic), DDS_RETCODE_ERROR);
    // A topic the domain does not know cannot be ignored.
    DDS_InstanceHandle_t unknown = remoteTopic;
    // XOR with a nonzero value is certain to change the byte, so the result differs from the real
    // topic's handle whatever that handle was.
    unknown.value[14] ^= 0x5A;
    EXPECT_EQ(DDS_DomainParticipant_ignore_topic(p, &unknown), DDS_RETCODE_ERROR);
    // Endpoints are named by handle; the core keeps them until they exist.
    DDS_InstanceHandle_t writer = otherHandle;
    // Changing the last byte of the 16 turns the participant's handle into that of a writer which
    // was not created. Both calls below accept it, since endpoints need not exist yet.
    writer.value[15] = 0x02;
    EXPECT_EQ(DDS_DomainParticipant_ignore_publication(p, &writer), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_ignore_subscription(p, &writer), DDS_RETCODE_OK);
}

// Liveliness is checked in the core participant, below the public interface, because the public
// call returns only a code. The clock is checked for its epoch and for not running backwards.
TEST_F(TopicTest, LivelinessAndCurrentTime) {
    DDS_DomainParticipant *p = participant();
    PRESParticipant *core = p->presentation.core;
    // The start value of -1 cannot be mistaken for a real count, so the 0 expected below must have
    // been written by the call. The time may be left out by passing null.
    int64_t count = -1;
    ASSERT_TRUE(PRESParticipant_getLivelinessAssertion(core, nullptr, &count));
    EXPECT_EQ(count, 0);
    ASSERT_EQ(DDS_DomainParticipant_assert_liveliness(p), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_assert_liveliness(p), DDS_RETCODE_OK);
    ZUVNtpTime last{};
    ASSERT_TRUE(PRESParticipant_getLivelinessAssertion(core, &last, &count));
    // Two assertions must count as two, so they are not merged even when they follow each other at
    // once.
    EXPECT_EQ(count, 2);
    EXPECT_GT(last.sec, 0);

    DDS_Time_t before{};
    DDS_Time_t after{};
    ASSERT_EQ(DDS_DomainParticipant_get_current_time(p, &before), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_current_time(p, &after), DDS_RETCODE_OK);
    EXPECT_GT(before.sec, 1700000000);  // the system clock: seconds since 1970
    // Seconds are compared first and nanoseconds only when the seconds are equal: 10 s 1 ns is
    // later than 9 s 999 ns. Equal times are allowed because both calls may fall within one clock
    // tick.
    EXPECT_TRUE(after.sec > before.sec || (after.sec == before.sec && after.nanosec >= before.nanosec));
    EXPECT_EQ(DDS_DomainParticipant_get_current_time(p, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// Endpoint discovery can be resumed only for a handle that names a participant. The DNS tracker's
// polling period is read back as set, and one that is too short is refused.
TEST_F(TopicTest, EndpointDiscoveryAndDnsTracker) {
    DDS_DomainParticipant *p = participant(6);
    DDS_DomainParticipant *other = participant(6);
    DDS_InstanceHandle_t remote = DDS_Entity_get_instance_handle(DDS_DomainParticipant_as_entity(other));
    EXPECT_EQ(DDS_DomainParticipant_resume_endpoint_discovery(p, &remote), DDS_RETCODE_OK);
    // A writer's handle is no participant's.
    remote.value[15] = 0x02;
    qolvtest::LogCapture log;
    // The handle differs from the accepted one in its last byte alone, so the refusal depends on
    // the kind of entity it names.
    EXPECT_EQ(DDS_DomainParticipant_resume_endpoint_discovery(p, &remote), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("remote_participant_handle"));

    const DDS_Duration_t period = {5, 0};
    ASSERT_EQ(DDS_DomainParticipant_set_dns_tracker_polling_period(p, &period), DDS_RETCODE_OK);
    // Starting from zero shows that the 5 seconds come from the participant.
    DDS_Duration_t read = {0, 0};
    ASSERT_EQ(DDS_DomainParticipant_get_dns_tracker_polling_period(p, &read), DDS_RETCODE_OK);
    EXPECT_EQ(read.sec, 5);
    EXPECT_EQ(read.nanosec, 0u);
    // Half a second is below the shortest period accepted. The log is cleared first so that the
    // message found belongs to this call.
    const DDS_Duration_t tooShort = {0, 500000000};
    log.clear();
    EXPECT_EQ(DDS_DomainParticipant_set_dns_tracker_polling_period(p, &tooShort), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("polling_period"));
}

}  // namespace
}  // namespace topictest

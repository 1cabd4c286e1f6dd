// Subscribers: creation through the participant, enable, QoS (with its
// immutable members and the hook) and the default reader QoS.
#include "domain/domain_participant_groups.h"
#include "groups_fixture.h"
#include "subscription/subscriber_impl.h"
#include "test_support.h"

namespace groupstest {
namespace {

TEST_F(GroupsTest, SubscriberIsCreatedEnabledAndIdentifiedAsAReaderGroup) {
    DDS_Subscriber *sub = subscriber();
    ASSERT_NE(sub, nullptr);
    DDS_Entity *entity = DDS_Subscriber_as_entity(sub);
    EXPECT_TRUE(DDS_Entity_is_enabled(entity));
    EXPECT_EQ(DDS_Subscriber_get_participant(sub), participant);
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(entity);
    EXPECT_TRUE(handle.isValid);
    // The last handle byte is the entity kind: 0x09 for a user reader group, next to 0x08 for a
    // writer group.
    EXPECT_EQ(handle.value[15], 0x09);
    DDS_BuiltinTopicKey_t key{};
    ASSERT_EQ(DDS_Subscriber_get_builtin_topic_key(sub, &key), DDS_RETCODE_OK);
    // The key is four 32-bit words, and the low byte of the last one carries the same entity kind
    // as byte 15 of the handle.
    EXPECT_EQ(key.value[3] & 0xffu, 0x09u);
    EXPECT_EQ(DDS_Subscriber_get_builtin_topic_key(sub, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(participant, sub), DDS_RETCODE_OK);
}

TEST_F(GroupsTest, SubscriberOfADisabledParticipantWaitsForIt) {
    DDS_DomainParticipant *disabled = otherParticipant(false);
    ASSERT_NE(disabled, nullptr);
    DDS_Subscriber *sub = subscriber(&DDS_SUBSCRIBER_QOS_DEFAULT, disabled);
    ASSERT_NE(sub, nullptr);
    DDS_Entity *entity = DDS_Subscriber_as_entity(sub);
    EXPECT_FALSE(DDS_Entity_is_enabled(entity));
    {
        qolvtest::LogCapture log;
        // A group cannot be enabled ahead of its participant. The refusal leaves it disabled, and
        // the call succeeds once the participant is enabled below.
        EXPECT_EQ(DDS_Entity_enable(entity), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("parent participant"));
    }
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(disabled)), DDS_RETCODE_OK);
    // Holds whether or not enabling the participant already enabled the subscriber, since a
    // repeated enable returns OK.
    EXPECT_EQ(DDS_Entity_enable(entity), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Entity_is_enabled(entity));
    EXPECT_EQ(DDS_Entity_enable(entity), DDS_RETCODE_OK) << "a second enable";
}

TEST_F(GroupsTest, SubscriberSetQosKeepsItsCreationMembers) {
    SubscriberQos created;
    // Both immutable members get values other than the defaults, so the checks below can tell a
    // kept creation value from one that fell back to its default.
    created.value.exclusive_area.level = 4;
    created.value.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    DDS_Subscriber *sub = subscriber(&created.value);
    ASSERT_NE(sub, nullptr);
    // The reader group's 0x09 with the vendor-specific 0x40 bit added.
    EXPECT_EQ(DDS_Entity_get_instance_handle(DDS_Subscriber_as_entity(sub)).value[15], 0x49);

    struct Case {
        const char *policy;
        void (*change)(DDS_SubscriberQos *);
    };
    // The flag was true at creation, so clearing it is the change that has to be refused.
    const Case cases[] = {
        {"exclusive_area", [](DDS_SubscriberQos *q) { q->exclusive_area.level = 6; }},
        {"vendor_specific_entity",
         [](DDS_SubscriberQos *q) { q->protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.policy);
        SubscriberQos qos;
        ASSERT_EQ(DDS_Subscriber_get_qos(sub, &qos.value), DDS_RETCODE_OK);
        // The record was just read from the subscriber, so this is its one difference and the
        // logged policy must be the one named in the case.
        c.change(&qos.value);
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Subscriber_set_qos(sub, &qos.value), DDS_RETCODE_IMMUTABLE_POLICY);
        EXPECT_TRUE(log.contains(std::string("immutable policy ") + c.policy));
    }
    SubscriberQos qos;
    ASSERT_EQ(DDS_Subscriber_get_qos(sub, &qos.value), DDS_RETCODE_OK);
    // The refused level 6 was not stored, and the value from creation is still 4.
    EXPECT_EQ(qos.value.exclusive_area.level, 4);
    EXPECT_TRUE(qos.value.protocol.vendor_specific_entity);
    const DDS_Octet data[2] = {9, 8};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&qos.value.group_data.value, data, 2));
    setPartition(&qos.value.partition, "p*");
    ASSERT_EQ(DDS_Subscriber_set_qos(sub, &qos.value), DDS_RETCODE_OK) << "only group data and partition change";
    SubscriberQos read;
    ASSERT_EQ(DDS_Subscriber_get_qos(sub, &read.value), DDS_RETCODE_OK);
    // The partition and group data went in, while the level and the vendor flag stayed as created.
    EXPECT_TRUE(DDS_SubscriberQos_equals(&read.value, &qos.value));

    SubscriberQos defaults;
    setPartition(&defaults.value.partition, "from-participant");
    ASSERT_EQ(DDS_DomainParticipant_set_default_subscriber_qos(participant, &defaults.value), DDS_RETCODE_OK);
    // The sentinel stands for the participant's default, which is checked like any other QoS. That
    // default does not carry level 4, so it is refused and its partition is not applied either.
    ASSERT_EQ(DDS_Subscriber_set_qos(sub, &DDS_SUBSCRIBER_QOS_DEFAULT), DDS_RETCODE_IMMUTABLE_POLICY)
        << "the participant's default has another exclusive area";
}

struct Veto {
    // While false, the hook leaves the result word alone, which counts as a veto.
    bool touch = false;
};

// Answers only through the result word. It returns no cookie because no after hook is registered
// with it.
void *beforeSubscriberSetQos(DDS_Subscriber *, DDS_SubscriberQos *, DDS_ReturnCode_t *result, void *data) {
    if (static_cast<Veto *>(data)->touch) *result = DDS_RETCODE_OK;
    return nullptr;
}

TEST_F(GroupsTest, SubscriberBeforeSetQosHookMustSayOk) {
    DDS_Subscriber *sub = subscriber();
    ASSERT_NE(sub, nullptr);
    Veto veto;
    DDS_DomainParticipantFactoryEntityListener hooks{};
    hooks.on_before_subscriber_set_qos = reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(
        static_cast<DDS_SubscriberOnBeforeSetQosHook>(beforeSubscriberSetQos));
    hooks.listener_data = &veto;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);
    SubscriberQos qos;
    setPartition(&qos.value.partition, "x");
    // The silent hook leaves the word at its starting ERROR, and that is what the caller gets.
    EXPECT_EQ(DDS_Subscriber_set_qos(sub, &qos.value), DDS_RETCODE_ERROR);
    veto.touch = true;
    EXPECT_EQ(DDS_Subscriber_set_qos(sub, &qos.value), DDS_RETCODE_OK);
    SubscriberQos read;
    ASSERT_EQ(DDS_Subscriber_get_qos(sub, &read.value), DDS_RETCODE_OK);
    // The single partition comes from the second call, which the hook approved.
    EXPECT_EQ(DDS_StringSeq_get_length(&read.value.partition.name), 1);
    // Removes the hook before the local veto it points to goes out of scope.
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
}

TEST_F(GroupsTest, DefaultReaderQosStartsFromTheParticipantAndCanBeReset) {
    ReaderQos defaults;
    ASSERT_EQ(DDS_DomainParticipant_get_default_datareader_qos(participant, &defaults.value), DDS_RETCODE_OK);
    // Three seconds marks the participant's default; five seconds later marks the subscriber's
    // own. The value read back therefore tells which default was used.
    defaults.value.deadline.period = {3, 0};
    ASSERT_EQ(DDS_DomainParticipant_set_default_datareader_qos(participant, &defaults.value), DDS_RETCODE_OK);
    // Created after the participant's default was set, so the subscriber starts out with the three
    // seconds.
    DDS_Subscriber *sub = subscriber();
    ASSERT_NE(sub, nullptr);
    ReaderQos qos;
    ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos(sub, &qos.value), DDS_RETCODE_OK);
    EXPECT_EQ(qos.value.deadline.period.sec, 3);

    qos.value.deadline.period = {5, 0};
    ASSERT_EQ(DDS_Subscriber_set_default_datareader_qos(sub, &qos.value), DDS_RETCODE_OK);
    ReaderQos read;
    // The lookup by topic name returns the same default here, five seconds, for a topic name that
    // was never set up.
    ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos_w_topic_name(sub, &read.value, "any"), DDS_RETCODE_OK);
    EXPECT_EQ(read.value.deadline.period.sec, 5);

    // An inconsistent QoS leaves the default as it was.
    qos.value.history.depth = 0;
    qos.value.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    EXPECT_EQ(DDS_Subscriber_set_default_datareader_qos(sub, &qos.value), DDS_RETCODE_INCONSISTENT_POLICY);
    ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos(sub, &read.value), DDS_RETCODE_OK);
    EXPECT_EQ(read.value.deadline.period.sec, 5);

    // The sentinel resets to the library's built-in reader QoS and not to the participant's
    // default; the three-second deadline would make the comparison below fail.
    ASSERT_EQ(DDS_Subscriber_set_default_datareader_qos(sub, &DDS_DATAREADER_QOS_DEFAULT), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos(sub, &read.value), DDS_RETCODE_OK);
    ReaderQos builtin;
    ASSERT_EQ(DDS_DataReaderQos_get_defaultI(&builtin.value), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DataReaderQos_equals(&read.value, &builtin.value));
}

TEST_F(GroupsTest, SubscriberDefaultNamesFallBackToTheParticipant) {
    DDS_Subscriber *sub = subscriber();
    ASSERT_NE(sub, nullptr);
    // Neither the subscriber nor its participant has a default library yet, so the answer is null.
    EXPECT_EQ(DDS_Subscriber_get_default_library(sub), nullptr);
    // Set after the subscriber was created. The next call still finds it, so the fallback is
    // looked up at each call and not copied at creation.
    participant->default_library = DDS_String_dup("Lib");
    EXPECT_STREQ(DDS_Subscriber_get_default_library(sub), "Lib");
    // A null subscriber gives a null name, since this getter has no return code to report the
    // error with.
    EXPECT_EQ(DDS_Subscriber_get_default_profile(nullptr), nullptr);
}

}  // namespace
}  // namespace groupstest

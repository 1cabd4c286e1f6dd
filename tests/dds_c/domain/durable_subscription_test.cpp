// Durable subscriptions: the announcement type, the participant's lazily
// made topic, publisher and writer, what another participant's late
// reader receives, and teardown of the participant's own entities.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_virtual_subscription.h"
#include "domain/domain_participant_impl.h"
#include "test_support.h"

namespace {

// ---- The announcement type ----------------------------------------------------------------

struct Sample {
    // Owned by this wrapper: the constructor's initialize and the destructor's finalize must stay
    // paired. The strings inside are plain pointers, so copy samples with the type's own copy
    // function; a member-wise copy of the wrapper would leave two destructors finalizing the same
    // strings.
    DDS_VirtualSubscriptionBuiltinTopicData value{};
    Sample() { EXPECT_TRUE(DDS_VirtualSubscriptionBuiltinTopicData_initialize(&value)); }
    ~Sample() { DDS_VirtualSubscriptionBuiltinTopicData_finalize(&value); }
};

// Covers three things in turn: what a default initialize leaves in the fields, what initialize_ex
// leaves when its last flag is false, and the longest strings the copy function accepts.
TEST(VirtualSubscriptionType, SamplesStartEmptyAndBoundTopicNamesAt256AndRoleNamesAt512) {
    qolvtest::HeapCheck heap;
    Sample sample;
    EXPECT_STREQ(sample.value.topic_name, "");
    EXPECT_STREQ(sample.value.name, "");
    EXPECT_EQ(sample.value.quorum, 0);

    DDS_VirtualSubscriptionBuiltinTopicData zeroed{};
    // With the last flag false the strings stay null instead of becoming empty ones, so this
    // sample holds no strings and is left without a finalize.
    EXPECT_TRUE(DDS_VirtualSubscriptionBuiltinTopicData_initialize_ex(&zeroed, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE));
    EXPECT_EQ(zeroed.topic_name, nullptr);
    EXPECT_EQ(zeroed.name, nullptr);

    struct Case {
        size_t topicLength, nameLength;
        bool copies;
    } cases[] = {{256, 1, true}, {257, 1, false}, {1, 512, true}, {1, 513, false}};
    // Each row puts one string at its limit or one character past it and keeps the other at length
    // 1, so a wrong result points to a single bound. For example {257, 1} can fail only on the
    // topic name.
    for (const Case &c : cases) {
        // Made afresh for every row, so the destination starts with empty strings and cannot pass
        // by still holding the previous row's text.
        Sample source, copy;
        const std::string topic(c.topicLength, 't'), name(c.nameLength, 'n');
        ASSERT_TRUE(DDS_String_replace(&source.value.topic_name, topic.c_str()) != nullptr);
        ASSERT_TRUE(DDS_String_replace(&source.value.name, name.c_str()) != nullptr);
        EXPECT_EQ(DDS_VirtualSubscriptionBuiltinTopicData_copy(&copy.value, &source.value) != DDS_BOOLEAN_FALSE,
                  c.copies)
            << c.topicLength << " " << c.nameLength;
        // After a refused copy only the return value is checked; nothing is assumed about what the
        // destination holds.
        if (c.copies) {
            EXPECT_EQ(std::string(copy.value.topic_name), topic);
            EXPECT_EQ(std::string(copy.value.name), name);
        }
    }
}

// Checks the type's description first, then sends one sample through CDR and back. The key being
// the only key member matters because DDS tells instances apart by key members alone: a different
// topic name or quorum updates an instance and does not make a new one.
TEST(VirtualSubscriptionType, KeyIsTheOnlyKeyMemberAndSamplesRoundTrip) {
    DDS_TypeCode *tc = DDS_VirtualSubscriptionBuiltinTopicData_get_typecode();
    ASSERT_NE(tc, nullptr);
    // A second call must hand back the same pointer, so the type code is shared between callers
    // and is not theirs to delete.
    EXPECT_EQ(DDS_VirtualSubscriptionBuiltinTopicData_get_typecode(), tc);
    DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
    EXPECT_STREQ(DDS_TypeCode_name(tc, &ex), "DDS::VirtualSubscriptionBuiltinTopicData");
    ASSERT_EQ(DDS_TypeCode_member_count(tc, &ex), 4u);
    const char *names[] = {"key", "topic_name", "name", "quorum"};
    for (DDS_UnsignedLong i = 0; i < 4; ++i) {
        EXPECT_STREQ(DDS_TypeCode_member_name(tc, i, &ex), names[i]);
        EXPECT_EQ(DDS_TypeCode_is_member_key(tc, i, &ex) != DDS_BOOLEAN_FALSE, i == 0) << names[i];
    }
    EXPECT_EQ(DDS_VirtualSubscriptionBuiltinTopicDataPlugin_get_key_kind(), 2);

    Sample original, decoded;
    // The first and last key words are set, with four different bytes in each, so swapped bytes or
    // a shifted array would show. Reversed, 0x01020304 would come back as 0x04030201.
    original.value.key.value[0] = 0x01020304;
    original.value.key.value[3] = 0xA0B0C0D0;
    ASSERT_TRUE(DDS_String_replace(&original.value.topic_name, "Orders") != nullptr);
    ASSERT_TRUE(DDS_String_replace(&original.value.name, "group") != nullptr);
    // A negative value shows that the sign survives the round trip.
    original.value.quorum = -7;
    DDS_UnsignedLong length = 0;
    // Called with a null buffer, the serializer only reports the size needed in length. The second
    // call then fills a buffer of exactly that size, so the two calls must see the same unchanged
    // sample.
    ASSERT_TRUE(
        DDS_VirtualSubscriptionBuiltinTopicDataPlugin_serialize_to_cdr_buffer(nullptr, &length, &original.value));
    std::vector<char> buffer(length);
    ASSERT_TRUE(
        DDS_VirtualSubscriptionBuiltinTopicDataPlugin_serialize_to_cdr_buffer(buffer.data(), &length, &original.value));
    ASSERT_TRUE(DDS_VirtualSubscriptionBuiltinTopicDataPlugin_deserialize_from_cdr_buffer(&decoded.value, buffer.data(),
                                                                                          length));
    EXPECT_EQ(decoded.value.key.value[0], 0x01020304u);
    EXPECT_EQ(decoded.value.key.value[3], 0xA0B0C0D0u);
    EXPECT_STREQ(decoded.value.topic_name, "Orders");
    EXPECT_STREQ(decoded.value.name, "group");
    EXPECT_EQ(decoded.value.quorum, -7);
}

// ---- The announcement sample ---------------------------------------------------------------

TEST(DurableSubscriptionSample, RoleNamesUpTo512CharactersAreAccepted) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    const std::string longest(512, 'r'), tooLong(513, 'r');
    // The group only points at the characters of the string, which therefore has to outlive every
    // call that uses the group.
    DDS_EndpointGroup_t group = {const_cast<char *>(longest.c_str()), 3};
    {
        Sample sample;
        EXPECT_EQ(DDS_DomainParticipant_initialize_durable_subscription_sample(&sample.value, &group, "T"),
                  DDS_RETCODE_OK);
        EXPECT_EQ(std::string(sample.value.name), longest);
        EXPECT_STREQ(sample.value.topic_name, "T");
        EXPECT_EQ(sample.value.quorum, 3);
    }
    // One character past the limit. Only role_name is replaced, so the quorum stays 3 and the name
    // is the sole reason for the refusal.
    group.role_name = const_cast<char *>(tooLong.c_str());
    Sample sample;
    EXPECT_EQ(DDS_DomainParticipant_initialize_durable_subscription_sample(&sample.value, &group, "T"),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("group->role_name length (513) is greater than allowed (512)"));
    // A null role name and a null group are both refused with the same code as an overlong name.
    group.role_name = nullptr;
    EXPECT_EQ(DDS_DomainParticipant_initialize_durable_subscription_sample(&sample.value, &group, "T"),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_initialize_durable_subscription_sample(&sample.value, nullptr, "T"),
              DDS_RETCODE_BAD_PARAMETER);
}

// ---- Announcing ------------------------------------------------------------------------------

class DurableSubscriptionTest : public ::testing::Test {
protected:
    // Every participant of this fixture joins the same domain; otherwise the reader in one would
    // never discover the writer in another.
    static constexpr DDS_DomainId_t kDomain = 46;
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        a = participant();
        ASSERT_NE(a, nullptr);
    }
    void TearDown() override {
        // Contained entities go first, because a participant that still has topics or readers made
        // by the application refuses deletion. The tests can therefore leave the entities from
        // announcementReader to this loop.
        for (DDS_DomainParticipant *p : made) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
    }
    DDS_DomainParticipant *participant() {
        DDS_DomainParticipant *p = DDS_DomainParticipantFactory_create_participant(
            factory, kDomain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        // Only participants recorded here are deleted by TearDown, so a test must not delete one
        // of them itself.
        if (p != nullptr) made.push_back(p);
        return p;
    }
    // A late reader of the announcements in participant p.
    DDS_VirtualSubscriptionBuiltinTopicDataDataReader *announcementReader(DDS_DomainParticipant *p) {
        // The type has to be registered under this name before the topic is created, since
        // create_topic looks it up by name.
        EXPECT_EQ(DDS_VirtualSubscriptionBuiltinTopicDataTypeSupport_register_type(
                      p, DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME),
                  DDS_RETCODE_OK);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, DDS_VIRTUAL_SUBSCRIPTION_TOPIC_NAME,
                                                              DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos qos;
        DDS_DataReaderQos_initialize(&qos);
        DDS_DomainParticipant_get_default_datareader_qos(p, &qos);
        // A volatile reader would get only what is written after it is matched. Transient local
        // durability, which needs reliable delivery to be of use here, makes the writer resend the
        // samples it still holds.
        qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        DDS_DataReader *reader = DDS_DomainParticipant_create_datareader(p, DDS_Topic_as_topicdescription(topic), &qos,
                                                                         nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return DDS_VirtualSubscriptionBuiltinTopicDataDataReader_narrow(reader);
    }
    // The vectors are of two kinds. States, instances and keys get an entry for every sample,
    // while topics, names and quorums get one only for samples with valid data, so an index is
    // common to both kinds only as long as no sample without data came before it.
    struct Received {
        std::vector<std::string> topics, names;
        std::vector<DDS_Long> quorums;
        std::vector<DDS_BuiltinTopicKey_t> keys;
        std::vector<DDS_InstanceStateKind> states;
        std::vector<DDS_InstanceHandle_t> instances;
        // Counts all samples, including those that only report a change of instance state;
        // names.size() counts those with data.
        size_t size() const { return states.size(); }
    };
    // What the reader takes within a few seconds (at least one sample).
    static Received takeSome(DDS_VirtualSubscriptionBuiltinTopicDataDataReader *reader) {
        Received got;
        // Polls up to 200 times with 25 ms between tries, about 5 seconds in all, and stops after
        // the first take that yields something. An empty result means the time ran out, so callers
        // must check the size before indexing.
        for (int attempt = 0; attempt < 200 && got.size() == 0; ++attempt) {
            // Empty sequences without a buffer of their own make take lend the reader's memory,
            // which is why a successful take is followed by return_loan.
            DDS_VirtualSubscriptionBuiltinTopicDataSeq samples = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            if (DDS_VirtualSubscriptionBuiltinTopicDataDataReader_take(reader, &samples, &infos, DDS_LENGTH_UNLIMITED,
                                                                       DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                       DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                for (DDS_Long i = 0; i < DDS_SampleInfoSeq_get_length(&infos); ++i) {
                    const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
                    const DDS_VirtualSubscriptionBuiltinTopicData *s =
                        DDS_VirtualSubscriptionBuiltinTopicDataSeq_get_reference(&samples, i);
                    got.states.push_back(info->instance_state);
                    got.instances.push_back(info->instance_handle);
                    got.keys.push_back(s->key);
                    // A sample that reports a disposal has no data, so its strings and quorum must
                    // not be read.
                    if (!info->valid_data) continue;
                    // Copied into a std::string, because the lent characters are no longer ours
                    // once the loan is returned.
                    got.topics.emplace_back(s->topic_name);
                    got.names.emplace_back(s->name);
                    got.quorums.push_back(s->quorum);
                }
                DDS_VirtualSubscriptionBuiltinTopicDataDataReader_return_loan(reader, &samples, &infos);
            }
            if (got.size() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return got;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *a = nullptr;
    std::vector<DDS_DomainParticipant *> made;
};

// Follows one role through its life: the first registration creates the entities, the second
// reuses them and replaces the announcement, a reader made afterwards gets just the replacement,
// and the deletion reaches that reader as a disposed instance.
TEST_F(DurableSubscriptionTest, TheFirstRegistrationMakesTheWriterAndALateReaderGetsTheLastAnnouncement) {
    DDS_EndpointGroup_t group = {const_cast<char *>("g1"), 2};
    EXPECT_EQ(a->virtual_subscription_writer, nullptr);
    ASSERT_EQ(DDS_DomainParticipant_register_durable_subscription(a, &group, "T"), DDS_RETCODE_OK);
    DDS_DataWriter *writer = a->virtual_subscription_writer;
    DDS_Publisher *publisher = a->virtual_subscription_publisher;
    DDS_Topic *topic = a->virtual_subscription_topic;
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(publisher, nullptr);
    ASSERT_NE(topic, nullptr);
    EXPECT_STREQ(DDS_TopicDescription_get_name(DDS_Topic_as_topicdescription(topic)), "DDSVirtualSubscription");
    DDS_DataWriterQos qos;
    DDS_DataWriterQos_initialize(&qos);
    ASSERT_EQ(DDS_DataWriter_get_qos(writer, &qos), DDS_RETCODE_OK);
    // Transient local and reliable let a late reader catch up, ordering by source timestamp makes
    // the latest written announcement win, and one sample per instance means that the writer keeps
    // just the newest for each role.
    EXPECT_EQ(qos.durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
    EXPECT_EQ(qos.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(qos.destination_order.kind, DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS);
    EXPECT_EQ(qos.resource_limits.max_samples_per_instance, 1);
    DDS_DataWriterQos_finalize(&qos);

    // Same role name, other topic: this updates the existing instance, so "T2" takes the place of
    // "T" in the writer's history.
    ASSERT_EQ(DDS_DomainParticipant_register_durable_subscription(a, &group, "T2"), DDS_RETCODE_OK);
    EXPECT_EQ(a->virtual_subscription_writer, writer);
    EXPECT_EQ(a->virtual_subscription_publisher, publisher);
    EXPECT_EQ(a->virtual_subscription_topic, topic);

    // Created only after both registrations, so whatever its reader receives comes from the
    // writer's history.
    DDS_DomainParticipant *b = participant();
    ASSERT_NE(b, nullptr);
    DDS_VirtualSubscriptionBuiltinTopicDataDataReader *reader = announcementReader(b);
    ASSERT_NE(reader, nullptr);
    Received got = takeSome(reader);
    // Exactly one sample with data: a second one would mean that "T" had been kept beside "T2" or
    // that the two calls had made separate instances.
    ASSERT_EQ(got.names.size(), 1u);
    EXPECT_EQ(got.topics[0], "T2");
    EXPECT_EQ(got.names[0], "g1");
    EXPECT_EQ(got.quorums[0], 2);
    // Pins the key words announced for the role name "g1". The key selects the instance, so a
    // changed derivation would make the same role appear as a different one to readers.
    const DDS_UnsignedLong md5OfG1[4] = {0x0120a4f9u, 0x196a5f9eu, 0xb9f523f3u, 0x1f914da7u};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.keys[0].value[i], md5OfG1[i]) << i;

    // Saved now because got is overwritten by the next take.
    const DDS_InstanceHandle_t instance = got.instances[0];

    ASSERT_EQ(DDS_DomainParticipant_delete_durable_subscription(a, &group), DDS_RETCODE_OK);
    got = takeSome(reader);
    // Uses size() and not names.size(), since a disposal need not carry data. The handle
    // comparison below ties it to the instance announced earlier.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.states[0], DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_TRUE(DDS_InstanceHandle_equals(&got.instances[0], &instance));
}

// Every name the registration accepts is announced whole; a longer one is
// refused before anything is made, with the limit in the message.
TEST_F(DurableSubscriptionTest, RegistrationAnnouncesEveryNameItAcceptsAndRefusesLongerOnesUpFront) {
    struct Case {
        size_t roleLength, topicLength;
        DDS_ReturnCode_t result;
        const char *message;
    } refused[] = {
        {513, 1, DDS_RETCODE_BAD_PARAMETER, "group->role_name length (513) is greater than allowed (512)"},
        {1, 257, DDS_RETCODE_BAD_PARAMETER, "topic_name length (257) is greater than allowed (256)"},
    };
    // These rows have to run before the accepted ones: the check that the writer is still null
    // holds only while no registration has succeeded on this participant.
    for (const Case &c : refused) {
        qolvtest::LogCapture log;
        const std::string role(c.roleLength, 'r'), topic(c.topicLength, 't');
        DDS_EndpointGroup_t group = {const_cast<char *>(role.c_str()), 1};
        EXPECT_EQ(DDS_DomainParticipant_register_durable_subscription(a, &group, topic.c_str()), c.result);
        EXPECT_TRUE(log.contains(c.message)) << c.message;
        EXPECT_EQ(a->virtual_subscription_writer, nullptr);
    }

    // Accepted at the limits: each a role name of its own (an instance).
    const std::vector<std::pair<size_t, size_t>> accepted = {{512, 256}, {511, 1}, {1, 255}};
    for (const auto &[roleLength, topicLength] : accepted) {
        const std::string role(roleLength, 'r'), topic(topicLength, 't');
        DDS_EndpointGroup_t group = {const_cast<char *>(role.c_str()), 4};
        EXPECT_EQ(DDS_DomainParticipant_register_durable_subscription(a, &group, topic.c_str()), DDS_RETCODE_OK)
            << roleLength << " " << topicLength;
    }
    DDS_DomainParticipant *b = participant();
    ASSERT_NE(b, nullptr);
    DDS_VirtualSubscriptionBuiltinTopicDataDataReader *reader = announcementReader(b);
    ASSERT_NE(reader, nullptr);
    Received got;
    // The three announcements may arrive over several takes, so results are gathered until there
    // are enough. Every call may wait about 5 seconds, which puts the limit for a failing run near
    // 50 seconds.
    for (int attempt = 0; attempt < 10 && got.names.size() < accepted.size(); ++attempt) {
        Received more = takeSome(reader);
        // Names and topics are appended together, so equal indexes keep referring to the same
        // sample.
        got.names.insert(got.names.end(), more.names.begin(), more.names.end());
        got.topics.insert(got.topics.end(), more.topics.begin(), more.topics.end());
    }
    ASSERT_EQ(got.names.size(), accepted.size());
    for (const auto &[roleLength, topicLength] : accepted) {
        const std::string role(roleLength, 'r'), topic(topicLength, 't');
        bool found = false;
        // Looks for the pair at one index and in any position, because the order in which
        // different instances arrive is not assumed.
        for (size_t i = 0; i < got.names.size(); ++i) found = found || (got.names[i] == role && got.topics[i] == topic);
        EXPECT_TRUE(found) << roleLength << " " << topicLength;
    }
}

// Goes through a null topic name, a null participant and a null role name, the last for both
// registering and deleting. The writer must still be null at the end, so none of these calls may
// create it before checking its arguments.
TEST_F(DurableSubscriptionTest, BadArgumentsAreRefusedBeforeAnythingIsMade) {
    qolvtest::LogCapture log;
    DDS_EndpointGroup_t group = {const_cast<char *>("g1"), 2};
    EXPECT_EQ(DDS_DomainParticipant_register_durable_subscription(a, &group, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_register_durable_subscription(nullptr, &group, "T"), DDS_RETCODE_BAD_PARAMETER);
    group.role_name = nullptr;
    EXPECT_EQ(DDS_DomainParticipant_register_durable_subscription(a, &group, "T"), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_delete_durable_subscription(a, &group), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(a->virtual_subscription_writer, nullptr);
}

TEST_F(DurableSubscriptionTest, TheParticipantsOwnEntitiesDoNotBlockItsDeletion) {
    // Made directly and not through participant(), because this test deletes it itself and
    // TearDown would otherwise delete it a second time.
    DDS_DomainParticipant *c = DDS_DomainParticipantFactory_create_participant(
        factory, kDomain, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(c, nullptr);
    DDS_EndpointGroup_t group = {const_cast<char *>("g"), 1};
    ASSERT_EQ(DDS_DomainParticipant_register_durable_subscription(c, &group, "T"), DDS_RETCODE_OK);
    // No delete_contained_entities call comes first, on purpose: the topic, publisher and writer
    // made by the registration are the participant's own, and it must remove them itself for the
    // deletion to succeed.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, c), DDS_RETCODE_OK);
}

}  // namespace

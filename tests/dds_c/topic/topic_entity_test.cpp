// The topic entity: enable, QoS, listener and its forwarding, the
// inconsistent-topic status, descriptions, narrowing, sizes and the
// finalize hook.
#include <string>
#include <vector>

#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_factory_impl.h"
#include "qolvcore/log_modules.h"
#include "test_support.h"
#include "topic/topic_impl.h"
#include "topic_fixture.h"

namespace topictest {
namespace {

// Records listener calls for later checks; entries with the same index in the two vectors come
// from the same call. The status is stored by value, so the checks do not depend on the pointer
// after the callback returns.
struct Calls {
    std::vector<DDS_InconsistentTopicStatus> seen;
    std::vector<DDS_Topic *> topics;
    // Static so that it fits the C function pointer; the object arrives through the data pointer
    // that listener() filled in.
    static void onInconsistent(void *data, DDS_Topic *topic, const DDS_InconsistentTopicStatus *status) {
        auto *self = static_cast<Calls *>(data);
        self->seen.push_back(*status);
        self->topics.push_back(topic);
    }
    // The listener points at this object, which must therefore stay at its address for as long as
    // the callback can run.
    DDS_TopicListener listener() { return DDS_TopicListener{this, &Calls::onInconsistent}; }
};

TEST_F(TopicTest, EnableFollowsTheParticipant) {
    DDS_DomainParticipant *p = participant(0, false);
    DDS_Topic *topic = keyedTopic(p, "Later");
    ASSERT_NE(topic, nullptr);
    DDS_Entity *entity = DDS_Topic_as_entity(topic);
    EXPECT_FALSE(DDS_Entity_is_enabled(entity));
    // A topic cannot be enabled ahead of its participant; this is tried before the participant is
    // enabled on the next line.
    EXPECT_EQ(DDS_Entity_enable(entity), DDS_RETCODE_PRECONDITION_NOT_MET);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    // Enabling the participant enables what it holds; a second enable is OK.
    EXPECT_TRUE(DDS_Entity_is_enabled(entity));
    EXPECT_EQ(DDS_Entity_enable(entity), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Entity_get_entity_kind(entity), DDS_TOPIC_ENTITY_KIND);
    // Narrowing goes by the kind of the entity: the topic comes back as the same pointer, a
    // participant gives null.
    EXPECT_EQ(DDS_Topic_narrow_from_entity(entity), topic);
    EXPECT_EQ(DDS_Topic_narrow_from_entity(DDS_DomainParticipant_as_entity(p)), nullptr);
    // Topics created in an enabled participant are enabled at once.
    DDS_Topic *now = keyedTopic(p, "Now");
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_Topic_as_entity(now)));
}

// Enabling a participant enables its service-request topic inside the
// creation category: the topic's enable message prints only when that
// category has the local level turned on (by default it has errors only).
TEST_F(TopicTest, EnableMessagesPrintOnlyWhenTheCreationCategoryHasTheLevel) {
    // The level mask is shared by the process, so it is saved here and put back at the end for the
    // tests that follow.
    const unsigned int saved = ZUVLogCategory_getCategoryBitmap(ZUV_LOG_CATEGORY_DISCOVERY);
    const struct {
        // The first case runs with the mask as found and expects silence, the second adds the
        // local level and expects the message.
        unsigned int levels;
        bool printed;
    } cases[] = {{saved, false}, {ZUV_LOG_BIT_EXCEPTION | ZUV_LOG_BIT_LOCAL, true}};
    for (const auto &c : cases) {
        // Set before the participant is created, since the message is printed while the
        // participant is being enabled.
        ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_DISCOVERY, c.levels);
        qolvtest::LogCapture log;
        ASSERT_NE(participant(0, true), nullptr);
        EXPECT_EQ(log.contains("Local topic PRESServiceRequest"), c.printed) << "levels " << c.levels;
    }
    ZUVLogCategory_setCategoryBitmaps(ZUV_LOG_CATEGORY_DISCOVERY, saved);
}

TEST_F(TopicTest, DescriptionsAnswerForTheirTopic) {
    DDS_DomainParticipant *p = participant();
    DDS_Topic *keyed = keyedTopic(p, "Keyed");
    DDS_Topic *plain = plainTopic(p, "Plain");
    ASSERT_TRUE(keyed != nullptr && plain != nullptr);
    DDS_TopicDescription *d = DDS_Topic_as_topicdescription(keyed);
    EXPECT_STREQ(DDS_TopicDescription_get_name(d), "Keyed");
    EXPECT_STREQ(DDS_TopicDescription_get_type_name(d), QolvTestKeyedTYPENAME);
    EXPECT_EQ(DDS_TopicDescription_get_participant(d), p);
    EXPECT_TRUE(DDS_TopicDescription_is_topic(d));
    EXPECT_FALSE(DDS_TopicDescription_is_contentfiltered_topic(d));
    EXPECT_EQ(DDS_Topic_narrow(d), keyed);
    // The kind is 0 for the keyless type and something else for the keyed one. Using the same
    // variable for both shows that the second call overwrites it.
    DDS_Long keyKind = -1;
    EXPECT_EQ(DDS_TopicDescription_get_key_kind(d, &keyKind), DDS_RETCODE_OK);
    EXPECT_NE(keyKind, 0);
    EXPECT_EQ(DDS_TopicDescription_get_key_kind(DDS_Topic_as_topicdescription(plain), &keyKind), DDS_RETCODE_OK);
    EXPECT_EQ(keyKind, 0);
    // A null description is answered here with the general error, not with the bad-parameter code
    // that other calls in these tests return for null.
    EXPECT_EQ(DDS_TopicDescription_get_key_kind(nullptr, &keyKind), DDS_RETCODE_ERROR);

    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_Topic_narrow(nullptr), nullptr);
    EXPECT_TRUE(log.contains("self"));
    // A multi-topic's description has no core topic to ask.
    DDS_TopicDescriptionImpl multi = *d;
    // Only the copy is altered, so the real topic keeps its kind and its core topic. With the
    // pointer cleared, the getters have to test the kind before they use it.
    multi._kind = DDS_TOPIC_DESCRIPTION_KIND_MULTITOPIC;
    multi._presentation_topic = nullptr;
    log.clear();
    EXPECT_EQ(DDS_TopicDescription_get_name(&multi), nullptr);
    EXPECT_EQ(DDS_TopicDescription_get_type_name(&multi), nullptr);
    // One message from each of the two getters. The narrow call comes after the count so that it
    // cannot add to it.
    EXPECT_EQ(log.count("self->_kind"), 2u);
    EXPECT_EQ(DDS_Topic_narrow(&multi), nullptr);
}

TEST_F(TopicTest, QosKeepsVendorFlagAndRepresentation) {
    DDS_DomainParticipant *p = participant();
    TopicQos vendor;
    vendor.value.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    DDS_Topic *v = keyedTopic(p, "Vendor", &vendor.value);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(DDS_Entity_is_vendor_specific(DDS_Topic_as_entity(v)));
    // The default QoS has the vendor flag off, so applying it would change a flag that is fixed at
    // creation. The read below shows that the flag is still set.
    EXPECT_EQ(DDS_Topic_set_qos(v, &DDS_TOPIC_QOS_DEFAULT), DDS_RETCODE_IMMUTABLE_POLICY);
    TopicQos read;
    ASSERT_EQ(DDS_Topic_get_qos(v, &read.value), DDS_RETCODE_OK);
    EXPECT_TRUE(read.value.protocol.vendor_specific_entity);

    DDS_Topic *t = keyedTopic(p, "Ordinary");
    ASSERT_NE(t, nullptr);
    TopicQos changed;
    ASSERT_TRUE(DDS_DataRepresentationQosPolicy_setOneElement(&changed.value.representation, 2));
    changed.value.deadline.period = DDS_Duration_t{5, 0};
    changed.value.transport_priority.value = 7;
    // Representation, deadline and transport priority can be changed although the topic is already
    // enabled, unlike reliability further down.
    ASSERT_EQ(DDS_Topic_set_qos(t, &changed.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Topic_get_qos(t, &read.value), DDS_RETCODE_OK);
    EXPECT_EQ(read.value.deadline.period.sec, 5);
    EXPECT_EQ(read.value.transport_priority.value, 7);
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_equals(&read.value.representation, &changed.value.representation));
    EXPECT_FALSE(read.value.protocol.vendor_specific_entity);
    // Once enabled, reliability is fixed; a refused change changes nothing.
    TopicQos reliable;
    reliable.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    EXPECT_EQ(DDS_Topic_set_qos(t, &reliable.value), DDS_RETCODE_IMMUTABLE_POLICY);
    ASSERT_EQ(DDS_Topic_get_qos(t, &read.value), DDS_RETCODE_OK);
    // The deadline of 5 seconds from the accepted change is still there, so the refused QoS was
    // not applied in part.
    EXPECT_EQ(read.value.deadline.period.sec, 5);
    // The sentinel brings back the participant's default topic QoS.
    ASSERT_EQ(DDS_Topic_set_qos(t, &DDS_TOPIC_QOS_DEFAULT), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Topic_get_qos(t, &read.value), DDS_RETCODE_OK);
    // The priority goes from 7 back to 0, so the sentinel replaces the whole QoS and not just the
    // policies that were refused before.
    EXPECT_EQ(read.value.transport_priority.value, 0);
    EXPECT_EQ(DDS_Topic_set_qos(t, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

// A mask bit without the matching callback is refused both when setting a listener and when
// creating a topic. The same empty listener is accepted once the mask is empty too.
TEST_F(TopicTest, ListenerMaskMustHaveItsCallback) {
    DDS_DomainParticipant *p = participant();
    DDS_Topic *topic = keyedTopic(p, "Listened");
    ASSERT_NE(topic, nullptr);
    const DDS_TopicListener empty{nullptr, nullptr};
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_Topic_set_listener(topic, &empty, DDS_INCONSISTENT_TOPIC_STATUS), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("listener (mask mismatch)"));
    EXPECT_EQ(DDS_DomainParticipant_create_topic(p, "Refused", QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT, &empty,
                                                 DDS_INCONSISTENT_TOPIC_STATUS),
              nullptr);
    EXPECT_EQ(DDS_Topic_set_listener(topic, &empty, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);

    Calls calls;
    const DDS_TopicListener listener = calls.listener();
    ASSERT_EQ(DDS_Topic_set_listener(topic, &listener, DDS_INCONSISTENT_TOPIC_STATUS), DDS_RETCODE_OK);
    DDS_TopicListener got = DDS_Topic_get_listener(topic);
    // The getter returns the listener by value, with the data pointer and the callback exactly as
    // they were set.
    EXPECT_EQ(got.listener_data, &calls);
    EXPECT_EQ(got.on_inconsistent_topic, &Calls::onInconsistent);
    // A null listener with an empty mask removes the old one, and both fields then read back as
    // null.
    ASSERT_EQ(DDS_Topic_set_listener(topic, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    got = DDS_Topic_get_listener(topic);
    EXPECT_EQ(got.listener_data, nullptr);
    EXPECT_EQ(got.on_inconsistent_topic, nullptr);
}

// The status is set and the listener triggered by hand, so one participant is enough and no real
// clash of types is needed.
TEST_F(TopicTest, CoreListenerCallsAreForwardedWithTheStatus) {
    DDS_DomainParticipant *p = participant();
    Calls calls;
    const DDS_TopicListener listener = calls.listener();
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Forwarded", QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          &listener, DDS_INCONSISTENT_TOPIC_STATUS);
    ASSERT_NE(topic, nullptr);
    // A total of 4 with a change of 2; the callback must receive both numbers unchanged.
    const DDS_InconsistentTopicStatus set = {4, 2};
    ASSERT_EQ(DDS_Topic_set_inconsistent_topic_statusT(topic, &set), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Topic_call_listenerT(topic, DDS_INCONSISTENT_TOPIC_STATUS), DDS_RETCODE_OK);
    ASSERT_EQ(calls.seen.size(), 1u);
    EXPECT_EQ(calls.topics[0], topic);
    EXPECT_TRUE(DDS_InconsistentTopicStatus_equals(&calls.seen[0], &set));

    // Without a callback the forwarder only says so.
    ASSERT_EQ(DDS_Topic_set_listener(topic, nullptr, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    // With the listener gone, the forwarder is called directly with the core topic. It logs a
    // message, and the recorded calls stay at the one from before.
    DDS_Topic_forwardOnInconsistentTopicI(nullptr, DDS_Topic_get_presentation_topicI(topic), nullptr, nullptr);
    EXPECT_TRUE(log.contains("user callback not called."));
    EXPECT_EQ(calls.seen.size(), 1u);
}

// The first two participants share domain 3 and the third is alone in domain 4. The keyed topic
// learns of the clash through its listener, the plain one is asked for its status.
TEST_F(TopicTest, SameNameWithAnotherTypeIsInconsistentOnBothSides) {
    DDS_DomainParticipant *first = participant(3);
    DDS_DomainParticipant *second = participant(3);
    DDS_DomainParticipant *elsewhere = participant(4);
    Calls calls;
    const DDS_TopicListener listener = calls.listener();
    DDS_Topic *keyed = DDS_DomainParticipant_create_topic(first, "Clash", QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          &listener, DDS_INCONSISTENT_TOPIC_STATUS);
    // This topic has the type that clashes with the keyed one, so its count of 0 at the end is due
    // to the domain alone.
    DDS_Topic *other = plainTopic(elsewhere, "Clash");
    DDS_Topic *plain = plainTopic(second, "Clash");
    ASSERT_TRUE(keyed != nullptr && plain != nullptr && other != nullptr);
    // There is no wait before this check: the callback must have run by the time the second topic
    // of domain 3 has been created.
    ASSERT_EQ(calls.seen.size(), 1u);
    EXPECT_EQ(calls.seen[0].total_count, 1);
    // Nobody has read the status of this topic yet, so the callback alone does not reset its
    // change flag.
    EXPECT_TRUE(DDS_Entity_get_status_changes(DDS_Topic_as_entity(keyed)) & DDS_INCONSISTENT_TOPIC_STATUS);

    DDS_InconsistentTopicStatus status = DDS_InconsistentTopicStatus_INITIALIZER;
    // The last argument false reads the status without resetting it, which is why the next read
    // still reports a change of 1.
    ASSERT_EQ(DDS_Topic_get_inconsistent_topic_status_ex(plain, &status, DDS_BOOLEAN_FALSE), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count, 1);
    EXPECT_EQ(status.total_count_change, 1);
    ASSERT_EQ(DDS_Topic_get_inconsistent_topic_status(plain, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count_change, 1);
    // The read before this one reset the change but not the total: the total stays 1 and the
    // change drops to 0. That read also cleared the topic's change flag, as checked below.
    ASSERT_EQ(DDS_Topic_get_inconsistent_topic_status(plain, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count, 1);
    EXPECT_EQ(status.total_count_change, 0);
    EXPECT_FALSE(DDS_Entity_get_status_changes(DDS_Topic_as_entity(plain)) & DDS_INCONSISTENT_TOPIC_STATUS);
    // Another domain does not count.
    ASSERT_EQ(DDS_Topic_get_inconsistent_topic_status(other, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.total_count, 0);
}

TEST_F(TopicTest, StatusSetterNeedsAnEnabledTopic) {
    DDS_DomainParticipant *p = participant(0, false);
    DDS_Topic *topic = keyedTopic(p, "Disabled");
    ASSERT_NE(topic, nullptr);
    const DDS_InconsistentTopicStatus set = {1, 1};
    // The topic is disabled because its participant is, and the setter refuses to work on it. The
    // getter still checks its arguments and reports the null status as a bad parameter.
    EXPECT_EQ(DDS_Topic_set_inconsistent_topic_statusT(topic, &set), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_Topic_get_inconsistent_topic_status(topic, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(TopicTest, BuiltinTopicKeyIsTheTopicGuid) {
    DDS_DomainParticipant *p = participant();
    DDS_Topic *topic = keyedTopic(p, "Keyed");
    ASSERT_NE(topic, nullptr);
    DDS_BuiltinTopicKey_t topicKey{};
    DDS_BuiltinTopicKey_t participantKey{};
    ASSERT_EQ(DDS_Topic_get_builtin_topic_key(topic, &topicKey), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_get_builtin_topic_key(p, &participantKey), DDS_RETCODE_OK);
    // A GUID is a prefix of 12 bytes shared by the entities of a participant, followed by 4 bytes
    // for the entity. The first three words of the two keys must therefore agree.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(topicKey.value[i], participantKey.value[i]);
    EXPECT_EQ(topicKey.value[3] & 0xFFu, 0x0Au);
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(DDS_Topic_as_entity(topic));
    EXPECT_TRUE(handle.isValid);
    // The handle carries the GUID as 16 bytes in order, so its last byte equals the low byte of
    // the key's fourth word checked above.
    EXPECT_EQ(handle.value[15], 0x0A);
    // The key leads back to the topic; a participant's key to nothing.
    EXPECT_EQ(DDS_DomainParticipant_lookup_entity(p, &topicKey), DDS_Topic_as_entity(topic));
    EXPECT_EQ(DDS_DomainParticipant_lookup_entity(p, &participantKey), nullptr);
    DDS_DomainParticipant *other = participant();
    // The lookup covers the entities of the participant it is called on; another participant does
    // not find this topic.
    EXPECT_EQ(DDS_DomainParticipant_lookup_entity(other, &topicKey), nullptr);
}

TEST(TopicSizes, UserObjectSettings) {
    struct Case {
        DDS_Long size, alignment, total, totalAlignment;
    };
    const DDS_Long record = static_cast<DDS_Long>(sizeof(DDS_TopicImpl));
    // Rounds the record size up to a multiple of 16; a record of 100 bytes would give 115 / 16 *
    // 16 = 112.
    const DDS_Long rounded16 = (record + 15) / 16 * 16;
    // The user object follows the record at the next multiple of its alignment, and the total
    // alignment is never below 8. Size 0 adds nothing, and a negative size gives -1. The last
    // size, 2147483632, is 15 below the largest 32-bit value, so adding the record would overflow
    // and the answer is -1 as well.
    const Case cases[] = {{0, 0, record, 8},
                          {-1, 8, -1, 8},
                          {8, 16, rounded16 + 8, 16},
                          {8, 4, ((record + 3) / 4) * 4 + 8, 8},
                          {0x7FFFFFF0, 8, -1, 8}};
    for (const Case &c : cases) {
        const DDS_UserObjectSettings settings{c.size, c.alignment};
        EXPECT_EQ(DDS_Topic_calculate_total_sizeI(&settings), c.total) << c.size << "/" << c.alignment;
        // The alignment is still answered when the total is -1: it is 8 for both of those cases.
        EXPECT_EQ(DDS_Topic_calculate_total_alignmentI(&settings), c.totalAlignment) << c.size << "/" << c.alignment;
    }
}

// Deletes the topic named "Warm" and then its participant, in that order because a participant
// with a topic left refuses to go. It returns void since ASSERT needs that, and a failure leaves
// just this helper, not the test that called it.
void TearDownChildren(DDS_DomainParticipant *p) {
    DDS_Topic *warm = DDS_Topic_narrow(DDS_DomainParticipant_lookup_topicdescription(p, "Warm"));
    ASSERT_NE(warm, nullptr);
    ASSERT_EQ(DDS_DomainParticipant_delete_topic(p, warm), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p),
              DDS_RETCODE_OK);
}

// Counts calls through the data pointer registered with the callback; the other two arguments are
// not needed.
struct Finalized {
    int count = 0;
    static void callback(void *data, void *, void *) { ++static_cast<Finalized *>(data)->count; }
};

TEST_F(TopicTest, FinalizeHookRunsOncePerTopicAndReleasesTheRecord) {
    // The first participant builds what the process keeps.
    DDS_DomainParticipant *first = participant();
    ASSERT_NE(keyedTopic(first, "Warm"), nullptr);
    TearDownChildren(first);
    // Begins after the first participant is gone, so what the process keeps from its first use is
    // not counted against the topics below.
    qolvtest::HeapCheck heap;
    Finalized finalized;
    DDS_EntityFinalizeListener finalizer{};
    finalizer.topic = {&Finalized::callback, &finalized};
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, &finalizer);
    {
        // The inner block also ends the life of the QoS, with the representation it holds, before
        // the test finishes.
        DDS_DomainParticipant *p = participant();
        TopicQos qos;
        ASSERT_TRUE(DDS_DataRepresentationQosPolicy_setOneElement(&qos.value.representation, 2));
        DDS_Topic *a = keyedTopic(p, "A", &qos.value);
        DDS_Topic *b = plainTopic(p, "B", &qos.value);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        EXPECT_EQ(DDS_DomainParticipant_delete_topic(p, a), DDS_RETCODE_OK);
        // The count is read straight after each delete, so the hook has to run inside delete_topic
        // and not later with the participant.
        EXPECT_EQ(finalized.count, 1);
        EXPECT_EQ(DDS_DomainParticipant_delete_topic(p, b), DDS_RETCODE_OK);
        EXPECT_EQ(finalized.count, 2);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
    }
    // The hook points to local objects, so it is removed before they go out of scope.
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, nullptr);
}

TEST_F(TopicTest, CreationThatRunsOutOfMemoryLeavesNothingBehind) {
    DDS_DomainParticipant *p = participant();
    // An ordinary topic first, so that allocations made once on first use are not among those
    // failed below.
    ASSERT_NE(keyedTopic(p, "Warm"), nullptr);
    TopicQos qos;
    ASSERT_TRUE(DDS_DataRepresentationQosPolicy_setOneElement(&qos.value.representation, 2));
    qolvtest::HeapCheck heap;
    DDS_Topic *topic = nullptr;
    // The number of the allocation to fail: each round fails a later one, until creation gets
    // through. The bound of 500 ends the loop if creation does not succeed.
    uint64_t failing = 1;
    for (; topic == nullptr && failing < 500; ++failing) {
        {
            // The block limits the failure to the creation itself, so the lookup and the checks
            // after it can allocate normally.
            qolvtest::FailAllocation fail(failing);
            topic = keyedTopic(p, "Swept", &qos.value);
        }
        if (topic == nullptr) {
            // Neither the name nor the record stays.
            ASSERT_EQ(DDS_DomainParticipant_lookup_topicdescription(p, "Swept"), nullptr) << failing;
        }
    }
    ASSERT_NE(topic, nullptr);
    // The loop adds 1 after the successful round too: success in round 1 would leave 2 here, so a
    // value above 2 means that at least round 1 failed.
    EXPECT_GT(failing, 2u);  // some allocation failed on the way
    TopicQos read;
    ASSERT_EQ(DDS_Topic_get_qos(topic, &read.value), DDS_RETCODE_OK);
    // The topic that was finally created must carry the full QoS, so a representation that could
    // not be copied may not pass as success.
    EXPECT_TRUE(DDS_DataRepresentationQosPolicy_equals(&read.value.representation, &qos.value.representation));
    EXPECT_EQ(DDS_DomainParticipant_delete_topic(p, topic), DDS_RETCODE_OK);
}

// Notes the events in the order they arrive. In these callbacks the data pointer comes second,
// whereas the topic listener gets it first.
struct Monitored {
    std::vector<std::string> events;
    static void created(void *, void *data) { static_cast<Monitored *>(data)->events.push_back("created"); }
    static void enabled(void *, void *data) { static_cast<Monitored *>(data)->events.push_back("enabled"); }
    static void changed(void *, void *data) { static_cast<Monitored *>(data)->events.push_back("qos"); }
    static void deleting(void *, void *data) { static_cast<Monitored *>(data)->events.push_back("delete"); }
};

TEST_F(TopicTest, MonitoringListenerFollowsTheTopicsLife) {
    DDS_DomainParticipant *p = participant(0, false);
    Monitored monitored;
    DDS_MonitoringListener listener{};
    listener.topic_create_after = &Monitored::created;
    listener.topic_enable_after = &Monitored::enabled;
    listener.topic_qos_change_after = &Monitored::changed;
    listener.topic_delete_before = &Monitored::deleting;
    listener.listener_data = &monitored;
    // Installed while the participant is still disabled, so it is in place before the participant
    // is enabled and the topic is created.
    ASSERT_EQ(DDS_DomainParticipant_set_monitoring_listener(p, &listener), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    DDS_Topic *topic = keyedTopic(p, "Monitored");
    ASSERT_NE(topic, nullptr);
    TopicQos qos;
    qos.value.transport_priority.value = 3;
    ASSERT_EQ(DDS_Topic_set_qos(topic, &qos.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_delete_topic(p, topic), DDS_RETCODE_OK);
    // The topic is enabled as part of its creation, after the created event. The exact comparison
    // also shows that enabling the participant itself adds no topic event to the list.
    EXPECT_EQ(monitored.events, (std::vector<std::string>{"created", "enabled", "qos", "delete"}));
    // Removed while the recording object still exists, because the listener data points to it.
    EXPECT_EQ(DDS_DomainParticipant_unset_monitoring_listener(p), DDS_RETCODE_OK);
}

}  // namespace
}  // namespace topictest

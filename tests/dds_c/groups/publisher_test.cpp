// Publishers: creation through the participant, enable, QoS (with its
// immutable members and the hooks), listener, suspension, coherent sets
// and waits.
#include <cstring>

#include "domain/domain_participant_groups.h"
#include "groups_fixture.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_group.h"
#include "test_support.h"

namespace groupstest {
namespace {

TEST_F(GroupsTest, PublisherIsCreatedEnabledAndIdentifiedAsAWriterGroup) {
    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    DDS_Entity *entity = DDS_Publisher_as_entity(pub);
    // No enable call was made: a publisher created in an enabled participant comes out enabled.
    EXPECT_TRUE(DDS_Entity_is_enabled(entity));
    EXPECT_EQ(DDS_Entity_enable(entity), DDS_RETCODE_OK) << "enabling twice is harmless";
    EXPECT_EQ(DDS_Publisher_get_participant(pub), participant);
    const DDS_InstanceHandle_t handle = DDS_Entity_get_instance_handle(entity);
    EXPECT_TRUE(handle.isValid);
    // The last byte of the handle is the entity kind, and 0x08 marks a user writer group.
    EXPECT_EQ(handle.value[15], 0x08);
    EXPECT_TRUE(DDS_Entity_is_user(entity));
    {
        // The capture has to be in place before the call, since the returned empty mask alone does
        // not show that the operation is unsupported.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Entity_get_status_changes(entity), DDS_STATUS_MASK_NONE);
        EXPECT_TRUE(log.contains("status changes for Publisher not implemented"));
    }
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, pub), DDS_RETCODE_OK);
}

TEST_F(GroupsTest, VendorSpecificPublisherHasItsOwnKindAndKeepsTheFlag) {
    PublisherQos qos;
    qos.value.protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    DDS_Publisher *pub = publisher(&qos.value);
    ASSERT_NE(pub, nullptr);
    // The vendor-specific kind is the writer group's 0x08 with the 0x40 bit added, which gives
    // 0x48.
    EXPECT_EQ(DDS_Entity_get_instance_handle(DDS_Publisher_as_entity(pub)).value[15], 0x48);
    PublisherQos read;
    ASSERT_EQ(DDS_Publisher_get_qos(pub, &read.value), DDS_RETCODE_OK);
    EXPECT_TRUE(read.value.protocol.vendor_specific_entity);
    // Not the application's: the listing leaves it out.
    DDS_PublisherSeq all = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_publishers(participant, &all), DDS_RETCODE_OK);
    // The publisher still exists here, as the deletion below shows, so length 0 means it was
    // skipped and not that it is gone.
    EXPECT_EQ(DDS_PublisherSeq_get_length(&all), 0);
    DDS_PublisherSeq_finalize(&all);
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, pub), DDS_RETCODE_OK);
}

// Two publishers are created on either side of a change to the participant's default, to show when
// the sentinel is resolved.
TEST_F(GroupsTest, DefaultSentinelTakesTheParticipantsDefaultOfThatMoment) {
    DDS_Publisher *before = publisher();
    ASSERT_NE(before, nullptr);
    PublisherQos defaults;
    setPartition(&defaults.value.partition, "moment");
    ASSERT_EQ(DDS_DomainParticipant_set_default_publisher_qos(participant, &defaults.value), DDS_RETCODE_OK);
    DDS_Publisher *after = publisher();
    ASSERT_NE(after, nullptr);
    PublisherQos qos;
    ASSERT_EQ(DDS_Publisher_get_qos(before, &qos.value), DDS_RETCODE_OK);
    // The default was copied when this publisher was created, so the later change to "moment" does
    // not reach it.
    EXPECT_EQ(DDS_StringSeq_get_length(&qos.value.partition.name), 0);
    ASSERT_EQ(DDS_Publisher_get_qos(after, &qos.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&qos.value.partition.name), 1);
    EXPECT_STREQ(DDS_StringSeq_get(&qos.value.partition.name, 0), "moment");
    // set_qos with the sentinel applies the participant's default too.
    setPartition(&defaults.value.partition, "later");
    ASSERT_EQ(DDS_DomainParticipant_set_default_publisher_qos(participant, &defaults.value), DDS_RETCODE_OK);
    // This publisher goes straight from no partition to "later". The default in force between the
    // two, "moment", never touches it.
    ASSERT_EQ(DDS_Publisher_set_qos(before, &DDS_PUBLISHER_QOS_DEFAULT), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_get_qos(before, &qos.value), DDS_RETCODE_OK);
    EXPECT_STREQ(DDS_StringSeq_get(&qos.value.partition.name, 0), "later");
}

TEST_F(GroupsTest, PublisherSetQosRefusesImmutableChangesInOrder) {
    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    struct Case {
        // Also the policy name expected in the log message, so it must match the library's text
        // exactly.
        const char *policy;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(DDS_PublisherQos *);
    };
    // Each entry changes one immutable member, so the refusal and the policy named in the log can
    // be tied to that member.
    const Case cases[] = {
        {"exclusive_area", [](DDS_PublisherQos *q) { q->exclusive_area.level = 7; }},
        {"disable_asynchronous_write",
         [](DDS_PublisherQos *q) { q->asynchronous_publisher.disable_asynchronous_write = DDS_BOOLEAN_TRUE; }},
        {"vendor_specific_entity", [](DDS_PublisherQos *q) { q->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.policy);
        PublisherQos qos;
        // Starting from the publisher's current QoS makes the change below the sole immutable
        // difference.
        ASSERT_EQ(DDS_Publisher_get_qos(pub, &qos.value), DDS_RETCODE_OK);
        c.change(&qos.value);
        // Partition may change on its own, as other tests here show. Adding it to a refused change
        // checks that set_qos applies everything or nothing.
        setPartition(&qos.value.partition, "ignored");
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_IMMUTABLE_POLICY);
        EXPECT_TRUE(log.contains(std::string("immutable policy ") + c.policy));
        PublisherQos read;
        ASSERT_EQ(DDS_Publisher_get_qos(pub, &read.value), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_StringSeq_get_length(&read.value.partition.name), 0) << "nothing changed";
    }
}

TEST_F(GroupsTest, PublisherQosChangesReachTheGroupExceptPresentationOnceEnabled) {
    PublisherQos qos;
    // The level is set at creation and left alone afterwards, since a later change to it would be
    // refused as immutable.
    qos.value.exclusive_area.level = 5;
    DDS_Publisher *pub = publisher(&qos.value);
    ASSERT_NE(pub, nullptr);
    setPartition(&qos.value.partition, "a");
    const DDS_Octet data[3] = {1, 2, 3};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&qos.value.group_data.value, data, 3));
    ASSERT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_OK);
    PublisherQos read;
    ASSERT_EQ(DDS_Publisher_get_qos(pub, &read.value), DDS_RETCODE_OK);
    // Comparing the whole record covers the members just changed as well as those that had to stay
    // the same.
    EXPECT_TRUE(DDS_PublisherQos_equals(&read.value, &qos.value));
    EXPECT_EQ(read.value.exclusive_area.level, 5) << "the creation value, whatever the core holds";

    // The publisher is already enabled, so a change of access scope that is valid in itself is
    // refused as immutable.
    qos.value.presentation.access_scope = DDS_TOPIC_PRESENTATION_QOS;
    EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_IMMUTABLE_POLICY);
    // This scope is not valid for a publisher. It is a presentation change too, yet the answer is
    // INCONSISTENT_POLICY, so the consistency check comes before the immutability check.
    qos.value.presentation.access_scope = DDS_HIGHEST_OFFERED_PRESENTATION_QOS;
    EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_INCONSISTENT_POLICY);
}

TEST_F(GroupsTest, AsynchronousBatchingNeedsTheSemaphoreBlockingKind) {
    PublisherQos qos;
    // False here turns asynchronous batching on, and only then does the blocking kind on the next
    // line count.
    qos.value.asynchronous_publisher.disable_asynchronous_batch = DDS_BOOLEAN_FALSE;
    qos.value.asynchronous_publisher.asynchronous_batch_blocking_kind = DDS_SPIN_BLOCKING_KIND;
    {
        qolvtest::LogCapture log;
        // Creation can report the refusal only as a null publisher, so the log is needed to see
        // the reason. set_qos below returns UNSUPPORTED for the same QoS and logs a different
        // text.
        EXPECT_EQ(publisher(&qos.value), nullptr);
        EXPECT_TRUE(log.contains("unsupported batch blocking kind"));
    }
    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_UNSUPPORTED);
    EXPECT_TRUE(log.contains("batching blockind kind"));
    // With batching off the kind does not matter.
    qos.value.asynchronous_publisher.disable_asynchronous_batch = DDS_BOOLEAN_TRUE;
    // The spin kind is still set in this QoS; turning batching off is enough for the creation to
    // succeed.
    EXPECT_NE(publisher(&qos.value), nullptr);
}

// The before-set-QoS hook's word starts at ERROR: a hook that does not
// say OK vetoes.
struct SetQosHook {
    // Reaches the library only while touch is set.
    DDS_ReturnCode_t answer = DDS_RETCODE_ERROR;
    // While false, the hook leaves the result word as it found it.
    bool touch = false;
    int afterCalls = 0;
    // Starts at -1, which is none of the codes checked below, so a hook that never ran cannot pass
    // for one that did.
    DDS_ReturnCode_t afterResult = -1;
};

// Edits the QoS whether or not it approves the call. A vetoed call therefore carries a changed
// copy, and the test can check that the copy is thrown away.
void *beforeSetQos(DDS_Publisher *, DDS_PublisherQos *qos, DDS_ReturnCode_t *result, void *data) {
    auto *hook = static_cast<SetQosHook *>(data);
    if (hook->touch) *result = hook->answer;
    setPartition(&qos->partition, "hooked");
    return data;
}

// Called after every set_qos the before hook saw, vetoed or not, with the result the caller will
// get.
void afterSetQos(DDS_Publisher *, DDS_ReturnCode_t result, void *cookie, void *data) {
    auto *hook = static_cast<SetQosHook *>(data);
    EXPECT_EQ(cookie, data);
    ++hook->afterCalls;
    hook->afterResult = result;
}

// Three calls go through the hooks: one where the hook stays silent, one where it says OK, and one
// where it answers with a code of its own.
TEST_F(GroupsTest, PublisherBeforeSetQosHookMustSayOk) {
    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    SetQosHook hook;
    DDS_DomainParticipantFactoryEntityListener hooks{};
    hooks.on_before_publisher_set_qos = reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(
        static_cast<DDS_PublisherOnBeforeSetQosHook>(beforeSetQos));
    hooks.on_after_publisher_set_qos = reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(
        static_cast<DDS_PublisherOnAfterSetQosHook>(afterSetQos));
    hooks.listener_data = &hook;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);

    PublisherQos qos;
    EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_ERROR) << "silent hook vetoes";
    EXPECT_EQ(hook.afterResult, DDS_RETCODE_ERROR);
    PublisherQos read;
    ASSERT_EQ(DDS_Publisher_get_qos(pub, &read.value), DDS_RETCODE_OK);
    // The hook wrote "hooked" into its copy during the vetoed call, and none of it reached the
    // publisher.
    EXPECT_EQ(DDS_StringSeq_get_length(&read.value.partition.name), 0);

    hook.touch = true;
    hook.answer = DDS_RETCODE_OK;
    EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_get_qos(pub, &read.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&read.value.partition.name), 1);
    EXPECT_STREQ(DDS_StringSeq_get(&read.value.partition.name, 0), "hooked") << "the hook's copy is applied";
    // One call was vetoed and one applied, and the after hook ran for both.
    EXPECT_EQ(hook.afterCalls, 2);

    // The hook's own code is returned to the caller as it is, not replaced by a general error.
    hook.answer = DDS_RETCODE_IMMUTABLE_POLICY;
    EXPECT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_IMMUTABLE_POLICY);
    // The listener data points at the local hook, so the hooks are taken off before it goes out of
    // scope.
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
}

// Serves only as an address to store and compare. No writer is created here, so nothing ever
// matches and calls it.
void onMatched(void *, DDS_DataWriter *, const DDS_PublicationMatchedStatus *) {}

TEST_F(GroupsTest, PublisherListenerIsStoredAndCheckedAgainstItsMask) {
    DDS_PublisherListener listener = DDS_PublisherListener_INITIALIZER;
    int data = 0;
    listener.as_datawriterlistener.listener_data = &data;
    listener.as_datawriterlistener.on_publication_matched = onMatched;
    // The mask names the one status whose callback is set, so the listener and its mask agree and
    // the creation is accepted.
    DDS_Publisher *pub = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, &listener,
                                                                DDS_PUBLICATION_MATCHED_STATUS);
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(DDS_Publisher_get_listener(pub).as_datawriterlistener.listener_data, &data);

    {
        qolvtest::LogCapture log;
        // The mask asks for liveliness-lost events, but the listener has no callback for them. A
        // mask bit without its callback is refused and the stored listener is kept.
        EXPECT_EQ(DDS_Publisher_set_listener(pub, &listener, DDS_LIVELINESS_LOST_STATUS), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("listener (mask mismatch)"));
    }
    EXPECT_EQ(DDS_Publisher_get_listener(pub).as_datawriterlistener.listener_data, &data) << "unchanged";
    // A null listener is exempt from that check even with every bit set, and it clears the stored
    // record.
    EXPECT_EQ(DDS_Publisher_set_listener(pub, nullptr, DDS_STATUS_MASK_ALL), DDS_RETCODE_OK);
    DDS_PublisherListener read = DDS_PublisherListener_INITIALIZER;
    // This form fills the caller's record and returns a code, whereas DDS_Publisher_get_listener
    // returns the record by value.
    ASSERT_EQ(DDS_Publisher_get_listenerX(pub, &read), DDS_RETCODE_OK);
    EXPECT_EQ(read.as_datawriterlistener.listener_data, nullptr);
    EXPECT_EQ(read.as_datawriterlistener.on_publication_matched, nullptr);
    // The check works in one direction only: a callback without its mask bit is accepted and
    // stored.
    EXPECT_EQ(DDS_Publisher_set_listener(pub, &listener, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_get_listener(pub).as_datawriterlistener.on_publication_matched, onMatched);
}

TEST_F(GroupsTest, PublicationControlNeedsAnEnabledPublisherAndFollowsTheCore) {
    DDS_DomainParticipant *disabled = otherParticipant(false);
    ASSERT_NE(disabled, nullptr);
    DDS_Publisher *idle = publisher(&DDS_PUBLISHER_QOS_DEFAULT, disabled);
    ASSERT_NE(idle, nullptr);
    EXPECT_FALSE(DDS_Entity_is_enabled(DDS_Publisher_as_entity(idle)));
    // The four operations share one signature, so the same two refusals are checked for each: a
    // disabled publisher gives NOT_ENABLED and a null one BAD_PARAMETER.
    for (auto operation : {DDS_Publisher_suspend_publications, DDS_Publisher_resume_publications,
                           DDS_Publisher_begin_coherent_changes, DDS_Publisher_end_coherent_changes}) {
        EXPECT_EQ(operation(idle), DDS_RETCODE_NOT_ENABLED);
        EXPECT_EQ(operation(nullptr), DDS_RETCODE_BAD_PARAMETER);
    }
    // Zero seconds and 1,000,000 nanoseconds, which is one millisecond.
    const DDS_Duration_t shortWait = {0, 1000000};
    EXPECT_EQ(DDS_Publisher_wait_for_acknowledgments(idle, &shortWait), DDS_RETCODE_NOT_ENABLED);

    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    PRESPsWriterGroup *group = DDS_Publisher_get_presentation_publisherI(pub);
    // Nothing is suspended yet. The call is refused, so the suspension depth cannot fall below
    // zero.
    EXPECT_EQ(DDS_Publisher_resume_publications(pub), DDS_RETCODE_PRECONDITION_NOT_MET);
    // Suspensions nest: two calls bring the depth to 2, and it takes two resumes to bring it back
    // to 0.
    EXPECT_EQ(DDS_Publisher_suspend_publications(pub), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_suspend_publications(pub), DDS_RETCODE_OK);
    EXPECT_EQ(PRESPsWriterGroup_getSuspensionDepth(group), 2);
    EXPECT_EQ(DDS_Publisher_resume_publications(pub), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_resume_publications(pub), DDS_RETCODE_OK);
    EXPECT_EQ(PRESPsWriterGroup_getSuspensionDepth(group), 0);
    // Coherent sets keep the same balance, so an end without a begin is refused.
    EXPECT_EQ(DDS_Publisher_end_coherent_changes(pub), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_Publisher_begin_coherent_changes(pub), DDS_RETCODE_OK);
    EXPECT_EQ(PRESPsWriterGroup_getCoherentDepth(group), 1);
    EXPECT_EQ(DDS_Publisher_end_coherent_changes(pub), DDS_RETCODE_OK);

    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_Publisher_wait_for_acknowledgments(pub, nullptr), DDS_RETCODE_BAD_PARAMETER);
        EXPECT_TRUE(log.contains("timeout"));
    }
    // With no writers there is nothing left to acknowledge, so the wait returns OK instead of
    // running into its timeout.
    EXPECT_EQ(DDS_Publisher_wait_for_acknowledgments(pub, &shortWait), DDS_RETCODE_OK) << "no writer waits";
    EXPECT_EQ(DDS_Publisher_wait_for_asynchronous_publishing(pub, &shortWait), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Publisher_delete_contained_entities(pub), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Entity_is_enabled(DDS_Publisher_as_entity(pub))) << "still enabled";
}

TEST_F(GroupsTest, PublisherUserObjectFollowsTheRecord) {
    ParticipantQos qos;
    // Size 12 with alignment 16 is chosen so that the record's own size has to be rounded up to
    // place the object.
    qos.value.user_object.publisher_user_object.size = 12;
    qos.value.user_object.publisher_user_object.alignment = 16;
    DDS_DomainParticipant *p =
        DDS_DomainParticipantFactory_create_participant(factory, 0, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(p, nullptr);
    // This participant is created directly and not through otherParticipant, so it is handed to
    // the fixture here.
    other = p;
    DDS_Publisher *pub = publisher(&DDS_PUBLISHER_QOS_DEFAULT, p);
    ASSERT_NE(pub, nullptr);
    auto *userObject = static_cast<unsigned char *>(DDS_Entity_get_user_dataI(DDS_Publisher_as_entity(pub)));
    ASSERT_NE(userObject, nullptr);
    // Rounds the record size up to the next multiple of 16. A record of 200 bytes gives (200 + 15)
    // / 16 = 13, so the offset is 208; a record of 208 bytes stays at 208.
    const size_t offset = (sizeof(DDS_PublisherImpl) + 15) / 16 * 16;
    // The user object lies in the same block as the record, behind it, and has no allocation of
    // its own.
    EXPECT_EQ(userObject, reinterpret_cast<unsigned char *>(pub) + offset);
    std::memset(userObject, 0xab, 12);  // the sanitizer build checks it is ours
    // The total ends right after the object with no padding behind it: an offset of 208 would give
    // 220.
    EXPECT_EQ(DDS_Publisher_calculate_total_sizeI(&qos.value.user_object.publisher_user_object), DDS_Long(offset + 12));
    // The offset is a multiple of 16, so the object is aligned only if the whole block starts on a
    // 16-byte boundary as well.
    EXPECT_EQ(DDS_Publisher_calculate_total_alignmentI(&qos.value.user_object.publisher_user_object), 16);
    // Without a user object the block is the record itself.
    EXPECT_EQ(DDS_Entity_get_user_dataI(DDS_Publisher_as_entity(publisher())), nullptr);
}

}  // namespace
}  // namespace groupstest

namespace groupstest {
namespace {

TEST_F(GroupsTest, GroupNamesAreReadBackWithoutTouchingTheGroupsOwnStrings) {
    PublisherQos named;
    // A QoS owns its strings, so the names are duplicated with the DDS allocator instead of
    // pointing at literals.
    named.value.publisher_name.name = DDS_String_dup("pub-name");
    named.value.publisher_name.role_name = DDS_String_dup("pub-role");
    // Only the name is set, so the role name has to come back as null.
    SubscriberQos subNamed;
    subNamed.value.subscriber_name.name = DDS_String_dup("sub-name");
    DDS_Publisher *pub = publisher(&named.value);
    DDS_Subscriber *sub = subscriber(&subNamed.value);
    DDS_Publisher *anonymous = publisher();
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(anonymous, nullptr);
    // Starts once the groups exist, so it covers the reads and not the creations.
    qolvtest::HeapCheck heap;
    // The second round reads the names again after the first round's records are gone. A read that
    // handed out or released the group's own strings would show up here.
    for (int round = 0; round < 2; ++round) {
        PublisherQos read;
        ASSERT_EQ(DDS_Publisher_get_qos(pub, &read.value), DDS_RETCODE_OK);
        EXPECT_STREQ(read.value.publisher_name.name, "pub-name");
        EXPECT_STREQ(read.value.publisher_name.role_name, "pub-role");
        // The same record still holds the first publisher's names, so reading an unnamed publisher
        // has to reset them to null and not leave them in place.
        ASSERT_EQ(DDS_Publisher_get_qos(anonymous, &read.value), DDS_RETCODE_OK);
        EXPECT_EQ(read.value.publisher_name.name, nullptr);
        EXPECT_EQ(read.value.publisher_name.role_name, nullptr);
        SubscriberQos subRead;
        ASSERT_EQ(DDS_Subscriber_get_qos(sub, &subRead.value), DDS_RETCODE_OK);
        EXPECT_STREQ(subRead.value.subscriber_name.name, "sub-name");
        EXPECT_EQ(subRead.value.subscriber_name.role_name, nullptr);
    }
    EXPECT_EQ(heap.kindMismatches(), 0u);
}

}  // namespace
}  // namespace groupstest

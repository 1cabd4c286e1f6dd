// The participant's side: its create hooks, deletion and its refusals,
// listing, the implicit entities and deleting everything it contains.
#include <string>
#include <utility>
#include <vector>

#include "dds_c/dds_c_domain_profiles.h"

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_groups.h"
#include "groups_fixture.h"
#include "keyed_test_type.h"
#include "publication/publisher_impl.h"
#include "test_support.h"

namespace groupstest {
namespace {

// Both groups belong to second but are first offered to the fixture's participant. A live group
// with the wrong owner gives PRECONDITION_NOT_MET, while a null group or a null participant gives
// BAD_PARAMETER, so a caller can tell the two mistakes apart.
TEST_F(GroupsTest, DeletingAnotherParticipantsGroupIsRefused) {
    DDS_DomainParticipant *second = otherParticipant();
    ASSERT_NE(second, nullptr);
    DDS_Publisher *pub = publisher(&DDS_PUBLISHER_QOS_DEFAULT, second);
    DDS_Subscriber *sub = subscriber(&DDS_SUBSCRIBER_QOS_DEFAULT, second);
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, pub), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(participant, sub), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(nullptr, sub), DDS_RETCODE_BAD_PARAMETER);
    // Both still work in their own participant.
    EXPECT_EQ(DDS_Publisher_suspend_publications(pub), DDS_RETCODE_OK);
    // The owner can still delete both groups, so the four refused calls must have left them linked
    // in second.
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(second, pub), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(second, sub), DDS_RETCODE_OK);
}

TEST_F(GroupsTest, AParticipantWithGroupsCannotBeDeleted) {
    DDS_DomainParticipant *second = otherParticipant();
    ASSERT_NE(second, nullptr);
    DDS_Subscriber *sub = subscriber(&DDS_SUBSCRIBER_QOS_DEFAULT, second);
    ASSERT_NE(sub, nullptr);
    // A single subscriber is enough to block the deletion, and the refusal has to leave second
    // usable because the next call goes through it.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, second), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DomainParticipant_delete_subscriber(second, sub), DDS_RETCODE_OK);
}

TEST_F(GroupsTest, ListingFillsOwnedSequencesAndStopsAtALoanedOnesEnd) {
    DDS_Publisher *pubs[3] = {publisher(), publisher(), publisher()};
    for (DDS_Publisher *p : pubs) ASSERT_NE(p, nullptr);
    DDS_PublisherSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_DomainParticipant_get_publishers(participant, &owned), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_PublisherSeq_get_length(&owned), 3);
    // The listing follows creation order, which the loaned case below also relies on.
    for (DDS_Long i = 0; i < 3; ++i) EXPECT_EQ(DDS_PublisherSeq_get(&owned, i), pubs[i]);
    // Finalizing releases the sequence's own storage only. The publishers it pointed to stay alive
    // and are listed again below.
    DDS_PublisherSeq_finalize(&owned);

    DDS_Publisher *buffer[2] = {nullptr, nullptr};
    DDS_PublisherSeq loaned = DDS_SEQUENCE_INITIALIZER;
    // The loan has length 0 and room for 2. A loaned sequence cannot grow, so the participant's
    // three publishers are certain not to fit.
    ASSERT_TRUE(DDS_PublisherSeq_loan_contiguous(&loaned, buffer, 0, 2));
    EXPECT_EQ(DDS_DomainParticipant_get_publishers(participant, &loaned), DDS_RETCODE_OUT_OF_RESOURCES);
    // Running out of room still gives a partial answer: the length goes from 0 to 2, the first two
    // publishers are written in order, and the third shows up only through the return code.
    EXPECT_EQ(DDS_PublisherSeq_get_length(&loaned), 2);
    EXPECT_EQ(buffer[0], pubs[0]);
    EXPECT_EQ(buffer[1], pubs[1]);
    // The storage is the local array, so the loan is handed back rather than finalized.
    DDS_PublisherSeq_unloan(&loaned);

    DDS_SubscriberSeq subs = DDS_SEQUENCE_INITIALIZER;
    DDS_Subscriber *sub = subscriber();
    ASSERT_EQ(DDS_DomainParticipant_get_subscribers(participant, &subs), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_SubscriberSeq_get_length(&subs), 1);
    EXPECT_EQ(DDS_SubscriberSeq_get(&subs, 0), sub);
    DDS_SubscriberSeq_finalize(&subs);
    // The second argument picks the kind: 0 counts the three publishers and 1 the one subscriber.
    // A kind outside these, such as 2, counts as 0.
    EXPECT_EQ(DDS_DomainParticipant_get_user_group_countI(participant, 0), 3);
    EXPECT_EQ(DDS_DomainParticipant_get_user_group_countI(participant, 1), 1);
    EXPECT_EQ(DDS_DomainParticipant_get_user_group_countI(participant, 2), 0);
}

// What the create and delete hooks saw.
struct CreateHooks {
    // Copied into the creation's veto word. The initial 0 equals DDS_RETCODE_OK and lets the
    // creation go on.
    DDS_Long veto = 0;
    // Written over the mask on its way into the creation, so the hook decides the mask and not the
    // caller.
    DDS_StatusMask forcedMask = DDS_STATUS_MASK_NONE;
    bool sawNoopListener = false;
    int afterCreate = 0;
    // The last publisher handed to afterCreate. It is overwritten on each call, so a vetoed
    // creation turns it back to null.
    DDS_Publisher *created = nullptr;
    int beforeDelete = 0;
};

// Runs before there is a publisher and works through its pointers: it edits the QoS and the mask
// and answers through the veto word. The pointer it returns comes back to afterCreate as the
// cookie.
void *beforeCreate(DDS_DomainParticipant *, DDS_PublisherQos *qos, DDS_PublisherListener *listener,
                   DDS_StatusMask *mask, DDS_Long *veto, void *data) {
    auto *hooks = static_cast<CreateHooks *>(data);
    // Testing one callback as well as the record tells a filled no-op listener from a zeroed one.
    hooks->sawNoopListener = listener != nullptr && listener->as_datawriterlistener.on_publication_matched != nullptr;
    *veto = hooks->veto;
    *mask = hooks->forcedMask;
    setPartition(&qos->partition, "from-hook");
    return data;
}

// Runs for a vetoed creation too, then with a null publisher, so it must not use the pointer
// without checking it.
void afterCreate(DDS_Publisher *publisher, DDS_Long, void *cookie, void *data) {
    auto *hooks = static_cast<CreateHooks *>(data);
    // beforeCreate returned data as its cookie, so equality shows that the cookie travels
    // unchanged from one hook to the other.
    EXPECT_EQ(cookie, data);
    ++hooks->afterCreate;
    hooks->created = publisher;
}

void *beforeDelete(DDS_DomainParticipant *, DDS_Publisher *, DDS_ReturnCode_t *, void *data) {
    ++static_cast<CreateHooks *>(data)->beforeDelete;  // leaves its word at OK: the deletion goes on
    return nullptr;
}

// The first creation passes through the hooks and ends with a normal deletion; the second is
// vetoed. Both share one CreateHooks record, so the counters run on across the two.
TEST_F(GroupsTest, CreateHooksSeeACopyAndMayVeto) {
    CreateHooks seen;
    DDS_DomainParticipantFactoryEntityListener hooks{};
    // The inner static_cast makes the compiler check the function against the exact hook
    // signature. The reinterpret_cast then erases it to the type all hook slots share, and on its
    // own it would accept a function with the wrong parameters.
    hooks.on_before_publisher_create = reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(
        static_cast<DDS_PublisherOnBeforeCreateHook>(beforeCreate));
    hooks.on_after_publisher_create = reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(
        static_cast<DDS_PublisherOnAfterCreateHook>(afterCreate));
    hooks.on_before_publisher_delete = reinterpret_cast<DDS_DomainParticipantFactoryEntityListener_HookFunction>(
        static_cast<DDS_PublisherOnBeforeDeleteHook>(beforeDelete));
    hooks.listener_data = &seen;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &hooks), DDS_RETCODE_OK);

    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    EXPECT_TRUE(seen.sawNoopListener) << "a null listener reaches the hook as the no-op record";
    EXPECT_EQ(seen.created, pub);
    PublisherQos qos;
    ASSERT_EQ(DDS_Publisher_get_qos(pub, &qos.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringSeq_get_length(&qos.value.partition.name), 1);
    // The caller passed no partition, so this name can only come from the QoS that beforeCreate
    // edited.
    EXPECT_STREQ(DDS_StringSeq_get(&qos.value.partition.name, 0), "from-hook");
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, pub), DDS_RETCODE_OK);
    EXPECT_EQ(seen.beforeDelete, 1);

    // With ERROR in the veto word the creation returns null, yet the after hook still runs: its
    // count goes from 1 to 2 and it is told of a null publisher.
    seen.veto = DDS_RETCODE_ERROR;
    EXPECT_EQ(publisher(), nullptr);
    EXPECT_EQ(seen.afterCreate, 2);
    EXPECT_EQ(seen.created, nullptr);
    // The first publisher was deleted and the vetoed one was never added.
    EXPECT_EQ(DDS_DomainParticipant_get_user_group_countI(participant, 0), 0);
    // The factory's listener holds a pointer to the local seen, so an empty listener replaces it
    // before seen goes out of scope.
    DDS_DomainParticipantFactoryEntityListener none{};
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &none), DDS_RETCODE_OK);
}

TEST_F(GroupsTest, DeletingTheImplicitPublisherForgetsIt) {
    DDS_Publisher *pub = publisher();
    ASSERT_NE(pub, nullptr);
    // Setting the field by hand makes an ordinary publisher the implicit one. Deleting it must
    // clear the field, or the participant would keep a dangling pointer.
    participant->implicit_publisher = pub;
    EXPECT_TRUE(DDS_Publisher_is_implicitI(pub));
    EXPECT_EQ(DDS_DomainParticipant_delete_publisher(participant, pub), DDS_RETCODE_OK);
    EXPECT_EQ(participant->implicit_publisher, nullptr);
}

// Counts the finalize callbacks of each kind.
struct FinalizeCounts {
    int publishers = 0;
    int subscribers = 0;
};

// The first argument is the pointer registered beside the callback. The other two play no part in
// the count.
void countPublisher(void *data, void *, void *) { ++static_cast<FinalizeCounts *>(data)->publishers; }
void countSubscriber(void *data, void *, void *) { ++static_cast<FinalizeCounts *>(data)->subscribers; }

TEST_F(GroupsTest, DeleteContainedEntitiesFinalizesEachGroupOnce) {
    FinalizeCounts counts;
    DDS_EntityFinalizeListener finalize{};
    finalize.publisher = {countPublisher, &counts};
    finalize.subscriber = {countSubscriber, &counts};
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, &finalize);
    // The participant takes the hooks it is created with.
    DDS_DomainParticipant *second = otherParticipant();
    ASSERT_NE(second, nullptr);
    std::vector<DDS_Publisher *> pubs;
    for (int i = 0; i < 3; ++i) pubs.push_back(publisher(&DDS_PUBLISHER_QOS_DEFAULT, second));
    DDS_Subscriber *sub = subscriber(&DDS_SUBSCRIBER_QOS_DEFAULT, second);
    ASSERT_NE(sub, nullptr);
    PRESTypePlugin *plugin = QolvTestKeyedPlugin_new();
    ASSERT_EQ(DDS_DomainParticipant_register_type(second, QolvTestKeyedTYPENAME, plugin, nullptr), DDS_RETCODE_OK);
    // The plugin is deleted before the topics of its type are created, so the registration has to
    // stand without it.
    QolvTestKeyedPlugin_delete(plugin);
    for (const char *name : {"first", "second"}) {
        ASSERT_NE(DDS_DomainParticipant_create_topic(second, name, QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                     nullptr, DDS_STATUS_MASK_NONE),
                  nullptr);
    }
    // The implicit publisher is the middle of the three, so it is neither the first nor the last
    // one created.
    second->implicit_publisher = pubs[1];
    second->implicit_subscriber = sub;

    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(second), DDS_RETCODE_OK);
    // pubs[1] is reachable both as a listed publisher and as the implicit one. Finalizing it along
    // both paths would give 4 instead of 3.
    EXPECT_EQ(counts.publishers, 3);
    EXPECT_EQ(counts.subscribers, 1);
    EXPECT_EQ(second->implicit_publisher, nullptr);
    EXPECT_EQ(second->implicit_subscriber, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_get_user_group_countI(second, 0), 0);
    EXPECT_EQ(DDS_DomainParticipant_lookup_topicdescription(second, "first"), nullptr);
    // The type is not registered again, so its registration must outlive the deletion of the
    // contained entities.
    EXPECT_NE(DDS_DomainParticipant_create_topic(second, "first", QolvTestKeyedTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                 nullptr, DDS_STATUS_MASK_NONE),
              nullptr)
        << "the name is free again";
    // No group remains at this point, so this call succeeds without another finalize callback and
    // the count stays at 3.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(second), DDS_RETCODE_OK) << "nothing left";
    EXPECT_EQ(counts.publishers, 3);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, second), DDS_RETCODE_OK);
    // second is deleted, so the fixture's pointer must not go on naming it.
    other = nullptr;
    // The finalize listener points at the local counts, so it is removed before the function
    // returns.
    DDS_DomainParticipantFactory_set_finalize_listenerI(factory, nullptr);
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(nullptr), DDS_RETCODE_BAD_PARAMETER);
}

}  // namespace
}  // namespace groupstest

namespace groupstest {
namespace {

// What the monitoring listener was told, in order.
struct MonitoringLog {
    // The entity pointers are only compared, never followed, so an entry stays usable after its
    // entity has been deleted.
    std::vector<std::pair<std::string, void *>> events;
};

// The callback is given an entity and the log but no event name. Making the name a template
// argument yields a separate function for each event, all with the same plain signature.
template <const char *Name>
void record(void *entity, void *data) {
    static_cast<MonitoringLog *>(data)->events.emplace_back(Name, entity);
}
// These are named arrays because a string literal cannot be a template argument.
constexpr char kCreated[] = "created";
constexpr char kQos[] = "qos";
constexpr char kContained[] = "contained";
constexpr char kDeleted[] = "deleted";

TEST_F(GroupsTest, TheMonitoringListenerFollowsEachGroupsLife) {
    // The participant starts disabled and is enabled only after both groups exist. Enabling adds
    // no entry to the expected list.
    DDS_DomainParticipant *second = otherParticipant(false);
    ASSERT_NE(second, nullptr);
    MonitoringLog log;
    DDS_MonitoringListener monitoring{};
    monitoring.publisher_create_after = record<kCreated>;
    monitoring.publisher_qos_change_after = record<kQos>;
    monitoring.publisher_delete_contained_entities_before = record<kContained>;
    monitoring.publisher_delete_before = record<kDeleted>;
    monitoring.subscriber_create_after = record<kCreated>;
    monitoring.subscriber_delete_before = record<kDeleted>;
    monitoring.listener_data = &log;
    ASSERT_EQ(DDS_DomainParticipant_set_monitoring_listener(second, &monitoring), DDS_RETCODE_OK);

    DDS_Publisher *pub = publisher(&DDS_PUBLISHER_QOS_DEFAULT, second);
    DDS_Subscriber *sub = subscriber(&DDS_SUBSCRIBER_QOS_DEFAULT, second);
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(second)), DDS_RETCODE_OK);
    PublisherQos qos;
    setPartition(&qos.value.partition, "m");
    ASSERT_EQ(DDS_Publisher_set_qos(pub, &qos.value), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_delete_contained_entities(pub), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_delete_publisher(second, pub), DDS_RETCODE_OK);
    // The subscriber's delete callback is registered as well. Taking the listener off first is
    // what keeps that deletion out of the log.
    ASSERT_EQ(DDS_DomainParticipant_unset_monitoring_listener(second), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DomainParticipant_delete_subscriber(second, sub), DDS_RETCODE_OK);

    const std::vector<std::pair<std::string, void *>> expected = {
        {"created", pub}, {"created", sub}, {"qos", pub}, {"contained", pub}, {"deleted", pub}};
    EXPECT_EQ(log.events, expected) << "nothing is told once the listener is gone";
}

}  // namespace
}  // namespace groupstest

namespace groupstest {
namespace {

// Each allocation of a creation fails in turn: every failure leaves no
// group, no block and no exclusive area behind (the sanitizer build sees
// an area given back twice), until the creation goes through.
template <typename Create, typename Count, typename Delete>
void failEachAllocation(Create create, Count count, Delete remove) {
    int failures = 0;
    // n is the allocation that fails. If a creation made five allocations and needed them all,
    // rounds 1 to 5 would return null and round 6 would succeed with failures at 5. The bound of
    // 400 ends the loop for a creation that never succeeds.
    for (uint64_t n = 1; n < 400; ++n) {
        SCOPED_TRACE(n);
        qolvtest::HeapCheck heap;
        void *entity = nullptr;
        {
            // The inner braces end the failure injection before count and remove run. Left active,
            // it could hit an allocation in those calls instead of in the creation.
            qolvtest::LogCapture quiet;
            qolvtest::FailAllocation fail(n);
            entity = create();
        }
        if (entity == nullptr) {
            ++failures;
            EXPECT_EQ(count(), 0);
            continue;
        }
        EXPECT_EQ(remove(entity), DDS_RETCODE_OK);
        // Success at n = 1 would mean that no failing allocation was ever met, and the loop would
        // have shown nothing.
        EXPECT_GT(failures, 0) << "some allocation of the creation was made to fail";
        return;
    }
    ADD_FAILURE() << "the creation never went through";
}

TEST_F(GroupsTest, FailedCreationsLeaveNothingBehind) {
    // The entities travel as void pointers so that one helper serves both kinds; the delete lambda
    // casts back to the type its create lambda returned.
    failEachAllocation(
        [&] { return static_cast<void *>(publisher()); },
        [&] { return DDS_DomainParticipant_get_user_group_countI(participant, 0); },
        [&](void *p) { return DDS_DomainParticipant_delete_publisher(participant, static_cast<DDS_Publisher *>(p)); });
    // The same sweep for subscribers, counted as kind 1.
    failEachAllocation([&] { return static_cast<void *>(subscriber()); },
                       [&] { return DDS_DomainParticipant_get_user_group_countI(participant, 1); },
                       [&](void *s) {
                           return DDS_DomainParticipant_delete_subscriber(participant,
                                                                          static_cast<DDS_Subscriber *>(s));
                       });
}

}  // namespace
}  // namespace groupstest

// The entity base: enable hooks, kinds, locking under the callback rule
// and status conditions.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_factory_impl.h"
#include "infrastructure/entity_impl.h"
#include "test_support.h"

namespace {

// A stand-in entity: the base plus a core object with a status condition.
struct TestEntity {
    // Has to stay the first member: the operations below receive a pointer to the base and cast it
    // back to the TestEntity.
    DDS_EntityImpl base;
    // Holds the status condition that changesOp updates when it plays the other thread.
    PRESLocalEntity core;
    // The last octet tells the kind of entity; tests overwrite it to turn one entity into another
    // kind.
    DDS_InstanceHandle_t handle;
    DDS_StatusMask changes;
    int enabled;
    // Shows whether the enable operation was really reached, which a vetoed enable must not do.
    int enableCalls;
    // Raised by "another thread" just after the next read of the changes.
    DDS_StatusMask raisedAfterRead;
};

DDS_ReturnCode_t enableOp(DDS_Entity *e) {
    auto *t = reinterpret_cast<TestEntity *>(e);
    ++t->enableCalls;
    t->enabled = 1;
    return DDS_RETCODE_OK;
}
// The changes, as an entity raising its statuses on another thread may
// change them right after they were read (telling its condition itself).
DDS_StatusMask changesOp(DDS_Entity *e) {
    auto *t = reinterpret_cast<TestEntity *>(e);
    // Taken before the raise and returned after it, so the caller is left holding a value that is
    // already out of date.
    const DDS_StatusMask seen = t->changes;
    if (t->raisedAfterRead != 0) {
        t->changes |= t->raisedAfterRead;
        // Cleared so that the raise happens once; later reads see the new changes with no further
        // surprise.
        t->raisedAfterRead = 0;
        (void)PRESStatusCondition_setStatusChanges(t->core.statusCondition,
                                                   DDS_StatusMask_get_presentation_maskI(t->changes), nullptr);
    }
    return seen;
}
int isEnabledOp(DDS_Entity *e) { return reinterpret_cast<TestEntity *>(e)->enabled; }
DDS_InstanceHandle_t handleOp(DDS_Entity *e) { return reinterpret_cast<TestEntity *>(e)->handle; }

// Three entities, each with an area of its own at level 10, 30 or 5, so that locking can be tried
// upwards and downwards from the writer at 30. The writer and the low one are children of the
// participant.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participantArea = DDS_DomainParticipantFactory_create_EA(factory, 10, "participant");
        writerArea = DDS_DomainParticipantFactory_create_EA(factory, 30, "writer");
        lowArea = DDS_DomainParticipantFactory_create_EA(factory, 5, "low");
        // The participant comes first, since the other two are initialized with its base as their
        // parent.
        make(&participant, nullptr, participantArea, 0xc1);
        make(&writer, &participant.base, writerArea, 0x02);
        make(&other, &participant.base, lowArea, 0x07);
    }
    void TearDown() override {
        // The cores are finalized before the areas are destroyed, and the factory goes last
        // because destroying an area still needs it.
        for (TestEntity *e : {&participant, &writer, &other}) PRESLocalEntity_finalize(&e->core);
        for (REDAExclusiveArea *a : {participantArea, writerArea, lowArea})
            DDS_DomainParticipantFactory_destroy_EA(factory, a);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    void make(TestEntity *e, DDS_Entity *parent, REDAExclusiveArea *area, DDS_Octet kind) {
        // Wipes the whole entity, core included, so it must come before anything is initialized.
        // The cast to void pointer tells the compiler that the raw write is meant.
        std::memset(static_cast<void *>(e), 0, sizeof(*e));
        ASSERT_TRUE(PRESLocalEntity_initialize(&e->core, nullptr));
        e->handle = DDS_HANDLE_NIL;
        e->handle.isValid = 1;
        e->handle.value[0] = 0x01;
        e->handle.value[12] = 0x00;
        e->handle.value[13] = 0x00;
        e->handle.value[14] = 0x01;
        e->handle.value[15] = kind;
        // The entity without a parent is set up directly under the factory; those with one go
        // through the domain entity variant, which takes the parent instead.
        if (parent == nullptr) {
            DDS_Entity_initializeI(&e->base, factory, enableOp, changesOp, isEnabledOp, handleOp, &e->core, nullptr,
                                   area);
        } else {
            DDS_DomainEntity_initializeI(&e->base, parent, enableOp, changesOp, isEnabledOp, handleOp, &e->core,
                                         nullptr, area);
        }
    }
    DDS_DomainParticipantFactory *factory = nullptr;
    REDAExclusiveArea *participantArea = nullptr;
    REDAExclusiveArea *writerArea = nullptr;
    REDAExclusiveArea *lowArea = nullptr;
    TestEntity participant{}, writer{}, other{};
};

// Carries values both ways: veto goes into the before-hook, while seen and cookie record what the
// after-hook was given. seen starts at -1, so a hook that never ran does not look like one that
// saw OK.
struct HookData {
    DDS_ReturnCode_t veto = DDS_RETCODE_OK;
    DDS_ReturnCode_t seen = -1;
    void *cookie = nullptr;
};
// Its answer goes out through rc, and the pointer it returns is the cookie later handed to the
// after-hook.
void *beforeEnable(DDS_EntityImpl *, DDS_ReturnCode_t *rc, void *data) {
    auto *d = static_cast<HookData *>(data);
    *rc = d->veto;
    return d;
}
void afterEnable(DDS_EntityImpl *, DDS_ReturnCode_t rc, void *cookie, void *data) {
    auto *d = static_cast<HookData *>(data);
    d->seen = rc;
    d->cookie = cookie;
}

TEST_F(EntityTest, EnableRunsTheFactoryHooksWhichMayVeto) {
    HookData data;
    DDS_DomainParticipantFactoryEntityListener listener{};
    listener.on_after_enable = afterEnable;
    listener.listener_data = &data;
    ASSERT_EQ(DDS_DomainParticipantFactory_set_entity_listener(factory, &listener), DDS_RETCODE_OK);
    // With just the after-hook installed nothing can veto, so the enable operation runs.
    EXPECT_EQ(DDS_Entity_enable(&writer.base), DDS_RETCODE_OK);
    EXPECT_EQ(data.cookie, nullptr);  // no before-hook
    EXPECT_EQ(writer.enableCalls, 1);
    listener.on_before_enable = beforeEnable;
    data.veto = DDS_RETCODE_PRECONDITION_NOT_MET;
    DDS_DomainParticipantFactory_set_entity_listener(factory, &listener);
    EXPECT_EQ(DDS_Entity_enable(&writer.base), DDS_RETCODE_PRECONDITION_NOT_MET);
    // Still 1 from the first enable: the veto stopped the call before it reached the entity.
    EXPECT_EQ(writer.enableCalls, 1);
    // The after-hook runs even when the enable was vetoed, and it is told the code that the caller
    // gets.
    EXPECT_EQ(data.seen, DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(data.cookie, &data);
    // Taking the listener off matters because it points at data, a local of this test, while the
    // factory is used again in TearDown.
    const DDS_DomainParticipantFactoryEntityListener none{};
    DDS_DomainParticipantFactory_set_entity_listener(factory, &none);
}

TEST_F(EntityTest, KindsFromTheKindOctet) {
    struct Case {
        DDS_Octet kind;
        DDS_EntityKindCode code;
    };
    // The top bits count for some kinds and not for others: 0x02 and 0xc2 are both writers,
    // whereas 0x3f is a topic and 0x7f is unknown.
    const Case cases[] = {{0x02, DDS_DATAWRITER_ENTITY_KIND}, {0xc2, DDS_DATAWRITER_ENTITY_KIND},
                          {0x07, DDS_DATAREADER_ENTITY_KIND}, {0xc7, DDS_DATAREADER_ENTITY_KIND},
                          {0x3f, DDS_TOPIC_ENTITY_KIND},      {0x7f, DDS_UNKNOWN_ENTITY_KIND},
                          {0x3e, DDS_SUBSCRIBER_ENTITY_KIND}, {0xfe, DDS_UNKNOWN_ENTITY_KIND},
                          {0x00, DDS_UNKNOWN_ENTITY_KIND},    {0x08, DDS_PUBLISHER_ENTITY_KIND}};
    for (const Case &c : cases) {
        // The kind is worked out from the handle on each call, so changing this one octet is
        // enough to change the answer.
        writer.handle.value[15] = c.kind;
        EXPECT_EQ(DDS_Entity_get_entity_kind(&writer.base), c.code) << std::hex << int(c.kind);
    }
    EXPECT_EQ(DDS_Entity_get_entity_kind(&participant.base), DDS_PARTICIPANT_ENTITY_KIND);
    // User and user-created are different questions: 0x3c is a user entity that the user did not
    // create. Further down, 0x43 is vendor-specific, and 0xc2 is neither user nor vendor-specific.
    writer.handle.value[15] = 0x3c;
    EXPECT_FALSE(DDS_Entity_is_user_created(&writer.base));
    EXPECT_TRUE(DDS_Entity_is_user(&writer.base));
    writer.handle.value[15] = 0x43;
    EXPECT_FALSE(DDS_Entity_is_user(&writer.base));
    EXPECT_TRUE(DDS_Entity_is_vendor_specific(&writer.base));
    writer.handle.value[15] = 0xc2;
    EXPECT_FALSE(DDS_Entity_is_user(&writer.base));
    EXPECT_FALSE(DDS_Entity_is_vendor_specific(&writer.base));
    EXPECT_FALSE(DDS_Entity_canBeMonitored(&writer.base));
    writer.handle.value[15] = 0x02;
    EXPECT_TRUE(DDS_Entity_canBeMonitored(&writer.base));
    // With monitoring not loaded the handle stays nil.
    EXPECT_TRUE(
        DDS_Entity_assertMonitoringDdsResource(&writer.base, 1, "w", nullptr, ZUV_MONITORING_RESOURCE_HANDLE_NIL));
    EXPECT_TRUE(ZUV_MonitoringResourceHandle_is_nil(&writer.base.monitoring_resource_handle));

    qolvtest::LogCapture log;
    // A nil handle has no kind to offer, so the answer is unknown, and this time the log says why.
    writer.handle = DDS_HANDLE_NIL;
    EXPECT_EQ(DDS_Entity_get_entity_kind(&writer.base), DDS_UNKNOWN_ENTITY_KIND);
    EXPECT_TRUE(log.contains("instance_handle"));
    DDS_InstanceHandle_t in = participant.handle, out;
    // Changed away from the participant's own 0xc1, so that the 0xc1 expected in the output must
    // have been put there by the conversion.
    in.value[15] = 0x02;
    DDS_Entity_instance_handle_to_participant_instance_handle(&in, &out);
    EXPECT_EQ(out.value[14], 0x01);
    EXPECT_EQ(out.value[15], 0xc1);
}

TEST_F(EntityTest, LockInsideACallbackFollowsTheAreaLevels) {
    qolvtest::LogCapture log;
    // Outside any callback everything may be locked, and re-entered.
    EXPECT_EQ(DDS_Entity_lock(&participant.base), DDS_RETCODE_OK);
    // The same thread may enter an area it already holds, and each lock needs an unlock of its
    // own.
    EXPECT_EQ(DDS_Entity_lock(&participant.base), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Entity_unlock(&participant.base), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Entity_unlock(&participant.base), DDS_RETCODE_OK);

    REDAWorker *worker = DDS_DomainEntity_get_workerI(&writer.base);
    // Makes the library believe that this thread is inside a callback of the writer, at level 30.
    // The boolean says whether locking is allowed at all during it.
    ASSERT_TRUE(DDS_Entity_set_callback_infoI(&writer.base, 0x4, DDS_BOOLEAN_TRUE, worker));
    // The callback's own area is legal.
    EXPECT_EQ(DDS_Entity_lock(&writer.base), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Entity_unlock(&writer.base), DDS_RETCODE_OK);
    // Another area at a level not above the callback's (10 and 5 vs 30).
    EXPECT_EQ(DDS_Entity_lock(&participant.base), DDS_RETCODE_ILLEGAL_OPERATION);
    // The message names both levels, the callback's 30 and the participant's 10.
    EXPECT_TRUE(log.contains("This operation is illegal in callback: it cannot enter EA from level 30 to level 10"));
    EXPECT_TRUE(log.contains("ERROR: illegal operation within a listener callback\n"));
    // Level 5 is below 30 too, so it is refused just like level 10.
    EXPECT_EQ(DDS_Entity_lock(&other.base), DDS_RETCODE_ILLEGAL_OPERATION);
    // Nested callbacks need as many clears.
    ASSERT_TRUE(DDS_Entity_set_callback_infoI(&other.base, 0x8, DDS_BOOLEAN_TRUE, worker));
    // Ends the inner callback only. The writer's is still open, so the participant at level 10
    // stays out of reach until that one is cleared as well.
    EXPECT_TRUE(DDS_Entity_clear_callback_infoI(&other.base, worker));
    EXPECT_EQ(DDS_Entity_lock(&participant.base), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_TRUE(DDS_Entity_clear_callback_infoI(&writer.base, worker));
    EXPECT_EQ(DDS_Entity_lock(&participant.base), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Entity_unlock(&participant.base), DDS_RETCODE_OK);

    // A callback that forbids recursion refuses every lock.
    ASSERT_TRUE(DDS_Entity_set_callback_infoI(&writer.base, 0x4, DDS_BOOLEAN_FALSE, worker));
    // Not even the callback's own area may be entered now, though it was allowed above.
    EXPECT_EQ(DDS_Entity_lock(&writer.base), DDS_RETCODE_ILLEGAL_OPERATION);
    EXPECT_TRUE(DDS_Entity_clear_callback_infoI(&writer.base, worker));

    // An entity without an area locks and unlocks trivially.
    REDAExclusiveArea *saved = other.base.exclusive_area;
    other.base.exclusive_area = nullptr;
    EXPECT_EQ(DDS_Entity_lock(&other.base), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Entity_unlock(&other.base), DDS_RETCODE_OK);
    // Put back so that the entity is whole again for whatever follows.
    other.base.exclusive_area = saved;
    EXPECT_EQ(DDS_Entity_lock(nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(EntityTest, StatusConditionFollowsEnabledStatusesAndWakesAWaitSet) {
    DDS_StatusCondition *sc = DDS_Entity_get_statuscondition(&writer.base);
    // The status condition is not a separate object: it lives at the entity's own address, so it
    // needs no release of its own.
    ASSERT_EQ(static_cast<void *>(sc), static_cast<void *>(&writer.base));
    EXPECT_EQ(DDS_StatusCondition_get_entity(sc), &writer.base);
    EXPECT_NE(DDS_StatusCondition_get_enabled_statuses(sc), 0u);
    // Some statuses are enabled from the start, but the entity has no changes yet, so nothing
    // triggers.
    EXPECT_FALSE(DDS_Condition_get_trigger_value(sc));
    DDS_WaitSet *ws = DDS_WaitSet_new();
    ASSERT_EQ(DDS_WaitSet_attach_condition(ws, sc), DDS_RETCODE_OK);
    writer.enabled = 1;
    // Setting the field tells nobody. It is set_enabled_statuses that reads the changes again and
    // brings the trigger up to date.
    writer.changes = DDS_DATA_AVAILABLE_STATUS;
    EXPECT_EQ(DDS_StatusCondition_set_enabled_statuses(sc, DDS_DATA_AVAILABLE_STATUS), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Condition_get_trigger_value(sc));
    DDS_ConditionSeq active;
    DDS_ConditionSeq_initialize(&active);
    // One second is just an upper bound: the condition is already true, so the wait has nothing to
    // wait for.
    const DDS_Duration_t timeout = {1, 0};
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &timeout), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ConditionSeq_get_length(&active), 1);
    EXPECT_EQ(DDS_ConditionSeq_get(&active, 0), sc);
    // The entity still reports the change, but with no status enabled it no longer counts and the
    // trigger falls.
    EXPECT_EQ(DDS_StatusCondition_set_enabled_statuses(sc, DDS_STATUS_MASK_NONE), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_Condition_get_trigger_value(sc));
    DDS_ConditionSeq_finalize(&active);
    // Deleted here because the condition it is attached to does not outlive TearDown.
    EXPECT_EQ(DDS_WaitSet_delete(ws), DDS_RETCODE_OK);
}

TEST_F(EntityTest, AStatusRaisedWhileTheEnabledStatusesAreSetIsNotLost) {
    DDS_StatusCondition *sc = DDS_Entity_get_statuscondition(&writer.base);
    writer.enabled = 1;
    writer.changes = DDS_STATUS_MASK_NONE;
    // Arranges the race without a second thread. The first read of the changes answers none, and
    // before it returns, the data-available status is raised and told to the condition.
    writer.raisedAfterRead = DDS_DATA_AVAILABLE_STATUS;
    ASSERT_EQ(DDS_StatusCondition_set_enabled_statuses(sc, DDS_DATA_AVAILABLE_STATUS), DDS_RETCODE_OK);
    // Setting the enabled statuses works from the older answer, none. If that were written over
    // the newer changes, the trigger would stay false and a waiting thread would miss the status.
    EXPECT_TRUE(DDS_Condition_get_trigger_value(sc)) << "the older changes stood over the raised status";
}

}  // namespace

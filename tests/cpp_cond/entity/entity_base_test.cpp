// The entity base through a test entity over a C participant: retains,
// closing, the status condition it caches, the lookup from the C entity,
// the listener setter rule and the scoped lock.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "dds/core/cond/status_condition.hpp"
#include "dds/core/exception.hpp"
#include "test_entity.h"
#include "zuv/core/entity_lock.hpp"

namespace {

using qolvtest::lookUp;
using qolvtest::newDisabledParticipant;
using qolvtest::newTestEntity;
using qolvtest::TestEntity;
using qolvtest::TestEntityImpl;
using qolvtest::TestListener;

// Exercises the life of an entity object that stands over a C entity: what keeps it alive, what
// closing gives up, and how it is found again. TestEntity is a counted reference, where a dot
// calls the reference's own methods and an arrow reaches the TestEntityImpl behind it. The tests
// watch the implementation through weak pointers to see when it is really destroyed. The C entity
// points back at its object, which is how a lookup returns the same one. After close() the
// reference stays valid, but operations throw AlreadyClosedError.
template <typename F>
std::string alreadyClosedText(F &&f) {
    try {
        f();
    } catch (const dds::core::AlreadyClosedError &e) {
        return e.what();
    }
    return "no AlreadyClosedError";
}

TEST(EntityBase, RetainCountsOnceAndKeepsTheObjectWithoutReferences) {
    TestEntity entity = newTestEntity();
    // Weak, so that watching the object does not itself keep it alive.
    std::weak_ptr<TestEntityImpl> watched = entity.delegate();
    entity.retain();
    // A repeated retain changes nothing: the count stays at 1 and a single close releases it.
    entity.retain();
    EXPECT_EQ(entity->retain_count(), 1);
    // Counted apart from the user's retain, so 1 becomes 2 here and goes back to 1 when it is
    // undone.
    entity->retain_for_listener();
    EXPECT_EQ(entity->retain_count(), 2);
    entity->unretain_for_listener();
    entity->unretain_for_listener();  // without a second listener retain: nothing
    EXPECT_EQ(entity->retain_count(), 1);
    EXPECT_TRUE(entity->pinned());

    // Taken while a reference still exists, since it is the only way back to the object once the
    // reference is dropped.
    DDS_Entity *native = entity->native_entity();
    entity = dds::core::null;
    ASSERT_FALSE(watched.expired()) << "a retained entity outlives its references";
    // Found again from the C entity, and closed: the pin goes with it.
    TestEntity found = zuv::core::detail::get_from_native_entity<TestEntity, TestEntityImpl>(native);
    ASSERT_FALSE(found.is_nil());
    found.close();
    EXPECT_EQ(found->retain_count(), 0);
    // Closing removed the pin, so this last reference is what still held the object.
    found = dds::core::null;
    EXPECT_TRUE(watched.expired());
}

TEST(EntityBase, RetainBeforeTheFirstReferencePinsOnceReferenced) {
    // Held by a plain shared pointer and not yet by a TestEntity, so the retain is counted but
    // cannot pin the object until the reference is made.
    auto *impl = new TestEntityImpl(newDisabledParticipant(), false);
    std::shared_ptr<TestEntityImpl> owner(impl);
    owner->retain();
    EXPECT_EQ(owner->retain_count(), 1);
    EXPECT_FALSE(owner->pinned());
    TestEntity entity(owner);
    EXPECT_TRUE(entity->pinned());
    // Without this the pin would keep the object alive after owner and entity are gone.
    entity.close();
}

TEST(EntityBase, EnableOnReferenceEnablesTheCEntityOnceItPointsAtTheObject) {
    // The argument decides whether making the first reference also enables the C entity.
    TestEntity automatic = newTestEntity(true);
    EXPECT_TRUE(automatic->enabled());
    TestEntity manual = newTestEntity(false);
    EXPECT_FALSE(manual->enabled());
    manual.enable();
    EXPECT_TRUE(manual->enabled());
}

TEST(EntityBase, ClosedEntityRefusesOperationsAndClosesOnce) {
    TestEntity entity = newTestEntity();
    entity.close();
    EXPECT_EQ(alreadyClosedText([&] { entity.enable(); }), "Already closed error: already closed");
    EXPECT_THROW((void)entity.instance_handle(), dds::core::AlreadyClosedError);
    EXPECT_THROW((void)entity.status_changes(), dds::core::AlreadyClosedError);
    EXPECT_THROW(entity.retain(), dds::core::AlreadyClosedError);
    EXPECT_THROW((void)entity->status_condition_ref(), dds::core::AlreadyClosedError);
    // A second close is no error, unlike the other operations, and does not repeat the closing
    // work.
    entity.close();
    EXPECT_EQ(entity->close_work_count, 1);
}

TEST(EntityBase, CloseCallsTheCloseHookOnceEvenWhenItThrows) {
    TestEntity entity = newTestEntity();
    int calls = 0;
    void *seen = nullptr;
    entity->close_hook(
        [&](void *argument) {
            ++calls;
            seen = argument;
            throw std::runtime_error("hook failed");
        },
        &calls);
    // The exception from the hook does not leave close().
    EXPECT_NO_THROW(entity.close());
    // The qualified name calls the base class's close directly, past any override, and the hook
    // must still not run again.
    entity->Entity::close();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &calls);
}

TEST(EntityBase, StatusConditionIsSharedWhileReferencedAndRebuiltAfter) {
    TestEntity entity = newTestEntity();
    std::shared_ptr<zuv::core::cond::StatusCondition> first = entity->status_condition_ref();
    EXPECT_EQ(entity->status_condition_ref(), first);
    dds::core::cond::StatusCondition condition(entity);
    EXPECT_EQ(condition.delegate(), first);
    EXPECT_EQ(condition.entity(), dds::core::Entity(entity));

    condition.enabled_statuses(dds::core::status::StatusMask::data_available());
    EXPECT_EQ(condition.enabled_statuses(), dds::core::status::StatusMask::data_available());

    // The two strong references, first and condition, both have to go before the object can
    // expire, which shows that the entity keeps no strong reference of its own.
    std::weak_ptr<zuv::core::cond::StatusCondition> old = first;
    first.reset();
    condition = dds::core::null;
    ASSERT_TRUE(old.expired());
    EXPECT_NE(entity->status_condition_ref(), nullptr);
}

TEST(EntityBase, StatusConditionKeepsItsEntityAndRefusesItOnceClosed) {
    // Declared outside the block so that it outlives the last TestEntity reference made inside.
    dds::core::cond::StatusCondition condition(dds::core::null);
    std::weak_ptr<TestEntityImpl> watched;
    {
        TestEntity entity = newTestEntity();
        watched = entity.delegate();
        condition = dds::core::cond::StatusCondition(entity);
    }
    ASSERT_FALSE(watched.expired()) << "the status condition keeps its entity";
    // Closes the entity through a reference obtained from the condition; from then on the
    // condition refuses to hand it out.
    condition.entity().close();
    EXPECT_EQ(alreadyClosedText([&] { (void)condition.entity(); }),
              "Already closed error: StatusCondition associated entity already closed");
    EXPECT_THROW(condition.enabled_statuses(dds::core::status::StatusMask::all()), dds::core::AlreadyClosedError);
}

TEST(EntityBase, LookupFromTheCEntityCreatesOnlyWhenAskedAndThenFindsTheSameObject) {
    DDS_DomainParticipant *participant = newDisabledParticipant();
    ASSERT_NE(participant, nullptr);
    {
        // With false the lookup only searches; nothing points back at a fresh participant, so the
        // result is nil.
        EXPECT_TRUE(lookUp(participant, false).is_nil());
        TestEntity created = lookUp(participant, true);
        ASSERT_FALSE(created.is_nil());
        EXPECT_TRUE(created->created_from_native());
        EXPECT_FALSE(created->listener_holder()->has_listener());
        EXPECT_FALSE(created->enabled()) << "a found C entity is left as it is";
        EXPECT_EQ(lookUp(participant, true), created);
        EXPECT_EQ(lookUp(participant, false), created);
    }
    // Dropping the found object leaves the C entity, which no object
    // points at any more.
    EXPECT_TRUE(lookUp(participant, false).is_nil());
    // The object was only found and not retained, so the C participant outlived it and the test
    // deletes it itself.
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
              DDS_RETCODE_OK);
}

TEST(EntityBase, LookupOfAnObjectOfAnotherClassIsADowncastError) {
    // Shares the base class with TestEntityImpl but is unrelated to it otherwise.
    struct OtherImpl : zuv::core::Entity {
        explicit OtherImpl(DDS_Entity *native)
            : Entity(native, std::make_shared<zuv::core::detail::ListenerHolder>()) {}
    };
    TestEntity entity = newTestEntity();
    // The object exists but has the wrong class, which is reported as an error and not as a nil
    // result. The extra parentheses keep the comma between the template arguments from splitting
    // the macro's arguments.
    EXPECT_THROW(
        (zuv::core::detail::get_from_native_entity<dds::core::TEntity<OtherImpl>, OtherImpl>(entity->native_entity())),
        dds::core::InvalidDowncastError);
}

TEST(EntityBase, PointerListenerSetterIsRefusedAfterASharedListenerUntilItIsReset) {
    TestEntity entity = newTestEntity();
    // Destroyed before entity at the end of the test, so the entity must be closed first to let go
    // of the pointer.
    TestListener plain;
    EXPECT_NO_THROW(entity->listener(&plain));
    entity->listener(std::make_shared<TestListener>());
    EXPECT_THROW(entity->listener(&plain), dds::core::IllegalOperationError);
    // An empty shared pointer clears the listener and with it the rule that blocks plain pointers.
    entity->listener(std::shared_ptr<TestListener>());
    EXPECT_NO_THROW(entity->listener(&plain));
    entity.close();
    EXPECT_FALSE(entity->listener_holder()->has_listener()) << "closing drops the listener";
}

TEST(EntityBase, EntityLockHoldsTheCEntityLockAndRefusesAClosedEntity) {
    TestEntity entity = newTestEntity();
    {
        zuv::core::EntityLock lock(*entity.delegate());
        lock.unlock();
        lock.unlock();  // once unlocked, nothing
        // Takes the lock again through the reference, while the first object, already unlocked,
        // has nothing left to release when it is destroyed.
        zuv::core::EntityLock held(entity);
    }
    entity.close();
    // The braces matter: with parentheses the statement would declare a new variable called entity
    // instead of locking this one.
    EXPECT_THROW(zuv::core::EntityLock{entity}, dds::core::AlreadyClosedError);
}

TEST(EntityBase, NullReferencesCompareAndRefuseUse) {
    TestEntity entity(dds::core::null);
    EXPECT_TRUE(entity == dds::core::null);
    EXPECT_TRUE(dds::core::null == entity);
    // A null reference has its own error, distinct from the one for a closed entity.
    EXPECT_THROW(entity.enable(), dds::core::NullReferenceError);
}

}  // namespace

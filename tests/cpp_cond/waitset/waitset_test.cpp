// The standard wait set over guard conditions: waiting, the retain that
// keeps attached conditions alive, detaching, and dispatching handlers
// (how many, which, with what allocations, and what a throwing handler
// does).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "counting_new.h"
#include "dds/core/cond/guard_condition.hpp"
#include "dds/core/cond/waitset.hpp"
#include "dds/core/exception.hpp"

namespace {

using dds::core::Duration;
using dds::core::cond::Condition;
using dds::core::cond::GuardCondition;
using dds::core::cond::WaitSet;

// A triggered guard condition whose handler counts its calls and resets it.
GuardCondition countingCondition(std::shared_ptr<std::atomic<int>> calls) {
    GuardCondition condition;
    // Captured raw because the condition owns the handler; an owning capture would be a cycle and
    // the weak pointers below would not expire.
    zuv::core::cond::GuardCondition *guard = static_cast<zuv::core::cond::GuardCondition *>(condition.delegate().get());
    condition.handler([calls, guard] {
        // Handlers run on the thread that calls dispatch(), so the order of counting and resetting
        // cannot be observed by the tests here, unlike with a pool.
        calls->fetch_add(1);
        guard->trigger_value(false);
    });
    // Handed out already triggered, so the first dispatch calls the handler without further setup.
    condition.trigger_value(true);
    return condition;
}

TEST(CppWaitSet, WaitReturnsNothingAtTheTimeoutAndRefusesANegativeOne) {
    WaitSet waitset;
    GuardCondition idle;
    waitset += idle;
    // A zero duration polls once. Running out of time is reported as an empty sequence and not as
    // an exception.
    EXPECT_TRUE(waitset.wait(Duration::zero()).empty());
    EXPECT_TRUE(waitset.wait(Duration::from_millisecs(10)).empty());
    EXPECT_THROW(waitset.wait(Duration(-1, 0)), dds::core::InvalidArgumentError);
    EXPECT_THROW(waitset.dispatch(Duration(-1, 0)), dds::core::InvalidArgumentError);
}

TEST(CppWaitSet, WaitReturnsTheTriggeredConditionsOnly) {
    WaitSet waitset;
    GuardCondition triggered;
    GuardCondition idle;
    waitset.attach_condition(triggered).attach_condition(idle);
    triggered.trigger_value(true);
    WaitSet::ConditionSeq active = waitset.wait(Duration::from_secs(1));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0], triggered);
    // Being left out of the result does not detach a condition: the idle one is still attached.
    EXPECT_EQ(waitset.conditions().size(), 2u);
}

TEST(CppWaitSet, WaitReturnsEveryTriggeredConditionHoweverManyAndEndsItsWait) {
    // The counts lie on both sides of 32, up to which dispatching allocates nothing, so 33 and 40
    // exercise the larger case.
    for (std::size_t count : {1u, 32u, 33u, 40u}) {
        WaitSet waitset;
        std::vector<GuardCondition> conditions(count);
        for (GuardCondition &condition : conditions) {
            waitset += condition;
            condition.trigger_value(true);
        }
        EXPECT_EQ(waitset.wait(Duration::from_secs(1)).size(), count) << count << " triggered conditions";
        // The wait ended: the next one waits again and finds them still triggered.
        EXPECT_EQ(waitset.wait(Duration::from_secs(1)).size(), count) << count << " triggered conditions";
    }
}

TEST(CppWaitSet, WaitWakesWhenAnotherThreadTriggers) {
    WaitSet waitset;
    GuardCondition condition;
    waitset += condition;
    // The captured copy refers to the same condition, so triggering it wakes the wait below. The
    // lambda is mutable because by-value captures are const otherwise.
    std::thread trigger([condition]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        condition.trigger_value(true);
    });
    WaitSet::ConditionSeq active;
    // The 10 seconds are only an upper limit for a broken wake-up; the trigger comes after about
    // 20 ms.
    waitset.wait(active, Duration::from_secs(10));
    // Joined before the assertion, because a failing ASSERT returns from the test, and destroying
    // a joinable std::thread ends the process.
    trigger.join();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0], condition);
}

TEST(CppWaitSet, DetachingTwiceGivesTrueThenFalse) {
    WaitSet waitset;
    GuardCondition condition;
    waitset += condition;
    EXPECT_EQ(condition->waitset_retain_count(), 1u);
    EXPECT_TRUE(waitset.detach_condition(condition));
    EXPECT_EQ(condition->waitset_retain_count(), 0u);
    // Detaching something that is not attached is an ordinary false, not an error, and must not
    // lower the retain count again.
    EXPECT_FALSE(waitset.detach_condition(condition));
    EXPECT_TRUE(waitset.conditions().empty());
}

TEST(CppWaitSet, AttachingTwiceRetainsOnceSoOneDetachReleases) {
    WaitSet waitset;
    std::weak_ptr<zuv::core::cond::Condition> watched;
    {
        GuardCondition condition;
        watched = condition.delegate();
        // Only the first attach may retain. With two retains the one detach below would leave the
        // condition alive after its scope.
        waitset.attach_condition(condition).attach_condition(condition);
        EXPECT_EQ(condition->waitset_retain_count(), 1u);
        EXPECT_TRUE(waitset.detach_condition(condition));
    }
    EXPECT_TRUE(watched.expired()) << "the condition was left pinned";
}

TEST(CppWaitSet, DroppedConditionIsListedAndDispatchedUntilDetached) {
    WaitSet waitset;
    auto calls = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<zuv::core::cond::Condition> watched;
    {
        GuardCondition condition = countingCondition(calls);
        watched = condition.delegate();
        waitset += condition;
    }
    // From here the wait set's retain is the only thing keeping the condition and its handler
    // alive.
    ASSERT_FALSE(watched.expired());
    waitset.dispatch(Duration::from_secs(1));
    EXPECT_EQ(calls->load(), 1);

    WaitSet::ConditionSeq attached = waitset.conditions();
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_TRUE(waitset.detach_condition(attached[0]));
    // The sequence is the last owner after the detach, so the expiry check has to follow this.
    attached.clear();
    EXPECT_TRUE(watched.expired());
}

TEST(CppWaitSet, DestroyingTheWaitSetReleasesItsConditions) {
    std::weak_ptr<zuv::core::cond::Condition> watched;
    {
        WaitSet waitset;
        GuardCondition condition;
        watched = condition.delegate();
        waitset += condition;
        // Drops the test's reference while the set still exists, which separates the set's own
        // hold from that of the local variable.
        condition = dds::core::null;
        ASSERT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}

// Dispatching more triggered conditions than the inline storage holds, and
// a triggered condition without handler among them.
TEST(CppWaitSet, DispatchCallsEveryTriggeredHandlerAndSkipsConditionsWithout) {
    // The condition without a handler, added below, counts too, so 4, 33 and 34 conditions are
    // active: one round within 32 and two beyond it.
    for (int count : {3, 32, 33}) {
        WaitSet waitset;
        auto calls = std::make_shared<std::atomic<int>>(0);
        std::vector<GuardCondition> conditions;
        for (int i = 0; i < count; ++i) {
            conditions.push_back(countingCondition(calls));
            waitset += conditions.back();
        }
        GuardCondition without;
        without.trigger_value(true);
        waitset += without;
        waitset.dispatch(Duration::from_secs(1));
        EXPECT_EQ(calls->load(), count) << count << " triggered conditions";
        // Still triggered, since with no handler there was nothing to reset it.
        EXPECT_TRUE(without.trigger_value());
    }
}

TEST(CppWaitSet, DispatchOfUpToThirtyTwoConditionsAllocatesNothing) {
    for (int count : {3, 32}) {
        WaitSet waitset;
        auto calls = std::make_shared<std::atomic<int>>(0);
        std::vector<GuardCondition> conditions;
        for (int i = 0; i < count; ++i) {
            conditions.push_back(countingCondition(calls));
            waitset += conditions.back();
        }
        waitset.dispatch(Duration::from_secs(1));  // the first wait sizes what it reuses
        // The handlers reset their conditions in the first dispatch, so they need triggering
        // again. It is done before the allocation count is read, to keep the setters out of the
        // measurement.
        for (GuardCondition &condition : conditions) condition.trigger_value(true);
        const uint64_t before = qolvtest::allocationCount();
        waitset.dispatch(Duration::from_secs(1));
        EXPECT_EQ(qolvtest::allocationCount() - before, 0u) << count << " triggered conditions";
        // Shows that the measured dispatch did real work: with 32 conditions the two rounds make
        // 64 calls.
        EXPECT_EQ(calls->load(), 2 * count);
    }
}

TEST(CppWaitSet, HandlerExceptionReachesTheDispatchCaller) {
    WaitSet waitset;
    // The handler throws without resetting the trigger, which is why the last wait of this test
    // still finds the condition active.
    GuardCondition condition([] { throw std::runtime_error("handler failed"); });
    condition.trigger_value(true);
    waitset += condition;
    EXPECT_THROW(waitset.dispatch(Duration::from_secs(1)), std::runtime_error);
    // The wait has ended all the same: the wait set still works.
    condition.reset_handler();
    // A zero wait is enough, because the condition is still triggered; a wait left open by the
    // exception would make this call fail.
    EXPECT_EQ(waitset.wait(Duration::zero()).size(), 1u);
}

TEST(CppWaitSet, DispatchOfAConditionWorksOnlyWhenTriggered) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    GuardCondition condition = countingCondition(calls);
    // Dispatches on the condition itself, with no wait set involved; the trigger value alone
    // decides whether the handler runs.
    condition.dispatch();
    condition.dispatch();  // reset by the first call
    EXPECT_EQ(calls->load(), 1);
}

TEST(CppWaitSet, PropertyIsTheCWaitSetsOwn) {
    WaitSet waitset(zuv::core::cond::WaitSetProperty(4, Duration::from_millisecs(250)));
    EXPECT_EQ(waitset.property().max_event_count(), 4);
    EXPECT_EQ(waitset.property().max_event_delay(), Duration::from_millisecs(250));
    // A default property must overwrite both earlier values, bringing back a count of 1 and an
    // infinite delay.
    waitset.property(zuv::core::cond::WaitSetProperty());
    EXPECT_EQ(waitset.property().max_event_count(), 1);
    EXPECT_EQ(waitset.property().max_event_delay(), Duration::infinite());
    // An event count of 0 is refused when the property is applied to the set.
    EXPECT_THROW(waitset.property(zuv::core::cond::WaitSetProperty(0, Duration::zero())),
                 dds::core::InvalidArgumentError);
}

}  // namespace

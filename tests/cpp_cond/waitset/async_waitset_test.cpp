// The asynchronous wait set: its property values, its pool's thread events
// reaching the listener, handlers dispatched on the pool, the retain that
// keeps attached conditions alive until the pool detaches them, and the
// completion tokens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dds/core/cond/guard_condition.hpp"
#include "dds/core/exception.hpp"
#include "dds_c/dds_c_log.h"
#include "eventually.h"
#include "qolvcore/log.h"
#include "qolvcore/log_advanced.h"
#include "test_support.h"
#include "zuv/core/cond/async_waitset.hpp"

namespace {

using dds::core::Duration;
using dds::core::cond::GuardCondition;
using zuv::core::cond::AsyncWaitSet;
using zuv::core::cond::AsyncWaitSetCompletionToken;
using zuv::core::cond::AsyncWaitSetProperty;
using zuv::core::cond::WaitSetProperty;

// Thread events counted as they arrive on the pool's threads.
class CountingListener : public zuv::core::cond::AsyncWaitSetListener {
public:
    // Called on the pool's own threads while the test thread reads the counts, which is why the
    // counters are atomic and the callbacks do nothing but add one.
    void on_thread_spawned(uint64_t) override { ++spawned; }
    void on_thread_deleted(uint64_t) override { ++deleted; }
    void on_wait_timeout(uint64_t) override { ++timeouts; }

    std::atomic<int> spawned{0};
    std::atomic<int> deleted{0};
    std::atomic<int> timeouts{0};
};

// A guard condition whose handler resets it and counts its calls.
GuardCondition countingGuard(const std::shared_ptr<std::atomic<int>> &calls) {
    GuardCondition condition;
    // The handler is stored in the condition, so it captures a raw pointer: an owning one would
    // make the condition keep itself alive, and the weak pointer checks below would never see it
    // expire. The pointer stays valid for as long as the handler's own condition does.
    auto *guard = static_cast<zuv::core::cond::GuardCondition *>(condition.delegate().get());
    condition.handler([calls, guard] {
        // Reset comes before the count because tests trigger again as soon as they see the new
        // count. The other way round, the test could see 1 and set the trigger to true, and this
        // line would then clear it, losing the second dispatch.
        guard->trigger_value(false);
        calls->fetch_add(1);
    });
    return condition;
}

// A gate a handler waits at until the test opens it.
class Gate {
public:
    // Blocks without a time limit, so a pool thread that enters stays held until open() runs.
    // Waiting releases the mutex, which lets wait_entered() and open() in.
    void enter() {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Gives false if no handler arrived within 10 seconds. The predicate is tested before
    // sleeping, so an enter() that happened earlier is not missed.
    bool wait_entered() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing sets the flag back, so a handler entering after this passes straight through.
        // Both kinds of waiter share one condition variable with different predicates, hence
        // notify_all.
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

TEST(CppAsyncWaitSet, DefaultPropertyIsTheCDefault) {
    const AsyncWaitSetProperty &property = AsyncWaitSet::property_default();
    EXPECT_EQ(property.thread_name_prefix(), "");
    // The token test further down relies on this single thread: one held handler then stalls the
    // whole pool.
    EXPECT_EQ(property.thread_pool_size(), 1);
    EXPECT_EQ(property.level(), 1);
    EXPECT_EQ(property.wait_timeout(), Duration::infinite());
    EXPECT_EQ(property.waitset_property().max_event_count(), 1);
    EXPECT_EQ(property.thread_settings(), zuv::core::ThreadSettings());
    // Ties the default property to what a set built without any property really reports.
    EXPECT_EQ(AsyncWaitSet().property().thread_pool_size(), 1);
}

TEST(CppAsyncWaitSet, PropertyKeepsItsOwnCopies) {
    zuv::core::ThreadSettings settings;
    settings.cpu_list(zuv::core::vector<int32_t>(std::vector<int32_t>{0, 1}));
    // The arguments are the wait set property, wait timeout, level, thread name prefix, thread
    // settings and pool size. The two plain numbers are easy to swap: 4 is the level and the final
    // 3 the pool size.
    AsyncWaitSetProperty property(WaitSetProperty(2, Duration::from_millisecs(5)), Duration::from_secs(3), 4, "pool",
                                  settings, 3);
    // Changes the settings after they were handed over. A property that shared them would make the
    // copy report {7} instead of {0, 1}.
    settings.cpu_list(zuv::core::vector<int32_t>(std::vector<int32_t>{7}));
    AsyncWaitSetProperty copy(property);
    // Renamed after the copy was taken, so the copy must still say "pool".
    property.thread_name_prefix("other");

    EXPECT_EQ(copy.thread_settings().cpu_list(), zuv::core::vector<int32_t>(std::vector<int32_t>{0, 1}));
    EXPECT_EQ(copy.thread_name_prefix(), "pool");
    EXPECT_EQ(copy.thread_pool_size(), 3);
    EXPECT_EQ(copy.level(), 4);
    EXPECT_EQ(copy.wait_timeout(), Duration::from_secs(3));
    EXPECT_EQ(copy.waitset_property().max_event_count(), 2);
    EXPECT_EQ(copy.waitset_property().max_event_delay(), Duration::from_millisecs(5));
}

TEST(CppAsyncWaitSet, ListenerHearsEveryPoolThreadStartAndEnd) {
    // Declared before the set, and so destroyed after it: the set is given only a raw pointer and
    // may call the listener until its threads have ended.
    CountingListener listener;
    AsyncWaitSet aws(AsyncWaitSetProperty().thread_pool_size(2), &listener);
    aws.start();
    // Read without polling: start() must not return before both threads have reported, and stop()
    // below must likewise have delivered both ends.
    EXPECT_EQ(listener.spawned.load(), 2);
    aws.stop();
    EXPECT_EQ(listener.deleted.load(), 2);
}

TEST(CppAsyncWaitSet, ListenerHearsWaitTimeouts) {
    CountingListener listener;
    AsyncWaitSet aws(AsyncWaitSetProperty().wait_timeout(Duration::from_millisecs(10)), &listener);
    aws.start();
    // Asking for two timeouts shows that a pool thread goes back to waiting after the first. No
    // condition is attached, so nothing else can end the 10 ms waits.
    EXPECT_TRUE(qolvtest::eventually([&] { return listener.timeouts.load() >= 2; }));
    aws.stop();
}

TEST(CppAsyncWaitSet, GuardConditionIsDispatchedOnThePoolOncePerTrigger) {
    AsyncWaitSet aws;
    auto calls = std::make_shared<std::atomic<int>>(0);
    GuardCondition condition = countingGuard(calls);
    aws.attach_condition(condition);
    aws.start();
    for (int trigger = 1; trigger <= 3; ++trigger) {
        condition.trigger_value(true);
        // Waits for each call before triggering again. The trigger is a flag and not a counter, so
        // setting it twice before the handler ran would give a single dispatch.
        ASSERT_TRUE(qolvtest::eventually([&] { return calls->load() == trigger; })) << "trigger " << trigger;
    }
    // Leaves time for a surplus dispatch to show itself; read at once, the count would be 3 even
    // if a fourth call were on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls->load(), 3);
    aws.stop();
}

TEST(CppAsyncWaitSet, ThrowingHandlerIsLoggedAndTheNextTriggerStillDispatches) {
    qolvtest::LogCapture log;
    // Set before the pool's threads exist, restored after they end.
    const unsigned int instrumentation = DDSLog_g_instrumentationMask;
    const unsigned int submodules = DDSLog_g_submoduleMask;
    // Adds the exception bit and keeps those already set; without it the message counted at the
    // end might never be written.
    DDSLog_g_instrumentationMask |= ZUV_LOG_BIT_EXCEPTION;
    DDSLog_g_submoduleMask = 0xffffffffu;
    AsyncWaitSet aws;
    auto calls = std::make_shared<std::atomic<int>>(0);
    GuardCondition condition;
    auto *guard = static_cast<zuv::core::cond::GuardCondition *>(condition.delegate().get());
    condition.handler([calls, guard] {
        // Must come before the throw. Left triggered, the condition would be dispatched again by
        // itself, and the second call would prove nothing about the second trigger.
        guard->trigger_value(false);
        // fetch_add returns the value before adding, so only the first call sees 0 and throws. The
        // count is already 1 by then, so the wait below still succeeds.
        if (calls->fetch_add(1) == 0) throw std::runtime_error("first handler call fails");
    });
    aws.attach_condition(condition).start();
    condition.trigger_value(true);
    ASSERT_TRUE(qolvtest::eventually([&] { return calls->load() == 1; }));
    condition.trigger_value(true);
    EXPECT_TRUE(qolvtest::eventually([&] { return calls->load() == 2; }));
    aws.stop();
    // The masks are process-wide, so leaving them changed would alter what later tests log.
    DDSLog_g_instrumentationMask = instrumentation;
    DDSLog_g_submoduleMask = submodules;
    EXPECT_EQ(log.count("first handler call fails"), 1u);
    ZUVLog_clearLastErrors();
}

TEST(CppAsyncWaitSet, DroppedConditionKeepsDispatchingUntilDetached) {
    AsyncWaitSet aws;
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Watches the condition without keeping it alive, so it expires exactly when the last owner
    // lets go.
    std::weak_ptr<zuv::core::cond::Condition> watched;
    {
        GuardCondition condition = countingGuard(calls);
        watched = condition.delegate();
        aws.attach_condition(condition);
    }
    aws.start();
    // The test's own reference is gone, so the set's list is the way back to the condition. The
    // list owns what it holds.
    AsyncWaitSet::ConditionSeq attached = aws.conditions();
    ASSERT_EQ(attached.size(), 1u);
    for (int trigger = 1; trigger <= 2; ++trigger) {
        static_cast<zuv::core::cond::GuardCondition *>(attached[0].delegate().get())->trigger_value(true);
        ASSERT_TRUE(qolvtest::eventually([&] { return calls->load() == trigger; }));
    }
    aws.detach_condition(attached[0]);
    EXPECT_TRUE(aws.conditions().empty());
    // The list still holds a strong reference after the detach, so it must be emptied before the
    // expiry check.
    attached.clear();
    EXPECT_TRUE(watched.expired());
    aws.stop();
}

TEST(CppAsyncWaitSet, TokenWaitTimesOutWhileThePoolIsBusyThenReturns) {
    AsyncWaitSet aws;
    auto gate = std::make_shared<Gate>();
    GuardCondition condition;
    auto *guard = static_cast<zuv::core::cond::GuardCondition *>(condition.delegate().get());
    condition.handler([gate, guard] {
        guard->trigger_value(false);
        gate->enter();
    });
    aws.attach_condition(condition).start();
    condition.trigger_value(true);
    // Without this the pool might handle the detach before it is held in the handler, and the
    // first token wait would not time out.
    ASSERT_TRUE(gate->wait_entered());

    AsyncWaitSetCompletionToken token(aws);
    // With a token the call returns without waiting for the detach; completion is learnt through
    // the token alone.
    aws.detach_condition(condition, token);
    try {
        token.wait(Duration::from_millisecs(50));
        ADD_FAILURE() << "the detach ran while the only pool thread was held";
    } catch (const dds::core::TimeoutError &e) {
        EXPECT_STREQ(e.what(), "Timeout error: wait");
    }
    gate->open();
    // The same token is waited on again: a wait that timed out does not use it up.
    EXPECT_NO_THROW(token.wait(Duration::from_secs(2)));
    EXPECT_TRUE(aws.conditions().empty());
    aws.stop();
}

TEST(CppAsyncWaitSet, IgnoreTokensAreDistinctAndOwnNoCToken) {
    AsyncWaitSetCompletionToken first = AsyncWaitSetCompletionToken::Ignore();
    AsyncWaitSetCompletionToken second = AsyncWaitSetCompletionToken::Ignore();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->native(), DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE);
    // Returns even with no time allowed, since there is no completion to wait for, where a pending
    // token would time out.
    EXPECT_NO_THROW(first.wait(Duration::zero()));
    AsyncWaitSet aws;
    GuardCondition condition;
    aws.attach_condition(condition, second);
    EXPECT_EQ(aws.conditions().size(), 1u);
}

// Conditions the pool detaches, whether asked to or because the set goes
// away, are released, C condition included, with no listener installed.
TEST(CppAsyncWaitSet, DetachedConditionsAreReleasedWithoutAListener) {
    {
        // What lives on after the first use (the factory, the pool's globals).
        AsyncWaitSet warm_up;
        GuardCondition condition;
        warm_up.attach_condition(condition);
        // Goes through both attach and detach, so that one-time allocations on either path are
        // made before the heap is watched.
        warm_up.detach_condition(condition);
    }
    // Declared ahead of the weak pointers so that it outlives them: a weak pointer can keep a
    // shared control block allocated after the condition itself has gone.
    qolvtest::HeapCheck heap;
    std::weak_ptr<zuv::core::cond::Condition> detached;
    std::weak_ptr<zuv::core::cond::Condition> left_attached;
    {
        AsyncWaitSet aws;
        {
            GuardCondition first;
            GuardCondition second;
            detached = first.delegate();
            left_attached = second.delegate();
            // Not started: the set's requests, and the detach callback, run
            // on this thread, within the C calls.
            aws.attach_condition(first).attach_condition(second);
            aws.detach_condition(first);
        }
        EXPECT_TRUE(detached.expired());
        EXPECT_FALSE(left_attached.expired());
    }
    // Nobody detached the second condition, so here it is the set's destruction that must give
    // back the retain.
    EXPECT_TRUE(left_attached.expired());
}

TEST(CppAsyncWaitSet, AConditionAttachedTwiceIsRetainedOnceAndLetGoByOneDetach) {
    AsyncWaitSet aws;
    std::weak_ptr<zuv::core::cond::Condition> watched;
    {
        GuardCondition condition;
        watched = condition.delegate();
        // A second retain here would bring the count to 2, and the single detach below would leave
        // 1, pinning the condition.
        aws.attach_condition(condition).attach_condition(condition);
        EXPECT_EQ(condition->waitset_retain_count(), 1u);
        EXPECT_EQ(aws.conditions().size(), 1u);
        aws.detach_condition(condition);
        EXPECT_EQ(condition->waitset_retain_count(), 0u);
    }
    EXPECT_TRUE(watched.expired()) << "the condition was left pinned";
}

TEST(CppAsyncWaitSet, FailedAttachGivesTheRetainBack) {
    AsyncWaitSet aws;
    AsyncWaitSet other;
    // Bound to the other set, which is what makes the attach below fail.
    AsyncWaitSetCompletionToken foreign(other);
    std::weak_ptr<zuv::core::cond::Condition> watched;
    {
        GuardCondition condition;
        watched = condition.delegate();
        EXPECT_THROW(aws.attach_condition(condition, foreign), dds::core::PreconditionNotMetError);
        // Whatever the attach retained must be undone on the error path, or the condition would
        // outlive its last user with no set to detach it from.
        EXPECT_EQ(condition->waitset_retain_count(), 0u);
        EXPECT_TRUE(aws.conditions().empty());
    }
    EXPECT_TRUE(watched.expired()) << "the condition was left pinned";
}

}  // namespace

// The asynchronous wait set through its public interface: its property,
// pool threads and their names, dispatch of guard conditions (one thread
// at a time unless the handler unlocks its condition; another thread only
// when there is more to do), requests and the
// completion tokens that report them, conditions that cannot be deleted
// while listed, requests a handler makes, what a failed start leaves,
// deletion while a token is still out, statistics read while the pool
// starts and stops, and the pool's traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_async_waitset.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/async_waitset_impl.h"
#include "test_support.h"

// Set on a thread whose allocations that do not throw are to fail (see
// FailingFactory below).
thread_local bool t_refuseNothrowAllocations = false;

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    if (t_refuseNothrowAllocations) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using namespace std::chrono;

// What the listener and the handlers saw, safe to read from the test.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> spawned{0}, deleted{0}, timeouts{0}, attached{0}, detached{0};
    std::atomic<int> dispatches{0}, inside{0}, maxInside{0};
    std::set<DDS_UnsignedLongLong> poolThreads, dispatchThreads;

    void note(std::set<DDS_UnsignedLongLong> &into, DDS_UnsignedLongLong id) {
        std::lock_guard<std::mutex> lock(mutex);
        into.insert(id);
    }
    // Waits until pred holds (true) or five seconds pass (false).
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, seconds(5), pred);
    }
    void poke() {
        std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
    }
};

DDS_AsyncWaitSetListener listenerOf(Events *events) {
    DDS_AsyncWaitSetListener l = DDS_AsyncWaitSetListener_INITIALIZER;
    l.listener_data = events;
    l.on_thread_spawned = [](void *d, DDS_UnsignedLongLong id) {
        auto *e = static_cast<Events *>(d);
        e->note(e->poolThreads, id);
        ++e->spawned;
    };
    l.on_thread_deleted = [](void *d, DDS_UnsignedLongLong) { ++static_cast<Events *>(d)->deleted; };
    l.on_wait_timeout = [](void *d, DDS_UnsignedLongLong) {
        ++static_cast<Events *>(d)->timeouts;
        static_cast<Events *>(d)->poke();
    };
    l.on_condition_attached = [](void *d, DDS_Condition *) {
        ++static_cast<Events *>(d)->attached;
        static_cast<Events *>(d)->poke();
    };
    l.on_condition_detached = [](void *d, DDS_Condition *) { ++static_cast<Events *>(d)->detached; };
    return l;
}

// A guard condition whose handler counts dispatches and overlap, resets
// the guard and, when asked, first unlocks it and waits for a second
// thread to come in.
struct CountingGuard {
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    Events *events;
    DDS_AsyncWaitSet *aws = nullptr;
    bool unlockAndWait = false;
    bool waitForPartner = false;
    std::atomic<DDS_ReturnCode_t> secondUnlock{DDS_RETCODE_ERROR};

    explicit CountingGuard(Events *e) : events(e) {
        const DDS_ConditionHandler handler = {this, &CountingGuard::onTriggered};
        EXPECT_EQ(DDS_Condition_set_handler(guard, &handler), DDS_RETCODE_OK);
    }
    ~CountingGuard() { EXPECT_EQ(DDS_GuardCondition_delete(guard), DDS_RETCODE_OK); }

    static void onTriggered(void *data, DDS_Condition *condition) {
        auto *self = static_cast<CountingGuard *>(data);
        Events *e = self->events;
        e->note(e->dispatchThreads, ZUVOsapiThread_getCurrentThreadID());
        const int now = ++e->inside;
        int seen = e->maxInside.load();
        while (now > seen && !e->maxInside.compare_exchange_weak(seen, now)) {}
        if (self->unlockAndWait) {
            EXPECT_EQ(DDS_AsyncWaitSet_unlock_condition(self->aws, condition), DDS_RETCODE_OK);
            self->secondUnlock = DDS_AsyncWaitSet_unlock_condition(self->aws, condition);
            const auto until = steady_clock::now() + seconds(5);
            while (self->waitForPartner && e->maxInside.load() < 2 && steady_clock::now() < until) {
                std::this_thread::yield();
            }
        } else {
            std::this_thread::sleep_for(microseconds(200));
        }
        DDS_GuardCondition_set_trigger_value(condition, DDS_BOOLEAN_FALSE);
        --e->inside;
        ++e->dispatches;
        e->poke();
    }
};

DDS_AsyncWaitSetProperty_t poolProperty(DDS_UnsignedLong size, const char *prefix = nullptr) {
    DDS_AsyncWaitSetProperty_t p = DDS_AsyncWaitSetProperty_t_INITIALIZER;
    EXPECT_EQ(DDS_AsyncWaitSetProperty_t_initialize(&p), DDS_RETCODE_OK);
    p.thread_pool_size = size;
    if (prefix != nullptr) p.thread_name_prefix = DDS_String_dup(prefix);
    return p;
}

class AsyncWaitSetTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }

    DDS_AsyncWaitSet *make(DDS_UnsignedLong size, Events *events) {
        DDS_AsyncWaitSetProperty_t p = poolProperty(size);
        const DDS_AsyncWaitSetListener l = listenerOf(events);
        DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new_with_listener(&p, &l);
        DDS_AsyncWaitSetProperty_t_finalize(&p);
        return aws;
    }
};

TEST(AsyncWaitSetProperty, DefaultsCopyAndEquality) {
    DDS_AsyncWaitSetProperty_t p = poolProperty(1);
    EXPECT_EQ(p.thread_pool_size, 1u);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.waitset_property.max_event_count, 1);
    EXPECT_EQ(DDS_Duration_compare(&p.waitset_property.max_event_delay, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(DDS_Duration_compare(&p.wait_timeout, &DDS_DURATION_INFINITE), 0);
    EXPECT_EQ(p.thread_name_prefix, nullptr);
    EXPECT_EQ(p.thread_settings.priority, -9999999);
    EXPECT_EQ(p.thread_settings.stack_size, -1);

    DDS_AsyncWaitSetProperty_t q = poolProperty(1);
    q.thread_settings.priority = 5;
    q.thread_settings.stack_size = 1 << 20;
    EXPECT_TRUE(DDS_AsyncWaitSetProperty_is_equal(&p, &q));
    q.thread_name_prefix = DDS_String_dup("pool");
    EXPECT_FALSE(DDS_AsyncWaitSetProperty_is_equal(&p, &q));
    ASSERT_EQ(DDS_AsyncWaitSetProperty_t_copy(&p, &q), &p);
    EXPECT_STREQ(p.thread_name_prefix, "pool");
    EXPECT_NE(p.thread_name_prefix, q.thread_name_prefix);
    EXPECT_EQ(p.thread_settings.stack_size, 1 << 20);
    EXPECT_TRUE(DDS_AsyncWaitSetProperty_is_equal(&p, &q));
    DDS_AsyncWaitSetProperty_t_finalize(&p);
    DDS_AsyncWaitSetProperty_t_finalize(&q);
}

TEST(AsyncWaitSetThreadName, PrefixIndexAndSuffix) {
    struct Case {
        const char *prefix;
        DDS_Long index;
        const char *name;
    };
    const Case cases[] = {
        {nullptr, 0, "zVa00000AWs"},       {"", 3, "zVa00003AWs"}, {"pool", 12, "pool12AWs"}, {"ab##", 7, "ab07AWs"},
        {"longprefix", 1, "longpref1AWs"}, {"p#", 123, "p3AWs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char name[17];
        ASSERT_TRUE(DDS_AsyncWaitSet_create_thread_name(name, c.prefix, c.index));
        EXPECT_STREQ(name, c.name);
    }
}

TEST_F(AsyncWaitSetTest, PoolSizeZeroIsRefused) {
    qolvtest::LogCapture log;
    DDS_AsyncWaitSetProperty_t p = poolProperty(0);
    EXPECT_EQ(DDS_AsyncWaitSet_new(&p), nullptr);
    EXPECT_TRUE(log.contains("thread_pool_size"));
    DDS_AsyncWaitSetProperty_t_finalize(&p);
}

// A pool of four: a guard set a hundred times (each after its handler
// reset it) is dispatched a hundred times, on pool threads, one at a time.
TEST_F(AsyncWaitSetTest, PoolDispatchesOneAtATimeOnItsThreads) {
    Events events;
    DDS_AsyncWaitSet *aws = make(4, &events);
    ASSERT_NE(aws, nullptr);
    {
        CountingGuard guard(&events);
        ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
        EXPECT_EQ(events.spawned.load(), 4);
        EXPECT_TRUE(DDS_AsyncWaitSet_is_started(aws));

        DDS_AsyncWaitSetThreadPoolStats stats;
        DDS_AsyncWaitSetThreadPoolStats_initialize(&stats);
        DDS_AsyncWaitSet_get_thread_pool_statsI(aws, &stats);
        ASSERT_EQ(stats.thread_cpu_info.length, 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(events.poolThreads.count(stats.thread_cpu_info.element[i].threadId), 1u);

        for (int i = 1; i <= 100; ++i) {
            ASSERT_EQ(DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
            ASSERT_TRUE(events.waitFor([&] { return events.dispatches.load() == i; })) << "dispatch " << i;
        }
        EXPECT_EQ(events.maxInside.load(), 1);
        for (DDS_UnsignedLongLong id : events.dispatchThreads) EXPECT_EQ(events.poolThreads.count(id), 1u);

        ASSERT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
        EXPECT_EQ(events.deleted.load(), 4);
        EXPECT_FALSE(DDS_AsyncWaitSet_is_started(aws));
        DDS_AsyncWaitSet_get_thread_pool_statsI(aws, &stats);
        EXPECT_EQ(stats.thread_cpu_info.length, 0u);
        DDS_AsyncWaitSetThreadPoolStats_finalize(&stats);

        // Stopped: a trigger reaches nobody.
        DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
        std::this_thread::sleep_for(milliseconds(50));
        EXPECT_EQ(events.dispatches.load(), 100);
        ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
    }
    EXPECT_EQ(events.detached.load(), 1);
}

// A handler that unlocks its condition lets another pool thread dispatch
// it while it still runs.
TEST_F(AsyncWaitSetTest, UnlockedConditionIsDispatchedConcurrently) {
    for (DDS_UnsignedLong size : {1u, 3u}) {
        SCOPED_TRACE(size);
        Events events;
        DDS_AsyncWaitSet *aws = make(size, &events);
        ASSERT_NE(aws, nullptr);
        {
            CountingGuard guard(&events);
            guard.aws = aws;
            guard.unlockAndWait = true;
            guard.waitForPartner = size > 1;
            ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
            ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
            DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
            ASSERT_TRUE(events.waitFor([&] { return events.dispatches.load() >= 1 && events.inside.load() == 0; }));
            // A single thread cannot overlap with itself: its unlock has no effect.
            if (size == 1) {
                EXPECT_EQ(events.maxInside.load(), 1);
            } else {
                EXPECT_GE(events.maxInside.load(), 2);
            }
            EXPECT_EQ(guard.secondUnlock.load(), DDS_RETCODE_OK);
            ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
        }
    }
}

// A guard whose handler notes the thread it runs on, in order, resets the
// guard and takes a millisecond (long enough for another thread to take
// the lead meanwhile, were it woken).
struct ThreadNotingGuard {
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    std::mutex mutex;
    std::vector<DDS_UnsignedLongLong> threads;

    ThreadNotingGuard() {
        const DDS_ConditionHandler handler = {this, [](void *data, DDS_Condition *condition) {
                                                  auto *self = static_cast<ThreadNotingGuard *>(data);
                                                  DDS_GuardCondition_set_trigger_value(condition, DDS_BOOLEAN_FALSE);
                                                  std::this_thread::sleep_for(milliseconds(1));
                                                  std::lock_guard<std::mutex> lock(self->mutex);
                                                  self->threads.push_back(ZUVOsapiThread_getCurrentThreadID());
                                              }};
        EXPECT_EQ(DDS_Condition_set_handler(guard, &handler), DDS_RETCODE_OK);
    }
    ~ThreadNotingGuard() { EXPECT_EQ(DDS_GuardCondition_delete(guard), DDS_RETCODE_OK); }
    size_t dispatches() {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.size();
    }
    // How often a dispatch ran on another thread than the one before it,
    // from dispatch first on.
    int threadChangesFrom(size_t first) {
        std::lock_guard<std::mutex> lock(mutex);
        int changes = 0;
        for (size_t i = first + 1; i < threads.size(); ++i) changes += threads[i] != threads[i - 1] ? 1 : 0;
        return changes;
    }
};

// With nothing else to do, the thread that dispatches an event leads the
// pool again afterwards: one event at a time wakes no other thread, so the
// dispatches stay on one thread (a spurious wake-up may move them once).
TEST_F(AsyncWaitSetTest, OneEventAtATimeIsServedWithoutWakingAnotherThread) {
    Events events;
    DDS_AsyncWaitSet *aws = make(4, &events);
    ASSERT_NE(aws, nullptr);
    ThreadNotingGuard guard;
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    const size_t warmUp = 10;
    const size_t rounds = 100;
    for (size_t i = 1; i <= warmUp + rounds; ++i) {
        ASSERT_EQ(DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
        const auto until = steady_clock::now() + seconds(5);
        while (guard.dispatches() < i && steady_clock::now() < until) std::this_thread::yield();
        ASSERT_EQ(guard.dispatches(), i) << "dispatch " << i;
    }
    EXPECT_LE(guard.threadChangesFrom(warmUp), 2);
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

// Two guards whose handlers each wait (five seconds at most) until both
// are inside: the second guard triggers while the first is dispatched,
// and another pool thread must dispatch it meanwhile, whether it was
// triggered with the first, by the test thread during the first's
// dispatch, or by the first's handler.
TEST_F(AsyncWaitSetTest, AConditionTriggeredDuringADispatchIsDispatchedMeanwhile) {
    enum class Second { WithTheFirst, DuringTheDispatch, ByTheFirstHandler };
    struct Case {
        const char *name;
        Second second;
    };
    const Case cases[] = {
        {"triggered with the first", Second::WithTheFirst},
        {"triggered by the test thread during the first dispatch", Second::DuringTheDispatch},
        {"triggered by the first handler", Second::ByTheFirstHandler},
    };
    struct Pair {
        DDS_GuardCondition *first = DDS_GuardCondition_new();
        DDS_GuardCondition *second = DDS_GuardCondition_new();
        bool triggerSecond = false;
        std::atomic<int> inside{0}, met{0}, done{0};

        static void meet(void *data, DDS_Condition *condition) {
            auto *self = static_cast<Pair *>(data);
            DDS_GuardCondition_set_trigger_value(condition, DDS_BOOLEAN_FALSE);
            ++self->inside;
            if (self->triggerSecond && condition == self->first) {
                DDS_GuardCondition_set_trigger_value(self->second, DDS_BOOLEAN_TRUE);
            }
            const auto until = steady_clock::now() + seconds(5);
            while (self->inside.load() < 2 && steady_clock::now() < until) std::this_thread::yield();
            if (self->inside.load() >= 2) ++self->met;
            ++self->done;
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Events events;
        DDS_AsyncWaitSet *aws = make(2, &events);
        ASSERT_NE(aws, nullptr);
        Pair pair;
        pair.triggerSecond = c.second == Second::ByTheFirstHandler;
        const DDS_ConditionHandler handler = {&pair, &Pair::meet};
        for (DDS_GuardCondition *guard : {pair.first, pair.second}) {
            ASSERT_EQ(DDS_Condition_set_handler(guard, &handler), DDS_RETCODE_OK);
            ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard), DDS_RETCODE_OK);
        }
        ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
        if (c.second == Second::WithTheFirst) DDS_GuardCondition_set_trigger_value(pair.second, DDS_BOOLEAN_TRUE);
        DDS_GuardCondition_set_trigger_value(pair.first, DDS_BOOLEAN_TRUE);
        if (c.second == Second::DuringTheDispatch) {
            const auto until = steady_clock::now() + seconds(5);
            while (pair.inside.load() < 1 && steady_clock::now() < until) std::this_thread::yield();
            DDS_GuardCondition_set_trigger_value(pair.second, DDS_BOOLEAN_TRUE);
        }
        const auto until = steady_clock::now() + seconds(12);
        while (pair.done.load() < 2 && steady_clock::now() < until) std::this_thread::yield();
        EXPECT_EQ(pair.done.load(), 2);
        EXPECT_EQ(pair.met.load(), 2);
        ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_GuardCondition_delete(pair.first), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_GuardCondition_delete(pair.second), DDS_RETCODE_OK);
    }
}

TEST_F(AsyncWaitSetTest, AttachAndDetachAreIdempotent) {
    Events events;
    DDS_AsyncWaitSet *aws = make(2, &events);
    ASSERT_NE(aws, nullptr);
    CountingGuard guard(&events);
    DDS_GuardCondition *other = DDS_GuardCondition_new();
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
    EXPECT_EQ(events.attached.load(), 1);
    EXPECT_EQ(DDS_AsyncWaitSet_detach_condition(aws, other), DDS_RETCODE_OK);
    EXPECT_EQ(events.detached.load(), 0);

    DDS_ConditionSeq conditions = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_AsyncWaitSet_get_conditions(aws, &conditions), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ConditionSeq_get_length(&conditions), 1);
    EXPECT_EQ(DDS_ConditionSeq_get(&conditions, 0), guard.guard);
    EXPECT_TRUE(DDS_AsyncWaitSet_isHandlerAttached(aws, guard.guard));
    EXPECT_FALSE(DDS_AsyncWaitSet_isHandlerAttached(aws, other));
    DDS_AsyncWaitSet_start_condition_iteratorI(aws);
    EXPECT_EQ(DDS_AsyncWaitSet_get_next_conditionI(aws), guard.guard);
    EXPECT_EQ(DDS_AsyncWaitSet_get_next_conditionI(aws), nullptr);

    DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
    ASSERT_TRUE(events.waitFor([&] { return events.dispatches.load() == 1; }));
    ASSERT_EQ(DDS_AsyncWaitSet_detach_condition(aws, guard.guard), DDS_RETCODE_OK);
    EXPECT_EQ(events.detached.load(), 1);
    // Once detached it is never dispatched again.
    DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(events.dispatches.load(), 1);
    ASSERT_EQ(DDS_AsyncWaitSet_get_conditions(aws, &conditions), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&conditions), 0);
    DDS_ConditionSeq_finalize(&conditions);
    EXPECT_EQ(DDS_GuardCondition_delete(other), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

TEST_F(AsyncWaitSetTest, StateRequestsFollowTheLifecycle) {
    Events events;
    DDS_AsyncWaitSet *aws = make(2, &events);
    ASSERT_NE(aws, nullptr);
    CountingGuard guard(&events);
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_AsyncWaitSet_suspend_with_completion_token(aws, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE),
                  DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_EQ(DDS_AsyncWaitSet_resume_with_completion_token(aws, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE),
                  DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_EQ(DDS_AsyncWaitSet_unlock_condition(aws, guard.guard), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_EQ(DDS_AsyncWaitSet_stop_with_completion_token(aws, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE),
                  DDS_RETCODE_BAD_PARAMETER);
    }
    // Stop before start succeeds at once; start twice is only a warning.
    EXPECT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    EXPECT_EQ(events.spawned.load(), 2);

    // Suspended, then stopped: nothing is dispatched until the next start.
    DDS_AsyncWaitSetCompletionToken *token = DDS_AsyncWaitSet_create_completion_token(aws);
    ASSERT_NE(token, nullptr);
    ASSERT_EQ(DDS_AsyncWaitSet_suspend_with_completion_token(aws, token), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_AsyncWaitSetCompletionToken_wait(token, &DDS_DURATION_INFINITE), DDS_RETCODE_OK);
    DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(events.dispatches.load(), 0);
    ASSERT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    EXPECT_TRUE(events.waitFor([&] { return events.dispatches.load() == 1; }));
    EXPECT_EQ(DDS_AsyncWaitSet_delete_completion_token(aws, token), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

TEST_F(AsyncWaitSetTest, WaitTimeoutIsReportedAndTheThreadWaitsAgain) {
    Events events;
    DDS_AsyncWaitSetProperty_t p = poolProperty(1);
    p.wait_timeout = DDS_Duration_t{0, 20000000};
    const DDS_AsyncWaitSetListener l = listenerOf(&events);
    DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new_with_listener(&p, &l);
    DDS_AsyncWaitSetProperty_t_finalize(&p);
    ASSERT_NE(aws, nullptr);
    CountingGuard guard(&events);
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    EXPECT_TRUE(events.waitFor([&] { return events.timeouts.load() >= 2; }));
    DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
    EXPECT_TRUE(events.waitFor([&] { return events.dispatches.load() == 1; }));
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

// On a wait set that is not started requests run on the caller: a token's
// request has executed when the call returns; the token must be waited
// for before it is used again, and keeps the wait set from being deleted.
TEST_F(AsyncWaitSetTest, CompletionTokenStates) {
    Events events;
    DDS_AsyncWaitSet *aws = make(3, &events);
    ASSERT_NE(aws, nullptr);
    for (DDS_AsyncWaitSetCompletionToken *constant :
         {DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT}) {
        EXPECT_EQ(DDS_AsyncWaitSetCompletionToken_wait(constant, &DDS_DURATION_ZERO), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_AsyncWaitSet_delete_completion_token(aws, constant), DDS_RETCODE_OK);
    }
    DDS_AsyncWaitSetCompletionToken *token = DDS_AsyncWaitSet_create_completion_token(aws);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(DDS_AsyncWaitSetCompletionToken_wait(token, &DDS_DURATION_ZERO), DDS_RETCODE_OK);

    CountingGuard guard(&events);
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition_with_completion_token(aws, guard.guard, token), DDS_RETCODE_OK);
    EXPECT_EQ(events.attached.load(), 1);
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_AsyncWaitSet_detach_condition_with_completion_token(aws, guard.guard, token),
                  DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("invalid completion token state"));
        EXPECT_EQ(events.detached.load(), 0);
        EXPECT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_PRECONDITION_NOT_MET);
    }
    EXPECT_EQ(DDS_AsyncWaitSetCompletionToken_wait(token, &DDS_DURATION_INFINITE), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_AsyncWaitSetCompletionToken_wait(token, &DDS_DURATION_ZERO), DDS_RETCODE_OK);
    // The wait set is intact: its pool still starts and dispatches.
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
    EXPECT_TRUE(events.waitFor([&] { return events.dispatches.load() == 1; }));
    EXPECT_EQ(DDS_AsyncWaitSet_delete_completion_token(aws, token), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

// A handler may queue a request on its own wait set but not wait for it.
// The plain forms, which would wait, are refused before anything is
// queued, so a refused call changes nothing; with the ignore token the
// request is queued and carried out once the handler returns.
TEST_F(AsyncWaitSetTest, HandlerCannotWaitForItsOwnRequest) {
    enum class Request { AttachOther, DetachItself };
    struct Case {
        const char *name;
        Request request;
        DDS_AsyncWaitSetCompletionToken *token;
        DDS_ReturnCode_t result;
        bool changed;
    };
    const Case cases[] = {
        {"plain attach of another condition", Request::AttachOther,
         DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT, DDS_RETCODE_PRECONDITION_NOT_MET, false},
        {"plain detach of its own condition", Request::DetachItself,
         DDS_ASYNC_WAITSET_COMPLETION_TOKEN_USE_IMPLICIT_AND_WAIT, DDS_RETCODE_PRECONDITION_NOT_MET, false},
        {"attach of another condition, not waited for", Request::AttachOther, DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE,
         DDS_RETCODE_OK, true},
        {"detach of its own condition, not waited for", Request::DetachItself,
         DDS_ASYNC_WAITSET_COMPLETION_TOKEN_IGNORE, DDS_RETCODE_OK, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Events events;
        DDS_AsyncWaitSet *aws = make(2, &events);
        ASSERT_NE(aws, nullptr);
        struct Context {
            const Case *c;
            DDS_AsyncWaitSet *aws;
            DDS_GuardCondition *other;
            std::atomic<DDS_ReturnCode_t> result{DDS_RETCODE_ERROR};
            std::atomic<int> calls{0};
        } context{&c, aws, DDS_GuardCondition_new()};
        DDS_GuardCondition *trigger = DDS_GuardCondition_new();
        const DDS_ConditionHandler handler = {
            &context, [](void *data, DDS_Condition *condition) {
                auto *x = static_cast<Context *>(data);
                DDS_GuardCondition_set_trigger_value(condition, DDS_BOOLEAN_FALSE);
                if (x->calls++ > 0) return;
                x->result =
                    x->c->request == Request::AttachOther
                        ? DDS_AsyncWaitSet_attach_condition_with_completion_token(x->aws, x->other, x->c->token)
                        : DDS_AsyncWaitSet_detach_condition_with_completion_token(x->aws, condition, x->c->token);
            }};
        ASSERT_EQ(DDS_Condition_set_handler(trigger, &handler), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, trigger), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
        {
            qolvtest::LogCapture log;
            DDS_GuardCondition_set_trigger_value(trigger, DDS_BOOLEAN_TRUE);
            const auto until = steady_clock::now() + seconds(5);
            while (context.result.load() == DDS_RETCODE_ERROR && steady_clock::now() < until) {
                std::this_thread::sleep_for(milliseconds(1));
            }
            EXPECT_EQ(context.result.load(), c.result);
            EXPECT_EQ(log.contains("waiting for request processed is not allowed within the same thread"),
                      c.result != DDS_RETCODE_OK);
        }
        // A plain request from outside the pool is carried out after the
        // handler's, so whatever the handler queued is done by then.
        DDS_GuardCondition *probe = DDS_GuardCondition_new();
        ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, probe), DDS_RETCODE_OK);
        const bool otherListed = DDS_AsyncWaitSet_isHandlerAttached(aws, context.other);
        const bool triggerListed = DDS_AsyncWaitSet_isHandlerAttached(aws, trigger);
        if (c.request == Request::AttachOther) {
            EXPECT_EQ(otherListed, c.changed);
            EXPECT_TRUE(triggerListed);
        } else {
            EXPECT_EQ(triggerListed, !c.changed);
            // Still attached, the condition is dispatched again.
            DDS_GuardCondition_set_trigger_value(trigger, DDS_BOOLEAN_TRUE);
            const auto until = steady_clock::now() + seconds(5);
            while (!c.changed && context.calls.load() < 2 && steady_clock::now() < until) {
                std::this_thread::sleep_for(milliseconds(1));
            }
            if (!c.changed) {
                EXPECT_EQ(context.calls.load(), 2);
            }
        }
        EXPECT_EQ(events.attached.load(), c.request == Request::AttachOther && c.changed ? 3 : 2);
        EXPECT_EQ(events.detached.load(), c.request == Request::DetachItself && c.changed ? 1 : 0);
        ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_GuardCondition_delete(trigger), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_GuardCondition_delete(context.other), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_GuardCondition_delete(probe), DDS_RETCODE_OK);
    }
}

// A condition listed by an asynchronous wait set may be in the hands of a
// pool thread at any time, so it cannot be deleted until it is detached;
// then it can.  Each round leaves it triggered, so the pool dispatches it
// over and over while the deletion is refused, on pools of one, two and four threads, for guard and counting
// conditions alike.
TEST_F(AsyncWaitSetTest, AnAttachedConditionIsDeletedOnlyOnceDetached) {
    struct Kind {
        const char *name;
        DDS_Condition *(*make)();
        void (*trigger)(DDS_Condition *);
        DDS_ReturnCode_t (*remove)(DDS_Condition *);
    };
    const Kind kinds[] = {
        {"guard", [] { return DDS_GuardCondition_new(); },
         [](DDS_Condition *c) { DDS_GuardCondition_set_trigger_value(c, DDS_BOOLEAN_TRUE); },
         [](DDS_Condition *c) { return DDS_GuardCondition_delete(c); }},
        {"counting", [] { return DDS_CountingCondition_as_condition(DDS_CountingCondition_new()); },
         [](DDS_Condition *c) { DDS_CountingCondition_increment(reinterpret_cast<DDS_CountingCondition *>(c), 1); },
         [](DDS_Condition *c) { return DDS_CountingCondition_delete(reinterpret_cast<DDS_CountingCondition *>(c)); }},
    };
    for (DDS_UnsignedLong size : {1u, 2u, 4u}) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " on a pool of " + std::to_string(size));
            Events events;
            DDS_AsyncWaitSet *aws = make(size, &events);
            ASSERT_NE(aws, nullptr);
            ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
            for (int round = 0; round < 200; ++round) {
                DDS_Condition *condition = kind.make();
                ASSERT_NE(condition, nullptr);
                ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, condition), DDS_RETCODE_OK);
                kind.trigger(condition);
                {
                    qolvtest::LogCapture log;
                    ASSERT_EQ(kind.remove(condition), DDS_RETCODE_PRECONDITION_NOT_MET) << "round " << round;
                    EXPECT_TRUE(log.contains("condition attached to an asynchronous wait set"));
                }
                ASSERT_EQ(DDS_AsyncWaitSet_detach_condition(aws, condition), DDS_RETCODE_OK);
                ASSERT_EQ(kind.remove(condition), DDS_RETCODE_OK) << "round " << round;
            }
            ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
            EXPECT_EQ(events.attached.load(), 200);
            EXPECT_EQ(events.detached.load(), 200);
        }
    }
}

// A thread factory that refuses the n-th thread it is asked for, or
// starts it so that it cannot make its workers: its routine runs with
// allocations that do not throw failing, as they would when memory runs
// out.
struct FailingFactory {
    DDS_ThreadFactory real;
    std::atomic<int> refuseAt{0};
    std::atomic<int> crippleAt{0};
    std::atomic<int> asked{0};
    struct Launch {
        void *(*routine)(void *);
        void *param;
        bool crippled;
    };
    std::vector<std::unique_ptr<Launch>> launches;

    static void *run(void *data) {
        auto *launch = static_cast<Launch *>(data);
        t_refuseNothrowAllocations = launch->crippled;
        void *result = launch->routine(launch->param);
        t_refuseNothrowAllocations = false;
        return result;
    }
    static DDS_Thread *create(void *data, const char *name, const DDS_ThreadSettings_t *settings,
                              void *(*routine)(void *), void *param) {
        auto *self = static_cast<FailingFactory *>(data);
        const int n = ++self->asked;
        if (n == self->refuseAt) return nullptr;
        self->launches.push_back(std::make_unique<Launch>(Launch{routine, param, n == self->crippleAt}));
        return self->real.create_thread(self->real.factory_data, name, settings, &FailingFactory::run,
                                        self->launches.back().get());
    }
    static void destroy(void *data, DDS_Thread *thread) {
        auto *self = static_cast<FailingFactory *>(data);
        self->real.delete_thread(self->real.factory_data, thread);
    }
};

// A start that cannot create one of its threads, or whose thread cannot
// make its workers, fails, leaves no thread behind and can be tried
// again.
// Starts racing each other start the pool once: every caller is told the
// wait set runs, its threads are the pool's size, and a stop ends them.
TEST_F(AsyncWaitSetTest, ConcurrentStartsStartThePoolOnce) {
    Events events;
    DDS_AsyncWaitSet *aws = make(2, &events);
    ASSERT_NE(aws, nullptr);
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> started{0};
        std::vector<std::thread> starters;
        for (int i = 0; i < 4; ++i) {
            starters.emplace_back([&] {
                if (DDS_AsyncWaitSet_start(aws) == DDS_RETCODE_OK) ++started;
            });
        }
        for (std::thread &t : starters) t.join();
        EXPECT_EQ(started.load(), 4);
        EXPECT_TRUE(DDS_AsyncWaitSet_is_started(aws));
        EXPECT_EQ(events.spawned.load(), 2 * round);
        ASSERT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
    }
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

TEST_F(AsyncWaitSetTest, FailedStartReclaimsItsThreadsAndCanStartAgain) {
    struct Case {
        const char *name;
        int refuseAt;
        int crippleAt;
        const char *logged;
    };
    const Case cases[] = {
        {"the third thread cannot be created", 3, 0, "processing thread"},
        {"the third thread cannot make its workers", 0, 3, "workers of processing thread"},
        {"the first thread cannot make its workers", 0, 1, "workers of processing thread"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FailingFactory failing;
        failing.real =
            DDS_DomainParticipantFactory_get_default_thread_factory(DDS_DomainParticipantFactory_get_instance());
        failing.refuseAt = c.refuseAt;
        failing.crippleAt = c.crippleAt;
        const DDS_ThreadFactory factory = {&failing, FailingFactory::create, FailingFactory::destroy};
        Events events;
        DDS_AsyncWaitSetProperty_t p = poolProperty(4);
        const DDS_AsyncWaitSetListener l = listenerOf(&events);
        DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new_with_thread_factory(&p, &l, &factory);
        DDS_AsyncWaitSetProperty_t_finalize(&p);
        ASSERT_NE(aws, nullptr);
        {
            qolvtest::LogCapture log;
            EXPECT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_ERROR);
            EXPECT_TRUE(log.contains(c.logged));
        }
        EXPECT_FALSE(DDS_AsyncWaitSet_is_started(aws));
        EXPECT_EQ(events.spawned.load(), 0);

        CountingGuard guard(&events);
        ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
        EXPECT_EQ(events.spawned.load(), 4);
        DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
        EXPECT_TRUE(events.waitFor([&] { return events.dispatches.load() == 1; }));
        ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
        EXPECT_EQ(events.deleted.load(), 4);
    }
}

// A request that holds the pool thread of its last run until the test
// opens it (or five seconds pass).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    static DDS_Long execute(void *data, DDS_AWSTaskInfo *task) {
        auto *gate = static_cast<Gate *>(data);
        if (DDS_AWSTaskInfo_isLastRun(task)) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            gate->changed.wait_for(lock, seconds(5), [&] { return gate->open; });
        }
        DDS_AWSTaskInfo_setResult(task, DDS_RETCODE_OK);
        return 0;
    }
    bool waitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, seconds(5), [&] { return entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// A borrowed token whose waiter gave up stays lent until its request
// completes and brings it back to the pool: until then the wait set
// refuses deletion (and does not wait for the request); afterwards it is
// deleted with the token.
TEST_F(AsyncWaitSetTest, ATokenComingBackFromAPendingRequestKeepsTheWaitSetUntilItIsBack) {
    Events events;
    DDS_AsyncWaitSet *aws = make(2, &events);
    ASSERT_NE(aws, nullptr);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    Gate gate;
    const DDS_AsyncWaitSetTask task = {&gate, &Gate::execute};
    DDS_AsyncWaitSetCompletionToken *token = DDS_AsyncWaitSet_loanCompletionToken(aws);
    ASSERT_NE(token, nullptr);
    ASSERT_EQ(DDS_AsyncWaitSet_submit_task(aws, &task, nullptr, token), DDS_RETCODE_OK);
    ASSERT_TRUE(gate.waitEntered());
    // What a plain request does when its wait fails.
    DDS_AsyncWaitSet_releaseBorrowedTokenI(aws, token, "test");
    {
        qolvtest::LogCapture log;
        ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_TRUE(log.contains("AsyncWaitSet. There are alive completion tokens created from this object."));
    }
    EXPECT_TRUE(DDS_AsyncWaitSet_is_started(aws));
    gate.release();
    // The stop is carried out after the request, which brings the token back.
    ASSERT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

// The pool statistics read the thread records while another thread
// starts and stops the pool: they see a stopped pool (no entry) or a
// started one (an entry per thread), never a record being made or taken
// apart.
TEST_F(AsyncWaitSetTest, PoolStatisticsAreReadWhileThePoolStartsAndStops) {
    Events events;
    DDS_AsyncWaitSet *aws = make(2, &events);
    ASSERT_NE(aws, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, badLengths{0};
    std::thread reader([&] {
        DDS_AsyncWaitSetThreadPoolStats stats;
        DDS_AsyncWaitSetThreadPoolStats_initialize(&stats);
        while (!done.load()) {
            DDS_AsyncWaitSet_get_thread_pool_statsI(aws, &stats);
            const uint32_t length = stats.thread_cpu_info.length;
            if (length != 0 && length != 2) ++badLengths;
            ++reads;
        }
        DDS_AsyncWaitSetThreadPoolStats_finalize(&stats);
    });
    for (int round = 0; round < 30; ++round) {
        ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(badLengths.load(), 0);
    EXPECT_EQ(events.spawned.load(), 60);
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

// The pool's traces read as written: each request names the calling
// thread, and each dispatch of a pool of several threads its position.
TEST_F(AsyncWaitSetTest, TracesNameTheCallerAndTheDispatchedPosition) {
    struct TracesOn {
        const unsigned int levels = DDSLog_g_instrumentationMask;
        const unsigned int submodules = DDSLog_g_submoduleMask;
        TracesOn() {
            DDSLog_g_instrumentationMask = levels | DDS_LOG_LEVEL_LOCAL | 0x40u;
            DDSLog_g_submoduleMask = 0xffffffffu;
        }
        ~TracesOn() {
            DDSLog_g_instrumentationMask = levels;
            DDSLog_g_submoduleMask = submodules;
        }
    } tracesOn;
    Events events;
    DDS_AsyncWaitSet *aws = make(2, &events);
    ASSERT_NE(aws, nullptr);
    CountingGuard guard(&events);
    {
        qolvtest::LogCapture log;
        ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, guard.guard), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
        DDS_GuardCondition_set_trigger_value(guard.guard, DDS_BOOLEAN_TRUE);
        EXPECT_TRUE(events.waitFor([&] { return events.dispatches.load() == 1; }));
        const std::string caller =
            "[AWS|" + std::to_string(static_cast<unsigned long long>(ZUVOsapiThread_getCurrentThreadID())) + "]: ";
        size_t attachTraces = 0, dispatchTraces = 0;
        for (const qolvtest::LoggedMessage &m : log.messages()) {
            attachTraces += m.text == caller + "sending attach condition request\n";
            dispatchTraces += m.text == "notifying condition handler at index 0\n";
        }
        EXPECT_EQ(attachTraces, 1u);
        EXPECT_EQ(dispatchTraces, 1u);
        ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
    }
}

}  // namespace

// The active database's thread: its hooks, timers, shutdown notifications
// and database of exclusive areas.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "qolvcore/event.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_worker.h"

namespace {

// Filled in by the hooks on the database's thread and read by the test. The counters are atomic;
// workerName is a plain string, so it is read only after the semaphore given at shutdown has been
// taken.
struct Hooks {
    std::atomic<int> started{0};
    std::atomic<int> wakeups{0};
    std::atomic<int> shutdowns{0};
    std::atomic<uint64_t> startedThread{0};
    std::atomic<uint64_t> shutdownThread{0};
    std::string workerName;
    ZUVOsapiSemaphore *done = nullptr;
};

// Stores the name and thread id before raising the counter, so whoever sees started at 1 finds
// both in place.
void onStarted(void *data, REDAWorker *worker) {
    auto *h = static_cast<Hooks *>(data);
    h->workerName = REDAWorker_getName(worker);
    h->startedThread = ZUVOsapiThread_getCurrentThreadID();
    h->started++;
}
void onWakeup(void *data, const ZUVNtpTime *, REDAWorker *) { static_cast<Hooks *>(data)->wakeups++; }
// Gives the semaphore last, so a test that returns from waitDone sees the thread id and the count
// already written.
void onShutdown(void *data, REDAWorker *) {
    auto *h = static_cast<Hooks *>(data);
    h->shutdownThread = ZUVOsapiThread_getCurrentThreadID();
    h->shutdowns++;
    (void)ZUVOsapiSemaphore_give(h->done);
}

// Splits seconds into whole seconds and a fraction in units of 2^-32 s: 0.001 becomes sec 0 and
// frac 4294967, the rest being cut off. The value must not be negative, as the fraction is cast to
// an unsigned type.
ZUVNtpTime seconds(double s) {
    ZUVNtpTime t{static_cast<int64_t>(s), 0};
    t.frac = static_cast<uint32_t>((s - static_cast<double>(t.sec)) * 4294967296.0);
    return t;
}

class ActiveDatabaseTest : public ::testing::Test {
protected:
    // Prepares all that the database is built from but does not create it; each test calls start
    // for that.
    void SetUp() override {
        factory = REDAWorkerFactory_new("db-test", nullptr);
        worker = REDAWorkerFactory_createWorker(factory, "main");
        area = REDAWorkerFactory_createExclusiveAreaEx(factory, 50, "DP_DB_EA");
        timer = ZUVEventSmartTimer_new(nullptr);
        hooks.done = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, nullptr);
        // Each hook is followed by the pointer it is called with, the same Hooks object for all
        // three.
        listener = {onShutdown, &hooks, onStarted, &hooks, onWakeup, &hooks};
        std::strcpy(property.name, "ab#12");
    }
    // The database goes first, since its thread works with the timer, the area, the factory and
    // the semaphore freed after it.
    void TearDown() override {
        (void)ZUVEventActiveDatabase_delete(db, worker);
        ZUVEventSmartTimer_delete(timer);
        ZUVOsapiSemaphore_delete(hooks.done);
        REDAWorkerFactory_destroyExclusiveArea(factory, area);
        REDAWorkerFactory_delete(factory);
    }
    void start() {
        db = ZUVEventActiveDatabase_new(factory, area, timer, &listener, &property, nullptr, worker);
        ASSERT_NE(db, nullptr);
    }
    // A true result uses up one give, so a second wait needs a second give. False means the time
    // ran out.
    bool waitDone(double s) {
        const ZUVNtpTime t = seconds(s);
        return ZUVOsapiSemaphore_take(hooks.done, &t) == ZUV_OSAPI_SEMAPHORE_STATUS_OK;
    }

    REDAWorkerFactory *factory = nullptr;
    REDAWorker *worker = nullptr;
    REDAExclusiveArea *area = nullptr;
    ZUVEventSmartTimer *timer = nullptr;
    Hooks hooks;
    ZUVEventActiveDatabaseListener listener{};
    ZUVEventActiveDatabaseProperty property = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
    ZUVEventActiveDatabase *db = nullptr;
};

TEST_F(ActiveDatabaseTest, ThreadRunsHooksOnItsOwnWorkerAndStopsOnShutdown) {
    start();
    EXPECT_STREQ(ZUVEventActiveDatabase_getThreadName(db), "zDbab#12");
    ASSERT_TRUE(ZUVEventActiveDatabase_wakeup(db, worker));
    ASSERT_TRUE(ZUVEventActiveDatabase_shutdown(db, worker));
    // Shutdown is only asked for above; the hooks run on the other thread, so nothing they write
    // is checked before this wait ends.
    ASSERT_TRUE(waitDone(5));
    EXPECT_EQ(hooks.started, 1);
    EXPECT_EQ(hooks.shutdowns, 1);
    // A lower bound, because the test fixes only that one wakeup was asked for, not how often the
    // thread wakes.
    EXPECT_GE(hooks.wakeups, 1);
    EXPECT_EQ(hooks.workerName, "zDbab#12");
    EXPECT_EQ(hooks.startedThread.load(), hooks.shutdownThread.load());
    EXPECT_NE(hooks.startedThread.load(), ZUVOsapiThread_getCurrentThreadID());
    EXPECT_FALSE(ZUVEventActiveDatabase_wakeup(db, worker)) << "a database that shut down is not woken";

    ZUVEventActiveDatabaseProperty read{};
    ZUVEventActiveDatabase_getProperty(db, &read);
    EXPECT_STREQ(read.name, "ab#12");
    // SetUp changes only the name, so this is the period from the default property.
    EXPECT_EQ(read.cleanupPeriod.sec, 61);
}

TEST_F(ActiveDatabaseTest, HoldingTheDatabaseAreaDelaysShutdownUntilReleased) {
    start();
    // The shutdown hook cannot run while the test's worker is inside this area. The first wait
    // therefore times out without using up a give, and the one made after leaving is there for the
    // second wait.
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(worker, nullptr, area));
    (void)ZUVEventActiveDatabase_shutdown(db, worker);
    EXPECT_FALSE(waitDone(0.2)) << "the thread runs its shutdown inside the database area";
    (void)REDAWorker_leaveExclusiveArea(worker, nullptr, area);
    EXPECT_TRUE(waitDone(5));
}

struct Ticks {
    std::atomic<int> count{0};
    int stopAfter = 0;
    ZUVOsapiSemaphore *done = nullptr;
};

// Returning 1 asks for another run at the time put in next, and 0 ends the event. With stopAfter
// 3, runs one and two reschedule, and the third gives the semaphore and stops.
int tick(void *data, const ZUVNtpTime *, ZUVNtpTime *next, REDAWorker *) {
    auto *t = static_cast<Ticks *>(data);
    if (++t->count >= t->stopAfter) {
        (void)ZUVOsapiSemaphore_give(t->done);
        return 0;
    }
    *next = seconds(0.001);
    return 1;
}

TEST_F(ActiveDatabaseTest, TimerEventsRunAndRescheduleOnTheThread) {
    start();
    Ticks ticks;
    ticks.stopAfter = 3;
    // Borrows the shutdown semaphore. No shutdown is requested in this test, so the give waited
    // for comes from the third tick.
    ticks.done = hooks.done;
    const ZUVNtpTime soon = seconds(0.001);
    ASSERT_NE(ZUVEventSmartTimer_postEvent(timer, &soon, tick, &ticks), 0u);
    ASSERT_TRUE(waitDone(5));
    EXPECT_EQ(ticks.count, 3);
    EXPECT_EQ(ZUVEventSmartTimer_getPendingEventCount(timer), 0);

    // An hour ahead, so the event is still pending when it is counted and cancelled, and never
    // reaches ticks after that local is gone.
    const ZUVNtpTime later = seconds(3600);
    const ZUVEventTimerHandle h = ZUVEventSmartTimer_postEvent(timer, &later, tick, &ticks);
    EXPECT_EQ(ZUVEventSmartTimer_getPendingEventCount(timer), 1);
    EXPECT_TRUE(ZUVEventSmartTimer_cancelEvent(timer, h));
    // The first cancel took the event out, so the same handle finds nothing to cancel.
    EXPECT_FALSE(ZUVEventSmartTimer_cancelEvent(timer, h));
    EXPECT_EQ(ZUVEventSmartTimer_getPendingEventCount(timer), 0);
}

// Here the data pointer is the semaphore itself, not a Hooks object.
void giveOnShutdown(void *data, REDAWorker *) { (void)ZUVOsapiSemaphore_give(static_cast<ZUVOsapiSemaphore *>(data)); }

TEST_F(ActiveDatabaseTest, ShutdownNotificationsRunOnTheThreadAndAreRefusedAfterShutdown) {
    start();
    ZUVOsapiSemaphore *notified = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, nullptr);
    const ZUVEventActiveObjectListener object = {giveOnShutdown, notified};
    REDADatabase *database = ZUVEventActiveDatabase_getDatabase(db);
    // Posted while the database is still running: the notification is carried out without the
    // database having to shut down.
    ASSERT_TRUE(REDADatabase_postShutdownNotification(database, &object));
    const ZUVNtpTime wait = seconds(5);
    EXPECT_EQ(ZUVOsapiSemaphore_take(notified, &wait), ZUV_OSAPI_SEMAPHORE_STATUS_OK);

    (void)ZUVEventActiveDatabase_shutdown(db, worker);
    // The first notification has already run and this one is turned down, so nothing is left that
    // would give the semaphore deleted next.
    EXPECT_FALSE(REDADatabase_postShutdownNotification(database, &object));
    ZUVOsapiSemaphore_delete(notified);
}

TEST_F(ActiveDatabaseTest, AreasOfTheDatabaseAreFreedWithIt) {
    start();
    REDADatabase *database = ZUVEventActiveDatabase_getDatabase(db);
    REDAExclusiveArea *a = REDADatabase_createExclusiveAreaEx(database, 30, "PUBLISHER_EA");
    REDAExclusiveArea *b = REDADatabase_createExclusiveAreaEx(database, 20, "SUBSCRIBER_EA");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(REDAExclusiveArea_getLevel(a), 30);
    // The fixture's own area came from the worker factory and is not counted here. For the same
    // reason the database refuses to destroy it below, and the count drops only for a.
    EXPECT_EQ(REDADatabase_getExclusiveAreaCount(database), 2);
    EXPECT_TRUE(REDADatabase_destroyExclusiveArea(database, a));
    EXPECT_FALSE(REDADatabase_destroyExclusiveArea(database, area)) << "not an area of the database";
    EXPECT_EQ(REDADatabase_getExclusiveAreaCount(database), 1);
    // b goes with the database (the leak check of the sanitizer build).
}

}  // namespace

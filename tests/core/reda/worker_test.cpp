// Workers, per-worker objects and exclusive areas.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_worker.h"

namespace {

// Tests keep this as a local, while TearDown deletes the factory after the test body has returned.
// Objects that report to it must therefore be destroyed within the body, or destroyObject would
// write to a dead variable.
struct Counts {
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
};

// The param is the Counts given at registration. The new int belongs to the worker until
// destroyObject deletes it.
void *createObject(void *param, REDAWorker *) {
    static_cast<Counts *>(param)->created++;
    return new int(5);
}
void destroyObject(void *object, void *param, REDAWorker *) {
    delete static_cast<int *>(object);
    static_cast<Counts *>(param)->destroyed++;
}

// Gives each test a fresh factory. A test may delete it and put another in its place, but must
// leave the member valid, because TearDown deletes whatever it holds.
class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = REDAWorkerFactory_new("test", nullptr);
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override { REDAWorkerFactory_delete(factory); }
    REDAWorkerFactory *factory = nullptr;
};

TEST_F(WorkerTest, PerWorkerObjectsAreCreatedOnceAndDestroyedWithTheWorker) {
    Counts counts;
    REDAObjectPerWorker *kind =
        REDAWorkerFactory_createObjectPerWorker(factory, createObject, &counts, destroyObject, &counts);
    ASSERT_NE(kind, nullptr);
    REDAWorker *w = REDAWorkerFactory_createWorker(factory, "w1");
    EXPECT_STREQ(REDAWorker_getName(w), "w1");
    EXPECT_EQ(REDAWorker_getWorkerFactory(w), factory);
    // getObject only looks, so it gives null until assertObject has created the object. A second
    // assert returns the same one, and created stays at 1.
    EXPECT_EQ(REDAWorker_getObject(w, kind), nullptr);
    void *o = REDAWorker_assertObject(w, kind);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(REDAWorker_assertObject(w, kind), o);
    EXPECT_EQ(counts.created.load(), 1);
    REDAWorkerFactory_destroyWorker(factory, w);
    EXPECT_EQ(counts.destroyed.load(), 1);

    // Destroying the kind destroys the objects of the live workers.
    REDAWorker *w2 = REDAWorkerFactory_createWorker(factory, nullptr);
    // This worker is left alive on purpose, so its object can only go through the destruction of
    // the kind.
    ASSERT_NE(REDAWorker_assertObject(w2, kind), nullptr);
    REDAWorkerFactory_destroyObjectPerWorker(factory, kind);
    EXPECT_EQ(counts.destroyed.load(), 2);
}

TEST_F(WorkerTest, ObjectLimitPerWorker) {
    // The factory from SetUp has default limits, so it is replaced by one that allows a single
    // object per worker.
    REDAWorkerFactory_delete(factory);
    REDAWorkerFactoryProperty property = {1, 1};
    factory = REDAWorkerFactory_new("limited", &property);
    Counts counts;
    REDAObjectPerWorker *a =
        REDAWorkerFactory_createObjectPerWorker(factory, createObject, &counts, destroyObject, &counts);
    REDAObjectPerWorker *b =
        REDAWorkerFactory_createObjectPerWorker(factory, createObject, &counts, destroyObject, &counts);
    REDAWorker *w = REDAWorkerFactory_createWorker(factory, "w");
    EXPECT_NE(REDAWorker_assertObject(w, a), nullptr);
    // The worker's one place is taken by the object of a, so the second kind gets null.
    EXPECT_EQ(REDAWorker_assertObject(w, b), nullptr);
    // Its object goes while the counts it reports to are still here.
    REDAWorkerFactory_destroyWorker(factory, w);
    EXPECT_EQ(counts.destroyed.load(), 1);
    // Limits of zero are refused at creation.
    REDAWorkerFactoryProperty bad = {0, 0};
    EXPECT_EQ(REDAWorkerFactory_new("bad", &bad), nullptr);
}

TEST_F(WorkerTest, WorkerPerThreadCreatedOnFirstUseAndDestroyedAtExit) {
    ZUVOsapiThreadTssFactory *tss = ZUVOsapiThreadTssFactory_new();
    unsigned int workerKey, userKey;
    ASSERT_TRUE(ZUVOsapiThread_createKey(&workerKey, tss));
    // A lambda that captures nothing can serve as a plain function pointer, so the factory and the
    // counter reach it through the key's param.
    struct Ctx {
        REDAWorkerFactory *factory;
        std::atomic<int> destroyed{0};
    } ctx{factory};
    ASSERT_TRUE(ZUVOsapiThread_createKeyWithDestructor(
        &userKey, tss,
        [](void *worker, void *param) {
            auto *c = static_cast<Ctx *>(param);
            REDAWorkerFactory_destroyWorker(c->factory, static_cast<REDAWorker *>(worker));
            c->destroyed++;
        },
        &ctx));
    // The worker is also stored under userKey: that key's destructor is what receives it when a
    // thread ends.
    REDAWorker *mine = REDAWorkerFactory_assertWorkerPerThread(factory, workerKey, userKey, "main");
    ASSERT_NE(mine, nullptr);
    // The same thread gets its existing worker back, and the name "x" is not used.
    EXPECT_EQ(REDAWorkerFactory_assertWorkerPerThread(factory, workerKey, userKey, "x"), mine);
    REDAWorker *theirs = nullptr;
    std::thread t([&] { theirs = REDAWorkerFactory_assertWorkerPerThread(factory, workerKey, userKey, nullptr); });
    t.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    // Only the joined thread has ended, so exactly one worker was destroyed; the main thread's is
    // still alive.
    EXPECT_EQ(ctx.destroyed.load(), 1);
    (void)ZUVOsapiThread_setTss(userKey, nullptr);
    (void)ZUVOsapiThread_setTss(workerKey, nullptr);
    // The two calls above emptied this thread's slots first, so no destructor runs later for them
    // with ctx, a local of this test. The worker itself stays with its factory.
    ZUVOsapiThreadTssFactory_delete(tss);
}

TEST_F(WorkerTest, ExclusiveAreasNestForTheHolderAndBlockOthers) {
    REDAExclusiveArea *ea = REDAWorkerFactory_createExclusiveAreaEx(factory, 40, "EA");
    EXPECT_EQ(REDAExclusiveArea_getLevel(ea), 40);
    EXPECT_STREQ(REDAExclusiveArea_getName(ea), "EA");
    REDAWorker *a = REDAWorkerFactory_createWorker(factory, "a");
    REDAWorker *b = REDAWorkerFactory_createWorker(factory, "b");
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(a, 0, ea));
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(a, 0, ea));
    // Counts areas, not entries: a has entered twice but holds one area.
    EXPECT_EQ(REDAWorker_getExclusiveAreaCount(a), 1);
    EXPECT_FALSE(REDAWorker_leaveExclusiveArea(b, 0, ea));  // b does not hold it
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EXPECT_TRUE(REDAWorker_enterExclusiveArea(b, 0, ea));
        entered = true;
        EXPECT_TRUE(REDAWorker_leaveExclusiveArea(b, 0, ea));
    });
    // Undoes only the second entry. The area opens for b after as many leaves as there were
    // entries.
    EXPECT_TRUE(REDAWorker_leaveExclusiveArea(a, 0, ea));
    // Gives the other thread time to get in if it wrongly could. A slow thread can hide such an
    // error but cannot make a correct run fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());  // still held once
    EXPECT_TRUE(REDAWorker_holdsExclusiveArea(a, ea));
    EXPECT_TRUE(REDAWorker_leaveExclusiveArea(a, 0, ea));
    // The other thread leaves the area before it ends, so after the join nobody holds it and it
    // can be destroyed.
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(REDAWorker_holdsExclusiveArea(a, ea));
    REDAWorkerFactory_destroyExclusiveArea(factory, ea);
}

TEST_F(WorkerTest, EnteringAnAreaNotAboveAHeldOneIsRefused) {
    REDAExclusiveArea *low = REDAWorkerFactory_createExclusiveAreaEx(factory, 10, "low");
    REDAExclusiveArea *mid = REDAWorkerFactory_createExclusiveAreaEx(factory, 40, "mid");
    REDAExclusiveArea *mid2 = REDAWorkerFactory_createExclusiveAreaEx(factory, 40, "mid2");
    REDAWorker *w = REDAWorkerFactory_createWorker(factory, "w");
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(w, 0, low));
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(w, 0, mid));
    // A new area must have a level strictly above those held: 40 after 10 is accepted, 40 after 40
    // is not. This order keeps two workers from waiting for each other.
    EXPECT_FALSE(REDAWorker_enterExclusiveArea(w, 0, mid2));  // same level
    EXPECT_TRUE(REDAWorker_enterExclusiveArea(w, 0, low));    // re-entry is fine
    // Ends the re-entry only; low was entered twice and needs the second leave below.
    EXPECT_TRUE(REDAWorker_leaveExclusiveArea(w, 0, low));
    EXPECT_TRUE(REDAWorker_leaveExclusiveArea(w, 0, mid));
    EXPECT_TRUE(REDAWorker_leaveExclusiveArea(w, 0, low));
    // With low released, holding level 40 alone is enough to refuse level 10.
    ASSERT_TRUE(REDAWorker_enterExclusiveArea(w, 0, mid));
    EXPECT_FALSE(REDAWorker_enterExclusiveArea(w, 0, low));  // lower level
    EXPECT_TRUE(REDAWorker_leaveExclusiveArea(w, 0, mid));
    // Zero also shows that the refused entries left nothing behind.
    EXPECT_EQ(REDAWorker_getExclusiveAreaCount(w), 0);
    for (auto *ea : {low, mid, mid2}) REDAWorkerFactory_destroyExclusiveArea(factory, ea);
}

TEST_F(WorkerTest, ProcessWorkerFactoryIsUnsetWhenDeleted) {
    REDAWorkerFactory_setProcessWorkerFactory(factory);
    EXPECT_EQ(REDAWorkerFactory_getProcessWorkerFactory(), factory);
    REDAWorkerFactory_delete(factory);
    // TearDown needs a valid factory to delete. The check after it also shows that a new factory
    // does not become the process one by itself.
    factory = REDAWorkerFactory_new("again", nullptr);
    EXPECT_EQ(REDAWorkerFactory_getProcessWorkerFactory(), nullptr);
}

}  // namespace

// The holder of one worker per thread: a thread keeps its worker until it
// gives it up or ends, when the holder's destructor receives it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_inline_list.h"
#include "qolvcore/reda_worker.h"
#include "qolvcore/reda_worker_per_thread.h"

namespace {

// A global, because the exit callback receives only the worker. It has to be set before a thread
// holding a worker ends.
REDAWorkerFactory *g_factory = nullptr;
// Atomic, since it is raised on the thread that is ending and read on the main one.
std::atomic<int> g_released{0};

void releaseAtExit(REDAWorker *worker) {
    REDAWorkerFactory_destroyWorker(g_factory, worker);
    ++g_released;
}

TEST(WorkerPerThread, EachThreadKeepsItsWorkerUntilItEnds) {
    g_factory = REDAWorkerFactory_new("per-thread", nullptr);
    ZUVOsapiThreadTssFactory *tss = ZUVOsapiThreadTssFactory_new();
    REDAWorkerPerThread *holder = REDAWorkerPerThread_newWithTss(g_factory, tss, releaseAtExit);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(REDAWorkerPerThread_getWorkerFactory(holder), g_factory);
    // A missing factory is refused even though the other arguments are good.
    EXPECT_EQ(REDAWorkerPerThread_newWithTss(nullptr, tss, releaseAtExit), nullptr);

    REDAWorker *mine = REDAWorkerPerThread_createWorker(holder, "mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_STREQ(REDAWorker_getName(mine), "mine");
    EXPECT_EQ(REDAWorkerPerThread_getWorker(holder), mine);
    // The thread already has a worker, so that one is returned and the new name is not used.
    EXPECT_EQ(REDAWorkerPerThread_createWorker(holder, "again"), mine);

    g_released = 0;
    REDAWorker *theirs = nullptr;
    std::thread t([&] {
        // Peek only looks: it gives null on a new thread, where getWorker goes on to create a
        // worker.
        EXPECT_EQ(REDAWorkerPerThread_peekWorker(holder), nullptr);
        theirs = REDAWorkerPerThread_getWorker(holder);
    });
    // The callback runs as the thread ends, so the count can be relied on only after the join. By
    // then the worker is destroyed, and theirs is only compared, not used.
    t.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(g_released.load(), 1);

    // Gives up this thread's worker without going through releaseAtExit: the count is still 1 at
    // the end of the test. The next getWorker makes a new worker.
    REDAWorkerPerThread_deleteWorker(holder);
    EXPECT_EQ(REDAWorkerPerThread_peekWorker(holder), nullptr);
    EXPECT_NE(REDAWorkerPerThread_getWorker(holder), nullptr);
    // A thread that ends after the holder is gone releases nothing (its
    // worker goes with the worker factory).
    std::atomic<bool> holderGone{false};
    // The two flags fix the order: the late thread has its worker before the holder is deleted,
    // and it ends only afterwards.
    std::atomic<bool> ready{false};
    std::thread late([&] {
        EXPECT_NE(REDAWorkerPerThread_getWorker(holder), nullptr);
        ready = true;
        while (!holderGone) std::this_thread::yield();
    });
    while (!ready) std::this_thread::yield();
    REDAWorkerPerThread_delete(holder);
    holderGone = true;
    late.join();
    EXPECT_EQ(g_released.load(), 1);
    // The factories go last, once no other thread is left that could still reach them.
    ZUVOsapiThreadTssFactory_delete(tss);
    REDAWorkerFactory_delete(g_factory);
}

TEST(InlineList, InsertBeforeKeepsTheLinksAndTheCount) {
    REDAInlineList list = REDA_INLINE_LIST_INITIALIZER;
    // The other nodes are copied from a while it is still unlinked, so all four start with the
    // initializer's links.
    REDAInlineListNode a = REDA_INLINE_LIST_NODE_INITIALIZER, b = a, c = a, d = a;
    ASSERT_TRUE(REDAInlineList_insertNodeBefore(&list, nullptr, &b));  // empty: at the back
    ASSERT_TRUE(REDAInlineList_insertNodeBefore(&list, &b, &a));       // before the head
    ASSERT_TRUE(REDAInlineList_insertNodeBefore(&list, nullptr, &d));
    ASSERT_TRUE(REDAInlineList_insertNodeBefore(&list, &d, &c));   // in the middle
    // The refusal must leave c where it is, which the walk below confirms.
    EXPECT_FALSE(REDAInlineList_insertNodeBefore(&list, &a, &c));  // already listed
    EXPECT_EQ(REDAInlineList_getSize(&list), 4);
    const REDAInlineListNode *expected[] = {&a, &b, &c, &d};
    const REDAInlineListNode *node = REDAInlineList_getFirst(&list);
    for (const REDAInlineListNode *e : expected) {
        ASSERT_EQ(node, e);
        node = node->next;
    }
    EXPECT_EQ(REDAInlineList_getLast(&list), &d);
    // The loop followed only the next links; these two check the way back around the node inserted
    // in the middle.
    EXPECT_EQ(d.prev, &c);
    EXPECT_EQ(c.prev, &b);
}

}  // namespace

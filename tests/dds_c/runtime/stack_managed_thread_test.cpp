// Threads on stacks the stack-managed factory allocates: the stack size
// they get, the usage they report, the factory's list, its bad-parameter
// answers, an application's own allocator, and an asynchronous wait set
// whose pool runs on the factory; then sleeping and spinning.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_async_waitset.h"
#include "dds_c/dds_c_utility.h"
#include "test_support.h"

namespace {

// Other settings keep their initializer values. A size of -1 asks the factory for its default, as
// the first test checks.
DDS_ThreadSettings_t settingsWithStack(DDS_Long stackSize) {
    DDS_ThreadSettings_t settings = DDS_ThreadSettings_t_INITIALIZER;
    settings.stack_size = stackSize;
    return settings;
}

// The volatile buffer keeps the compiler from dropping the writes, so the routine really uses at
// least 1024 bytes of its stack.
void *touchOneKiB(void *) {
    volatile unsigned char buffer[1024];
    for (auto &octet : buffer) octet = 0x5A;
    return nullptr;
}

void *returnAtOnce(void *) { return nullptr; }

// Creates a thread on the factory's own view and waits for it to finish.
QOLV_StackManagedThread *runThread(QOLV_StackManagedThreadFactory *factory, const char *name,
                                   const DDS_ThreadSettings_t &settings, void *(*routine)(void *)) {
    // The view is a table of C callbacks. Its factory_data has to be handed back as the first
    // argument so that the callbacks find their factory.
    DDS_ThreadFactory *view = QOLV_StackManagedThreadFactory_as_thread_factory(factory);
    return reinterpret_cast<QOLV_StackManagedThread *>(
        view->create_thread(view->factory_data, name, &settings, routine, nullptr));
}

void deleteThread(QOLV_StackManagedThreadFactory *factory, QOLV_StackManagedThread *thread) {
    DDS_ThreadFactory *view = QOLV_StackManagedThreadFactory_as_thread_factory(factory);
    // The cast undoes the one in runThread: the view deals in DDS_Thread pointers, while the tests
    // keep the managed type to query size and usage.
    view->delete_thread(view->factory_data, reinterpret_cast<DDS_Thread *>(thread));
}

TEST(StackManagedThreadFactory, DefaultStackIs64KiBAndUsageCoversWhatTheRoutineTouched) {
    // Declared first and so destroyed last, after the factory and its threads have been deleted.
    qolvtest::HeapCheck heap;
    QOLV_StackManagedThreadFactory *factory = QOLV_StackManagedThreadFactory_new(nullptr);
    ASSERT_NE(factory, nullptr);
    DDS_ThreadSettings_t settings = settingsWithStack(-1);
    QOLV_StackManagedThread *thread = runThread(factory, "smtTouch", settings, touchOneKiB);
    ASSERT_NE(thread, nullptr);
    EXPECT_STREQ(QOLV_StackManagedThread_get_name(thread), "smtTouch");
    EXPECT_EQ(QOLV_StackManagedThread_get_stack_size(thread), 65536u);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 1);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_at(factory, 0), thread);

    // Deleting joins: the routine has returned and its usage is final.
    QOLV_StackManagedThread *idle = runThread(factory, "smtIdle", settings, returnAtOnce);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_at(factory, 1), idle);
    deleteThread(factory, idle);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 1);

    // Creating a thread doesn't wait for its routine, so the usage may still be low here. The loop
    // polls in steps of 1 ms, up to 500 times, and gives up after at least half a second. Deleting
    // the thread would wait for it, but would also take away the object that is being asked.
    for (int i = 0; i < 500 && QOLV_StackManagedThread_get_stack_usage_max(thread) < 1024; ++i) {
        DDS_Duration_t tick = {0, 1000000};
        QOLV_Utility_sleep(&tick);
    }
    const DDS_UnsignedLong usage = QOLV_StackManagedThread_get_stack_usage_max(thread);
    // The lower bound is the buffer that the routine filled; the upper bound is the whole 64 KiB
    // stack.
    EXPECT_GE(usage, 1024u);
    EXPECT_LE(usage, 65536u);
    QOLV_StackManagedThreadFactory_print_threads_stack_summary(factory);
    deleteThread(factory, thread);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 0);
    QOLV_StackManagedThreadFactory_delete(factory);
}

TEST(StackManagedThreadFactory, KeepsThreadsInCreationOrderWhateverIsDeleted) {
    QOLV_StackManagedThreadFactory *factory = QOLV_StackManagedThreadFactory_new(nullptr);
    ASSERT_NE(factory, nullptr);
    // 100000 lies between 24 pages of 4096 bytes (98304) and 25 pages (102400), so the stack has
    // to grow to reach a page boundary.
    DDS_ThreadSettings_t settings = settingsWithStack(100000);
    std::vector<QOLV_StackManagedThread *> threads;
    for (const char *name : {"a", "b", "c", "d"}) threads.push_back(runThread(factory, name, settings, returnAtOnce));
    // A size that is no whole number of pages is rounded up.
    EXPECT_GE(QOLV_StackManagedThread_get_stack_size(threads[0]), 100000u);
    EXPECT_EQ(QOLV_StackManagedThread_get_stack_size(threads[0]) % 4096u, 0u);
    // Removing both ends leaves b and c, and the indexes close up: b moves from 1 to 0 and c from
    // 2 to 1.
    deleteThread(factory, threads[3]);  // the last
    deleteThread(factory, threads[0]);  // the first
    ASSERT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 2);
    EXPECT_STREQ(QOLV_StackManagedThread_get_name(QOLV_StackManagedThreadFactory_get_thread_at(factory, 0)), "b");
    EXPECT_STREQ(QOLV_StackManagedThread_get_name(QOLV_StackManagedThreadFactory_get_thread_at(factory, 1)), "c");
    deleteThread(factory, threads[1]);
    deleteThread(factory, threads[2]);
    // With the list empty, even index 0 is out of range and gives null.
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_at(factory, 0), nullptr);
    QOLV_StackManagedThreadFactory_delete(factory);
}

TEST(StackManagedThreadFactory, NullAndOutOfRangeArgumentsGiveTheirNullResults) {
    qolvtest::LogCapture log;
    QOLV_StackManagedThreadFactory *factory = QOLV_StackManagedThreadFactory_new(nullptr);
    ASSERT_NE(factory, nullptr);
    // A new factory has no threads, so 0 is already out of range; the negative index below is
    // turned down in the same way.
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_at(factory, 0), nullptr);
    EXPECT_TRUE(log.contains("index"));
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_at(factory, -1), nullptr);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(nullptr), 0);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_at(nullptr, 0), nullptr);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_as_thread_factory(nullptr), nullptr);
    // The two size queries answer null with the largest 32-bit value, since 0 could be taken for a
    // real size. The pointer queries answer with null.
    EXPECT_EQ(QOLV_StackManagedThread_get_stack_size(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(QOLV_StackManagedThread_get_stack_usage_max(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(QOLV_StackManagedThread_get_name(nullptr), nullptr);
    EXPECT_EQ(QOLV_StackManagedThread_getUserObjectI(nullptr), nullptr);
    // Clears the earlier messages, so that "self" can come just from the setter, which has no
    // return value to check.
    log.clear();
    QOLV_StackManagedThread_setUserObjectI(nullptr, factory);
    EXPECT_TRUE(log.contains("self"));
    QOLV_StackManagedThreadFactory_delete(factory);
    // Deleting a null factory is allowed and does nothing that the test could notice.
    QOLV_StackManagedThreadFactory_delete(nullptr);
}

// An application's allocator: counts its stacks and keeps them.
struct OwnStacks {
    std::vector<void *> stacks;
    // The size is both input and output: the factory passes the size it wants, and the thread then
    // reports the enlarged one.
    static void *create(void *data, DDS_UnsignedLong *size) {
        *size += 4096;  // it may enlarge the size
        // aligned_alloc wants a size that is a multiple of the alignment. 65536 + 4096 is 69632,
        // or 17 pages of 4096.
        void *stack = std::aligned_alloc(4096, *size);
        static_cast<OwnStacks *>(data)->stacks.push_back(stack);
        return stack;
    }
};

TEST(StackManagedThreadFactory, AnApplicationAllocatorKeepsItsStacks) {
    // Both the factory's allocator and the create callback refer to this object, so it is declared
    // before the factory and outlives it.
    OwnStacks own;
    QOLV_ThreadStackAllocator allocator = {&own, OwnStacks::create};
    QOLV_StackManagedThreadFactory *factory = QOLV_StackManagedThreadFactory_new(&allocator);
    ASSERT_NE(factory, nullptr);
    QOLV_StackManagedThread *thread = runThread(factory, "own", settingsWithStack(65536), returnAtOnce);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(own.stacks.size(), 1u);
    EXPECT_EQ(QOLV_StackManagedThread_get_stack_size(thread), 65536u + 4096u);
    int marker = 0;
    // The factory stores the user object as a bare pointer and gives the same address back.
    QOLV_StackManagedThread_setUserObjectI(thread, &marker);
    EXPECT_EQ(QOLV_StackManagedThread_getUserObjectI(thread), &marker);
    deleteThread(factory, thread);
    // Still ours: writing to it after the delete is safe.
    std::memset(own.stacks[0], 0, 4096);
    // The test frees the stack itself. With an application's allocator, deleting the thread
    // doesn't release it, and a factory that did would cause a double free here.
    std::free(own.stacks[0]);
    QOLV_StackManagedThreadFactory_delete(factory);

    qolvtest::LogCapture log;
    // An allocator without a create callback is refused when the factory is made, not later when
    // the first thread needs a stack.
    QOLV_ThreadStackAllocator incomplete = {&own, nullptr};
    EXPECT_EQ(QOLV_StackManagedThreadFactory_new(&incomplete), nullptr);
    EXPECT_TRUE(log.contains("QOLV_StackManagedThreadFactory object"));
}

TEST(StackManagedThreadFactory, ARefusedStackCreatesNoThread) {
    qolvtest::LogCapture log;
    // The return type is spelled out because a lambda returning nullptr would otherwise have type
    // nullptr_t and not fit the callback's void pointer result.
    QOLV_ThreadStackAllocator refusing = {nullptr, [](void *, DDS_UnsignedLong *) -> void * { return nullptr; }};
    QOLV_StackManagedThreadFactory *factory = QOLV_StackManagedThreadFactory_new(&refusing);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(runThread(factory, "none", settingsWithStack(-1), returnAtOnce), nullptr);
    EXPECT_TRUE(log.contains("create stack from QOLV_ThreadStackAllocator"));
    // The failed creation leaves no entry in the list, so the factory can be deleted straight
    // away.
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 0);
    QOLV_StackManagedThreadFactory_delete(factory);
}

TEST(StackManagedThreadFactory, RunsAnAsyncWaitSetPoolOnManagedThreads) {
    QOLV_StackManagedThreadFactory *factory = QOLV_StackManagedThreadFactory_new(nullptr);
    ASSERT_NE(factory, nullptr);
    DDS_AsyncWaitSetProperty_t property = DDS_AsyncWaitSetProperty_t_INITIALIZER;
    property.thread_pool_size = 2;
    // Generous stacks: the pool threads log and may run instrumented.
    property.thread_settings.stack_size = 1 << 20;
    DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new_with_thread_factory(
        &property, nullptr, QOLV_StackManagedThreadFactory_as_thread_factory(factory));
    ASSERT_NE(aws, nullptr);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    // Both pool threads are in the factory's list by the time the start returns.
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 2);
    EXPECT_GT(QOLV_StackManagedThread_get_stack_usage_max(QOLV_StackManagedThreadFactory_get_thread_at(factory, 0)),
              0u);
    ASSERT_EQ(DDS_AsyncWaitSet_stop(aws), DDS_RETCODE_OK);
    // A restart makes new threads on new stacks.
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    // A count of 2 rather than 4 shows that the first pair of threads was deleted through the
    // factory when the wait set stopped.
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 2);
    // The wait set goes before the factory, because its threads are deleted through the factory's
    // view and run on the factory's stacks.
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
    EXPECT_EQ(QOLV_StackManagedThreadFactory_get_thread_count(factory), 0);
    QOLV_StackManagedThreadFactory_delete(factory);
}

TEST(Utility, SleepsAtLeastTheDurationAndSpinsCalibrated) {
    const auto before = std::chrono::steady_clock::now();
    // The second field counts nanoseconds, so 50000000 is 50 ms. The steady clock is not moved by
    // changes to the system time.
    DDS_Duration_t fifty = {0, 50000000};
    QOLV_Utility_sleep(&fifty);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    const DDS_UnsignedLongLong perMicrosecond = QOLV_Utility_get_spin_per_microsecond();
    EXPECT_GT(perMicrosecond, 0u);
    // A count of zero has to return as well. The next call asks for about ten microseconds of
    // spinning; its duration is not measured, since a busy machine could stretch it.
    QOLV_Utility_spin(0);
    QOLV_Utility_spin(perMicrosecond * 10);
}

}  // namespace

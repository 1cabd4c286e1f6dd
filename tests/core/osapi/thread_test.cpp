// Threads, thread-specific storage, semaphores, the global lock, clocks
// and the activity context.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qolvcore/osapi.h"
#include "qolvcore/osapi_activity_entry.h"
#include "qolvcore/osapi_thread.h"

namespace {

// The address of this counter also serves as the parameter the destructor expects. It is atomic
// because destructors run on the exiting threads.
std::atomic<int> g_destroyed{0};
// It deletes the value as an int, so a value left under the key when a thread exits must come from
// new int, unless clean-up is switched off.
void countDestructor(void *value, void *param) {
    EXPECT_EQ(param, &g_destroyed);
    delete static_cast<int *>(value);
    g_destroyed.fetch_add(1);
}

TEST(Tss, ValuesArePerThreadAndDestructorsRunAtThreadExit) {
    ZUVOsapiThreadTssFactory *factory = ZUVOsapiThreadTssFactory_new();
    ASSERT_NE(factory, nullptr);
    unsigned int key = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    ASSERT_TRUE(ZUVOsapiThread_createKeyWithDestructor(&key, factory, countDestructor, &g_destroyed));
    ASSERT_TRUE(ZUVOsapiThread_setTss(key, new int(7)));
    g_destroyed = 0;

    // The new thread starts with no value although the main thread has set one. Its own int is
    // deleted by the destructor at exit, before join returns, so the count can be read right
    // after.
    std::thread t([key] {
        EXPECT_EQ(ZUVOsapiThread_getTss(key), nullptr);
        EXPECT_TRUE(ZUVOsapiThread_setTss(key, new int(1)));
    });
    t.join();
    EXPECT_EQ(g_destroyed.load(), 1);
    // The main thread's value is untouched.
    ASSERT_NE(ZUVOsapiThread_getTss(key), nullptr);
    EXPECT_EQ(*static_cast<int *>(ZUVOsapiThread_getTss(key)), 7);
    // The main thread is not exiting, so it frees its value by hand and then clears the slot,
    // leaving no dangling pointer behind.
    delete static_cast<int *>(ZUVOsapiThread_getTss(key));
    ASSERT_TRUE(ZUVOsapiThread_setTss(key, nullptr));

    // Without automatic clean-up no destructor runs.
    ZUVOsapiThread_setAutomaticTssCleanup(0);
    // The test keeps its own pointer because with clean-up off nothing else frees this int.
    int *kept = new int(2);
    std::thread t2([key, kept] { (void)ZUVOsapiThread_setTss(key, kept); });
    t2.join();
    // The switch names no key and so reaches beyond this test; it has to be turned on again.
    ZUVOsapiThread_setAutomaticTssCleanup(1);
    EXPECT_EQ(g_destroyed.load(), 1);
    delete kept;

    // A deleted key reads null and refuses values; a new key of the same
    // slot does not see the old value.
    EXPECT_TRUE(ZUVOsapiThread_setTss(key, &g_destroyed));
    // The stored value is the address of a static object, so deleting the key must not hand it to
    // the destructor, which would try to delete it.
    EXPECT_TRUE(ZUVOsapiThread_deleteKey(key, factory));
    EXPECT_FALSE(ZUVOsapiThread_isTssKeyValid(key));
    EXPECT_EQ(ZUVOsapiThread_getTss(key), nullptr);
    EXPECT_FALSE(ZUVOsapiThread_setTss(key, &g_destroyed));
    unsigned int key2 = ZUV_OSAPI_THREAD_TSS_KEY_INVALID;
    ASSERT_TRUE(ZUVOsapiThread_createKey(&key2, factory));
    // The key differs even if the slot is used again, which is how a stale key can be told from a
    // live one.
    EXPECT_NE(key2, key);
    EXPECT_EQ(ZUVOsapiThread_getTss(key2), nullptr);
    ZUVOsapiThreadTssFactory_delete(factory);
    // Deleting the factory also ends the keys still made from it.
    EXPECT_FALSE(ZUVOsapiThread_isTssKeyValid(key2));
}

// Copies the running thread's name as the system knows it into the caller's buffer. The buffer
// must hold 32 bytes and outlive the thread, and the caller may read it only once the thread has
// ended.
void *recordName(void *param) {
    char name[32] = {0};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::strcpy(static_cast<char *>(param), name);
    return nullptr;
}

TEST(Thread, JoinableThreadRunsNamedAndFactoryForwards) {
    char seen[32] = {0};
    ZUVOsapiCpuBitmap cpus;
    ZUVOsapiCpuBitmap_clear(&cpus);
    ZUVOsapiCpuBitmap_set(&cpus, 0);
    ZUVOsapiThread *t = ZUVOsapiJoinableThread_new(
        "zTestThreadNameIsLong", 10, ZUV_OSAPI_THREAD_OPTION_REALTIME_PRIORITY, 1 << 16, &cpus, recordName, seen);
    ASSERT_NE(t, nullptr);
    // The thread object keeps the full name, while the system keeps 15 characters and a
    // terminator, so the thread itself sees "zTestThreadName".
    EXPECT_STREQ(ZUVOsapiThread_getName(t), "zTestThreadNameIsLong");
    // This waits for the routine to finish, which makes it valid to read seen on the next line.
    EXPECT_TRUE(ZUVOsapiJoinableThread_stopAndDelete(t));
    EXPECT_STREQ(seen, "zTestThreadName");  // truncated to the platform limit

    // A factory without functions to create and delete threads is refused.
    EXPECT_EQ(ZUVOsapiThreadFactory_new(nullptr, nullptr, nullptr), nullptr);
    ZUVOsapiThreadFactory *factory = ZUVOsapiThreadFactory_newDefault();
    ASSERT_NE(factory, nullptr);
    char seen2[32] = {0};
    ZUVOsapiThread *t2 = ZUVOsapiThreadFactory_createThread(factory, "zFact", ZUV_OSAPI_THREAD_PRIORITY_DEFAULT, 0, -1,
                                                            nullptr, recordName, seen2);
    ASSERT_NE(t2, nullptr);
    // Deleting through the factory waits in the same way, so seen2 is complete afterwards.
    ZUVOsapiThreadFactory_deleteThread(factory, t2);
    EXPECT_STREQ(seen2, "zFact");
    ZUVOsapiThreadFactory_delete(factory);
}

TEST(CpuBitmap, CountsEachCpuOnceAndIgnoresOutOfRange) {
    ZUVOsapiCpuBitmap a, b;
    ZUVOsapiCpuBitmap_clear(&a);
    ZUVOsapiCpuBitmap_clear(&b);
    // CPU 3 is given twice and counts once, and 1500 lies outside the bitmap and is dropped, which
    // leaves 3 and 7 and a count of 2.
    for (unsigned cpu : {3u, 3u, 1500u, 7u}) ZUVOsapiCpuBitmap_set(&a, cpu);
    EXPECT_EQ(a.count, 2);
    EXPECT_TRUE(ZUVOsapiCpuBitmap_isSet(&a, 7));
    ZUVOsapiCpuBitmap_set(&b, 7);
    ZUVOsapiCpuBitmap_set(&b, 3);
    // The order in which the CPUs were set makes no difference to equality.
    EXPECT_TRUE(ZUVOsapiCpuBitmap_equals(&a, &b));
    ZUVOsapiCpuBitmap_set(&b, 1023);
    EXPECT_FALSE(ZUVOsapiCpuBitmap_equals(&a, &b));
}

// Builds a time whose fraction counts units of 1/2^32 second. The remainder is widened to 64 bits
// before the shift, which would overflow an int. For 20 the seconds are 0 and the fraction is 20 *
// 2^32 / 1000, cut to 85899345. The argument must not be negative.
ZUVNtpTime ms(int millis) {
    return ZUVNtpTime{millis / 1000, static_cast<uint32_t>((static_cast<uint64_t>(millis % 1000) << 32) / 1000)};
}

TEST(Semaphore, StatusCodesKindsAndTimeouts) {
    // An unknown kind gives null rather than some default semaphore.
    EXPECT_EQ(ZUVOsapiSemaphore_new(static_cast<ZUVOsapiSemaphoreKind>(42), nullptr), nullptr);

    // Mutex: recursive for its holder, refused to others.
    ZUVOsapiSemaphore *mutex = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_MUTEX, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(ZUVOsapiSemaphore_take(mutex, nullptr), 0x20200F8);
    EXPECT_EQ(ZUVOsapiSemaphore_take(mutex, nullptr), 0x20200F8);
    // A mutex belongs to a thread: another one runs into its 20 ms timeout, and its give is
    // refused because it holds nothing.
    std::thread other([mutex] {
        const ZUVNtpTime t = ms(20);
        EXPECT_EQ(ZUVOsapiSemaphore_take(mutex, &t), 0x20200F9);
        EXPECT_NE(ZUVOsapiSemaphore_give(mutex), 0x20200F8);
    });
    // Joining before the gives keeps the mutex held for the other thread's whole attempt.
    other.join();
    // Two takes need two gives, and a third one is refused.
    EXPECT_EQ(ZUVOsapiSemaphore_give(mutex), 0x20200F8);
    EXPECT_EQ(ZUVOsapiSemaphore_give(mutex), 0x20200F8);
    EXPECT_NE(ZUVOsapiSemaphore_give(mutex), 0x20200F8);  // not held any more
    ZUVOsapiSemaphore_delete(mutex);

    // Counting: exact count from the property; a give wakes a waiter.
    ZUVOsapiSemaphoreProperty property = {0, 2};
    // The 2 in the property is the starting count, so two takes succeed at once and the third
    // finds nothing.
    ZUVOsapiSemaphore *counting = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_COUNTING, &property);
    // A zero timeout only polls, while a null one waits without limit.
    const ZUVNtpTime zero = ms(0);
    EXPECT_EQ(ZUVOsapiSemaphore_take(counting, &zero), 0x20200F8);
    EXPECT_EQ(ZUVOsapiSemaphore_take(counting, &zero), 0x20200F8);
    EXPECT_EQ(ZUVOsapiSemaphore_take(counting, &zero), 0x20200F9);
    // The pause makes it likely that the main thread is already waiting when the give arrives; the
    // result is the same if it is not.
    std::thread giver([counting] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        (void)ZUVOsapiSemaphore_give(counting);
    });
    EXPECT_EQ(ZUVOsapiSemaphore_take(counting, nullptr), 0x20200F8);
    // The giver uses the semaphore, so it must have ended before the semaphore is deleted.
    giver.join();
    ZUVOsapiSemaphore_delete(counting);

    // Binary: gives do not accumulate.
    ZUVOsapiSemaphore *binary = ZUVOsapiSemaphore_new(ZUV_OSAPI_SEMAPHORE_KIND_BINARY, nullptr);
    (void)ZUVOsapiSemaphore_give(binary);
    (void)ZUVOsapiSemaphore_give(binary);
    // The two gives leave room for just one take, and the second take must time out.
    EXPECT_EQ(ZUVOsapiSemaphore_take(binary, &zero), 0x20200F8);
    EXPECT_EQ(ZUVOsapiSemaphore_take(binary, &zero), 0x20200F9);
    ZUVOsapiSemaphore_delete(binary);
}

TEST(GlobalLock, RecursiveAndExclusive) {
    static ZUVOsapiGlobalLock named = ZUV_OSAPI_GLOBAL_LOCK_INITIALIZER;
    EXPECT_EQ(ZUVOsapi_globalLock(), 0);
    EXPECT_EQ(ZUVOsapi_globalLock(), 0);
    // This lock is separate from the global one and can be taken while that one is held.
    EXPECT_EQ(ZUVOsapiGlobalLock_lock(&named), 0);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        (void)ZUVOsapi_globalLock();
        // The flag is set only once the global lock is held, so a false value means the other
        // thread has not got in.
        entered = true;
        (void)ZUVOsapi_globalUnlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(ZUVOsapiGlobalLock_unlock(&named), 0);
    // The global lock was taken twice, so after this first unlock it is still held and the other
    // thread must stay out.
    EXPECT_EQ(ZUVOsapi_globalUnlock(), 0);
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(ZUVOsapi_globalUnlock(), 0);
    // Joining before the last unlock would hang, because the other thread could never get the
    // lock.
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST(Clock, ClocksAdvanceAndSpinMeasures) {
    // The order matters below: each clock is deleted by index with the call for its own type, and
    // the spin measurement uses the third.
    ZUVClock *clocks[] = {ZUVSystemClock_new(), ZUVMonotonicClock_new(), ZUVHighResolutionClock_new()};
    for (ZUVClock *clock : clocks) {
        ASSERT_NE(clock, nullptr);
        ZUVNtpTime a{}, b{};
        ASSERT_TRUE(ZUVClock_getTime(clock, &a));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(ZUVClock_getTime(clock, &b));
        // Seconds are compared first and the fraction only when they are equal, because the
        // fraction starts again at each new second.
        EXPECT_TRUE(b.sec > a.sec || (b.sec == a.sec && b.frac > a.frac));
    }
    uint64_t spins = 0;
    EXPECT_TRUE(ZUVOsapi_measureSpinPerMicrosecond(&spins, clocks[2]));
    EXPECT_GT(spins, 0u);
    ZUVSystemClock_delete(clocks[0]);
    ZUVMonotonicClock_delete(clocks[1]);
    ZUVHighResolutionClock_delete(clocks[2]);
}

TEST(Host, UuidVersionAndIdentity) {
    uint8_t a[16], b[16];
    ZUVOsapiHost_generate_uuid(a);
    ZUVOsapiHost_generate_uuid(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    // In a standard UUID the upper half of byte 6 holds the version, and 4 marks a random one.
    EXPECT_EQ(a[6] >> 4, 4);
    EXPECT_EQ(ZUVOsapiProcess_getId(), static_cast<uint32_t>(getpid()));
    EXPECT_EQ(ZUVOsapiHost_getHostId(), ZUVOsapiHost_getHostId());
}

TEST(Host, UuidsDifferWhateverTheRandomGeneratorsSeed) {
    // Two processes whose generators got one seed (ids and start times can
    // make that happen) still take different identities.
    uint8_t a[16], b[16];
    // Both seeds are the same number: 396 and 397 differ only in the lowest bit, and so do the two
    // constants. The generator therefore repeats itself, and the difference between the UUIDs must
    // come from somewhere else.
    ZUVOsapi_seedRandom(396 ^ 1797289811u);
    ZUVOsapiHost_generate_uuid(a);
    ZUVOsapi_seedRandom(397 ^ 1797289810u);
    ZUVOsapiHost_generate_uuid(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
}

const ZUVLogMessageTemplate kWrite[1] = {{1, "WRITE %s"}};

TEST(ActivityContext, PushPopPerThreadWhileEnabled) {
    ZUVOsapiThreadTssFactory *factory = ZUVOsapiThreadTssFactory_new();
    // Disabled: pushes succeed and record nothing.
    EXPECT_TRUE(ZUVOsapiActivityContext_pushEntity(nullptr, "Writer", "w"));
    EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), 0u);
    // The context draws on the factory while it is enabled, so it is disabled before the factory
    // is deleted.
    ASSERT_TRUE(ZUVOsapiContextSupport_enable(factory));
    int entity = 0;
    EXPECT_TRUE(ZUVOsapiActivityContext_pushEntity(&entity, "Writer", "w1"));
    EXPECT_TRUE(ZUVOsapiActivityContext_pushActivity(kWrite, "Foo"));
    char text[128];
    EXPECT_GT(ZUVOsapiActivityContext_toString(text, sizeof(text)), 0);
    // The oldest entry comes first, entries are joined by '|', and an entity prints its kind and
    // name around '='.
    EXPECT_STREQ(text, "Writer=w1|WRITE Foo");
    // Another thread has a stack of its own and sees none of the entries pushed here.
    std::thread other([] { EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), 0u); });
    other.join();
    ZUVOsapiActivityContext_pop(2);
    EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), 0u);
    for (int i = 0; i < ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH; ++i) {
        EXPECT_TRUE(ZUVOsapiActivityContext_pushEntity(&entity, "E", nullptr));
    }
    // A push onto a full stack fails and leaves the entries below alone.
    EXPECT_FALSE(ZUVOsapiActivityContext_pushEntity(&entity, "E", nullptr));
    ZUVOsapiActivityContext_pop(100);
    ZUVOsapiActivityContext_setCategoryMask(0x3);
    EXPECT_EQ(ZUVOsapiActivityContext_getCategoryMask(), 0x3u);
    ZUVOsapiActivityContext_releaseThreadStorage();
    // The mask lives in the thread's storage, so releasing that storage brings it back to 0.
    EXPECT_EQ(ZUVOsapiActivityContext_getCategoryMask(), 0u);
    ZUVOsapiContextSupport_disable();
    ZUVOsapiThreadTssFactory_delete(factory);
}

// An entity's text is cut at the entry's size; an activity without
// conversions is kept as it is, one with them formatted at the push.
TEST(ActivityContext, EntryTextsAreCutAndFixedActivitiesKept) {
    ZUVOsapiThreadTssFactory *factory = ZUVOsapiThreadTssFactory_new();
    ASSERT_TRUE(ZUVOsapiContextSupport_enable(factory));
    static const ZUVLogMessageTemplate kFixed[1] = {{1, "write"}};
    static const ZUVLogMessageTemplate kPercent[1] = {{1, "take %d"}};
    const std::string longName(300, 'n');
    int entity = 0;
    ASSERT_TRUE(ZUVOsapiActivityContext_pushEntity(&entity, "DW", longName.c_str()));
    ASSERT_TRUE(ZUVOsapiActivityContext_pushActivity(kFixed));
    ASSERT_TRUE(ZUVOsapiActivityContext_pushActivity(kPercent, 7));
    char text[512];
    ASSERT_GT(ZUVOsapiActivityContext_toString(text, sizeof(text)), 0);
    // "DW=" takes three characters and the terminator one, so the name keeps the entry size minus
    // 4. The 300 letters are meant to be longer than that.
    const std::string cut = "DW=" + longName.substr(0, ZUV_OSAPI_ACTIVITY_CONTEXT_ENTRY_TEXT_MAX - 4);
    EXPECT_EQ(std::string(text), cut + "|write|take 7");
    ZUVOsapiActivityContext_pop(3);
    ZUVOsapiActivityContext_releaseThreadStorage();
    ZUVOsapiContextSupport_disable();
    ZUVOsapiThreadTssFactory_delete(factory);
}

// The one-call push of an entity and its activity counts what it pushed,
// so that a scope pops exactly that.
TEST(ActivityContext, EntityWithActivityCountsWhatItPushed) {
    static const ZUVLogMessageTemplate kRead[1] = {{1, "READ"}};
    static const ZUVLogMessageTemplate kPercent[1] = {{1, "take %d"}};
    int entity = 0;
    // While the context is disabled the count is 0, so a caller that pops this count removes
    // nothing.
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntityActivity(&entity, "DR", nullptr, kRead), 0u);  // disabled
    ZUVOsapiThreadTssFactory *factory = ZUVOsapiThreadTssFactory_new();
    ASSERT_TRUE(ZUVOsapiContextSupport_enable(factory));
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntityActivity(&entity, "DW", "Bench", kRead), 2u);
    // A format with conversions is kept unformatted: there are no arguments.
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntityActivity(&entity, "DR", nullptr, kPercent), 2u);
    // Without an activity only the entity is pushed, and the count says so.
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntityActivity(&entity, "DR", nullptr, nullptr), 1u);
    char text[256];
    ASSERT_GT(ZUVOsapiActivityContext_toString(text, sizeof(text)), 0);
    EXPECT_STREQ(text, "DW=Bench|READ|DR|take %d|DR");
    // Filling up to one free place sets up the split case: the entity still fits, its activity
    // does not, and the result is 1. The assert inside ends the loop if a push fails, which would
    // otherwise run forever.
    while (ZUVOsapiActivityContext_getDepth() < ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH - 1) {
        ASSERT_TRUE(ZUVOsapiActivityContext_pushEntity(&entity, "E", nullptr));
    }
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntityActivity(&entity, "DR", nullptr, kRead), 1u);  // one place left
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntityActivity(&entity, "DR", nullptr, kRead), 0u);  // full
    ZUVOsapiActivityContext_pop(ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH);
    EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), 0u);
    ZUVOsapiActivityContext_releaseThreadStorage();
    ZUVOsapiContextSupport_disable();
    ZUVOsapiThreadTssFactory_delete(factory);
}

// Entries an owner made once are pushed by reference: they print what the
// one-call push prints, the text made only when the context is printed,
// and the push counts what fitted.
TEST(ActivityContext, EntriesMadeOncePrintAsPushedByValue) {
    // This hides the kWrite of the surrounding namespace, whose text has a conversion; this one is
    // fixed text.
    static const ZUVLogMessageTemplate kWrite[1] = {{1, "WRITE"}};
    int entity = 0;
    std::string name = "Bench";
    // The stack refers to these entries instead of copying them, so they and the name they point
    // to must live until they are popped.
    ZUVOsapiActivityEntry writer;
    ZUVOsapiActivityEntry write;
    ZUVOsapiActivityEntry reader;
    ZUVOsapiActivityEntry_initEntity(&writer, &entity, "DW", name.c_str());
    ZUVOsapiActivityEntry_initActivity(&write, kWrite);
    ZUVOsapiActivityEntry_initEntity(&reader, &entity, "DR", nullptr);
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntries(&writer, &write), 0u);  // disabled
    ZUVOsapiThreadTssFactory *factory = ZUVOsapiThreadTssFactory_new();
    ASSERT_TRUE(ZUVOsapiContextSupport_enable(factory));
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntries(&writer, &write), 2u);
    // A null second entry is allowed and pushes just the first.
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntries(&reader, nullptr), 1u);
    // The letter is changed in place, so the string's buffer does not move and the pointer in the
    // entry stays valid.
    name[0] = 'b';  // read when printed, not when pushed
    char text[256];
    ASSERT_GT(ZUVOsapiActivityContext_toString(text, sizeof(text)), 0);
    EXPECT_STREQ(text, "DW=bench|WRITE|DR");
    // Popping one removes the newest entry, the reader, and leaves the writer's pair.
    ZUVOsapiActivityContext_pop(1);
    ASSERT_GT(ZUVOsapiActivityContext_toString(text, sizeof(text)), 0);
    EXPECT_STREQ(text, "DW=bench|WRITE");
    while (ZUVOsapiActivityContext_getDepth() < ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH - 1) {
        ASSERT_TRUE(ZUVOsapiActivityContext_pushEntity(&entity, "E", nullptr));
    }
    // Only the writer's entity entry fits, so a caller must pop the returned count and not a fixed
    // 2.
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntries(&writer, &write), 1u);  // one place left
    EXPECT_EQ(ZUVOsapiActivityContext_pushEntries(&writer, &write), 0u);  // full
    ZUVOsapiActivityContext_pop(ZUV_OSAPI_ACTIVITY_CONTEXT_MAX_DEPTH);
    EXPECT_EQ(ZUVOsapiActivityContext_getDepth(), 0u);
    // The storage is released while the context is still enabled, then the context is disabled,
    // and the factory goes last.
    ZUVOsapiActivityContext_releaseThreadStorage();
    ZUVOsapiContextSupport_disable();
    ZUVOsapiThreadTssFactory_delete(factory);
}

}  // namespace

// Registry of named records, RTPS identifiers and thread factories.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/registry.h"
#include "runtime/rtps_app_id_generator.h"
#include "domain/thread_factory_adapter.h"
#include "qolvcore/osapi_thread.h"
#include "test_support.h"

namespace {

// Checks callback-driven services by counting what their callbacks see. In the registry tests a
// Calls object is the user parameter of create and destroy, so its counters show when a record is
// built or dropped. AppFactory plays the same part for threads: a request goes through the adapter
// to appCreate, which keeps the settings in seen and starts noop, and appDelete then ends the
// thread. Ids, the cached host address and the participant factory singleton keep their state
// between calls, so the steps inside a test depend on their order.
struct Calls {
    int created = 0;
    int destroyed = 0;
    int object = 42;
};
void *create(const char *, void *param) {
    auto *c = static_cast<Calls *>(param);
    ++c->created;
    return &c->object;
}
// Counts the call but yields no object, which lets a test tell a record holding null from a record
// that does not exist.
void *createNull(const char *, void *param) {
    ++static_cast<Calls *>(param)->created;
    return nullptr;
}
void destroy(const char *name, void *object, void *param) {
    auto *c = static_cast<Calls *>(param);
    // Null is legal here because a record made by createNull is also destroyed through this
    // function.
    EXPECT_EQ(object == nullptr || object == &c->object, true);
    EXPECT_NE(name, nullptr);
    ++c->destroyed;
}

TEST(Registry, AssertTwiceCreatesOnceAndTwoReleasesDestroy) {
    // Declared first, so it is destroyed last and outlives the log capture and the strings below.
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    // The not-found and locking messages checked further down are looked for with this level
    // switched on; the bit is cleared again after them because the mask is global.
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL;
    int ok = 0;
    DDS_Registry *registry = DDS_Registry_new(&ok, &DDS_INTERNAL_REGISTRY_CONFIGURATION_DEFAULT);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(ok, 1);
    Calls calls;
    void *a = DDS_Registry_assertRecord(&ok, registry, "lib", create, &calls, destroy, &calls);
    // The second assert finds the existing record, so create does not run again and the same
    // object comes back; the record now needs two releases.
    void *b = DDS_Registry_assertRecord(&ok, registry, "lib", create, &calls, destroy, &calls);
    EXPECT_EQ(a, &calls.object);
    EXPECT_EQ(b, a);
    EXPECT_EQ(calls.created, 1);
    // The count goes from 2 to 1 here and destroy stays uncalled; the next release takes it to 0
    // and runs destroy, and a third finds no record.
    EXPECT_EQ(DDS_Registry_releaseRecord(registry, "lib"), DDS_REGISTRY_RESULT_OK);
    EXPECT_EQ(calls.destroyed, 0);
    EXPECT_EQ(DDS_Registry_releaseRecord(registry, "lib"), DDS_REGISTRY_RESULT_OK);
    EXPECT_EQ(calls.destroyed, 1);
    EXPECT_EQ(DDS_Registry_releaseRecord(registry, "lib"), DDS_REGISTRY_RESULT_NOT_FOUND);
    EXPECT_EQ(DDS_Registry_releaseRecord(registry, "Lib"), DDS_REGISTRY_RESULT_NOT_FOUND);

    EXPECT_EQ(DDS_Registry_findRecord(&ok, registry, "unknown"), nullptr);
    EXPECT_EQ(ok, DDS_REGISTRY_RESULT_NOT_FOUND);
    EXPECT_TRUE(log.contains("The record with key unknown was not found\n"));
    EXPECT_TRUE(log.contains("Locking the storage service\n"));
    DDSLog_g_instrumentationMask &= ~DDS_LOG_LEVEL_LOCAL;

    // Names: 128 characters are accepted, 129 refused.
    const std::string longest(128, 'n');
    EXPECT_EQ(DDS_Registry_assertRecord(&ok, registry, longest.c_str(), createNull, &calls, destroy, &calls), nullptr);
    EXPECT_EQ(ok, 1);  // a null object is still a record
    EXPECT_EQ(DDS_Registry_findRecord(&ok, registry, longest.c_str()), nullptr);
    // The returned pointer is null in both cases, so only this result code separates a stored null
    // object from an unknown name.
    EXPECT_EQ(ok, DDS_REGISTRY_RESULT_OK);
    const std::string tooLong(129, 'n');
    EXPECT_EQ(DDS_Registry_assertRecord(&ok, registry, tooLong.c_str(), create, &calls, destroy, &calls), nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(log.contains("name length too long"));

    // Deleting with records left destroys them through their functions.
    const int before = calls.destroyed;
    // One record is left at this point: "lib" was released to zero and the 129-character name was
    // refused, so destroy runs once more, for the null object of the 128-character name.
    DDS_Registry_delete(registry);
    EXPECT_EQ(calls.destroyed, before + 1);
    EXPECT_TRUE(log.contains("The list of records is not empty\n"));
}

TEST(Registry, ConcurrentAssertAndRelease) {
    DDS_Registry *registry = DDS_Registry_new(nullptr, &DDS_INTERNAL_REGISTRY_CONFIGURATION_DEFAULT);
    Calls calls;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                // The counters in Calls are plain ints, so this test relies on the registry
                // running create and destroy one at a time. The result pointer may be null when
                // the caller does not need it.
                DDS_Registry_assertRecord(nullptr, registry, "shared", create, &calls, destroy, &calls);
                DDS_Registry_releaseRecord(registry, "shared");
            }
        });
    }
    for (auto &t : threads) t.join();
    // How often the record is rebuilt depends on how the threads overlap, up to 4 * 500 = 2000
    // times, so the test compares the two counters instead of expecting a fixed number.
    EXPECT_EQ(calls.created, calls.destroyed);
    EXPECT_EQ(DDS_Registry_get_record_count(registry), 0);
    DDS_Registry_delete(registry);
}

TEST(RtpsAppIdGenerator, IdentifiersOfEachKind) {
    DDS_RtpsAppIdGenerator *generator = DDS_RtpsAppIdGenerator_newI();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(DDS_RtpsAppIdGenerator_generate_rtps_instance_id(generator), 1u);
    EXPECT_EQ(DDS_RtpsAppIdGenerator_generate_rtps_instance_id(generator), 2u);
    EXPECT_EQ(DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id(generator), ZUVOsapiProcess_getId());
    EXPECT_EQ(DDS_RtpsAppIdGenerator_get_rtps_host_id(generator), ZUVOsapiHost_getHostId());

    // The first four octets become the host id and the last four the app id, most significant
    // octet first: 0a 0b 0c 0d gives 0x0a0b0c0d.
    const DDS_Octet address[8] = {0x0a, 0x0b, 0x0c, 0x0d, 0x01, 0x02, 0x03, 0x04};
    DDSCDomainParticipantTester_startUsingTestHostHwAddr(address);
    EXPECT_EQ(DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac(generator), 0x0a0b0c0du);
    EXPECT_EQ(DDS_RtpsAppIdGenerator_generate_rtps_app_instance_id_from_mac(generator), 0x01020304u);
    // The process id is shifted up by 8 bits and the running counter fills the low bits. The
    // counter is 3 because the two plain instance ids above took 1 and 2 from the same sequence.
    EXPECT_EQ(DDS_RtpsAppIdGenerator_generate_rtps_instance_id_from_mac(generator),
              (ZUVOsapiProcess_getId() << 8) | 3u);
    // A later test address does not replace the cached one.
    const DDS_Octet other[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DDSCDomainParticipantTester_startUsingTestHostHwAddr(other);
    EXPECT_EQ(DDS_RtpsAppIdGenerator_get_rtps_host_id_from_mac(generator), 0x0a0b0c0du);
    DDSCDomainParticipantTester_stopUsingTestHostHwAddr();

    DDS_Octet prefix[12];
    // A null output is reported as false instead of being written to.
    EXPECT_FALSE(DDS_RtpsAppIdGenerator_initialize_rtps_guid_prefix(generator, nullptr));
    ASSERT_TRUE(DDS_RtpsAppIdGenerator_initialize_rtps_guid_prefix(generator, prefix));
    EXPECT_EQ(prefix[2], 0x01);
    EXPECT_EQ(prefix[3], 0x01);

    std::vector<std::thread> threads;
    std::vector<DDS_UnsignedLong> ids(400);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads start. Thread 2 writes
        // slots 200 to 299, so no two threads share an element and the vector needs no lock.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                ids[t * 100 + i] = DDS_RtpsAppIdGenerator_generate_rtps_instance_id(generator);
        });
    }
    for (auto &t : threads) t.join();
    // Sorting brings equal ids together, so adjacent_find reaching the end proves that the 400 ids
    // are distinct.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    DDS_RtpsAppIdGenerator_deleteI(generator);
}

// Has no destructor that cleans up: the test must initialize seen before the first copy into it,
// finalize it afterwards, and delete core by hand.
struct AppFactory {
    std::atomic<int> created{0};
    std::atomic<int> deleted{0};
    DDS_ThreadSettings_t seen;
    ZUVOsapiThreadFactory *core = ZUVOsapiThreadFactory_newDefault();
};

DDS_Thread *appCreate(void *data, const char *name, const DDS_ThreadSettings_t *settings, void *(*routine)(void *),
                      void *param) {
    auto *app = static_cast<AppFactory *>(data);
    app->created++;
    // The copy keeps the settings readable after this call returns; the test inspects them once
    // the thread is gone. The CPU list is recorded here but not passed on to the new thread.
    DDS_ThreadSettings_t_copy(&app->seen, settings);
    return ZUVOsapiJoinableThread_new(name, settings->priority, static_cast<int>(settings->mask), settings->stack_size,
                                      nullptr, routine, param);
}
// The test reads the counter raised by noop right after deletion, so the routine must have
// finished by the time this returns.
void appDelete(void *data, DDS_Thread *thread) {
    static_cast<AppFactory *>(data)->deleted++;
    (void)ZUVOsapiJoinableThread_stopAndDelete(thread);
}
void *noop(void *param) {
    static_cast<std::atomic<int> *>(param)->fetch_add(1);
    return nullptr;
}

TEST(ThreadFactory, SetGetAndDefaultRestore) {
    qolvtest::LogCapture log;
    DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
    ASSERT_NE(factory, nullptr);
    // Taken before the first set call, so the restore checks have the original functions to
    // compare with.
    const DDS_ThreadFactory defaults = DDS_DomainParticipantFactory_get_default_thread_factory(factory);
    AppFactory app;
    DDS_ThreadSettings_t_initialize(&app.seen);
    const DDS_ThreadFactory mine = {&app, appCreate, appDelete};
    EXPECT_EQ(DDS_DomainParticipantFactory_set_thread_factory(factory, &mine), DDS_RETCODE_OK);
    const DDS_ThreadFactory halfDone = {&app, appCreate, nullptr};
    EXPECT_EQ(DDS_DomainParticipantFactory_set_thread_factory(factory, &halfDone), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("All the operations in the DDS_ThreadFactory interface must be implemented"));
    // The refused half-filled factory has not replaced the previous one: mine is still in force.
    DDS_ThreadFactory current = DDS_DomainParticipantFactory_get_thread_factory(factory);
    EXPECT_EQ(current.factory_data, &app);
    EXPECT_EQ(current.delete_thread, appDelete);
    // A null pointer and the USE_DEFAULT constant both restore the default. The cast gives both
    // list elements one pointer type, which the braced list needs.
    for (const DDS_ThreadFactory *restore :
         {static_cast<const DDS_ThreadFactory *>(nullptr), &DDS_THREAD_FACTORY_USE_DEFAULT}) {
        // Installed again on each pass, so the second restore also starts from a non-default
        // factory.
        EXPECT_EQ(DDS_DomainParticipantFactory_set_thread_factory(factory, &mine), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_set_thread_factory(factory, restore), DDS_RETCODE_OK);
        current = DDS_DomainParticipantFactory_get_thread_factory(factory);
        EXPECT_EQ(current.factory_data, defaults.factory_data);
        EXPECT_EQ(current.create_thread, defaults.create_thread);
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_get_thread_factory(nullptr).create_thread, nullptr);

    // The adapter hands the core's parameters to the application.
    DDS_ThreadFactoryAdapter *adapter = DDS_ThreadFactoryAdapter_fromThreadFactory(&mine);
    ASSERT_NE(adapter, nullptr);
    ZUVOsapiCpuBitmap cpus;
    ZUVOsapiCpuBitmap_clear(&cpus);
    // Set as 5 then 0, yet the application receives the list in ascending order, 0 then 5.
    ZUVOsapiCpuBitmap_set(&cpus, 5);
    ZUVOsapiCpuBitmap_set(&cpus, 0);
    std::atomic<int> ran{0};
    ZUVOsapiThread *t = ZUVOsapiThreadFactory_createThread(DDS_ThreadFactoryAdapter_asOsapiFactory(adapter), "zAdapt",
                                                           12, 0x3, 1 << 17, &cpus, noop, &ran);
    ASSERT_NE(t, nullptr);
    ZUVOsapiThreadFactory_deleteThread(DDS_ThreadFactoryAdapter_asOsapiFactory(adapter), t);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(app.created.load(), 1);
    EXPECT_EQ(app.deleted.load(), 1);
    EXPECT_EQ(app.seen.mask, 0x3u);
    EXPECT_EQ(app.seen.priority, 12);
    EXPECT_EQ(app.seen.stack_size, 1 << 17);
    ASSERT_EQ(DDS_LongSeq_get_length(&app.seen.cpu_list), 2);
    EXPECT_EQ(DDS_LongSeq_get(&app.seen.cpu_list, 0), 0);
    EXPECT_EQ(DDS_LongSeq_get(&app.seen.cpu_list, 1), 5);
    // The adapter was built from mine, which points to app, so it goes before the parts of app are
    // released.
    DDS_ThreadFactoryAdapter_delete(adapter);
    DDS_ThreadSettings_t_finalize(&app.seen);
    ZUVOsapiThreadFactory_delete(app.core);

    // The default factory runs threads through the core.
    DDS_ThreadSettings_t settings;
    DDS_ThreadSettings_t_initialize(&settings);
    DDS_Thread *dt = defaults.create_thread(defaults.factory_data, "zDef", &settings, noop, &ran);
    ASSERT_NE(dt, nullptr);
    defaults.delete_thread(defaults.factory_data, dt);
    // The counter is shared with the adapter part, which left it at 1.
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(DDS_ThreadFactoryDefault_createThread(nullptr, "x", &settings, noop, &ran), nullptr);
    const DDS_Long badRotation = 2;
    // Copies the integer 2 into the field without converting it to the field's type. The same
    // settings started a thread a moment ago; with this rotation creation yields null.
    std::memcpy(&settings.cpu_rotation, &badRotation, sizeof(badRotation));
    EXPECT_EQ(defaults.create_thread(defaults.factory_data, "x", &settings, noop, &ran), nullptr);
    DDS_ThreadSettings_t_finalize(&settings);
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

TEST(ThreadSettings, CpuListToBitmapAndBack) {
    DDS_ThreadSettings_t settings;
    DDS_ThreadSettings_t_initialize(&settings);
    const DDS_Long cpus[] = {3, 3, 1500, 7};
    ASSERT_TRUE(DDS_LongSeq_from_array(&settings.cpu_list, cpus, 4));
    ZUVOsapiCpuBitmap bitmap;
    EXPECT_EQ(DDS_ThreadSettings_cpuListToBitmap(&bitmap, &settings), DDS_RETCODE_OK);
    // The duplicate 3 counts once and 1500 is dropped without an error, leaving CPUs 3 and 7.
    EXPECT_EQ(bitmap.count, 2);
    DDS_ThreadSettings_t back;
    DDS_ThreadSettings_t_initialize(&back);
    EXPECT_EQ(DDS_ThreadSettings_CpuListFromBitmap(&bitmap, &back), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_LongSeq_get_length(&back.cpu_list), 2);
    EXPECT_EQ(DDS_LongSeq_get(&back.cpu_list, 0), 3);
    EXPECT_EQ(DDS_LongSeq_get(&back.cpu_list, 1), 7);
    DDS_ThreadSettings_t_finalize(&settings);
    DDS_ThreadSettings_t_finalize(&back);
}

}  // namespace

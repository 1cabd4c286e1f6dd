// Switching monitoring on and off, and the locks that keep calls into the
// monitoring class apart from its finalization.
#include <gtest/gtest.h>

#include <thread>

#include "dds_c/dds_c_log.h"
#include "monitoring_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::MonitoringTest;

// Returns the default property by value, so that a test can change one field and leave the rest
// consistent.
ZUV_MonitoringProperty_t defaults() {
    ZUV_MonitoringProperty_t p;
    ZUV_MonitoringProperty_t_initialize(&p);
    return p;
}

// Runs without the monitoring fixture, so no class is installed. A null factory and an unknown
// lock kind are errors with a log message, while a known kind reports that monitoring is disabled.
TEST(MonitoringLocks, WithoutAFactoryOrAClassNothingIsTaken) {
    ASSERT_NE(DDS_DomainParticipantFactory_get_instance(), nullptr);
    qolvtest::LogCapture log;
    EXPECT_FALSE(ZUV_Monitoring_enable(nullptr));
    EXPECT_TRUE(log.contains("Factory is NULL\n"));
    EXPECT_EQ(ZUV_Monitoring_lockI(3, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, nullptr), ZUV_MONITORING_LOCK_ERROR);
    EXPECT_TRUE(log.contains("unknown kind"));
    for (int kind : {ZUV_MONITORING_LOCK_KIND_MAIN, ZUV_MONITORING_LOCK_KIND_EVENT, ZUV_MONITORING_LOCK_KIND_LOGGING}) {
        EXPECT_EQ(ZUV_Monitoring_lockI(kind, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, nullptr),
                  ZUV_MONITORING_LOCK_DISABLED);
        // Nothing was locked, so the unlock must report disabled as well instead of releasing a
        // mutex that this thread does not hold.
        EXPECT_EQ(ZUV_Monitoring_unlockI(kind, 0, DDS_BOOLEAN_TRUE), ZUV_MONITORING_LOCK_DISABLED);
    }
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

// The create function is registered before any factory exists and must survive two rounds of
// creating and finalizing one. Finalizing the factory also finalizes the class, hence the count of
// 2 at the end.
TEST(MonitoringLocks, AClassFunctionRegisteredBeforeTheFactoryOutlivesIt) {
    qolvtest::FakeMonitoringClass fake;
    qolvtest::FakeMonitoringClass::current() = &fake;
    ZUV_Monitoring_set_core_is_sharedI(DDS_BOOLEAN_FALSE);
    ZUV_MonitoringGlobals_get_instance()->createClass = qolvtest::FakeMonitoringClass::create;
    DDS_UnsignedLongLong generation = 0;
    for (int round = 0; round < 2; ++round) {
        DDS_DomainParticipantFactory *factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        ASSERT_TRUE(ZUV_Monitoring_enable(factory)) << round;
        // The generation has to grow across factories as well. If it started over, a handle from
        // an earlier round could match the current one.
        EXPECT_GT(ZUV_MonitoringGlobals_get_instance()->generation, generation) << "generations never repeat";
        generation = ZUV_MonitoringGlobals_get_instance()->generation;
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    EXPECT_EQ(fake.finalized, 2);
    // These are process-wide settings and fake is a local, so they are put back before it goes out
    // of scope; a later enable could otherwise reach a destroyed object.
    ZUV_MonitoringGlobals_get_instance()->createClass = nullptr;
    qolvtest::FakeMonitoringClass::current() = nullptr;
    ZUV_Monitoring_set_core_is_sharedI(DDS_BOOLEAN_TRUE);
}

TEST_F(MonitoringTest, TheMainMutexTimesOutWhileAnotherThreadHoldsIt) {
    // 50000000 ns, which is 50 ms.
    const DDS_Duration_t shortWait = {0, 50000000};
    ASSERT_EQ(ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, nullptr),
              ZUV_MONITORING_LOCK_OK);
    int result = -1;
    std::thread other([&] {
        result =
            ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, &shortWait);
    });
    // Joining comes before the unlock: the mutex must stay held until the other thread has given
    // up, or that thread could obtain it and return OK. The join also makes it safe to read
    // result, which is not atomic.
    other.join();
    EXPECT_EQ(result, ZUV_MONITORING_LOCK_TIMEOUT);
    EXPECT_EQ(ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE), ZUV_MONITORING_LOCK_OK);
}

TEST_F(MonitoringTest, InconsistentPropertiesAreRefusedWithTheirReason) {
    // Each change breaks one rule of an otherwise default property, and reason is part of the
    // message that must name it.
    struct Case {
        void (*change)(ZUV_MonitoringProperty_t &);
        const char *reason;
    };
    const Case cases[] = {
        {[](ZUV_MonitoringProperty_t &p) { p.event.concurrency_level = 0; },
         "ZUV_MonitoringEventProperty_t::concurrency_level cannot be lower than 1. Current value is 0."},
        {[](ZUV_MonitoringProperty_t &p) { p.logging.max_logs_per_update = -4; },
         "max_logs_per_update cannot be lower than 1. Current value is -4."},
        {[](ZUV_MonitoringProperty_t &p) {
             // One second above the largest period allowed. The row after it tests the other end,
             // where a period of zero is refused.
             p.periodic.polling_period = {4294968, 0};
         },
         "polling_period cannot be greater than 4294967 seconds"},
        {[](ZUV_MonitoringProperty_t &p) {
             p.periodic.polling_period = {0, 0};
         },
         "polling_period cannot be less than 1 nanosecond"},
    };
    for (const Case &c : cases) {
        ZUV_MonitoringProperty_t p = defaults();
        c.change(p);
        qolvtest::LogCapture log;
        EXPECT_FALSE(ZUV_Monitoring_enable_with_property(factory_, &p, nullptr)) << c.reason;
        EXPECT_TRUE(log.contains(c.reason)) << c.reason;
        EXPECT_TRUE(log.contains("ZUV_MonitoringProperty_t."));
        EXPECT_EQ(globals_->monitoringClass, nullptr);
    }
    // No row got as far as creating a class, so the property is checked before anything has to be
    // undone.
    EXPECT_EQ(fake_.created, 0);
}

// Walks through one life of the class: enable, a repeated enable, disables that must have no
// effect, the one that works, and a second enable. The generation moves only when a class is
// installed, so it ends at before + 2 after three successful enables.
TEST_F(MonitoringTest, EnableInstallsTheClassOnceUnderANewGeneration) {
    const DDS_UnsignedLongLong before = globals_->generation;
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    EXPECT_EQ(globals_->monitoringClass, &fake_.base);
    EXPECT_EQ(globals_->generation, before + 1);
    EXPECT_EQ(fake_.property.domain_id, 2);
    EXPECT_EQ(globals_->eventConcurrency.count, 5u);

    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    EXPECT_EQ(fake_.created, 1);
    EXPECT_EQ(globals_->generation, before + 1);

    // Another factory's disable leaves it on; a refused pre-finalization too.
    int other = 0;
    ZUV_Monitoring_disableI(&other);
    EXPECT_EQ(globals_->monitoringClass, &fake_.base);
    // The class can refuse to be finalized, and it then stays installed even though the caller
    // asked without naming an owner.
    fake_.preFinalizeAnswer = false;
    ZUV_Monitoring_disable();
    EXPECT_EQ(globals_->monitoringClass, &fake_.base);
    fake_.preFinalizeAnswer = true;

    ZUV_Monitoring_disableI(factory_);
    EXPECT_EQ(globals_->monitoringClass, nullptr);
    EXPECT_EQ(fake_.finalized, 1);
    EXPECT_EQ(ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_EVENT, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, nullptr),
              ZUV_MONITORING_LOCK_DISABLED);

    // The concurrency level is fixed by the first enable.
    ZUV_MonitoringProperty_t p = defaults();
    p.event.concurrency_level = 7;
    // Warnings are switched on just for this enable, so that the message about the ignored level
    // reaches the capture, and the old mask is restored right after it.
    const unsigned int mask = DDSLog_g_instrumentationMask;
    DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_WARN;
    qolvtest::LogCapture log;
    ASSERT_TRUE(ZUV_Monitoring_enable_with_property(factory_, &p, nullptr));
    DDSLog_g_instrumentationMask = mask;
    EXPECT_EQ(globals_->generation, before + 2);
    // The count stays at 5 although 7 was requested; the enable itself still succeeds.
    EXPECT_EQ(globals_->eventConcurrency.count, 5u);
    EXPECT_TRUE(log.contains("The provided concurrency_level (7) in the Monitoring Property is immutable"));
}

// Three ways to have no usable class. Their order matters: the first two need a static core, and
// the last one switches it to shared. Each block has its own log capture, so that messages do not
// carry over.
TEST_F(MonitoringTest, EnableFailsWithoutAUsableClass) {
    {
        fake_.shared = true;  // built otherwise than the core
        qolvtest::LogCapture log;
        EXPECT_FALSE(ZUV_Monitoring_enable(factory_));
        EXPECT_TRUE(log.contains("Core (Static), Monitoring (Shared)\n"));
        EXPECT_EQ(globals_->monitoringClass, nullptr);
        EXPECT_EQ(fake_.finalized, 1) << "the refused class is finalized";
    }
    {
        globals_->createClass = nullptr;  // a static core whose application registered nothing
        qolvtest::LogCapture log;
        EXPECT_FALSE(ZUV_Monitoring_enable(factory_));
        EXPECT_TRUE(log.contains("ZUV_Monitoring_initialize"));
    }
    {
        ZUV_Monitoring_set_core_is_sharedI(DDS_BOOLEAN_TRUE);
        ZUV_Monitoring_set_library_nameI("qolvtest_no_such_monitoring");
        qolvtest::LogCapture log;
        EXPECT_FALSE(ZUV_Monitoring_enable(factory_));
        EXPECT_TRUE(log.contains("libqolvtest_no_such_monitoring is installed"));
        // A failed load must leave neither a library nor a class behind.
        EXPECT_EQ(globals_->library, nullptr);
        EXPECT_EQ(globals_->monitoringClass, nullptr);
    }
}

TEST_F(MonitoringTest, UserResourcesThatFailUndoTheEnable) {
    ZUV_MonitoringProperty_t p = defaults();
    // The callback receives the class, so it runs after the creation. When it returns false, the
    // class has to be finalized and uninstalled again, not left half enabled.
    EXPECT_FALSE(ZUV_Monitoring_enable_with_property(
        factory_, &p, [](ZUV_MonitoringClass *) -> DDS_Boolean { return DDS_BOOLEAN_FALSE; }));
    EXPECT_EQ(globals_->monitoringClass, nullptr);
    EXPECT_EQ(fake_.finalized, 1);
}

TEST_F(MonitoringTest, FinalizingTheFactoryWithMonitoringOnSwitchesItOff) {
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    EXPECT_EQ(fake_.finalized, 1);
    // The old factory is gone, so the assertion also stores a new one in factory_, and globals_ is
    // fetched again; the fixture would otherwise keep pointers from before the finalization.
    ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr);
    globals_ = ZUV_MonitoringGlobals_get_instance();
}

}  // namespace

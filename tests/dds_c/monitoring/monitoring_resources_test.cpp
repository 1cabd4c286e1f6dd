// Resources, event metrics, log messages and commands as the monitoring
// class receives them, and entity deletion while monitoring comes and goes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dds_c/dds_c_logger.h"
#include "monitoring_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::MonitoringTest;

// Declines each request for a metric group by returning false, without touching its arguments. The
// tests need a forwarder whose function pointer is not null, not one that delivers metrics.
DDS_Boolean noMetrics(void **, void *, DDS_UnsignedLong) { return DDS_BOOLEAN_FALSE; }
const ZUV_MonitoringResourceForwarder kForwarder = {noMetrics, nullptr};

class MonitoredResource : public MonitoringTest {
protected:
    // The base fixture goes first because factory_ comes from it, and enabling takes that factory.
    // Each test then starts with monitoring on.
    void SetUp() override {
        MonitoringTest::SetUp();
        ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    }
    // Without a GUID the name alone identifies the resource, so it must hold more than blanks. The
    // nil handle is passed where a handle to another resource could stand.
    ZUV_MonitoringResourceHandle assertNamed(const char *name, const DDS_GUID_t *guid = nullptr) {
        return ZUV_Monitoring_assert_resource(guid, ZUV_MONITORING_RESOURCE_CLASS_DATAWRITER, name, &entity_,
                                              &kForwarder, ZUV_MONITORING_RESOURCE_HANDLE_NIL, DDS_BOOLEAN_FALSE);
    }
    // Only its address is used, as the non-null user resource that an assertion demands.
    int entity_ = 0;
};

TEST_F(MonitoredResource, AssertionRefusesWhatCannotNameAResource) {
    const DDS_GUID_t guid = {{1}};
    // Each row breaks one rule and keeps the other arguments acceptable, so the logged reason
    // shows which check refused the call.
    struct Case {
        const DDS_GUID_t *guid;
        const char *name;
        void *entity;
        const ZUV_MonitoringResourceForwarder *forwarder;
        const char *reason;
    };
    // A forwarder that exists but has no function, so the refusal has to come from looking inside
    // it and not from the null check on the pointer.
    const ZUV_MonitoringResourceForwarder noGet = {nullptr, nullptr};
    const Case cases[] = {
        {&guid, "w", nullptr, &kForwarder, "user_resource cannot be NULL."},
        {nullptr, nullptr, &entity_, &kForwarder, "cannot be NULL at the same time."},
        {nullptr, " \t ", &entity_, &kForwarder, "user_resource_guid cannot be NULL if resource_name is an empty"},
        {&guid, "w", &entity_, nullptr, "forwarder cannot be NULL."},
        {&guid, "w", &entity_, &noGet, "forwarder::get_metric_group_function cannot be NULL."},
    };
    for (const Case &c : cases) {
        // A new capture for each row, so a message logged for an earlier row cannot satisfy a
        // later one.
        qolvtest::LogCapture log;
        const ZUV_MonitoringResourceHandle h = ZUV_Monitoring_assert_resource(
            c.guid, 1, c.name, c.entity, c.forwarder, ZUV_MONITORING_RESOURCE_HANDLE_NIL, DDS_BOOLEAN_FALSE);
        EXPECT_TRUE(ZUV_MonitoringResourceHandle_is_nil(&h)) << c.reason;
        EXPECT_TRUE(log.contains(c.reason)) << c.reason;
    }
    EXPECT_TRUE(fake_.asserted.empty());
}

TEST_F(MonitoredResource, HandlesCarryTheGenerationAndGoInertAfterReEnable) {
    // The outer blanks are trimmed and the inner one kept: "  writer one " arrives as "writer
    // one".
    const ZUV_MonitoringResourceHandle h = assertNamed("  writer one ");
    ASSERT_FALSE(ZUV_MonitoringResourceHandle_is_nil(&h));
    ASSERT_EQ(fake_.asserted.size(), 1u);
    EXPECT_EQ(fake_.asserted[0], "writer one");
    EXPECT_EQ(h.concurrencyIndex, 1u);
    // The handle keeps the generation it was asserted in. The second half of the test depends on
    // that number no longer matching once monitoring has been restarted.
    EXPECT_EQ(h.generation, globals_->generation);

    EXPECT_TRUE(ZUV_Monitoring_pause_resource_metrics(0, &h));
    ZUV_Monitoring_delete_resource(0, &h);
    EXPECT_EQ(fake_.paused.size(), 1u);
    EXPECT_EQ(fake_.deleted.size(), 1u);

    // Switching off and on replaces the generation while h keeps the old one. The calls below
    // still return true, and only the unchanged counts show that they were dropped.
    ZUV_Monitoring_disable();
    ASSERT_TRUE(ZUV_Monitoring_enable(factory_));
    EXPECT_TRUE(ZUV_Monitoring_pause_resource_metrics(0, &h));
    ZUV_Monitoring_delete_resource(0, &h);
    int record = 0;
    EXPECT_TRUE(ZUV_Monitoring_push_event_metric(&record, 5, h));
    EXPECT_EQ(fake_.paused.size(), 1u) << "a stale handle reaches nothing";
    EXPECT_EQ(fake_.deleted.size(), 1u);
    EXPECT_TRUE(fake_.pushed.empty());
}

TEST_F(MonitoredResource, ARefusedPauseIsReported) {
    const ZUV_MonitoringResourceHandle h = assertNamed("w");
    // The class's own refusal has to come back as the result of the call and also be logged.
    fake_.pauseAnswer = false;
    qolvtest::LogCapture log;
    EXPECT_FALSE(ZUV_Monitoring_pause_resource_metrics(0, &h));
    EXPECT_TRUE(log.contains("Resource could not be paused"));
}

TEST_F(MonitoredResource, DeleteByAHolderOfTheMainMutexLeavesTheMutexAsItWas) {
    const ZUV_MonitoringResourceHandle h = assertNamed("w");
    // The test takes the main mutex itself, then passes 1 to the delete calls to say so. Elsewhere
    // in these tests the argument is 0 and the caller holds nothing.
    ASSERT_EQ(ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, nullptr),
              ZUV_MONITORING_LOCK_OK);
    ZUV_Monitoring_delete_resource(1, &h);
    ZUV_Monitoring_delete_resource_children(1, &h);
    EXPECT_EQ(fake_.deleted.size(), 1u);
    // This release succeeds only if neither delete call has already given up the caller's hold.
    EXPECT_EQ(ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE), ZUV_MONITORING_LOCK_OK);
    // Exactly one holder fits: a second take times out.
    const DDS_Duration_t none = {0, 0};
    // With a wait of zero the first take must succeed at once, which shows the mutex is free. The
    // second must time out; if a delete had released it once too often, the second would get in as
    // well.
    ASSERT_EQ(ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, &none),
              ZUV_MONITORING_LOCK_OK);
    EXPECT_EQ(ZUV_Monitoring_lockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, &none),
              ZUV_MONITORING_LOCK_TIMEOUT);
    EXPECT_EQ(ZUV_Monitoring_unlockI(ZUV_MONITORING_LOCK_KIND_MAIN, 0, DDS_BOOLEAN_FALSE), ZUV_MONITORING_LOCK_OK);
}

TEST_F(MonitoredResource, EventMetricsReachTheClassUnderTheirResource) {
    const ZUV_MonitoringResourceHandle h = assertNamed("w");
    int record = 0;
    EXPECT_TRUE(ZUV_Monitoring_push_event_metric(&record, 5, h));
    EXPECT_EQ(fake_.pushed, std::vector<DDS_UnsignedLong>{5});
    // A nil handle counts as success, just as a stale one does, so callers need not test the
    // handle before pushing.
    EXPECT_TRUE(ZUV_Monitoring_push_event_metric(&record, 5, ZUV_MONITORING_RESOURCE_HANDLE_NIL));
    fake_.pushAnswer = false;
    qolvtest::LogCapture log;
    EXPECT_FALSE(ZUV_Monitoring_push_event_metric(&record, 2, h));
    // A null record is refused with a message of its own, apart from the one for a push the class
    // turned down.
    EXPECT_FALSE(ZUV_Monitoring_push_event_metric(nullptr, 2, h));
    EXPECT_TRUE(log.contains("Event metric with index 2 for resource"));
    EXPECT_TRUE(log.contains("application_metric_group cannot be NULL."));
}

TEST_F(MonitoredResource, UserLogsAndCommandsReachTheClassOnlyWhileItIsInstalled) {
    const DDS_Duration_t now = {1, 0};
    ZUV_Monitoring_post_log_message("hello", 3, 0, &now, 1, nullptr, 0);
    EXPECT_TRUE(ZUV_Monitoring_dispatch_command(nullptr, nullptr));
    EXPECT_EQ(fake_.posted, std::vector<std::string>{"hello"});
    EXPECT_EQ(fake_.commands, 1);

    // With the class gone the message is dropped and the command still reports success, so the
    // counts have to stay at 1.
    ZUV_Monitoring_disable();
    ZUV_Monitoring_post_log_message("after", 3, 0, &now, 1, nullptr, 0);
    EXPECT_TRUE(ZUV_Monitoring_dispatch_command(nullptr, nullptr));
    EXPECT_EQ(fake_.posted.size(), 1u);
    EXPECT_EQ(fake_.commands, 1);
}

// Pausing, resuming and deleting while another thread switches monitoring
// off and on (which deletes every resource and starts a new generation):
// every call succeeds, and the handle is judged under the main mutex.
TEST_F(MonitoredResource, HandleCallsRaceSwitchingMonitoringOffAndOn) {
    const ZUV_MonitoringResourceHandle h = assertNamed("w");
    ASSERT_FALSE(ZUV_MonitoringResourceHandle_is_nil(&h));
    std::atomic<bool> toggled{false};
    std::thread toggler([&] {
        for (int i = 0; i < 40; ++i) {
            ZUV_Monitoring_disable();
            ZUV_Monitoring_enable(factory_);
        }
        toggled = true;
    });
    // A plain int is enough, since only the test thread counts failures; the toggler shares just
    // the atomic flag.
    int failures = 0;
    // Runs for as long as the other thread toggles, and for ten rounds at least should that thread
    // finish first. From the first restart on, h is stale, and the calls must still report
    // success.
    for (int round = 0; !toggled || round < 10; ++round) {
        if (!ZUV_Monitoring_pause_resource_children_metrics(&h)) ++failures;
        if (!ZUV_Monitoring_resume_resource_metrics(&h)) ++failures;
        if (!ZUV_Monitoring_pause_resource_metrics(0, &h)) ++failures;
        ZUV_Monitoring_delete_resource_children(0, &h);
        ZUV_Monitoring_delete_resource(0, &h);
    }
    toggler.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace

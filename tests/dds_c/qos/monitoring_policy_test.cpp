// The monitoring policy: defaults, consistency and copy.
#include <gtest/gtest.h>

#include <functional>

#include "qos_test_support.h"
#include "test_support.h"

namespace {

struct Policy {
    DDS_MonitoringQosPolicy p;
    Policy() { DDS_MonitoringQosPolicy_initialize(&p); }
    ~Policy() { DDS_MonitoringQosPolicy_finalize(&p); }
};

TEST(MonitoringPolicy, DistributionRules) {
    using Change = std::function<void(DDS_MonitoringDistributionSettings &)>;
    struct Case {
        const char *what;
        Change change;
        const char *detail;  // null: consistent
        const char *member;
    };
    const Case cases[] = {
        {"default", [](auto &) {}, nullptr, nullptr},
        {"shared participant", [](auto &d) { d.dedicated_participant.enable = DDS_BOOLEAN_FALSE; },
         "non-dedicated Participant", "dedicated_participant"},
        {"zero polling", [](auto &d) { d.periodic_settings.polling_period = {0, 0}; },
         "polling_period must be greater than 0 seconds", "periodic_settings"},
        {"event 0", [](auto &d) { d.event_settings.concurrency_level = 0; }, "concurrency_level 0 must be within [1,100]",
         "event_settings"},
        {"event 101", [](auto &d) { d.event_settings.concurrency_level = 101; },
         "concurrency_level 101 must be within [1,100]", "event_settings"},
        {"event 1", [](auto &d) { d.event_settings.concurrency_level = 1; }, nullptr, nullptr},
        {"event 100", [](auto &d) { d.event_settings.concurrency_level = 100; }, nullptr, nullptr},
        {"logging 101", [](auto &d) { d.logging_settings.concurrency_level = 101; },
         "concurrency_level 101 must be within [1,100]", "logging_settings"},
        {"historical logs", [](auto &d) { d.logging_settings.max_historical_logs = 2147483648u; },
         "max_historical_logs 2147483648 must be smaller or equal than 2147483647", "logging_settings"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qolvtest::LogCapture log;
        Policy policy;
        c.change(policy.p.distribution_settings);
        EXPECT_EQ(DDS_MonitoringQosPolicy_is_consistent(&policy.p) != 0, c.detail == nullptr);
        if (c.detail != nullptr) {
            EXPECT_TRUE(log.contains(c.detail)) << c.detail;
            EXPECT_TRUE(log.contains(c.member)) << c.member;
            EXPECT_TRUE(log.contains("distribution_settings"));
        }
    }
}

TEST(MonitoringPolicy, MetricSelectionsWithNullsAreInconsistent) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    {
        Policy policy;
        DDS_MonitoringMetricSelectionSeq &metrics = policy.p.telemetry_data.metrics;
        ASSERT_TRUE(DDS_MonitoringMetricSelectionSeq_ensure_length(&metrics, 2, 2));
        DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 0)->resource_selection = DDS_String_dup("*");
        DDS_MonitoringMetricSelection *second = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 1);
        second->resource_selection = DDS_String_dup("//participants");
        ASSERT_TRUE(DDS_StringSeq_ensure_length(&second->enabled_metrics_selection, 1, 1));
        EXPECT_FALSE(DDS_MonitoringQosPolicy_is_consistent(&policy.p));
        EXPECT_TRUE(log.contains("enabled_metrics_selection at index 1 contains NULL strings"));

        *DDS_StringSeq_get_reference(&second->enabled_metrics_selection, 0) = DDS_String_dup("*");
        EXPECT_TRUE(DDS_MonitoringQosPolicy_is_consistent(&policy.p));

        // Copy without metrics keeps the destination's selections.
        Policy other;
        policy.p.application_name = DDS_String_dup("app");
        policy.p.telemetry_data.logs.user_forwarding_level = 255;
        ASSERT_EQ(DDS_MonitoringQosPolicy_copyI(&other.p, &policy.p, DDS_BOOLEAN_FALSE), &other.p);
        EXPECT_EQ(DDS_MonitoringMetricSelectionSeq_get_length(&other.p.telemetry_data.metrics), 0);
        EXPECT_EQ(other.p.telemetry_data.logs.user_forwarding_level, 255);
        EXPECT_STREQ(other.p.application_name, "app");
        EXPECT_FALSE(DDS_MonitoringQosPolicy_equals(&other.p, &policy.p));

        ASSERT_EQ(DDS_MonitoringQosPolicy_copy(&other.p, &policy.p), &other.p);
        EXPECT_TRUE(DDS_MonitoringQosPolicy_equals(&other.p, &policy.p));
    }
}

}  // namespace

// The monitoring policy: defaults, consistency, copy and the save.
#include <gtest/gtest.h>

#include <functional>

#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Keeps initialize and finalize together, so strings and metric selections that a test hangs on p
// are released with the scope. Each test starts from the initialized values, which the save test
// below checks against DDS_MONITORING_QOS_POLICY_DEFAULT.
struct MonitoringQos {
    DDS_MonitoringQosPolicy p;
    MonitoringQos() { DDS_MonitoringQosPolicy_initialize(&p); }
    ~MonitoringQos() { DDS_MonitoringQosPolicy_finalize(&p); }
};

// Table of single changes to an otherwise default policy. Each row must either stay consistent or
// be refused with a log that leads from distribution_settings through the nested member to the
// broken rule.
TEST(MonitoringPolicy, DistributionRules) {
    using Change = std::function<void(DDS_MonitoringDistributionSettings &)>;
    // One row: the change to apply, the rule text expected in the log and the nested member that
    // the log must name. member is read only when detail is set.
    struct Case {
        const char *what;
        Change change;
        const char *detail;  // null: consistent
        const char *member;
    };
    // The event rows probe both ends of the range [1,100]: 0 and 101 are refused, 1 and 100 pass.
    // The last row uses 2147483648, one more than the largest signed 32-bit value.
    const Case cases[] = {
        {"default", [](auto &) {}, nullptr, nullptr},
        {"shared participant", [](auto &d) { d.dedicated_participant.enable = DDS_BOOLEAN_FALSE; },
         "non-dedicated Participant", "dedicated_participant"},
        {"zero polling",
         [](auto &d) {
             // Both parts are zero, because the rule concerns the whole period and not the seconds
             // alone.
             d.periodic_settings.polling_period = {0, 0};
         },
         "polling_period must be greater than 0 seconds", "periodic_settings"},
        {"event 0", [](auto &d) { d.event_settings.concurrency_level = 0; },
         "concurrency_level 0 must be within [1,100]", "event_settings"},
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
        // A new capture and a new policy for every row, so neither a message nor a changed setting
        // from one case can satisfy the next.
        qolvtest::LogCapture log;
        MonitoringQos policy;
        c.change(policy.p.distribution_settings);
        // The result is turned into a bool first, since a DDS_Boolean is an integer and is
        // compared here with a C++ condition.
        EXPECT_EQ(DDS_MonitoringQosPolicy_is_consistent(&policy.p) != 0, c.detail == nullptr);
        if (c.detail != nullptr) {
            EXPECT_TRUE(log.contains(c.detail)) << c.detail;
            EXPECT_TRUE(log.contains(c.member)) << c.member;
            EXPECT_TRUE(log.contains("distribution_settings"));
        }
    }
}

// Walks one policy from inconsistent to consistent, then uses it as the source for a copy without
// metrics and a full copy.
TEST(MonitoringPolicy, MetricSelectionsWithNullsAreInconsistent) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    {
        MonitoringQos policy;
        DDS_MonitoringMetricSelectionSeq &metrics = policy.p.telemetry_data.metrics;
        ASSERT_TRUE(DDS_MonitoringMetricSelectionSeq_ensure_length(&metrics, 2, 2));
        // The first selection has a resource and no metric names. It stays that way while the
        // policy is later found consistent, so empty name lists are allowed.
        DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 0)->resource_selection = DDS_String_dup("*");
        DDS_MonitoringMetricSelection *second = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 1);
        second->resource_selection = DDS_String_dup("//participants");
        // Growing the list creates a slot whose string is still null, which is the state the check
        // has to refuse.
        ASSERT_TRUE(DDS_StringSeq_ensure_length(&second->enabled_metrics_selection, 1, 1));
        EXPECT_FALSE(DDS_MonitoringQosPolicy_is_consistent(&policy.p));
        // Index 1 is the position of the selection within metrics; the null string itself is at
        // index 0 of that selection's list.
        EXPECT_TRUE(log.contains("enabled_metrics_selection at index 1 contains NULL strings"));

        *DDS_StringSeq_get_reference(&second->enabled_metrics_selection, 0) = DDS_String_dup("*");
        EXPECT_TRUE(DDS_MonitoringQosPolicy_is_consistent(&policy.p));

        // Copy without metrics keeps the destination's selections.
        MonitoringQos other;
        // Set so that the partial copy has something to carry over besides the metrics: a string
        // and a number.
        policy.p.application_name = DDS_String_dup("app");
        policy.p.telemetry_data.logs.user_forwarding_level = 255;
        // The false flag leaves the metrics out. other has none, and must still have none
        // afterwards although the source has two.
        ASSERT_EQ(DDS_MonitoringQosPolicy_copyI(&other.p, &policy.p, DDS_BOOLEAN_FALSE), &other.p);
        EXPECT_EQ(DDS_MonitoringMetricSelectionSeq_get_length(&other.p.telemetry_data.metrics), 0);
        EXPECT_EQ(other.p.telemetry_data.logs.user_forwarding_level, 255);
        EXPECT_STREQ(other.p.application_name, "app");
        // The copied members match by now, so the metric selections are what keeps the two
        // policies unequal.
        EXPECT_FALSE(DDS_MonitoringQosPolicy_equals(&other.p, &policy.p));

        // The full copy brings the selections too, which makes the policies equal.
        ASSERT_EQ(DDS_MonitoringQosPolicy_copy(&other.p, &policy.p), &other.p);
        EXPECT_TRUE(DDS_MonitoringQosPolicy_equals(&other.p, &policy.p));
    }
}

// Saves p against base and returns the XML text. A null base means there is nothing to compare
// with, so all members are written. When error is given it receives the outcome of the save; the
// tests that leave it null look at the text alone.
std::string saveAgainst(const DDS_MonitoringQosPolicy &p, const DDS_MonitoringQosPolicy *base, int *error = nullptr) {
    return saved([&](ZUVXMLSaveContext *c) { DDS_MonitoringQosPolicy_save(&p, base, DDS_BOOLEAN_FALSE, c); }, error);
}

// The save descends into nested members and writes an element only where something below it
// differs from the base. An unchanged policy therefore gives an empty text, without even the outer
// monitoring tag.
TEST(MonitoringPolicy, SaveWritesOnlyTheNestedDifferences) {
    qolvtest::HeapCheck heap;
    {
        MonitoringQos base;
        MonitoringQos p;
        EXPECT_TRUE(DDS_MonitoringQosPolicy_equals(&base.p, &DDS_MONITORING_QOS_POLICY_DEFAULT));
        EXPECT_EQ(saveAgainst(p.p, &base.p), "");

        // Four changes at different depths: a plain number, a member of the nested thread, a
        // duration and a log level.
        p.p.distribution_settings.event_settings.concurrency_level = 7;
        p.p.distribution_settings.event_settings.thread.priority = 12;
        p.p.distribution_settings.logging_settings.publication_period = {3, 500};
        p.p.telemetry_data.logs.user_forwarding_level = 255;
        const std::string out = saveAgainst(p.p, &base.p);
        // Each changed value must appear together with the tags that enclose it. Level 255 is
        // written by its name, DEBUG.
        for (const char *written :
             {"<monitoring>", "<distribution_settings>", "<event_settings>", "<concurrency_level>7</concurrency_level>",
              "<thread>", "<logging_settings>", "<publication_period>", "<sec>3</sec>", "<nanosec>500</nanosec>",
              "<telemetry_data>", "<logs>", "<user_forwarding_level>DEBUG</user_forwarding_level>", "</monitoring>"}) {
            EXPECT_TRUE(has(out, written)) << written << "\n" << out;
        }
        // These members equal the base, so neither their tags nor their values may appear, even
        // where a sibling in the same group was written.
        for (const char *same : {"<enable>", "<dedicated_participant>", "<periodic_settings>", "<metrics>",
                                 "middleware_forwarding_level", "max_historical_logs", "<sec>1</sec>"}) {
            EXPECT_FALSE(has(out, same)) << same << "\n" << out;
        }

        // Without a base every member is written.
        const std::string all = saveAgainst(base.p, nullptr);
        // The defaults are spelled out here, for example domain 2, a polling period of 5 seconds
        // and 128 historical logs, so changing a default means changing this list.
        for (const char *member : {"<enable>false</enable>", "<dedicated_participant>", "<domain_id>2</domain_id>",
                                   "<event_settings>", "<periodic_settings>", "<polling_period>", "<sec>5</sec>",
                                   "<max_historical_logs>128</max_historical_logs>", "<metrics>",
                                   "<middleware_forwarding_level>WARNING</middleware_forwarding_level>",
                                   "<user_forwarding_level>WARNING</user_forwarding_level>"}) {
            EXPECT_TRUE(has(all, member)) << member << "\n" << all;
        }
    }
}

// A metric list is not compared entry by entry in the output: once it differs from the base, its
// selections are written in full.
TEST(MonitoringPolicy, SaveWritesDifferingMetricListsWhole) {
    qolvtest::HeapCheck heap;
    {
        MonitoringQos base;
        MonitoringQos p;
        DDS_MonitoringMetricSelectionSeq &metrics = p.p.telemetry_data.metrics;
        ASSERT_TRUE(DDS_MonitoringMetricSelectionSeq_ensure_length(&metrics, 1, 1));
        DDS_MonitoringMetricSelection *s = DDS_MonitoringMetricSelectionSeq_get_reference(&metrics, 0);
        s->resource_selection = DDS_String_dup("//participants");
        ASSERT_TRUE(DDS_StringSeq_addElement(&s->enabled_metrics_selection, "*"));
        const std::string out = saveAgainst(p.p, &base.p);
        EXPECT_TRUE(has(out, "<metrics>")) << out;
        EXPECT_TRUE(has(out, "<resource_selection>//participants</resource_selection>")) << out;
        EXPECT_TRUE(has(out, "<enabled_metrics_selection>")) << out;
        // The disabled list is empty and was never touched, yet its tag is expected, because a
        // selection is written with all its members.
        EXPECT_TRUE(has(out, "<disabled_metrics_selection>")) << out;
        // The neighbours of metrics equal the base and stay out.
        EXPECT_FALSE(has(out, "<logs>")) << out;
        EXPECT_FALSE(has(out, "<distribution_settings>")) << out;
    }
}

// A log level is saved by name, so a number that has none cannot be written and must make the save
// fail instead of producing a wrong text.
TEST(MonitoringPolicy, ALevelWithoutNameFailsTheSave) {
    qolvtest::HeapCheck heap;
    qolvtest::LogCapture log;
    MonitoringQos base;
    MonitoringQos p;
    // 63 has the name NOTICE; 2 is the value without one. All three levels are set so that the
    // test can see what is written around the failure.
    p.p.telemetry_data.logs.middleware_forwarding_level = 63;
    p.p.telemetry_data.logs.security_event_forwarding_level = 2;
    p.p.telemetry_data.logs.service_forwarding_level = 7;
    int error = 0;
    const std::string out = saveAgainst(p.p, &base.p, &error);
    EXPECT_NE(error, 0);
    // What came before the failure remains in the text, so a caller has to look at error and not
    // at whether the text is empty.
    EXPECT_TRUE(has(out, "<middleware_forwarding_level>NOTICE</middleware_forwarding_level>")) << out;
    // This level differs from the base as well, but the save does not write it once the security
    // level has failed.
    EXPECT_FALSE(has(out, "service_forwarding_level")) << out;
    // The log names both the member that failed and the group that holds it.
    EXPECT_TRUE(log.contains("security_event_forwarding_level"));
    EXPECT_TRUE(log.contains("logs"));
}

}  // namespace

// The monitoring property: its defaults, plain and deep copies of the QoS
// records it points at, equality and the levels read from the logger.
#include <gtest/gtest.h>

#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_string.h"
#include "test_support.h"

namespace {

// Checks how a monitoring property is initialized, copied, compared and finalized, and how
// forwarding levels are read from the logger. Property initializes its record on construction and
// finalizes it on destruction, with a flag that says whether the QoS records it points at are its
// own. The copy tests rest on that difference: a deep copy has its own writer QoS, while a plain
// copy points at the one of the source. Inner scopes end the life of a copy before the source and
// the QoS record are dealt with.
struct Property {
    ZUV_MonitoringProperty_t p;
    // Pass true only for a property that is filled by copy_ex with DDS_BOOLEAN_FALSE; its QoS
    // records are then its own.
    explicit Property(bool deep = false) : deep_(deep) { ZUV_MonitoringProperty_t_initialize(&p); }
    // The flag is the inverse of deep_ and has to match the one used for copying. A deep property
    // passes false, as copy_ex did, and a plain one passes true, which leaves the QoS records
    // alone.
    ~Property() { ZUV_MonitoringProperty_t_finalize_ex(&p, deep_ ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE); }
    bool deep_;
};

TEST(MonitoringProperty, AFreshPropertyHoldsTheDefaults) {
    Property fresh;
    const ZUV_MonitoringProperty_t &p = fresh.p;
    EXPECT_EQ(p.domain_id, 2);
    EXPECT_EQ(p.periodic.polling_period.sec, 5);
    EXPECT_EQ(p.event.publication_period.sec, 1);
    EXPECT_EQ(p.logging.publication_period.sec, 1);
    EXPECT_EQ(p.event.concurrency_level, 5u);
    EXPECT_EQ(p.logging.concurrency_level, 5u);
    EXPECT_EQ(p.event.gc_threshold, 10u);
    EXPECT_EQ(p.logging.gc_threshold, 10u);
    EXPECT_EQ(p.event.initial_memory_size, 10240);
    EXPECT_EQ(p.logging.initial_memory_size, 10240);
    EXPECT_EQ(p.logging.max_logs_per_update, 1024);
    EXPECT_EQ(p.logging.max_historical_logs, 128);
    for (DDS_Long level :
         {p.logging.verbosity.middleware_forwarding_level, p.logging.verbosity.security_event_forwarding_level,
          p.logging.verbosity.service_forwarding_level, p.logging.verbosity.user_forwarding_level}) {
        EXPECT_EQ(level, 31);
    }
    EXPECT_EQ(p.event.extra_settings[0], 3);
    EXPECT_EQ(p.command_dispatcher.limits[4], 15);
    EXPECT_EQ(p.periodic.thread_setting.priority, DDS_THREAD_SETTINGS_PRIORITY_DEFAULT);
    EXPECT_EQ(p.application_name, nullptr);
    EXPECT_EQ(p.event.writer_qos, nullptr);
    // The numbers above are still needed: this comparison alone would not notice a default that
    // changed in the constant and in the initializer together.
    EXPECT_TRUE(ZUV_MonitoringProperty_t_equals(&p, &ZUV_MonitoringProperty_t_DEFAULT));
}

TEST(MonitoringProperty, DeepCopyOwnsItsWriterQosAndFreesItWhenTheSourceHasNone) {
    // Declared first and so destroyed last, after source has been finalized.
    qolvtest::HeapCheck heap;
    DDS_DataWriterQos writerQos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&writerQos), DDS_RETCODE_OK);
    // A value unlike the usual default depth of 1, so a copy that was merely initialized would not
    // pass for a real one.
    writerQos.history.depth = 42;
    Property source;
    source.p.event.writer_qos = &writerQos;
    source.p.application_name = DDS_String_dup("app");
    {
        Property copy(true);
        ASSERT_NE(ZUV_MonitoringProperty_t_copy_ex(&copy.p, &source.p, DDS_BOOLEAN_FALSE), nullptr);
        ASSERT_NE(copy.p.event.writer_qos, nullptr);
        EXPECT_NE(copy.p.event.writer_qos, &writerQos);
        EXPECT_EQ(copy.p.event.writer_qos->history.depth, 42);
        // The two writer_qos pointers differ, as checked above, so equality has to compare the
        // records by content and not by address.
        EXPECT_TRUE(ZUV_MonitoringProperty_t_equals(&copy.p, &source.p));

        Property empty;
        // Copies over a property that already owns a QoS record and a name. Both must be released
        // and become null, not stay behind from the first copy.
        ASSERT_NE(ZUV_MonitoringProperty_t_copy_ex(&copy.p, &empty.p, DDS_BOOLEAN_FALSE), nullptr);
        EXPECT_EQ(copy.p.event.writer_qos, nullptr);
        EXPECT_EQ(copy.p.application_name, nullptr);
    }
    // The record is a local of this test and not owned by source, so it is detached and then
    // finalized here, once.
    source.p.event.writer_qos = nullptr;
    EXPECT_EQ(DDS_DataWriterQos_finalize(&writerQos), DDS_RETCODE_OK);
}

TEST(MonitoringProperty, PlainCopySharesTheWriterQos) {
    DDS_DataWriterQos writerQos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&writerQos), DDS_RETCODE_OK);
    Property source;
    source.p.periodic.writer_qos = &writerQos;
    {
        Property copy;
        ASSERT_NE(ZUV_MonitoringProperty_t_copy(&copy.p, &source.p), nullptr);
        // The same address, in contrast to the deep copy: there is one record with two properties
        // pointing at it.
        EXPECT_EQ(copy.p.periodic.writer_qos, &writerQos);
        EXPECT_TRUE(ZUV_MonitoringProperty_t_equals(&copy.p, &source.p));
    }
    // The plain finalize of the copy left the record alone.
    EXPECT_EQ(source.p.periodic.writer_qos->history.depth, writerQos.history.depth);
    // Both properties shared this record, so it is finalized just once, by the test that
    // initialized it.
    EXPECT_EQ(DDS_DataWriterQos_finalize(&writerQos), DDS_RETCODE_OK);
    source.p.periodic.writer_qos = nullptr;
}

TEST(MonitoringProperty, EveryCarriedMemberTakesPartInEquality) {
    using Change = void (*)(ZUV_MonitoringProperty_t &);
    // Each entry changes one member away from its default, for instance domain_id from 2 to 3. A
    // member newly added to the comparison needs an entry here.
    const Change changes[] = {
        [](ZUV_MonitoringProperty_t &p) { p.event.extra_settings[1] = 1; },
        [](ZUV_MonitoringProperty_t &p) { p.command_dispatcher.limits[5] = 1; },
        [](ZUV_MonitoringProperty_t &p) { p.logging.verbosity.user_forwarding_level = 255; },
        [](ZUV_MonitoringProperty_t &p) { p.logging.max_logs_per_update = 1; },
        [](ZUV_MonitoringProperty_t &p) { p.periodic.polling_period.nanosec = 1; },
        [](ZUV_MonitoringProperty_t &p) { p.domain_id = 3; },
        [](ZUV_MonitoringProperty_t &p) { p.application_name = DDS_String_dup("x"); },
    };
    for (size_t i = 0; i < sizeof(changes) / sizeof(changes[0]); ++i) {
        // A new pair in each round: both start from the defaults, so the one changed member is the
        // sole possible cause of inequality.
        Property base, changed;
        changes[i](changed.p);
        EXPECT_FALSE(ZUV_MonitoringProperty_t_equals(&base.p, &changed.p)) << "change " << i;
    }
    Property one;
    EXPECT_TRUE(ZUV_MonitoringProperty_t_equals(nullptr, nullptr));
    EXPECT_FALSE(ZUV_MonitoringProperty_t_equals(&one.p, nullptr));
}

TEST(MonitoringProperty, ForwardingLevelsComeFromTheLogger) {
    QOLV_Config_Logger *logger = QOLV_Config_Logger_get_instance();
    ASSERT_NE(logger, nullptr);
    // The logger is shared by the whole process, so its verbosity is saved here and put back below
    // for the tests that follow.
    const QOLV_Config_LogVerbosity saved = QOLV_Config_Logger_get_verbosity(logger);
    QOLV_Config_Logger_set_verbosity(logger, QOLV_CONFIG_LOG_VERBOSITY_WARNING);
    // Must follow the general call, which sets the verbosity of all categories and would overwrite
    // this one.
    QOLV_Config_Logger_set_verbosity_by_category(logger, QOLV_CONFIG_LOG_CATEGORY_USER,
                                                 QOLV_CONFIG_LOG_VERBOSITY_STATUS_ALL);
    // Starts at zero, so the 31 and 255 expected below can only have been written by the call.
    ZUV_MonitoringLoggingVerbositySetting_t levels = {0, 0, 0, 0};
    ZUV_MonitoringLoggingVerbositySetting_t_get_from_logger(&levels, logger);
    EXPECT_EQ(levels.middleware_forwarding_level, 31);
    EXPECT_EQ(levels.user_forwarding_level, 255);
    QOLV_Config_Logger_set_verbosity(logger, saved);

    qolvtest::LogCapture log;
    // A null logger is a handled case: the call returns and reports it in the log.
    ZUV_MonitoringLoggingVerbositySetting_t_get_from_logger(&levels, nullptr);
    EXPECT_TRUE(log.contains("logger"));
}

}  // namespace

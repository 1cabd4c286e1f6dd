// The factory's MONITORING policy switches monitoring on and off.
#include <gtest/gtest.h>

#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_string.h"
#include "monitoring_fixture.h"
#include "test_support.h"

namespace {

using qolvtest::MonitoringTest;

// Drives monitoring through the factory QoS and checks the outcome in the globals and in the fake
// class. FactoryQos ties initialize and finalize of a QoS record to a scope, and setMonitoring
// uses it to read the current QoS, edit its monitoring policy and set it again. Since each edit
// starts from what the factory holds, successive changes in a test add up. The last test skips the
// factory and calls the conversion from policy to property directly.
struct FactoryQos {
    DDS_DomainParticipantFactoryQos q;
    FactoryQos() { DDS_DomainParticipantFactoryQos_initialize(&q); }
    ~FactoryQos() { DDS_DomainParticipantFactoryQos_finalize(&q); }
};

class MonitoringPolicy : public MonitoringTest {
protected:
    // Returns the result of set_qos, so a test can expect failure as well as success. The change
    // is a plain function pointer, which means that only lambdas without captures fit.
    DDS_ReturnCode_t setMonitoring(void (*change)(DDS_MonitoringQosPolicy &)) {
        FactoryQos qos;
        EXPECT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, &qos.q), DDS_RETCODE_OK);
        change(qos.q.monitoring);
        return DDS_DomainParticipantFactory_set_qos(factory_, &qos.q);
    }
};

TEST_F(MonitoringPolicy, EnablingThePolicyEnablesMonitoringWithItsSettings) {
    ASSERT_EQ(setMonitoring([](DDS_MonitoringQosPolicy &m) {
                  m.enable = DDS_BOOLEAN_TRUE;
                  // The string must be a heap copy, because the destructor of FactoryQos finalizes
                  // the policy that holds it.
                  m.application_name = DDS_String_dup("app");
                  m.distribution_settings.dedicated_participant.domain_id = 7;
                  m.distribution_settings.logging_settings.max_historical_logs = 64;
              }),
              DDS_RETCODE_OK);
    EXPECT_EQ(globals_->monitoringClass, &fake_.base);
    EXPECT_EQ(fake_.property.domain_id, 7);
    EXPECT_EQ(fake_.property.logging.max_historical_logs, 64);

    // The same policy again changes nothing.
    ASSERT_EQ(setMonitoring([](DDS_MonitoringQosPolicy &) {}), DDS_RETCODE_OK);
    EXPECT_EQ(fake_.created, 1);

    // Any change switches it off and, while enabled, on again.
    const DDS_UnsignedLongLong generation = globals_->generation;
    ASSERT_EQ(
        setMonitoring([](DDS_MonitoringQosPolicy &m) { m.distribution_settings.dedicated_participant.domain_id = 8; }),
        DDS_RETCODE_OK);
    // The domain change from 7 to 8 made a second class, while generation rose by just one for the
    // whole off and on round.
    EXPECT_EQ(fake_.created, 2);
    EXPECT_EQ(globals_->generation, generation + 1);

    ASSERT_EQ(setMonitoring([](DDS_MonitoringQosPolicy &m) { m.enable = DDS_BOOLEAN_FALSE; }), DDS_RETCODE_OK);
    EXPECT_EQ(globals_->monitoringClass, nullptr);
    // One finalize came from the domain change and one from the disable.
    EXPECT_EQ(fake_.finalized, 2);
}

TEST_F(MonitoringPolicy, PoliciesThatCannotBeConvertedFailAndLeaveMonitoringOff) {
    struct Case {
        void (*change)(DDS_MonitoringQosPolicy &);
        const char *reason;
    };
    // Each case sets enable too, since the factory starts with monitoring off, and then spoils one
    // setting. The reason is a part of the log text expected for it.
    const Case cases[] = {
        {[](DDS_MonitoringQosPolicy &m) {
             m.enable = DDS_BOOLEAN_TRUE;
             m.distribution_settings.dedicated_participant.enable = DDS_BOOLEAN_FALSE;
         },
         "non-dedicated Participant"},
        {[](DDS_MonitoringQosPolicy &m) {
             m.enable = DDS_BOOLEAN_TRUE;
             m.distribution_settings.publisher_qos_profile_name = DDS_String_dup("NoSeparator");
         },
         "distribution_settings.publisher_qos_profile_name"},
        {[](DDS_MonitoringQosPolicy &m) {
             m.enable = DDS_BOOLEAN_TRUE;
             // Unlike the case above, this name has the "::" separator, so it gets past the format
             // and fails on the profile itself.
             m.distribution_settings.event_settings.datawriter_qos_profile_name = DDS_String_dup("Lib::Missing");
         },
         "distribution_settings.event_settings.datawriter_qos_profile_name"},
        {[](DDS_MonitoringQosPolicy &m) {
             m.enable = DDS_BOOLEAN_TRUE;
             // One more than 2147483647, the largest value the expected message allows.
             m.distribution_settings.logging_settings.max_historical_logs = 2147483648u;
         },
         "max_historical_logs 2147483648 must be smaller or equal than 2147483647"},
    };
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        EXPECT_NE(setMonitoring(c.change), DDS_RETCODE_OK) << c.reason;
        EXPECT_TRUE(log.contains(c.reason)) << c.reason;
        EXPECT_EQ(globals_->monitoringClass, nullptr);
        // Reads the policy back from the factory. The next case depends on this too: setMonitoring
        // starts from the stored QoS, so a refused policy that stuck would leak into it.
        FactoryQos kept;
        ASSERT_EQ(DDS_DomainParticipantFactory_get_qos(factory_, &kept.q), DDS_RETCODE_OK);
        EXPECT_FALSE(kept.q.monitoring.enable) << "the factory keeps its previous policy";
    }
    // Every case failed before the create function was reached, so no class was made and dropped
    // again.
    EXPECT_EQ(fake_.created, 0);
}

TEST_F(MonitoringPolicy, ConversionWithoutADedicatedParticipantLeavesThePropertyAlone) {
    DDS_MonitoringQosPolicy policy = DDS_MonitoringQosPolicy_INITIALIZER;
    policy.distribution_settings.dedicated_participant.enable = DDS_BOOLEAN_FALSE;
    // Differs from the default domain 2, so a conversion that wrote the domain before failing
    // would break the equality with the defaults below.
    policy.distribution_settings.dedicated_participant.domain_id = 9;
    ZUV_MonitoringProperty_t property;
    ZUV_MonitoringProperty_t_initialize(&property);
    qolvtest::LogCapture log;
    EXPECT_FALSE(ZUV_MonitoringProperty_fromMonitoringQosPolicy(&property, &policy, nullptr));
    EXPECT_TRUE(log.contains("instead of a dedicated Participant"));
    EXPECT_TRUE(ZUV_MonitoringProperty_t_equals(&property, &ZUV_MonitoringProperty_t_DEFAULT));
    ZUV_MonitoringProperty_t_finalize(&property);
}

}  // namespace

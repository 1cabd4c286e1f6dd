// The bundled monitoring library as an application meets it: this program
// does not link it; switching the factory's MONITORING policy on opens it
// by its name (CTest puts its folder on the library search path), and
// switching the policy off takes its participant away again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "dds_c/dds_c_builtin_type_registration.h"
#include "dds_c/dds_c_builtin_types.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_domain_endpoints.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_topic.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls about every 10 ms until the condition holds or three seconds have gone by on the steady
// clock, which a change of the wall clock does not move. The do loop tests at least once, so a
// condition that already holds returns without sleeping. A condition with side effects, such as a
// take, runs again on each turn.
bool eventually(const std::function<bool()> &condition) {
    const auto until = Clock::now() + std::chrono::seconds(3);
    do {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < until);
    return false;
}

// The collector's reader exists before a test touches the policy, so what monitoring publishes can
// be seen from the reader's side: matchedWriters counts the writers it met, collectorPublished
// looks into the samples.
class MonitoringByPolicy : public ::testing::Test {
protected:
    void SetUp() override {
        // Assigning inside the assertion keeps the factory for the later steps. A fatal failure in
        // SetUp skips the test body, but TearDown still runs.
        ASSERT_NE(factory_ = DDS_DomainParticipantFactory_get_instance(), nullptr);
        // Nothing registered a class: enabling must open the library.
        ASSERT_EQ(ZUV_MonitoringGlobals_get_instance()->createClass, nullptr);
        collector_ = DDS_DomainParticipantFactory_create_participant(factory_, 2, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                     DDS_STATUS_MASK_NONE);
        ASSERT_NE(collector_, nullptr);
        // The built-in keyed string type is registered under the monitoring type's name, so a
        // sample's value can be searched as plain text.
        ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(collector_, "dds::monitoring::Periodic"), DDS_RETCODE_OK);
        DDS_Topic *topic =
            DDS_DomainParticipant_create_topic(collector_, "DCPSPeriodicStatusMonitoring", "dds::monitoring::Periodic",
                                               &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        reader_ = DDS_DomainParticipant_create_datareader(collector_, DDS_Topic_as_topicdescription(topic),
                                                          &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(reader_, nullptr);
    }
    void TearDown() override {
        // Null when SetUp stopped before the collector was made. Otherwise the contained entities
        // go first, since a participant that still holds some cannot be deleted.
        if (collector_ != nullptr) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(collector_), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory_, collector_), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    // Reads the factory's current QoS, changes its monitoring part and writes the whole back, so
    // the other policies keep their values. The QoS is finalized on success and failure alike.
    DDS_ReturnCode_t setMonitoring(bool enable) {
        DDS_DomainParticipantFactoryQos qos;
        DDS_DomainParticipantFactoryQos_initialize(&qos);
        DDS_ReturnCode_t rc = DDS_DomainParticipantFactory_get_qos(factory_, &qos);
        if (rc == DDS_RETCODE_OK) {
            DDS_MonitoringDistributionSettings &d = qos.monitoring.distribution_settings;
            // 0 s and 200000000 ns make 0.2 s, so about fifteen periods fit into the three seconds
            // eventually() waits.
            const DDS_Duration_t fast = {0, 200000000};
            d.periodic_settings.polling_period = fast;
            d.event_settings.publication_period = fast;
            d.logging_settings.publication_period = fast;
            qos.monitoring.enable = enable ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
            rc = DDS_DomainParticipantFactory_set_qos(factory_, &qos);
        }
        DDS_DomainParticipantFactoryQos_finalize(&qos);
        return rc;
    }
    int matchedWriters() {
        // current_count is the number of writers matched now, not a running total, so it can fall
        // back to 0 once monitoring is switched off.
        DDS_SubscriptionMatchedStatus status = DDS_SubscriptionMatchedStatus_INITIALIZER;
        DDS_DataReader_get_subscription_matched_status(reader_, &status);
        return status.current_count;
    }
    // A periodic sample about the collector's own participant arrived.
    bool collectorPublished() {
        DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        DDS_KeyedStringDataReader *typed = DDS_KeyedStringDataReader_narrow(reader_);
        // Taking removes the samples, so the next poll sees newer ones. Having no data is also a
        // code other than OK; it gives false and leaves no loan to return.
        if (DDS_KeyedStringDataReader_take(typed, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return false;
        }
        bool found = false;
        for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&samples); ++i) {
            const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&samples, i);
            if (s->value != nullptr && std::string(s->value).find("\"class\":\"DP\"") != std::string::npos) {
                found = true;
            }
        }
        // The sequences went in empty, so take lent its own buffers. They go back after the last
        // use of s; found is a plain bool and outlives them.
        DDS_KeyedStringDataReader_return_loan(typed, &samples, &infos);
        return found;
    }

    DDS_DomainParticipantFactory *factory_ = nullptr;
    DDS_DomainParticipant *collector_ = nullptr;
    DDS_DataReader *reader_ = nullptr;
};

TEST_F(MonitoringByPolicy, ThePolicyOpensTheLibraryByNameAndSwitchesItOff) {
    ASSERT_EQ(setMonitoring(true), DDS_RETCODE_OK);
    // Checked without waiting: the library must be open by the time set_qos returns. The first
    // sample may take a while and is polled for.
    EXPECT_NE(ZUV_MonitoringGlobals_get_instance()->library, nullptr);
    EXPECT_TRUE(eventually([&] { return collectorPublished(); }));

    ASSERT_EQ(setMonitoring(false), DDS_RETCODE_OK);
    EXPECT_EQ(ZUV_MonitoringGlobals_get_instance()->library, nullptr);
    EXPECT_TRUE(eventually([&] { return matchedWriters() == 0; }));
}

TEST_F(MonitoringByPolicy, TheFactoryFinalizesWithMonitoringOn) {
    ASSERT_EQ(setMonitoring(true), DDS_RETCODE_OK);
    // Waiting for the match makes sure that monitoring is really running when TearDown finalizes
    // the factory.
    EXPECT_TRUE(eventually([&] { return matchedWriters() == 1; }));
    // TearDown deletes the collector and finalizes the factory.
}

}  // namespace

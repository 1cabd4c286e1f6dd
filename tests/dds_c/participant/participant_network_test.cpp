// The participant's protocol status and its reaction to network interface
// changes, which the tests report directly.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_network.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

struct ParticipantQos {
    DDS_DomainParticipantQos value;
    ParticipantQos() { EXPECT_EQ(DDS_DomainParticipantQos_initialize(&value), DDS_RETCODE_OK); }
    ~ParticipantQos() { DDS_DomainParticipantQos_finalize(&value); }
};

// Local-status messages (where the delay is told) print while it lives.
struct LocalMessages {
    unsigned int saved = DDSLog_g_instrumentationMask;
    LocalMessages() { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL; }
    ~LocalMessages() { DDSLog_g_instrumentationMask = saved; }
};

ZUVNetioInterfaceEvent appeared(uint8_t lastOctet) {
    ZUVNetioInterfaceEvent event{};
    event.kind = ZUV_NETIO_INTERFACE_APPEARED;
    event.address[12] = 192;
    event.address[13] = 168;
    event.address[14] = 7;
    event.address[15] = lastOctet;
    return event;
}

class ParticipantNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    void create(const char *delay) {
        ParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos.value), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(
                      &qos.value.property, "dds.domain_participant.network_interface_event_notification_delay",
                      delay, DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &qos.value, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
};

TEST_F(ParticipantNetworkTest, OnlyAnAppearedInterfaceWaitsForTheDelay) {
    create("0");
    LocalMessages local;
    qolvtest::LogCapture log;
    ZUVNetioInterfaceEvent event = appeared(4);
    DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_TRUE);
    EXPECT_FALSE(log.contains("Network change notification delayed"));
    EXPECT_FALSE(log.contains("update endpoint locators"));

    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    participant = nullptr;
    create("40");
    log.clear();
    event.kind = ZUV_NETIO_INTERFACE_DISAPPEARED;
    DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_FALSE);
    EXPECT_FALSE(log.contains("Network change notification delayed"));
    event.kind = ZUV_NETIO_INTERFACE_APPEARED;
    DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_FALSE);
    EXPECT_TRUE(log.contains("Network change notification delayed for address 192.168.7.4"));
}

TEST_F(ParticipantNetworkTest, DeletionEndsADelayedCallAndLaterCallsLeaveTheParticipantAlone) {
    create("60000");
    LocalMessages local;
    qolvtest::LogCapture log;
    const ZUVNetioInterfaceEvent event = appeared(9);
    std::thread call([&] { DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_TRUE); });
    while (!log.contains("Network change notification delayed")) std::this_thread::sleep_for(1ms);

    DDS_DomainParticipant *deleted = participant;
    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    participant = nullptr;
    call.join();
    EXPECT_FALSE(log.contains("update endpoint locators"));
    // A call that still arrives finds the participant gone.
    log.clear();
    DDS_DomainParticipant_onNetworkInterfaceChanged(deleted, nullptr, &event, DDS_BOOLEAN_TRUE);
    EXPECT_FALSE(log.contains("Network change notification delayed"));
}

TEST_F(ParticipantNetworkTest, ProtocolStatusRecordsCompareCountsAndTime) {
    DDS_DomainParticipantProtocolStatus a;
    DDS_DomainParticipantProtocolStatus b;
    ASSERT_EQ(DDS_DomainParticipantProtocolStatus_initialize(&a), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Time_compare(&a.interpreter_time, &DDS_TIME_INVALID), 0);
    ASSERT_EQ(DDS_DomainParticipantProtocolStatus_copy(&b, &a), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantProtocolStatus_equals(&a, &b));
    b.interpreter_time.sec = 5;
    EXPECT_FALSE(DDS_DomainParticipantProtocolStatus_equals(&a, &b));
    EXPECT_TRUE(DDS_DomainParticipantProtocolStatus_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_DomainParticipantProtocolStatus_equals(&a, nullptr));
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantProtocolStatus_copy(&a, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: source"));
}

}  // namespace

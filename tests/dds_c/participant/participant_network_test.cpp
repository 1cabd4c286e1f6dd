// The participant's protocol status and its reaction to network interface
// changes, which the tests report directly.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_domain_profiles.h"
#include "domain/domain_participant_network.h"
#include "qos/domain_participant_qos_private.h"
#include "infrastructure/entity_impl.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/result.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// Finalizes the QoS on every way out of a scope, including the early return of a failed ASSERT.
struct ParticipantQos {
    DDS_DomainParticipantQos value;
    ParticipantQos() { EXPECT_EQ(DDS_DomainParticipantQos_initialize(&value), DDS_RETCODE_OK); }
    ~ParticipantQos() { DDS_DomainParticipantQos_finalize(&value); }
};

// Local-status messages (where the delay is told) print while it lives.
struct LocalMessages {
    // Member initializers run before the constructor body, so this holds the mask as it was before
    // the local level was added.
    unsigned int saved = DDSLog_g_instrumentationMask;
    LocalMessages() { DDSLog_g_instrumentationMask |= DDS_LOG_LEVEL_LOCAL; }
    ~LocalMessages() { DDSLog_g_instrumentationMask = saved; }
};

// The address field has 16 bytes and an IPv4 address sits in the last four, so appeared(4) stands
// for 192.168.7.4. The other bytes stay zero.
ZUVNetioInterfaceEvent appeared(uint8_t lastOctet) {
    ZUVNetioInterfaceEvent event{};
    event.kind = ZUV_NETIO_INTERFACE_APPEARED;
    event.address[12] = 192;
    event.address[13] = 168;
    event.address[14] = 7;
    event.address[15] = lastOctet;
    return event;
}

// Holds one participant at a time, made by create. A test that deletes it has to set the pointer
// to null, since TearDown deletes whatever is still there.
class ParticipantNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        // This deletion expects no children, so tests that made writers call cleanUp first.
        if (participant != nullptr) {
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // Makes the participant with the given notification delay as text, where "0" means no waiting.
    // A null force leaves that property out altogether. The result goes into a member because
    // ASSERT macros need a function that returns void.
    void create(const char *delay, const char *force = nullptr) {
        ParticipantQos qos;
        ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos.value), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(
                      &qos.value.property, "dds.domain_participant.network_interface_event_notification_delay", delay,
                      DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        if (force != nullptr) {
            ASSERT_EQ(DDS_PropertyQosPolicyHelper_add_property(
                          &qos.value.property,
                          "dds.participant.discovery_config.force_endpoint_announcement_on_ip_mobility_event", force,
                          DDS_BOOLEAN_FALSE),
                      DDS_RETCODE_OK);
        }
        participant =
            DDS_DomainParticipantFactory_create_participant(factory, 0, &qos.value, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
    }

    // A writer of a new topic, with unicast settings of its own or not.
    DDS_DataWriter *writer(bool ownUnicast) {
        // The type, topic and publisher are made on the first call and shared by later writers,
        // until cleanUp resets the pointers.
        if (topic == nullptr) {
            PRESTypePlugin *plugin = DDS_StringPlugin_new();
            EXPECT_EQ(DDS_DomainParticipant_register_type(participant, DDS_StringTYPENAME, plugin, nullptr),
                      DDS_RETCODE_OK);
            // The caller's plugin is no longer needed once the type is registered, as the topic
            // refers to the type by name.
            DDS_StringPlugin_delete(plugin);
            topic = DDS_DomainParticipant_create_topic(participant, "Moving", DDS_StringTYPENAME,
                                                       &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
            publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                               DDS_STATUS_MASK_NONE);
        }
        DDS_DataWriterQos qos;
        EXPECT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &qos), DDS_RETCODE_OK);
        if (ownUnicast) {
            // The element has to exist before its reference is taken. One entry with a port of its
            // own is enough to give this writer unicast settings apart from the participant's.
            EXPECT_TRUE(DDS_TransportUnicastSettingsSeq_ensure_length(&qos.unicast.value, 1, 1));
            DDS_TransportUnicastSettingsSeq_get_reference(&qos.unicast.value, 0)->receive_port = 7555;
        }
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&qos);
        return w;
    }

    // Reads the counter that rises when a writer's properties are announced as changed. On failure
    // the EXPECT reports it and 0 is returned.
    uint64_t epochOf(DDS_DataWriter *w) {
        uint64_t epoch = 0;
        int reason = ZUV_RESULT_OK;
        EXPECT_TRUE(PRESPsService_getLocalEndpointPropertyChangeEpoch(
            PRESParticipant_getService(DDS_DomainParticipant_get_presentation_participantI(participant)), &reason,
            DDS_DataWriter_get_presentation_writerI(w), &epoch,
            DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant))));
        return epoch;
    }

    // Children go first because a participant that still has any refuses deletion. The nulls make
    // the next writer call build a new topic and keep TearDown from deleting twice.
    void cleanUp() {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        participant = nullptr;
        topic = nullptr;
        publisher = nullptr;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Publisher *publisher = nullptr;
};

// A writer with its own unicast settings is announced again after an interface change in both
// rounds, a writer without them only when the property forces it.
TEST_F(ParticipantNetworkTest, WritersWithLocatorsOfTheirOwnAreAnnouncedAgainTheOthersWhenForced) {
    struct Case {
        const char *force;
        bool othersAnnounced;
    };
    // Each round gets a new participant, because the property is read from the QoS given at
    // creation.
    for (const Case &c : {Case{nullptr, false}, Case{"true", true}}) {
        create("0", c.force);
        DDS_DataWriter *own = writer(true);
        DDS_DataWriter *shared = writer(false);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(shared, nullptr);
        // Taken just before the event, so the checks compare differences and do not depend on what
        // creating the writers did to the counters.
        const uint64_t ownBefore = epochOf(own);
        const uint64_t sharedBefore = epochOf(shared);
        const ZUVNetioInterfaceEvent event = appeared(3);
        // With a delay of "0" the work is done when the call returns, so the counters can be read
        // straight away.
        DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_FALSE);
        EXPECT_EQ(epochOf(own), ownBefore + 1) << (c.force ? c.force : "not forced");
        EXPECT_EQ(epochOf(shared), sharedBefore + (c.othersAnnounced ? 1 : 0)) << (c.force ? c.force : "not forced");
        cleanUp();
    }
}

// Tries an appearing interface without a delay, then a disappearing and an appearing one with a
// delay. Only the last may log that it waits.
TEST_F(ParticipantNetworkTest, OnlyAnAppearedInterfaceWaitsForTheDelay) {
    create("0");
    LocalMessages local;
    qolvtest::LogCapture log;
    ZUVNetioInterfaceEvent event = appeared(4);
    DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_TRUE);
    EXPECT_FALSE(log.contains("Network change notification delayed"));
    EXPECT_FALSE(log.contains("update endpoint locators"));

    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    // Cleared before create runs again, so that if create fails TearDown does not delete the old
    // participant a second time.
    participant = nullptr;
    create("40");
    // Drops what the first participant logged, so the checks below see only the second.
    log.clear();
    // Only the kind changes and the address stays, so a difference in behaviour comes from the
    // kind alone.
    event.kind = ZUV_NETIO_INTERFACE_DISAPPEARED;
    DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_FALSE);
    EXPECT_FALSE(log.contains("Network change notification delayed"));
    event.kind = ZUV_NETIO_INTERFACE_APPEARED;
    DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_FALSE);
    EXPECT_TRUE(log.contains("Network change notification delayed for address 192.168.7.4"));
}

// Deletes the participant while another thread waits in the notification, then calls once more
// with the old pointer.
TEST_F(ParticipantNetworkTest, DeletionEndsADelayedCallAndLaterCallsLeaveTheParticipantAlone) {
    // The largest delay the property accepts, so the call is still waiting when the deletion
    // starts, and join returns early only because the deletion ended the wait.
    create("60000");
    LocalMessages local;
    qolvtest::LogCapture log;
    const ZUVNetioInterfaceEvent event = appeared(9);
    // The lambda reads participant through the fixture when it makes the call. The loop below
    // waits for the log message, so the member is set to null only after it was read, and the
    // deletion meets a call already waiting.
    std::thread call(
        [&] { DDS_DomainParticipant_onNetworkInterfaceChanged(participant, nullptr, &event, DDS_BOOLEAN_TRUE); });
    while (!log.contains("Network change notification delayed")) std::this_thread::sleep_for(1ms);

    // Keeps the address for the late call below, as the member is null by then.
    DDS_DomainParticipant *deleted = participant;
    ASSERT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
    participant = nullptr;
    // The thread uses event and participant by reference, so it has to end before the test does.
    call.join();
    EXPECT_FALSE(log.contains("update endpoint locators"));
    // A call that still arrives finds the participant gone.
    log.clear();
    DDS_DomainParticipant_onNetworkInterfaceChanged(deleted, nullptr, &event, DDS_BOOLEAN_TRUE);
    EXPECT_FALSE(log.contains("Network change notification delayed"));
}

// Reads the status twice without clearing, then twice with the plain getter. The change count
// drops to 0 only after a plain read.
TEST_F(ParticipantNetworkTest, OnlyThePlainProtocolStatusGetterClearsTheChange) {
    create("0");
    DDS_DataWriter *w = writer(false);
    ASSERT_NE(w, nullptr);
    DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                         nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(subscriber, nullptr);
    // The reader is on the writer's topic and is in place before the two writes, after which both
    // counts are expected to be 2.
    ASSERT_NE(DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                               &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE),
              nullptr);
    DDS_StringDataWriter *typed = DDS_StringDataWriter_narrow(w);
    ASSERT_EQ(DDS_StringDataWriter_write(typed, "one", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_StringDataWriter_write(typed, "two", &DDS_HANDLE_NIL), DDS_RETCODE_OK);

    DDS_DomainParticipantProtocolStatus status;
    ASSERT_EQ(DDS_DomainParticipantProtocolStatus_initialize(&status), DDS_RETCODE_OK);
    // The second pass is the real check: if the first had cleared the change, interpreter_count_1
    // would be 0 here.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DDS_DomainParticipant_get_participant_protocol_status_ex(participant, &status, DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        EXPECT_EQ(status.interpreter_count_1, 2);
        EXPECT_EQ(status.interpreter_count_2, 2);
    }
    // Still returns 2, since the getter hands out the change before it resets it. The next call
    // therefore finds 0, while interpreter_count_2 is a running total and stays at 2.
    ASSERT_EQ(DDS_DomainParticipant_get_participant_protocol_status(participant, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.interpreter_count_1, 2);
    ASSERT_EQ(DDS_DomainParticipant_get_participant_protocol_status(participant, &status), DDS_RETCODE_OK);
    EXPECT_EQ(status.interpreter_count_1, 0);
    EXPECT_EQ(status.interpreter_count_2, 2);
    // A freshly initialized status holds the invalid time, so any other value shows that the
    // getter filled it in.
    EXPECT_NE(DDS_Time_compare(&status.interpreter_time, &DDS_TIME_INVALID), 0);
    cleanUp();
}

TEST_F(ParticipantNetworkTest, ProtocolStatusRecordsCompareCountsAndTime) {
    DDS_DomainParticipantProtocolStatus a;
    DDS_DomainParticipantProtocolStatus b;
    ASSERT_EQ(DDS_DomainParticipantProtocolStatus_initialize(&a), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Time_compare(&a.interpreter_time, &DDS_TIME_INVALID), 0);
    // b was never initialized: the copy is what gives it its first values.
    ASSERT_EQ(DDS_DomainParticipantProtocolStatus_copy(&b, &a), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_DomainParticipantProtocolStatus_equals(&a, &b));
    // The counts still match, so the inequality below can only come from the time.
    b.interpreter_time.sec = 5;
    EXPECT_FALSE(DDS_DomainParticipantProtocolStatus_equals(&a, &b));
    // Two nulls count as equal, and a record never equals null.
    EXPECT_TRUE(DDS_DomainParticipantProtocolStatus_equals(nullptr, nullptr));
    EXPECT_FALSE(DDS_DomainParticipantProtocolStatus_equals(&a, nullptr));
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DomainParticipantProtocolStatus_copy(&a, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Bad parameter: source"));
}

}  // namespace

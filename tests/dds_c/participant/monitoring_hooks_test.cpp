// The monitoring listener a monitoring library installs hears each entity
// become enabled once: the participant, its topics, writers and readers.
#include <map>
#include <string>

#include "participant_fixture.h"

namespace {

using parttest::ParticipantTest;

// Counts the enable callbacks by entity kind while a participant and its entities are brought up.
// Each callback reaches the same EnableCounts through listener_data, its second argument. The
// order matters: the participant is created disabled, gets the listener, and is enabled only then,
// so that its own enabling is heard; the other entities are created afterwards and are enabled as
// they are made.
struct EnableCounts {
    std::map<std::string, int> calls;
    static void participant(void *, void *data) { ++static_cast<EnableCounts *>(data)->calls["participant"]; }
    static void topic(void *, void *data) { ++static_cast<EnableCounts *>(data)->calls["topic"]; }
    static void writer(void *, void *data) { ++static_cast<EnableCounts *>(data)->calls["writer"]; }
    static void reader(void *, void *data) { ++static_cast<EnableCounts *>(data)->calls["reader"]; }
};

TEST_F(ParticipantTest, EachEnabledEntityCallsItsEnableAfterHookOnce) {
    parttest::Qos qos;
    ASSERT_EQ(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &qos.value), DDS_RETCODE_OK);
    DDS_DomainParticipant *p = createDisabled(qos);
    ASSERT_NE(p, nullptr);
    EnableCounts counts;
    // Value-initialized, so the callbacks not set below stay null.
    DDS_MonitoringListener listener{};
    listener.participant_enable_after = &EnableCounts::participant;
    listener.topic_enable_after = &EnableCounts::topic;
    listener.datawriter_enable_after = &EnableCounts::writer;
    listener.datareader_enable_after = &EnableCounts::reader;
    listener.listener_data = &counts;
    // Set while the participant is still disabled; set later, it would miss the participant's own
    // enabling.
    ASSERT_EQ(DDS_DomainParticipant_set_monitoring_listener(p, &listener), DDS_RETCODE_OK);

    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    // A second enable does nothing.
    ASSERT_EQ(DDS_Entity_enable(DDS_DomainParticipant_as_entity(p)), DDS_RETCODE_OK);
    // The participant is enabled by now, so creating the topic also enables it and no explicit
    // call is needed.
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(p, "Watched", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_Publisher *pub =
        DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *sub =
        DDS_DomainParticipant_create_subscriber(p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(sub, nullptr);
    DDS_DataWriter *w =
        DDS_Publisher_create_datawriter(pub, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic),
                                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(r, nullptr);
    // Creation has already enabled the reader, so this call must succeed without adding a second
    // count.
    EXPECT_EQ(DDS_Entity_enable(DDS_DataReader_as_entity(r)), DDS_RETCODE_OK);

    // Comparing whole maps catches a repeated call as well as a missing one, since a kind that is
    // never called has no entry at all.
    const std::map<std::string, int> once = {{"participant", 1}, {"topic", 1}, {"writer", 1}, {"reader", 1}};
    EXPECT_EQ(counts.calls, once);
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
    EXPECT_EQ(remove(p), DDS_RETCODE_OK);
}

}  // namespace

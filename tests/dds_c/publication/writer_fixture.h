// One enabled participant with the string types registered, a topic of
// each, and a publisher per test; helpers for writers and readers in it.
#ifndef TESTS_DDS_C_PUBLICATION_WRITER_FIXTURE_H
#define TESTS_DDS_C_PUBLICATION_WRITER_FIXTURE_H

#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/entity_impl.h"

namespace writertest {

// Ties a QoS structure to a scope: initialized on construction, finalized on destruction, even
// when a fatal assertion leaves the test early. The two functions are template arguments, so one
// holder serves writer and reader QoS. The constructor uses EXPECT because a fatal assertion
// contains a return statement that constructors do not allow.
template <typename Qos, DDS_ReturnCode_t (*Initialize)(Qos *), DDS_ReturnCode_t (*Finalize)(Qos *)>
struct QosHolder {
    Qos value;
    QosHolder() { EXPECT_EQ(Initialize(&value), DDS_RETCODE_OK); }
    ~QosHolder() { Finalize(&value); }
    // A copy would share the strings and sequences inside the QoS, and both destructors would then
    // finalize them.
    QosHolder(const QosHolder &) = delete;
    QosHolder &operator=(const QosHolder &) = delete;
};
using WriterQos = QosHolder<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize>;
using ReaderQos = QosHolder<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;

// Base for the writer tests. SetUp builds everything down to the publisher, the helpers create
// endpoints on top, and TearDown removes whatever is left in the participant, so tests need not
// delete their own writers and readers.
class WriterTest : public ::testing::Test {
protected:
    // The types are registered before the topics that name them. A fatal failure here skips the
    // test body, but TearDown still runs.
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        registerType(DDS_StringTYPENAME, DDS_StringPlugin_new, DDS_StringPlugin_delete);
        registerType(DDS_KeyedStringTYPENAME, DDS_KeyedStringPlugin_new, DDS_KeyedStringPlugin_delete);
        stringTopic = DDS_DomainParticipant_create_topic(participant, "Text", DDS_StringTYPENAME,
                                                         &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        keyedTopic = DDS_DomainParticipant_create_topic(participant, "KeyedText", DDS_KeyedStringTYPENAME,
                                                        &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(stringTopic, nullptr);
        ASSERT_NE(keyedTopic, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
    }
    void TearDown() override {
        // SetUp may have stopped before there was a participant, and then there is nothing to
        // delete.
        if (participant == nullptr) return;
        // The order is required: the participant can go only when it is empty, and the factory
        // only when it has no participants. A test that creates another participant must therefore
        // delete it before this point.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // The plugin is dropped whether or not the registration succeeded, since a failed EXPECT does
    // not return. After this the caller holds no plugin, only the registered name.
    void registerType(const char *name, PRESTypePlugin *(*make)(), void (*drop)(PRESTypePlugin *)) {
        PRESTypePlugin *plugin = make();
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(DDS_DomainParticipant_register_type(participant, name, plugin, nullptr), DDS_RETCODE_OK);
        drop(plugin);
    }

    // Returns null when the creation is refused and asserts nothing, because several tests expect
    // exactly that refusal.
    DDS_DataWriter *writer(DDS_Topic *topic, const DDS_DataWriterQos *qos = &DDS_DATAWRITER_QOS_DEFAULT,
                           const DDS_DataWriterListener *listener = nullptr,
                           DDS_StatusMask mask = DDS_STATUS_MASK_NONE) {
        return DDS_Publisher_create_datawriter(publisher, topic, qos, listener, mask);
    }

    // Creates the subscriber with the first reader and reuses it afterwards. A null result can
    // mean that either the subscriber or the reader could not be created.
    DDS_DataReader *reader(DDS_Topic *topic, const DDS_DataReaderQos *qos = &DDS_DATAREADER_QOS_DEFAULT) {
        if (subscriber == nullptr) {
            subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                                 DDS_STATUS_MASK_NONE);
        }
        if (subscriber == nullptr) return nullptr;
        return DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), qos, nullptr,
                                                DDS_STATUS_MASK_NONE);
    }

    // The worker that internal calls take as an argument. It comes from the participant, so it can
    // be asked for only after SetUp has succeeded.
    REDAWorker *worker() const {
        return DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant));
    }

    // The null values are relied on: TearDown tests the participant, and the subscriber stays null
    // until a test first needs one.
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *stringTopic = nullptr;
    DDS_Topic *keyedTopic = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
};

}  // namespace writertest

#endif

// A participant with a keyed-string topic, a reliable writer and a
// reliable keep-all reader of it (typed), and helpers to write and to
// collect what a read or take gives.
#ifndef QOLV_TESTS_KEYED_STRING_FIXTURE_H
#define QOLV_TESTS_KEYED_STRING_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"

namespace subscriptiontest {

// What a read or take gave, in order.
using Taken = std::vector<std::string>;

// SetUp builds a participant, topic, subscriber, publisher, reader and writer in that order, since
// each step uses earlier ones. Tests send with write() and fetch through collect() or
// withCondition(), which turn loaned samples into plain strings and give the loan back.
// Participants made by participantWith() are recorded, and TearDown deletes them with everything
// inside, so tests need not delete their readers or writers.
class KeyedStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = participantWith(nullptr);
        ASSERT_NE(participant, nullptr);
        topic = DDS_DomainParticipant_create_topic(participant, "Conditions", DDS_KeyedStringTYPENAME,
                                                   &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        ASSERT_NE(subscriber, nullptr);
        ASSERT_NE(publisher, nullptr);
        // Needs the topic and the subscriber, so it cannot move above their creation.
        reader = newReader();
        ASSERT_NE(reader, nullptr);
        DDS_DataWriterQos wqos;
        ASSERT_EQ(DDS_DataWriterQos_initialize(&wqos), DDS_RETCODE_OK);
        // Starts from the publisher's defaults so that only the reliability differs from them. The
        // readers request reliable delivery and would not match a writer that offers less.
        ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &wqos), DDS_RETCODE_OK);
        wqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        writer = DDS_KeyedStringDataWriter_narrow(
            DDS_Publisher_create_datawriter(publisher, topic, &wqos, nullptr, DDS_STATUS_MASK_NONE));
        // Finalized before the check on the writer, so the QoS memory is released even when the
        // creation failed.
        DDS_DataWriterQos_finalize(&wqos);
        ASSERT_NE(writer, nullptr);
    }
    void TearDown() override {
        // A participant cannot be deleted while it still contains entities, so these go first. The
        // list also covers a SetUp that stopped halfway, because it holds only participants that
        // were really created.
        for (DDS_DomainParticipant *p : participants) {
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        // The factory can be finalized only after its last participant is gone; the next test then
        // starts with a new one.
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A participant whose read conditions carry the object (null: none).
    DDS_DomainParticipant *participantWith(const DDS_UserObjectSettings *conditionObject) {
        DDS_DomainParticipantQos qos;
        EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos), DDS_RETCODE_OK);
        if (conditionObject != nullptr) qos.user_object.read_condition_user_object = *conditionObject;
        DDS_DomainParticipant *p =
            DDS_DomainParticipantFactory_create_participant(factory, 0, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DomainParticipantQos_finalize(&qos);
        // Recording it here hands the deletion to TearDown, so a caller must not delete the
        // participant itself.
        if (p != nullptr) participants.push_back(p);
        return p;
    }

    // Each call makes another reader of the same topic and leaves the member "reader" alone, so
    // tests can use it for a second one. The result is null on failure and otherwise belongs to
    // the subscriber.
    DDS_KeyedStringDataReader *newReader() {
        DDS_DataReaderQos qos;
        EXPECT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_Subscriber_get_default_datareader_qos(subscriber, &qos), DDS_RETCODE_OK);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        // With keep-all, a later sample of the same key does not replace one that has not been
        // taken yet.
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos,
                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        return r != nullptr ? DDS_KeyedStringDataReader_narrow(r) : nullptr;
    }
    // The same reader seen through the untyped interface; nothing new is created or has to be
    // released.
    DDS_DataReader *untyped() { return DDS_KeyedStringDataReader_as_datareader(reader); }

    void write(const char *key, const char *value) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>(value)};
        // A failure returns from this helper only, so the test continues after it.
        ASSERT_EQ(DDS_KeyedStringDataWriter_write(writer, &sample, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    }

    // What a (loaned) read or take with the condition gives: key=value, or
    // key:state for samples without data.
    template <class Op>
    DDS_ReturnCode_t collect(Op op, Taken *out) {
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        // The operation must use the member "reader", because the loan is returned to that one
        // below.
        const DDS_ReturnCode_t rc = op(&data, &infos);
        // Cleared even when the operation fails, so a result from an earlier call cannot be
        // mistaken for a new one.
        out->clear();
        for (DDS_Long i = 0; rc == DDS_RETCODE_OK && i < DDS_KeyedStringSeq_get_length(&data); ++i) {
            const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&data, i);
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            // Key and value are used only if the data is valid. Otherwise the entry is "state "
            // and the number of the instance state, without a key.
            out->push_back(info->valid_data ? std::string(s->key) + "=" + s->value
                                            : "state " + std::to_string(info->instance_state));
        }
        if (rc == DDS_RETCODE_OK) {
            // All text has been copied into strings by now, so returning the loan leaves the
            // result intact. Without data there is no loan to return.
            EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
        return rc;
    }
    // The flag selects take (true) or read (false). After a read the samples stay in the reader
    // and count as read, which matters to a later call with a not-read mask.
    DDS_ReturnCode_t withCondition(DDS_ReadCondition *c, bool take, Taken *out) {
        return collect(
            [&](DDS_KeyedStringSeq *d, DDS_SampleInfoSeq *i) {
                return take ? DDS_KeyedStringDataReader_take_w_condition(reader, d, i, DDS_LENGTH_UNLIMITED, c)
                            : DDS_KeyedStringDataReader_read_w_condition(reader, d, i, DDS_LENGTH_UNLIMITED, c);
            },
            out);
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    // Everything participantWith() created, including the main participant, in order of creation;
    // TearDown works from this list.
    std::vector<DDS_DomainParticipant *> participants;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_KeyedStringDataReader *reader = nullptr;
    DDS_KeyedStringDataWriter *writer = nullptr;
};

}  // namespace subscriptiontest

#endif

// The octets and keyed-octets writers' own operations (keys as strings,
// payloads as arrays or octet sequences) through a writer and a reader of
// one participant, and the narrowing that keeps the types apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<DDS_Octet>;

struct Taken {
    std::string key;  // the instance's key (empty for unkeyed samples)
    Bytes value;
    bool valid = false;
    DDS_InstanceStateKind state = DDS_ALIVE_INSTANCE_STATE;
};

class OctetsEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        ASSERT_NE(subscriber, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A reliable keep-all writer and reader of the type on a topic.
    std::pair<DDS_DataWriter *, DDS_DataReader *> endpoints(const char *topicName, const char *typeName) {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, topicName, typeName, &DDS_TOPIC_QOS_DEFAULT,
                                                              nullptr, DDS_STATUS_MASK_NONE);
        EXPECT_NE(topic, nullptr);
        if (topic == nullptr) return {nullptr, nullptr};
        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &rqos);
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &rqos,
                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&rqos);
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                            DDS_STATUS_MASK_NONE);
        EXPECT_NE(r, nullptr);
        EXPECT_NE(w, nullptr);
        return {w, r};
    }

    std::vector<Taken> takeKeyed(DDS_KeyedOctetsDataReader *reader) {
        std::vector<Taken> out;
        DDS_KeyedOctetsSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_KeyedOctetsDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            return out;
        }
        for (DDS_Long i = 0; i < DDS_KeyedOctetsSeq_get_length(&data); ++i) {
            const DDS_KeyedOctets *s = DDS_KeyedOctetsSeq_get_reference(&data, i);
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            Taken t;
            t.valid = info->valid_data;
            t.state = info->instance_state;
            if (t.valid) {
                t.key = s->key;
                t.value.assign(s->value, s->value + s->length);
            } else {
                char key[64] = "";
                EXPECT_EQ(DDS_KeyedOctetsDataReader_get_key_value_w_key(reader, key, &info->instance_handle),
                          DDS_RETCODE_OK);
                t.key = key;
            }
            out.push_back(t);
        }
        EXPECT_EQ(DDS_KeyedOctetsDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return out;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
};

TEST_F(OctetsEndpointsTest, KeyedOctetsByKeyReachTheReader) {
    auto [w, r] = endpoints("Keyed", DDS_KeyedOctetsTYPENAME);
    DDS_KeyedOctetsDataWriter *writer = DDS_KeyedOctetsDataWriter_narrow(w);
    DDS_KeyedOctetsDataReader *reader = DDS_KeyedOctetsDataReader_narrow(r);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    const DDS_Octet payload[] = {1, 2, 3};
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_write_octets_w_key(writer, "abc", payload, 3, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_write_octets_w_key(writer, "empty", nullptr, 0, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    std::vector<Taken> taken = takeKeyed(reader);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].key, "abc");
    EXPECT_EQ(taken[0].value, (Bytes{1, 2, 3}));
    EXPECT_EQ(taken[1].key, "empty");
    EXPECT_TRUE(taken[1].value.empty());

    // Both sides name an instance by the same handle, and give its key back.
    const DDS_InstanceHandle_t registered = DDS_KeyedOctetsDataWriter_register_instance_w_key(writer, "abc");
    ASSERT_TRUE(registered.isValid);
    const DDS_InstanceHandle_t looked = DDS_KeyedOctetsDataReader_lookup_instance_w_key(reader, "abc");
    EXPECT_TRUE(DDS_InstanceHandle_equals(&registered, &looked));
    const DDS_InstanceHandle_t mine = DDS_KeyedOctetsDataWriter_lookup_instance_w_key(writer, "abc");
    EXPECT_TRUE(DDS_InstanceHandle_equals(&registered, &mine));
    char key[64] = "";
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_get_key_value_w_key(writer, key, &registered), DDS_RETCODE_OK);
    EXPECT_STREQ(key, "abc");

    // A dispose and an unregister by key carry no payload.
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_dispose_w_key(writer, "abc", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_unregister_instance_w_key(writer, "empty", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    taken = takeKeyed(reader);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_FALSE(taken[0].valid);
    EXPECT_EQ(taken[0].key, "abc");
    EXPECT_EQ(taken[0].state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_FALSE(taken[1].valid);
    EXPECT_EQ(taken[1].key, "empty");
    EXPECT_EQ(taken[1].state, DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
}

TEST_F(OctetsEndpointsTest, OctetSequencesAreWrittenFromOwnedOrLoanedBuffers) {
    auto [w, r] = endpoints("Plain", DDS_OctetsTYPENAME);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    DDS_OctetsDataReader *reader = DDS_OctetsDataReader_narrow(r);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    DDS_OctetSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&owned, 2, 2));
    *DDS_OctetSeq_get_reference(&owned, 0) = 4;
    *DDS_OctetSeq_get_reference(&owned, 1) = 5;
    ASSERT_EQ(DDS_OctetsDataWriter_write_octets_seq(writer, &owned, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    DDS_OctetSeq_finalize(&owned);

    // A discontiguous loan is gathered for the write.
    DDS_Octet a = 7, b = 8, c = 9;
    DDS_Octet *pieces[] = {&a, &b, &c};
    DDS_OctetSeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_OctetSeq_loan_discontiguous(&loaned, pieces, 3, 3));
    ASSERT_EQ(DDS_OctetsDataWriter_write_octets_seq(writer, &loaned, &DDS_HANDLE_NIL), DDS_RETCODE_OK);

    const auto takeAll = [&] {
        std::vector<Bytes> out;
        DDS_OctetsSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_OctetsDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                            DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        for (DDS_Long i = 0; i < DDS_OctetsSeq_get_length(&data); ++i) {
            const DDS_Octets *s = DDS_OctetsSeq_get_reference(&data, i);
            out.emplace_back(s->value, s->value + s->length);
        }
        EXPECT_EQ(DDS_OctetsDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return out;
    };
    EXPECT_EQ(takeAll(), (std::vector<Bytes>{{4, 5}, {7, 8, 9}}));
    {
        // Warm, a gathered write and its take leave no block behind: the
        // temporary array is freed.
        qolvtest::HeapCheck heap;
        ASSERT_EQ(DDS_OctetsDataWriter_write_octets_seq(writer, &loaned, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        EXPECT_EQ(takeAll(), (std::vector<Bytes>{{7, 8, 9}}));
    }
    EXPECT_TRUE(DDS_OctetSeq_unloan(&loaned));
}

TEST_F(OctetsEndpointsTest, NarrowingKeepsTheTypesApart) {
    auto [w, r] = endpoints("Strings", DDS_StringTYPENAME);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_KeyedOctetsDataReader_narrow(r), nullptr);
    EXPECT_TRUE(log.contains("wrong type reader"));
    EXPECT_EQ(DDS_OctetsDataWriter_narrow(w), nullptr);
    EXPECT_TRUE(log.contains("wrong type writer"));
    EXPECT_NE(DDS_StringDataReader_narrow(r), nullptr);
}

}  // namespace

// Deleting writers that readers keep waiting: the deletion never waits for
// a reader's room, a write blocked on the deleted writer returns, and a
// participant's delete-contained operation clears blocked writers, loans
// and attached conditions without leaving anything allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "test_support.h"
#include "writer_fixture.h"

namespace {

using namespace std::chrono_literals;
using writertest::ReaderQos;
using writertest::WriterQos;

class DataWriterDeletionTest : public writertest::WriterTest {
protected:
    // A reliable keep-all reader of the keyed topic that holds two samples
    // and is never read from.
    DDS_DataReader *fullReader() {
        ReaderQos qos;
        qos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.value.resource_limits.max_samples = 2;
        qos.value.resource_limits.initial_samples = 2;
        return reader(keyedTopic, &qos.value);
    }
    DDS_KeyedStringDataWriter *blockingWriter(DDS_Publisher *in, DDS_Topic *topic, DDS_Long blockingSeconds,
                                              bool autodispose = false) {
        WriterQos qos;
        qos.value.writer_data_lifecycle.autodispose_unregistered_instances = autodispose;
        qos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.value.reliability.max_blocking_time.sec = blockingSeconds;
        qos.value.reliability.max_blocking_time.nanosec =
            blockingSeconds == DDS_DURATION_INFINITE_SEC ? DDS_DURATION_INFINITE_NSEC : 0;
        return DDS_KeyedStringDataWriter_narrow(
            DDS_Publisher_create_datawriter(in, topic, &qos.value, nullptr, DDS_STATUS_MASK_NONE));
    }
    static DDS_ReturnCode_t write(DDS_KeyedStringDataWriter *w, const char *key, const char *value) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>(value)};
        return DDS_KeyedStringDataWriter_write(w, &sample, &DDS_HANDLE_NIL);
    }
    // Returns once a write refused by the reader waits for its room.
    static void awaitRefusal(DDS_DataReader *r) {
        DDS_SampleRejectedStatus status;
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
            ASSERT_EQ(DDS_DataReader_get_sample_rejected_status(r, &status), DDS_RETCODE_OK);
            if (status.total_count > 0) return;
            std::this_thread::sleep_for(1ms);
        }
        FAIL() << "no write waits for the reader's room";
    }
    // The instance states of everything the reader holds, in order.
    static std::vector<DDS_InstanceStateKind> statesIn(DDS_DataReader *r) {
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        std::vector<DDS_InstanceStateKind> states;
        DDS_KeyedStringDataReader *typed = DDS_KeyedStringDataReader_narrow(r);
        if (DDS_KeyedStringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_SampleInfoSeq_get_length(&infos); ++i) {
                states.push_back(DDS_SampleInfoSeq_get_reference(&infos, i)->instance_state);
            }
            EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
        return states;
    }
};

TEST_F(DataWriterDeletionTest, NeverWaitsForTheRoomOfAFullReader) {
    DDS_DataReader *full = fullReader();
    ASSERT_NE(full, nullptr);
    DDS_KeyedStringDataWriter *w = blockingWriter(publisher, keyedTopic, 30, true);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(write(w, "a", "1"), DDS_RETCODE_OK);
    ASSERT_EQ(write(w, "b", "2"), DDS_RETCODE_OK);

    // Each implicit unregister would otherwise wait the whole blocking time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, DDS_KeyedStringDataWriter_as_datawriter(w)), DDS_RETCODE_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    // The reader had no room for the unregisters' notices, yet its
    // instances were disposed (the writer disposes what it unregisters).
    EXPECT_EQ(statesIn(full), (std::vector<DDS_InstanceStateKind>{DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE,
                                                                  DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE}));
}

TEST_F(DataWriterDeletionTest, AWriteBlockedOnTheDeletedWriterReturnsHavingDeliveredNothing) {
    DDS_DataReader *full = fullReader();
    ASSERT_NE(full, nullptr);
    DDS_KeyedStringDataWriter *w = blockingWriter(publisher, keyedTopic, DDS_DURATION_INFINITE_SEC);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(write(w, "a", "1"), DDS_RETCODE_OK);
    ASSERT_EQ(write(w, "b", "2"), DDS_RETCODE_OK);

    auto blocked = std::async(std::launch::async, [w] { return write(w, "c", "3"); });
    awaitRefusal(full);
    EXPECT_EQ(blocked.wait_for(10ms), std::future_status::timeout);
    EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, DDS_KeyedStringDataWriter_as_datawriter(w)), DDS_RETCODE_OK);
    EXPECT_EQ(blocked.get(), DDS_RETCODE_PRECONDITION_NOT_MET);
    // Only the two first samples arrived ("c" never did).
    EXPECT_EQ(statesIn(full).size(), 2u);
}

TEST_F(DataWriterDeletionTest, DeleteContainedClearsBlockedWritersLoansAndAttachedConditions) {
    // A participant of its own, deleted with all it contains while a
    // write waits for room, samples are on loan and a condition waits in
    // a wait set.
    auto scenario = [this] {
        DDS_WaitSet *waitSet = DDS_WaitSet_new();
        ASSERT_NE(waitSet, nullptr);
        DDS_DomainParticipant *other = DDS_DomainParticipantFactory_create_participant(
            factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(other, nullptr);
        DDS_KeyedStringTypeSupport_register_type(other, DDS_KeyedStringTYPENAME);
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(other, "Blocked", DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_Publisher *pub =
            DDS_DomainParticipant_create_publisher(other, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_Subscriber *sub =
            DDS_DomainParticipant_create_subscriber(other, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        ASSERT_NE(pub, nullptr);
        ASSERT_NE(sub, nullptr);
        ReaderQos limited;
        limited.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        limited.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        limited.value.resource_limits.max_samples = 2;
        limited.value.resource_limits.initial_samples = 2;
        DDS_DataReader *full = DDS_Subscriber_create_datareader(sub, DDS_Topic_as_topicdescription(topic),
                                                                &limited.value, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReader *lending = DDS_Subscriber_create_datareader(
            sub, DDS_Topic_as_topicdescription(topic), &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(full, nullptr);
        ASSERT_NE(lending, nullptr);
        DDS_KeyedStringDataWriter *w = blockingWriter(pub, topic, DDS_DURATION_INFINITE_SEC);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(write(w, "a", "1"), DDS_RETCODE_OK);
        ASSERT_EQ(write(w, "b", "2"), DDS_RETCODE_OK);

        // A write waiting for room, samples on loan, a condition in a wait set.
        auto blocked = std::async(std::launch::async, [w] { return write(w, "c", "3"); });
        awaitRefusal(full);
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        ASSERT_EQ(DDS_KeyedStringDataReader_take(DDS_KeyedStringDataReader_narrow(lending), &data, &infos,
                                                 DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                 DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        DDS_ReadCondition *condition =
            DDS_DataReader_create_readcondition(full, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
        ASSERT_NE(condition, nullptr);
        ASSERT_EQ(DDS_WaitSet_attach_condition(waitSet, DDS_ReadCondition_as_condition(condition)), DDS_RETCODE_OK);

        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(other), DDS_RETCODE_OK);
        EXPECT_EQ(blocked.get(), DDS_RETCODE_PRECONDITION_NOT_MET);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, other), DDS_RETCODE_OK);
        EXPECT_TRUE(DDS_KeyedStringSeq_unloan(&data));
        EXPECT_TRUE(DDS_SampleInfoSeq_unloan(&infos));
        EXPECT_EQ(DDS_WaitSet_delete(waitSet), DDS_RETCODE_OK);
    };
    // The second time round, once what is made on first use exists,
    // nothing may stay behind.
    scenario();
    qolvtest::HeapCheck heap;
    scenario();
}

}  // namespace

// Remote writer queues of a keyed-string reader: samples, disposes and
// unregisters added on behalf of a writer the reader does not match, and
// the queues' own life.
#include <gtest/gtest.h>

#include <string>

#include "dds_c/dds_c.h"
#include "keyed_string_fixture.h"
#include "test_support.h"

namespace {

using RemoteWriterQueueTest = subscriptiontest::KeyedStringTest;
using subscriptiontest::Taken;

// The loop fills the bytes 0x40 to 0x4F, and the last one is then overwritten, so the GUID reads
// 0x40 to 0x4E followed by 0x02. The value is the same on each call, which lets add, assert and
// delete name the same queue.
DDS_GUID_t remoteWriter() {
    DDS_GUID_t guid{};
    for (int i = 0; i < 16; ++i) guid.value[i] = DDS_Octet(0x40 + i);
    guid.value[15] = 0x02;  // a writer's entity kind
    return guid;
}

// Keeps the GUID and writer QoS that the queue calls take. The fixture does not make a queue
// itself, so a test has to assert or add one before add() can succeed.
class QueueTest : public RemoteWriterQueueTest {
protected:
    // The base fixture goes first. A failed ASSERT here makes GoogleTest skip the test body, so no
    // test runs with an uninitialized writer QoS.
    void SetUp() override {
        RemoteWriterQueueTest::SetUp();
        ASSERT_EQ(DDS_DataWriterQos_initialize(&writerQos), DDS_RETCODE_OK);
    }
    // Undoes SetUp in reverse order: the QoS is released before the base fixture takes its own
    // objects down.
    void TearDown() override {
        DDS_DataWriterQos_finalize(&writerQos);
        RemoteWriterQueueTest::TearDown();
    }
    // Returns the code instead of asserting it, because some tests expect a refusal. The casts are
    // there because the sample's fields are non-const pointers; the sample and parameters live on
    // the stack for the length of the call. Leaving out the time passes DDS_TIME_INVALID, which
    // stands for no timestamp given.
    DDS_ReturnCode_t add(const char *key, const char *value, const DDS_Time_t &at = DDS_TIME_INVALID) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>(value)};
        DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
        params.source_timestamp = at;
        return DDS_KeyedStringDataReader_add_sample_to_remote_writer_queue(reader, &sample, &guid, &params);
    }
    // Every sample the reader holds, taken: key=value, or key:state.
    Taken takeAll() {
        Taken out;
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        // Both sequences start empty, so the reader lends its own memory. Any result other than
        // OK, such as no data, skips the block and gives an empty list, so a test that expects
        // nothing compares against an empty Taken.
        if (DDS_KeyedStringDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
                const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
                const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&data, i);
                // Key and value are read only when valid_data is set, since a dispose or
                // unregister arrives without data. Such an entry shows the number of the instance
                // state and not the key: a disposed instance, state 2, becomes "state 2".
                out.push_back(info->valid_data ? std::string(s->key) + "=" + s->value
                                               : "state " + std::to_string(info->instance_state));
                // Copied by value because info points into the loan, which is returned just below.
                // After the loop it describes the final sample of the batch.
                last = *info;
            }
            // The loan must go back before the sequences are finalized, as they do not own the
            // memory they point to.
            EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
        return out;
    }

    DDS_GUID_t guid = remoteWriter();
    // Valid between SetUp and TearDown; the queue calls read it when they make a queue.
    DDS_DataWriterQos writerQos;
    // Overwritten by takeAll and left unchanged when nothing is taken, so a test should check the
    // number taken before trusting it.
    DDS_SampleInfo last{};
};

// Assert accepts a queue that already exists, while add treats the same GUID as an error. Deleting
// works once and then reports an unmet precondition.
TEST_F(QueueTest, QueuesAreMadeOnceAndDeletedOnce) {
    DDS_DataReader *r = untyped();
    EXPECT_EQ(DDS_DataReader_assert_remote_writer_queue(r, &guid, &writerQos), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_assert_remote_writer_queue(r, &guid, &writerQos), DDS_RETCODE_OK);
    qolvtest::LogCapture log;
    // The queue exists from the two asserts above, so add must fail, and it logs why.
    EXPECT_EQ(DDS_DataReader_add_remote_writer_queue(r, &guid, &writerQos), DDS_RETCODE_ERROR);
    EXPECT_TRUE(log.contains("remote writer queue"));
    EXPECT_EQ(DDS_DataReader_delete_remote_writer_queue(r, &guid), DDS_RETCODE_OK);
    // Drops the message from the failed add, so that the size check below speaks for the second
    // delete alone, which is expected to be silent.
    log.clear();
    EXPECT_EQ(DDS_DataReader_delete_remote_writer_queue(r, &guid), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(log.size(), 0u);
    // Nothing goes into a queue that is not there.
    EXPECT_EQ(add("a", "1"), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_DataReader_add_remote_writer_queue(r, &guid, &writerQos), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReader_delete_all_remote_writer_queues(r), DDS_RETCODE_OK);
    EXPECT_EQ(add("a", "1"), DDS_RETCODE_ERROR);

    // Each call has one null argument and is otherwise complete, so the refusal can come from that
    // argument alone.
    EXPECT_EQ(DDS_DataReader_add_remote_writer_queue(r, nullptr, &writerQos), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataReader_assert_remote_writer_queue(r, &guid, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("datawriterQos"));
}

TEST_F(QueueTest, AdditionsEnterTheCacheAsTheWritersSamples) {
    ASSERT_EQ(DDS_DataReader_assert_remote_writer_queue(untyped(), &guid, &writerQos), DDS_RETCODE_OK);
    ASSERT_EQ(add("a", "1", DDS_Time_t{100, 5}), DDS_RETCODE_OK);
    ASSERT_EQ(add("b", "2"), DDS_RETCODE_OK);
    // Taking also empties the reader, so the later calls to takeAll see just the state changes and
    // not these two samples again.
    EXPECT_EQ(takeAll(), (Taken{"a=1", "b=2"}));

    // A dispose and an unregister name their instance by its handle.
    DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
    // The instance can still be looked up after its sample has been taken. The check on isValid
    // keeps a failed lookup from reaching the dispose as a nil handle.
    params.handle = DDS_KeyedStringDataReader_lookup_instance_w_key(reader, "a");
    ASSERT_TRUE(params.handle.isValid);
    ASSERT_EQ(DDS_KeyedStringDataReader_add_dispose_to_remote_writer_queue(reader, &guid, &params), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(), (Taken{"state " + std::to_string(DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE)}));
    params.handle = DDS_KeyedStringDataReader_lookup_instance_w_key(reader, "b");
    // In this test instance b got its data from this one queue, so unregistering that writer
    // leaves it with none and the state becomes NO_WRITERS, not DISPOSED.
    ASSERT_EQ(DDS_KeyedStringDataReader_add_unregister_to_remote_writer_queue(reader, &guid, &params), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(), (Taken{"state " + std::to_string(DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE)}));

    // Without a sample the handle is needed.
    params.handle = DDS_HANDLE_NIL;
    qolvtest::LogCapture log;
    // The two refusals differ: a dispose with a nil handle is a plain error, while a null sample
    // is a bad parameter and is logged under the argument's name.
    EXPECT_EQ(DDS_KeyedStringDataReader_add_dispose_to_remote_writer_queue(reader, &guid, &params), DDS_RETCODE_ERROR);
    EXPECT_EQ(DDS_KeyedStringDataReader_add_sample_to_remote_writer_queue(reader, nullptr, &guid, &params),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("local_data"));
}

TEST_F(QueueTest, TimestampsComeFromTheWriteParameters) {
    ASSERT_EQ(DDS_DataReader_assert_remote_writer_queue(untyped(), &guid, &writerQos), DDS_RETCODE_OK);
    ASSERT_EQ(add("a", "1", DDS_Time_t{100, 5}), DDS_RETCODE_OK);
    ASSERT_EQ(takeAll().size(), 1u);
    // The check that exactly one sample was taken makes sure that last belongs to the sample just
    // added.
    EXPECT_EQ(last.source_timestamp.sec, 100);
    EXPECT_EQ(last.source_timestamp.nanosec, 5u);
    // No timestamp given: the time of the addition.
    ASSERT_EQ(add("a", "2"), DDS_RETCODE_OK);
    ASSERT_EQ(takeAll().size(), 1u);
    // A lower bound, since the exact time of the addition cannot be known. It lies far above the
    // 100 seconds of the first sample, so neither a leftover value nor a zero could pass.
    EXPECT_GT(last.source_timestamp.sec, 1000000000);
}

// No unregister is sent here. Removing the queue must by itself produce the state change, and the
// data is taken beforehand so that the change is the one thing left to take.
TEST_F(QueueTest, DeletingTheQueueLeavesItsInstancesWithoutWriters) {
    ASSERT_EQ(DDS_DataReader_assert_remote_writer_queue(untyped(), &guid, &writerQos), DDS_RETCODE_OK);
    ASSERT_EQ(add("a", "1"), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(), (Taken{"a=1"}));
    ASSERT_EQ(DDS_DataReader_delete_remote_writer_queue(untyped(), &guid), DDS_RETCODE_OK);
    EXPECT_EQ(takeAll(), (Taken{"state " + std::to_string(DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE)}));
}

// Topic, subscriber and reader are made under a participant that is not enabled, so they stay
// disabled too.
TEST_F(QueueTest, DisabledReadersTakeNothing) {
    DDS_DomainParticipant *disabled = DDS_DomainParticipantFactory_create_participant_disabled(
        factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(disabled, nullptr);
    // Put in the fixture's list before the next ASSERT can leave the test.
    participants.push_back(disabled);
    DDS_Topic *t = DDS_DomainParticipant_create_topic(disabled, "Queued", DDS_KeyedStringTYPENAME,
                                                      &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *s =
        DDS_DomainParticipant_create_subscriber(disabled, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(s, nullptr);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(s, DDS_Topic_as_topicdescription(t),
                                                         &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(r, nullptr);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReader_assert_remote_writer_queue(r, &guid, &writerQos), DDS_RETCODE_NOT_ENABLED);
    DDS_KeyedString sample{const_cast<char *>("a"), const_cast<char *>("1")};
    // No queue was made, yet the answer is NOT_ENABLED and not the ERROR that an enabled reader
    // gives for a missing queue. The enabled check therefore comes before the queue lookup.
    EXPECT_EQ(DDS_KeyedStringDataReader_add_sample_to_remote_writer_queue(DDS_KeyedStringDataReader_narrow(r), &sample,
                                                                          &guid, &DDS_WRITEPARAMS_DEFAULT),
              DDS_RETCODE_NOT_ENABLED);
}

}  // namespace

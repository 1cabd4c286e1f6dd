// What a reader hands the core about its writers' streams: waiting for
// the history durable writers kept, and the last sequence number of a
// writer the application already has.
#include <gtest/gtest.h>

#include <string>

#include "../publication/writer_fixture.h"
#include "infrastructure/participant_access.h"
#include "logger_capture.h"

namespace {

using writertest::ReaderQos;
using writertest::WriterQos;

// Endpoints come from the inherited writer() and reader() helpers and live in one participant, so
// both ends of a stream are driven from the same thread. Where stored samples matter, a test sends
// one-letter keys through write() and compares the string from keysHeld(); the other tests compare
// return codes and captured log text.
class ReaderWriterStreamTest : public writertest::WriterTest {
protected:
    // The value is always "v", so samples can be told apart by key alone. The casts are there
    // because the sample type has non-const string members. With the nil handle the instance is
    // worked out from the key.
    DDS_ReturnCode_t write(DDS_DataWriter *w, const char *key) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>("v")};
        return DDS_KeyedStringDataWriter_write(DDS_KeyedStringDataWriter_narrow(w), &sample, &DDS_HANDLE_NIL);
    }

    // The keys of the samples the reader holds, in order.
    std::string keysHeld(DDS_DataReader *r) {
        // Both sequences start empty and own no memory, which makes the read lend its buffers
        // instead of copying.
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        auto *typed = DDS_KeyedStringDataReader_narrow(r);
        std::string keys;
        // A read leaves the samples in the reader. When it answers anything but OK, the result is
        // an empty string and no failure is reported here, so the caller's comparison has to catch
        // it.
        if (DDS_KeyedStringDataReader_read(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
                // Keys are joined without a separator: "a" and then "b" give "ab". Longer keys
                // would make the result ambiguous.
                keys += DDS_KeyedStringSeq_get_reference(&data, i)->key;
            }
            // The loan goes back before the sequences are finalized, because until then their
            // buffers belong to the reader.
            EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
        return keys;
    }

    // Transient-local durability asks for samples written before the match; a volatile reader
    // would see later ones only. Keep-all stops a history depth from dropping any of them.
    static void durable(ReaderQos *rq) {
        rq->value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rq->value.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        rq->value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    }
};

TEST_F(ReaderWriterStreamTest, WaitingForHistoricalDataEndsOnceALateReaderHoldsTheKeptSamples) {
    WriterQos wq;
    // A writer must offer at least the durability a reader requests, or the two do not match.
    wq.value.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    wq.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_DataWriter *w = writer(keyedTopic, &wq.value);
    ASSERT_NE(w, nullptr);
    // Both writes happen before the reader exists, so "a" and "b" can reach it only as kept
    // history.
    ASSERT_EQ(write(w, "a"), DDS_RETCODE_OK);
    ASSERT_EQ(write(w, "b"), DDS_RETCODE_OK);
    ReaderQos rq;
    durable(&rq);
    DDS_DataReader *r = reader(keyedTopic, &rq.value);
    ASSERT_NE(r, nullptr);
    // One second is the upper limit of the wait. OK instead of a timeout means the history was
    // complete within it.
    const DDS_Duration_t second{1, 0};
    EXPECT_EQ(DDS_DataReader_wait_for_historical_data(r, &second), DDS_RETCODE_OK);
    EXPECT_EQ(keysHeld(r), "ab");
}

TEST_F(ReaderWriterStreamTest, ASampleAtOrBelowTheLastSequenceNumberIsNotStoredAgain) {
    WriterQos wq;
    DDS_DataWriter *w = writer(keyedTopic, &wq.value);
    ASSERT_NE(w, nullptr);
    ReaderQos rq;
    // Reliable delivery and keep-all history rule out loss and replacement as reasons for a
    // missing key.
    rq.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_DataReader *r = reader(keyedTopic, &rq.value);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(write(w, "a"), DDS_RETCODE_OK);  // 1
    // The reader identifies the writer by its publication handle, which here is the instance
    // handle of the local writer entity.
    const DDS_InstanceHandle_t publication = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w));
    // The pair is high and low part, so this is number 3. The writer has only reached 1, which
    // marks 2 and 3 as already had before they are written.
    const DDS_SequenceNumber_t last{0, 3};
    ASSERT_EQ(DDS_DataReader_set_last_publication_sequence_number(r, &publication, 0, &last), DDS_RETCODE_OK);
    ASSERT_EQ(write(w, "b"), DDS_RETCODE_OK);  // 2: had
    ASSERT_EQ(write(w, "c"), DDS_RETCODE_OK);  // 3: had
    ASSERT_EQ(write(w, "d"), DDS_RETCODE_OK);  // 4
    // "a" was stored before the call and stays, "b" and "c" carry 2 and 3 and are refused, and "d"
    // with 4 is the first number above the limit.
    EXPECT_EQ(keysHeld(r), "ad");
}

TEST_F(ReaderWriterStreamTest, TheLastSequenceNumberNeedsAMatchedWriterNamed) {
    ReaderQos rq;
    DDS_DataReader *r = reader(keyedTopic, &rq.value);
    ASSERT_NE(r, nullptr);
    // A writer of a different topic supplies a handle that is valid but belongs to no writer
    // matched with this reader.
    DDS_DataWriter *other = writer(stringTopic);
    ASSERT_NE(other, nullptr);
    const DDS_SequenceNumber_t last{0, 1};
    qolvtest::LoggerDeviceCapture log;
    EXPECT_EQ(DDS_DataReader_set_last_publication_sequence_number(r, &DDS_HANDLE_NIL, 0, &last),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("publication_handle"));
    const DDS_InstanceHandle_t unmatched = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(other));
    // Just the failure is checked, not which code it has; the log must still name the call.
    EXPECT_NE(DDS_DataReader_set_last_publication_sequence_number(r, &unmatched, 0, &last), DDS_RETCODE_OK);
    EXPECT_TRUE(log.contains("set_last_publication_sequence_number"));
    EXPECT_EQ(DDS_DataReader_set_last_publication_sequence_number(r, &unmatched, 0, nullptr),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(ReaderWriterStreamTest, AnInstanceIsRegisteredToAReaderWhileAWriterHoldsIt) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    ReaderQos rq;
    DDS_DataReader *r = reader(keyedTopic, &rq.value);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(write(w, "k"), DDS_RETCODE_OK);
    // Only the key field identifies the instance, so the value can stay empty.
    DDS_KeyedString key{const_cast<char *>("k"), const_cast<char *>("")};
    auto *typed = DDS_KeyedStringDataWriter_narrow(w);
    const DDS_InstanceHandle_t instance = DDS_KeyedStringDataWriter_lookup_instance(typed, &key);
    // An invalid handle would mean that the writer does not know "k", and the checks below would
    // then say nothing.
    ASSERT_TRUE(instance.isValid);
    const DDS_InstanceHandle_t readerHandle = DDS_DataReader_get_instance_handle(r);
    // The last four handle bytes form the id, most significant first: 0x80, 0, 0, 7 would give
    // 0x80000007. Each shifted byte is widened to unsigned first, since shifting a promoted int by
    // 24 could run into its sign bit.
    const DDS_UnsignedLong readerId = (DDS_UnsignedLong(readerHandle.value[12]) << 24) |
                                      (DDS_UnsignedLong(readerHandle.value[13]) << 16) |
                                      (DDS_UnsignedLong(readerHandle.value[14]) << 8) | readerHandle.value[15];
    EXPECT_TRUE(DDS_DomainParticipant_isInstanceRegisteredToReaderI(participant, &instance, readerId));
    // This was the only writer holding "k", so the same question must now be answered with false.
    ASSERT_EQ(DDS_KeyedStringDataWriter_unregister_instance(typed, &key, &instance), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_DomainParticipant_isInstanceRegisteredToReaderI(participant, &instance, readerId));
    qolvtest::LoggerDeviceCapture log;
    // False alone would look like the unregistered case above; the logged text is what tells a bad
    // handle from an unregistered instance.
    EXPECT_FALSE(DDS_DomainParticipant_isInstanceRegisteredToReaderI(participant, &DDS_HANDLE_NIL, readerId));
    EXPECT_TRUE(log.contains("instance handle"));
}

TEST_F(ReaderWriterStreamTest, ADisabledReaderRefusesEveryStreamCall) {
    DDS_SubscriberQos sq{};
    ASSERT_EQ(DDS_SubscriberQos_initialize(&sq), DDS_RETCODE_OK);
    // Readers created by this subscriber start disabled, and nothing in the test enables them.
    sq.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    // Assigned to the fixture's member before reader() is called: the NOT_ENABLED answers below
    // depend on the reader coming from this subscriber.
    subscriber = DDS_DomainParticipant_create_subscriber(participant, &sq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_SubscriberQos_finalize(&sq);
    ASSERT_NE(subscriber, nullptr);
    DDS_DataReader *r = reader(keyedTopic);
    ASSERT_NE(r, nullptr);
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    const DDS_InstanceHandle_t publication = DDS_Entity_get_instance_handle(DDS_DataWriter_as_entity(w));
    const DDS_SequenceNumber_t last{0, 1};
    const DDS_Duration_t none{0, 0};
    DDS_SampleInfo info = DDS_SAMPLEINFO_DEFAULT;
    qolvtest::LoggerDeviceCapture log;
    EXPECT_EQ(DDS_DataReader_acknowledge_up_through_sample(r, &info), DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DataReader_wait_for_historical_data(r, &none), DDS_RETCODE_NOT_ENABLED);
    EXPECT_EQ(DDS_DataReader_set_last_publication_sequence_number(r, &publication, 0, &last), DDS_RETCODE_NOT_ENABLED);
    // A null timeout is reported as a bad parameter even though the reader is disabled, so the
    // argument check has to come before the enabled check.
    EXPECT_EQ(DDS_DataReader_wait_for_historical_data(r, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

}  // namespace

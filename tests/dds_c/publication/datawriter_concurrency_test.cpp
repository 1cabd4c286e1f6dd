// Changing an endpoint's QoS while other threads write, unregister and take
// through it: every change is seen whole by the write and read roads (the
// thread sanitizer build reports any configuration read without its lock).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dds_c/dds_c.h"
#include "writer_fixture.h"

namespace {

using writertest::ReaderQos;
using writertest::WriterQos;

class EndpointConcurrencyTest : public writertest::WriterTest {};

// Three threads share one writer and one reader: this one writes and unregisters for a fixed
// number of rounds, and the other two loop until it raises the flag.
TEST_F(EndpointConcurrencyTest, SetQosRacesNeitherUnregisterNorTake) {
    ReaderQos readerQos;
    readerQos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataReader *r = reader(keyedTopic, &readerQos.value);
    WriterQos writerQos;
    // A reader that requests reliable delivery matches only a writer that offers it, so both sides
    // are set.
    writerQos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataWriter *w = writer(keyedTopic, &writerQos.value);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(w, nullptr);
    DDS_KeyedStringDataWriter *typedWriter = DDS_KeyedStringDataWriter_narrow(w);
    DDS_KeyedStringDataReader *typedReader = DDS_KeyedStringDataReader_narrow(r);

    // Atomic, so that the test's own signalling is not a data race that the thread sanitizer would
    // report.
    std::atomic<bool> done{false};
    std::thread changer([&] {
        WriterQos wq;
        ReaderQos rq;
        ASSERT_EQ(DDS_DataWriter_get_qos(w, &wq.value), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_DataReader_get_qos(r, &rq.value), DDS_RETCODE_OK);
        // Only policies that may change on an enabled entity are touched; altering an immutable
        // one would make set_qos fail. The rest keeps the values read just before the loop.
        for (int i = 0; !done.load(); ++i) {
            wq.value.writer_data_lifecycle.autodispose_unregistered_instances = i % 2 == 0;
            // Seconds and nanoseconds switch together, between 100 s with 0 ns on even rounds and
            // the infinite pair on odd ones. A torn read could combine 100 s with the infinite
            // nanoseconds, a duration that was never set.
            wq.value.lifespan.duration.sec = i % 2 == 0 ? 100 : DDS_DURATION_INFINITE_SEC;
            wq.value.lifespan.duration.nanosec = i % 2 == 0 ? 0 : DDS_DURATION_INFINITE_NSEC;
            EXPECT_EQ(DDS_DataWriter_set_qos(w, &wq.value), DDS_RETCODE_OK);
            rq.value.reader_data_lifecycle.autopurge_nowriter_samples_delay.sec =
                i % 2 == 0 ? 100 : DDS_DURATION_INFINITE_SEC;
            rq.value.reader_data_lifecycle.autopurge_nowriter_samples_delay.nanosec =
                i % 2 == 0 ? 0 : DDS_DURATION_INFINITE_NSEC;
            EXPECT_EQ(DDS_DataReader_set_qos(r, &rq.value), DDS_RETCODE_OK);
        }
    });
    std::thread taker([&] {
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        while (!done.load()) {
            // A take that finds nothing does not return OK and lends nothing, so only a successful
            // one has a loan to give back. The loan must be returned before the sequences can
            // serve the next take or be finalized.
            if (DDS_KeyedStringDataReader_take(typedReader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                               DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
                EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typedReader, &data, &infos), DDS_RETCODE_OK);
            }
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
    });
    DDS_KeyedString sample{const_cast<char *>("k"), const_cast<char *>("v")};
    // Each round uses the same key, so the write brings back the instance that the previous round
    // unregistered. The nil handle makes the writer find the instance from the key.
    for (int i = 0; i < 2000; ++i) {
        const DDS_ReturnCode_t written = DDS_KeyedStringDataWriter_write(typedWriter, &sample, &DDS_HANDLE_NIL);
        const DDS_ReturnCode_t unregistered =
            DDS_KeyedStringDataWriter_unregister_instance(typedWriter, &sample, &DDS_HANDLE_NIL);
        // Leaves the loop instead of the test: returning here would destroy two joinable threads,
        // which terminates the process. It also reports a failure once rather than up to 2000
        // times.
        if (written != DDS_RETCODE_OK || unregistered != DDS_RETCODE_OK) {
            ADD_FAILURE() << "write " << written << ", unregister " << unregistered;
            break;
        }
    }
    // Has to precede the joins, since both threads run until they see it.
    done = true;
    changer.join();
    taker.join();
}

// One thread changes a writer's QoS while another reads it back: each
// reading is one of the QoS that were set, and the thread sanitizer build
// reports any part of the writer that the change writes unguarded while
// the reading reads it.
TEST_F(EndpointConcurrencyTest, SetQosAndGetQosOfOneWriterFromTwoThreads) {
    DDS_DataWriter *w = writer(keyedTopic);
    ASSERT_NE(w, nullptr);
    // Read before the thread starts, so it holds the strength from before the first change, which
    // the loop below may still see.
    WriterQos start;
    ASSERT_EQ(DDS_DataWriter_get_qos(w, &start.value), DDS_RETCODE_OK);
    constexpr int kRounds = 500;
    std::thread changer([&] {
        WriterQos wq;
        ASSERT_EQ(DDS_DataWriter_get_qos(w, &wq.value), DDS_RETCODE_OK);
        for (int i = 0; i < kRounds; ++i) {
            // Alternates 10 and 20, so after the first round each change really alters the value.
            wq.value.ownership_strength.value = i % 2 == 0 ? 10 : 20;
            EXPECT_EQ(DDS_DataWriter_set_qos(w, &wq.value), DDS_RETCODE_OK);
        }
    });
    WriterQos read;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(DDS_DataWriter_get_qos(w, &read.value), DDS_RETCODE_OK);
        const DDS_Long strength = read.value.ownership_strength.value;
        // The loops are not in step, so a reading may come before the first change, between two or
        // after the last. Any of the three values is right; anything else was never set.
        EXPECT_TRUE(strength == start.value.ownership_strength.value || strength == 10 || strength == 20) << strength;
        // The changer alters only the strength, so the identifiers and the length of the
        // representation list must equal the first reading in each round.
        EXPECT_EQ(read.value.protocol.rtps_object_id, start.value.protocol.rtps_object_id);
        EXPECT_EQ(read.value.protocol.vendor_specific_entity, start.value.protocol.vendor_specific_entity);
        EXPECT_EQ(DDS_DataRepresentationIdSeq_get_length(&read.value.representation.value),
                  DDS_DataRepresentationIdSeq_get_length(&start.value.representation.value));
    }
    changer.join();
}

}  // namespace

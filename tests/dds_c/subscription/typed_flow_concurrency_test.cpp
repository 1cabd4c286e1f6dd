// Several keyed-string writers and readers, each on its own thread, with
// reliable KEEP_ALL QoS and small reader caches: every sample written is
// taken by every reader, once and in its writer's order.  Threads that
// share one writer keep each key on its own instance.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "keyed_string_fixture.h"

namespace {

using TypedFlowTest = subscriptiontest::KeyedStringTest;

// The writer index is also the first part of each key, so a reader can tell from a sample alone
// which writer sent it.
constexpr int kWriters = 4;
constexpr int kReaders = 2;
// Value n goes out under key n % 16 of its writer: value 35 of writer 2 has the key "2-3". Readers
// recompute the key from the value, so a sample delivered with a wrong key shows.
constexpr int kKeysPerWriter = 16;

// Writers count their accepted samples in written, and each reader keeps taking until its own
// count reaches the sum of those counts. Loss shows as a count that stays short, while duplicates
// and reordering show in the per-writer sequence check.
TEST_F(TypedFlowTest, WritersAndReadersLoseNothing) {
    // The fixture's reader would only hoard what the writers send.
    ASSERT_EQ(DDS_Subscriber_delete_datareader(subscriber, untyped()), DDS_RETCODE_OK);
    DDS_DataWriterQos wqos;
    ASSERT_EQ(DDS_DataWriterQos_initialize(&wqos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &wqos), DDS_RETCODE_OK);
    wqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // A reliable KEEP_ALL write may block while the caches are full, and it fails once this time
    // runs out. The long limit keeps a slow reader from being counted as a write failure.
    wqos.reliability.max_blocking_time = DDS_Duration_t{30, 0};
    wqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_KeyedStringDataWriter *writers[kWriters];
    for (auto *&w : writers) {
        w = DDS_KeyedStringDataWriter_narrow(
            DDS_Publisher_create_datawriter(publisher, topic, &wqos, nullptr, DDS_STATUS_MASK_NONE));
        ASSERT_NE(w, nullptr);
    }
    DDS_DataWriterQos_finalize(&wqos);
    // Small caches: writers wait for the readers now and then.
    DDS_DataReaderQos rqos;
    ASSERT_EQ(DDS_DataReaderQos_initialize(&rqos), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Subscriber_get_default_datareader_qos(subscriber, &rqos), DDS_RETCODE_OK);
    rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // The 4 writers with 16 keys each make 64 instances. 256 samples are an average of 4 per
    // instance, so with keys written in turn the total limit is reached well before the 32 allowed
    // per instance.
    rqos.resource_limits.max_samples = 256;
    rqos.resource_limits.max_samples_per_instance = 32;
    DDS_KeyedStringDataReader *readers[kReaders];
    for (auto *&r : readers) {
        r = DDS_KeyedStringDataReader_narrow(DDS_Subscriber_create_datareader(
            subscriber, DDS_Topic_as_topicdescription(topic), &rqos, nullptr, DDS_STATUS_MASK_NONE));
        ASSERT_NE(r, nullptr);
    }
    DDS_DataReaderQos_finalize(&rqos);

    std::atomic<bool> stop{false};
    std::atomic<int> writersDone{0};
    std::atomic<int64_t> written[kWriters] = {};
    std::atomic<int> writeFailures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        // The index is captured by value because the loop changes it while the thread runs. The
        // rest is captured by reference, so these locals must outlive the threads, which the joins
        // below ensure.
        threads.emplace_back([&, w] {
            char key[32];
            char value[32];
            // The sample points at the two buffers, so rewriting them in the loop is enough to
            // change what the next write sends.
            DDS_KeyedString sample{key, value};
            int value_n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                std::snprintf(key, sizeof key, "%d-%d", w, value_n % kKeysPerWriter);
                std::snprintf(value, sizeof value, "%d", value_n);
                // With the nil handle the writer works out the instance from the key in the
                // sample.
                if (DDS_KeyedStringDataWriter_write(writers[w], &sample, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
                    ++writeFailures;
                    break;
                }
                // The count rises only after a successful write, so a reader can hold a sample
                // before it is counted here. Relaxed order is enough because the increment of
                // writersDone comes later and readers load that first.
                written[w].store(++value_n, std::memory_order_relaxed);
            }
            // This is reached after a failed write too, so readers still learn that the counts are
            // final.
            ++writersDone;
        });
    }
    std::atomic<int> orderErrors{0};
    std::atomic<int> readFailures{0};
    int64_t received[kReaders] = {};
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            int next[kWriters] = {};
            // Rounds that bring data switch between copying into owned buffers and borrowing from
            // the reader, so both ways of taking are exercised on one stream.
            bool lend = false;
            // The copy target: buffers owned by the sequence.
            DDS_KeyedStringSeq copies = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq copyInfos = DDS_SEQUENCE_INITIALIZER;
            // The maximum of 64 matches the limit passed to take. A sequence that owns room makes
            // take copy, while one with a maximum of zero makes it lend.
            if (!DDS_KeyedStringSeq_set_maximum(&copies, 64) || !DDS_SampleInfoSeq_set_maximum(&copyInfos, 64)) {
                ++readFailures;
                return;
            }
            // A lost sample would keep the counts apart for good. The deadline turns that into a
            // failed comparison at the end of the test instead of a hang.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            for (;;) {
                // This flag must be read before the counts are summed. Once it is true no writer
                // adds any more, so the sum is final; in the other order a write between the two
                // reads could make a reader stop too early.
                const bool finished = writersDone.load() == kWriters;
                int64_t total = 0;
                for (const auto &n : written) total += n.load();
                if ((finished && received[r] == total) || std::chrono::steady_clock::now() > deadline) break;
                DDS_KeyedStringSeq loaned = DDS_SEQUENCE_INITIALIZER;
                DDS_SampleInfoSeq loanedInfos = DDS_SEQUENCE_INITIALIZER;
                DDS_KeyedStringSeq *data = lend ? &loaned : &copies;
                DDS_SampleInfoSeq *infos = lend ? &loanedInfos : &copyInfos;
                const DDS_ReturnCode_t rc = DDS_KeyedStringDataReader_take(
                    readers[r], data, infos, 64, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
                // Nothing was lent in this case, so the round can be skipped without returning a
                // loan.
                if (rc == DDS_RETCODE_NO_DATA) {
                    std::this_thread::yield();
                    continue;
                }
                if (rc != DDS_RETCODE_OK) {
                    ++readFailures;
                    break;
                }
                for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(data); ++i) {
                    // Samples without valid data report only a change of instance state. They were
                    // not written as values and must not be counted.
                    if (!DDS_SampleInfoSeq_get_reference(infos, i)->valid_data) continue;
                    const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(data, i);
                    // atoi stops at the dash, so "2-3" gives writer 2.
                    const int w = std::atoi(s->key);
                    const int v = std::atoi(s->value);
                    const std::string expectedKey = std::to_string(w) + "-" + std::to_string(v % kKeysPerWriter);
                    // The range check comes first because it guards the index into next. After a
                    // gap the expected value stays put: if 5 is missing, then 6 and 7 both count
                    // as errors.
                    if (w < 0 || w >= kWriters || v != next[w] || expectedKey != s->key) {
                        ++orderErrors;
                    } else {
                        ++next[w];
                    }
                    // Samples that fail the check are counted too, so an ordering error does not
                    // also look like a loss.
                    ++received[r];
                }
                // Only borrowed sequences go back to the reader. Until then the lent samples take
                // up room in its cache, which is small here.
                if (lend && DDS_KeyedStringDataReader_return_loan(readers[r], data, infos) != DDS_RETCODE_OK) {
                    ++readFailures;
                }
                lend = !lend;
            }
            DDS_KeyedStringSeq_finalize(&copies);
            DDS_SampleInfoSeq_finalize(&copyInfos);
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    // Joining also makes it valid to read received, which is a plain array that the reader threads
    // write.
    for (std::thread &t : threads) t.join();

    int64_t total = 0;
    for (const auto &n : written) total += n.load();
    EXPECT_EQ(writeFailures.load(), 0);
    EXPECT_EQ(readFailures.load(), 0);
    EXPECT_EQ(orderErrors.load(), 0);
    // This rules out a pass in which hardly anything was sent and the counts agree trivially.
    EXPECT_GT(total, 1000);
    for (int r = 0; r < kReaders; ++r) EXPECT_EQ(received[r], total) << "reader " << r;
}

// Key hashes of one writer are computed by its writing threads at once:
// every sample still lands on the instance its key names, the same
// instance the reader finds for that key.
TEST_F(TypedFlowTest, ThreadsSharingOneWriterKeepEachKeyOnItsInstance) {
    // 4 threads with 400 writes each give 1600 samples over 4 * 8 = 32 keys, so each key is
    // written 50 times.
    constexpr int kThreads = 4;
    constexpr int kKeys = 8;
    constexpr int kWrites = 400;
    std::atomic<int> writeFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char key[48];
            char value[16];
            DDS_KeyedString sample{key, value};
            std::snprintf(value, sizeof value, "%d", t);
            for (int i = 0; i < kWrites; ++i) {
                // Keys alternate, so a digest remembered for one key is
                // never right for the next.
                std::snprintf(key, sizeof key, "shared-writer-%d-%d", t, i % kKeys);
                if (DDS_KeyedStringDataWriter_write(writer, &sample, &DDS_HANDLE_NIL) != DDS_RETCODE_OK) {
                    ++writeFailures;
                }
            }
        });
    }
    for (std::thread &t : threads) t.join();
    ASSERT_EQ(writeFailures.load(), 0);

    std::set<std::string> keys;
    int taken = 0;
    int misplaced = 0;
    // The reader is drained in batches until it has no data. A sample that is not there by then
    // shows as a short count below.
    for (;;) {
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        const DDS_ReturnCode_t rc =
            DDS_KeyedStringDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
        if (rc == DDS_RETCODE_NO_DATA) break;
        ASSERT_EQ(rc, DDS_RETCODE_OK);
        for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
            const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&data, i);
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            ASSERT_TRUE(info->valid_data);
            // The reader derives this handle from the key fields of the sample, independently of
            // the handle that was delivered with it.
            const DDS_InstanceHandle_t expected = DDS_KeyedStringDataReader_lookup_instance(reader, s);
            if (!DDS_InstanceHandle_equals(&expected, &info->instance_handle)) ++misplaced;
            keys.insert(s->key);
            ++taken;
        }
        // The sample and info pointers refer to lent memory, so the loan goes back only after the
        // whole batch has been checked.
        ASSERT_EQ(DDS_KeyedStringDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
    }
    EXPECT_EQ(taken, kThreads * kWrites);
    EXPECT_EQ(misplaced, 0);
    // The set counts distinct keys, so a key that was damaged or merged with another would change
    // its size even if the number of samples is right.
    EXPECT_EQ(keys.size(), size_t(kThreads * kKeys));
}

}  // namespace

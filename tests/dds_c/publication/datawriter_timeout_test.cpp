// A write that times out has reached no reader, and one that returns OK
// has reached every reader: eight writers on their own threads against
// four slow reliable readers with little room, each reader ending with
// exactly the samples whose write returned OK.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "writer_fixture.h"

namespace {

using namespace std::chrono_literals;
using writertest::ReaderQos;
using writertest::WriterQos;

// Eight writers with 150 samples each make 1200 writes in one run, spread over eight instances
// because each writer thread uses its own key.
constexpr int kWriters = 8;
constexpr int kReaders = 4;
constexpr int kSamplesPerWriter = 150;

using Samples = std::set<std::string>;  // "writer/sequence"

class WriteTimeoutTest : public writertest::WriterTest {
protected:
    // Keep-all history with room for three samples means a full reader cannot replace old samples
    // with new ones. Being reliable, it holds the writers back instead, which is what makes writes
    // time out. Initial samples are set to 3 too, so that they do not exceed the maximum.
    DDS_KeyedStringDataReader *slowReader() {
        ReaderQos qos;
        qos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.value.resource_limits.max_samples = 3;
        qos.value.resource_limits.initial_samples = 3;
        return DDS_KeyedStringDataReader_narrow(reader(keyedTopic, &qos.value));
    }
    // A write waits for room no longer than max_blocking_time, here 0 s and 1000000 ns, and then
    // returns TIMEOUT.
    DDS_KeyedStringDataWriter *impatientWriter() {
        WriterQos qos;
        qos.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        qos.value.reliability.max_blocking_time.sec = 0;
        qos.value.reliability.max_blocking_time.nanosec = 1000000;  // 1 ms
        return DDS_KeyedStringDataWriter_narrow(writer(keyedTopic, &qos.value));
    }
    // Takes one sample at a time into got; false once nothing was there.
    static bool takeOne(DDS_KeyedStringDataReader *r, Samples *got) {
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        const DDS_ReturnCode_t rc = DDS_KeyedStringDataReader_take(r, &data, &infos, 1, DDS_ANY_SAMPLE_STATE,
                                                                   DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
        if (rc == DDS_RETCODE_OK) {
            for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) {
                const DDS_KeyedString *s = DDS_KeyedStringSeq_get_reference(&data, i);
                // Samples without valid data carry no value to record, but the function still
                // returns true for them, so a draining loop goes on.
                if (DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data) {
                    // Insertion reports false when the string is already in the set, which exposes
                    // a sample delivered twice. The string is built while the loan still holds.
                    EXPECT_TRUE(got->insert(std::string(s->key) + "/" + s->value).second) << "delivered twice";
                }
            }
            EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(r, &data, &infos), DDS_RETCODE_OK);
        } else {
            // NO_DATA is the one other result expected. Anything else fails the test but also
            // returns false, so the draining loop ends.
            EXPECT_EQ(rc, DDS_RETCODE_NO_DATA);
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
        return rc == DDS_RETCODE_OK;
    }
};

TEST_F(WriteTimeoutTest, ATimedOutWriteReachedNoReaderAndAnAcceptedOneReachedAll) {
    // The readers exist before the first write, so every accepted sample has four readers to
    // reach.
    std::vector<DDS_KeyedStringDataReader *> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.push_back(slowReader());
        ASSERT_NE(readers.back(), nullptr);
    }
    std::vector<DDS_KeyedStringDataWriter *> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(impatientWriter());
        ASSERT_NE(writers.back(), nullptr);
    }

    std::atomic<bool> writing{true};
    // The vector has its full size before the threads start, and each thread touches only its own
    // element, so no lock is needed. The same holds for accepted below.
    std::vector<Samples> got(kReaders);
    std::vector<std::thread> readerThreads;
    for (int i = 0; i < kReaders; ++i) {
        // The index is captured by value because the loop variable changes while the thread runs.
        readerThreads.emplace_back([&, i] {
            // Slow while the writers write, then everything that is left.
            while (writing.load()) {
                takeOne(readers[i], &got[i]);
                // A pause of 200 microseconds caps a reader at about 5000 samples a second, slow
                // enough for its three places to fill up.
                std::this_thread::sleep_for(200us);
            }
            // By now the writers have been joined, so an empty take means the end. This counts on
            // an accepted sample being in the reader once its write has returned.
            while (takeOne(readers[i], &got[i])) {}
        });
    }
    std::vector<Samples> accepted(kWriters);
    std::atomic<int> timedOut{0};
    std::vector<std::thread> writerThreads;
    for (int w = 0; w < kWriters; ++w) {
        writerThreads.emplace_back([&, w] {
            const std::string key = "w" + std::to_string(w);
            for (int n = 0; n < kSamplesPerWriter; ++n) {
                const std::string value = std::to_string(n);
                // The sample only points into the two strings, which both outlive the write.
                DDS_KeyedString sample{const_cast<char *>(key.c_str()), const_cast<char *>(value.c_str())};
                const DDS_ReturnCode_t rc = DDS_KeyedStringDataWriter_write(writers[w], &sample, &DDS_HANDLE_NIL);
                if (rc == DDS_RETCODE_OK) {
                    accepted[w].insert(key + "/" + value);
                } else {
                    EXPECT_EQ(rc, DDS_RETCODE_TIMEOUT);
                    // A timed-out value is not tried again. The loop moves on to the next number,
                    // so the string stays out of the accepted set.
                    ++timedOut;
                }
            }
        });
    }
    // The writers are joined before the flag falls. The other way round, a reader could drain,
    // stop and miss samples accepted later.
    for (std::thread &t : writerThreads) t.join();
    writing = false;
    for (std::thread &t : readerThreads) t.join();

    Samples all;
    // Keys differ between writers, so "w0/5" and "w1/5" stay apart in the union.
    for (const Samples &a : accepted) all.insert(a.begin(), a.end());
    // The readers were slow enough for writes to time out, and fast enough
    // for others to get through.
    EXPECT_GT(timedOut.load(), 0);
    EXPECT_FALSE(all.empty());
    for (int i = 0; i < kReaders; ++i) {
        // The two sets are compared in both directions. With "w0/0" and "w0/1" accepted but "w0/0"
        // and "w0/2" received, each count would be 1: "w0/2" came from a failed write and "w0/1"
        // is missing. Comparing sizes alone would not show this.
        size_t timedOutButDelivered = 0;
        for (const std::string &s : got[i]) timedOutButDelivered += all.count(s) == 0 ? 1 : 0;
        size_t acceptedButMissing = 0;
        for (const std::string &s : all) acceptedButMissing += got[i].count(s) == 0 ? 1 : 0;
        EXPECT_EQ(timedOutButDelivered, 0u) << "reader " << i;
        EXPECT_EQ(acceptedButMissing, 0u) << "reader " << i;
    }
}

}  // namespace

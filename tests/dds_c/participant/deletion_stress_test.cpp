// Deleting under load: writers and readers each work on their own thread
// (writes that wait for room, loans held across calls, read conditions,
// a listener) while another thread deletes readers, then writers, then the
// participant with what is left.  Every deletion returns OK or
// PRECONDITION_NOT_MET, nothing crashes or deadlocks, and nothing stays
// allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;

// What lets the deleting thread take an entity from the thread that works
// on it: the worker enters for each call; close() keeps it out and waits
// for the call under way, reopen() lets it back (the deletion was refused).
class Gate {
public:
    // Never waits: a shut gate gives false at once, so the worker can look at its stop flag
    // between tries. The check and the count share one lock, so close() cannot overlook a call
    // that has just got in. Each true must be followed by one leave().
    bool enter() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return false;
        ++inside_;
        return true;
    }
    void leave() {
        std::lock_guard<std::mutex> lock(mutex_);
        --inside_;
        left_.notify_all();
    }
    // Shuts the gate before waiting, so the count can only fall. The wait has no limit: it lasts
    // as long as the call under way, and a leave() that is skipped would hang it.
    void close() {
        std::unique_lock<std::mutex> lock(mutex_);
        closed_ = true;
        left_.wait(lock, [this] { return inside_ == 0; });
    }
    // Wakes nobody, because a worker kept out sleeps and tries again.
    void reopen() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable left_;
    int inside_ = 0;
    bool closed_ = false;
};

// Held by unique_ptr, since its gate and atomic can be neither copied nor moved, and since the
// thread keeps a raw pointer to it that must stay valid.
struct Worker {
    Gate gate;
    std::atomic<bool> gone{false};  // deleted: the thread stops
    std::thread thread;
};

// Keep this even. Writers with an odd index give up after a millisecond, and the last one must be
// such a writer, because it is closed after the last reader has stopped taking.
constexpr int kWriters = 4;
constexpr int kReaders = 4;

class DeletionStressTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override { EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK); }

    void run();
    void build();
    void startWriter(int i);
    void startReader(int i);
    void deleteEverything();
    static void check(DDS_ReturnCode_t rc, const char *what) {
        EXPECT_TRUE(rc == DDS_RETCODE_OK || rc == DDS_RETCODE_PRECONDITION_NOT_MET) << what << ": " << rc;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    // This and the entity pointers below are good for one run: deleteEverything() leaves them
    // dangling and the next build() replaces them.
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
    std::vector<DDS_KeyedStringDataWriter *> writers;
    std::vector<DDS_KeyedStringDataReader *> readers;
    std::vector<std::unique_ptr<Worker>> writerWorkers;
    std::vector<std::unique_ptr<Worker>> readerWorkers;
    // Atomic because the listener and the deleting thread add to these counters while other
    // threads run. They add up over both runs and are not reset.
    std::atomic<int> dataAvailableCalls{0};
    std::atomic<int> refusals{0};
};

// The counter arrives through listener_data, so the callback needs no access to the fixture.
void countDataAvailable(void *data, DDS_DataReader *) { ++*static_cast<std::atomic<int> *>(data); }

void DeletionStressTest::build() {
    participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                  DDS_STATUS_MASK_NONE);
    ASSERT_NE(participant, nullptr);
    ASSERT_EQ(DDS_KeyedStringTypeSupport_register_type(participant, DDS_KeyedStringTYPENAME), DDS_RETCODE_OK);
    topic = DDS_DomainParticipant_create_topic(participant, "Stress", DDS_KeyedStringTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                               nullptr, DDS_STATUS_MASK_NONE);
    publisher =
        DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                         DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    ASSERT_NE(publisher, nullptr);
    ASSERT_NE(subscriber, nullptr);
    // Drops the pointers of the previous run, whose entities no longer exist.
    writers.clear();
    readers.clear();
    for (int i = 0; i < kReaders; ++i) {
        DDS_DataReaderQos qos;
        ASSERT_EQ(DDS_DataReaderQos_initialize(&qos), DDS_RETCODE_OK);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // With KEEP_ALL a reliable reader may not discard samples to make room, so eight are soon
        // used up and a slow reader can hold the writers back.
        qos.resource_limits.max_samples = 8;
        qos.resource_limits.initial_samples = 8;
        DDS_DataReaderListener listener = DDS_DataReaderListener_INITIALIZER;
        listener.listener_data = &dataAvailableCalls;
        listener.on_data_available = countDataAvailable;
        // Only the first reader has a listener. It is also the first to be deleted, so a callback
        // may be running or due when its deletion is tried.
        DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &qos,
                                                             i == 0 ? &listener : nullptr,
                                                             i == 0 ? DDS_DATA_AVAILABLE_STATUS : DDS_STATUS_MASK_NONE);
        // Finalized ahead of the assertion, so that a failed creation does not leave the QoS
        // allocated.
        DDS_DataReaderQos_finalize(&qos);
        ASSERT_NE(r, nullptr);
        readers.push_back(DDS_KeyedStringDataReader_narrow(r));
    }
    for (int i = 0; i < kWriters; ++i) {
        DDS_DataWriterQos qos;
        ASSERT_EQ(DDS_DataWriterQos_initialize(&qos), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_Publisher_get_default_datawriter_qos(publisher, &qos), DDS_RETCODE_OK);
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // Even writers dispose of an instance when they unregister it and odd ones only
        // unregister, so both paths run under load.
        qos.writer_data_lifecycle.autodispose_unregistered_instances = i % 2 == 0;
        // Half of them wait for room as long as it takes, half hardly at all.
        if (i % 2 == 0) {
            // Such a write returns only once there is room, which relies on some reader still
            // taking while the writer's gate is being closed.
            qos.reliability.max_blocking_time = DDS_DURATION_INFINITE;
        } else {
            // 1000000 nanoseconds, which is one millisecond.
            qos.reliability.max_blocking_time = DDS_Duration_t{0, 1000000};
        }
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataWriterQos_finalize(&qos);
        ASSERT_NE(w, nullptr);
        writers.push_back(DDS_KeyedStringDataWriter_narrow(w));
    }
}

void DeletionStressTest::startWriter(int i) {
    Worker *worker = writerWorkers[size_t(i)].get();
    DDS_KeyedStringDataWriter *w = writers[size_t(i)];
    worker->thread = std::thread([worker, w, i] {
        // The counter also moves on while the gate is shut, so numbers can be skipped.
        for (int n = 0; !worker->gone.load(); ++n) {
            if (!worker->gate.enter()) {
                std::this_thread::sleep_for(100us);
                continue;
            }
            // Eight keys for each writer: writer 1 uses k1-0 to k1-7.
            const std::string key = "k" + std::to_string(i) + "-" + std::to_string(n % 8);
            const std::string value = std::to_string(n);
            // The sample type wants plain char pointers, though the calls only read them. Both
            // strings live until the end of the round, longer than the call that uses them.
            DDS_KeyedString sample{const_cast<char *>(key.c_str()), const_cast<char *>(value.c_str())};
            // One round in sixteen unregisters, and it always hits the eighth key: n = 15 gives 15
            // % 8 = 7. Rounds such as n = 7 or n = 23 write that key again.
            const DDS_ReturnCode_t rc = n % 16 == 15
                                            ? DDS_KeyedStringDataWriter_unregister_instance(w, &sample, &DDS_HANDLE_NIL)
                                            : DDS_KeyedStringDataWriter_write(w, &sample, &DDS_HANDLE_NIL);
            // A timeout is a normal outcome for the writers with the short limit. Any other code,
            // such as one for a deleted writer, would mean that the gate let a call through too
            // late.
            EXPECT_TRUE(rc == DDS_RETCODE_OK || rc == DDS_RETCODE_TIMEOUT) << "write: " << rc;
            worker->gate.leave();
        }
    });
}

void DeletionStressTest::startReader(int i) {
    Worker *worker = readerWorkers[size_t(i)].get();
    DDS_KeyedStringDataReader *r = readers[size_t(i)];
    // The sequences, the loan flag and the condition belong to the thread and outlast a single
    // round. That is how a deletion can meet a reader that is busy between two calls.
    worker->thread = std::thread([worker, r] {
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        bool lending = false;
        DDS_ReadCondition *condition = nullptr;
        // Unlike in the writer, n advances only after the gate was passed, so the rhythm below
        // counts rounds that really ran.
        for (int n = 0; !worker->gone.load();) {
            if (!worker->gate.enter()) {
                std::this_thread::sleep_for(100us);
                continue;
            }
            ++n;
            // Loans are held from one call to the next, a condition comes
            // and goes.
            if (lending) {
                EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(r, &data, &infos), DDS_RETCODE_OK);
                lending = false;
            } else {
                // Both sequences are empty here, so the reader lends its own memory, two samples
                // at most. When there is nothing to take the result is not OK and no loan is
                // noted.
                lending = DDS_KeyedStringDataReader_take(r, &data, &infos, 2, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                         DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK;
            }
            // Created at n = 64, deleted at n = 96, created again at n = 128: the reader holds a
            // condition about half of the time, and its deletion is refused meanwhile.
            if (n % 64 == 0 && condition == nullptr) {
                condition = DDS_DataReader_create_readcondition(DDS_KeyedStringDataReader_as_datareader(r),
                                                                DDS_NOT_READ_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                                DDS_ANY_INSTANCE_STATE);
            } else if (n % 64 == 32 && condition != nullptr) {
                EXPECT_EQ(DDS_DataReader_delete_readcondition(DDS_KeyedStringDataReader_as_datareader(r), condition),
                          DDS_RETCODE_OK);
                condition = nullptr;
            }
            worker->gate.leave();
        }
        // A reader deleted with its participant took the loan along.
        if (lending) {
            // Returning the loan would need the reader, which is gone. Unloan only makes the
            // sequences let go of the memory, so that they can be finalized.
            DDS_KeyedStringSeq_unloan(&data);
            DDS_SampleInfoSeq_unloan(&infos);
        }
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
    });
}

void DeletionStressTest::deleteEverything() {
    // Gives the workers time to fill the readers and take loans before the first deletion.
    std::this_thread::sleep_for(30ms);
    // All readers but the last one by one: refused while they hold a loan
    // or a condition, until they happen not to.
    for (int i = 0; i + 1 < kReaders; ++i) {
        Worker *worker = readerWorkers[size_t(i)].get();
        for (;;) {
            // Closing waits for the call under way but not for the loan, which spans calls. That
            // leaves the refusal to be met here.
            worker->gate.close();
            const DDS_ReturnCode_t rc = DDS_Subscriber_delete_datareader(
                subscriber, DDS_KeyedStringDataReader_as_datareader(readers[size_t(i)]));
            check(rc, "delete_datareader");
            // Only a refusal is tried again. An unexpected code has been reported by check() and
            // ends the loop, so it cannot spin for ever.
            if (rc != DDS_RETCODE_PRECONDITION_NOT_MET) break;
            ++refusals;
            // The worker has to get back in, since it alone can return the loan or delete the
            // condition. The pause is twice its 100 microsecond sleep, so it usually gets a turn
            // before the next try.
            worker->gate.reopen();
            std::this_thread::sleep_for(200us);
        }
        // Set while the gate is still shut, so the worker sees the flag without touching the
        // deleted reader again.
        worker->gone = true;
        std::this_thread::sleep_for(5ms);
    }
    // All writers but the last one, while they write.
    for (int i = 0; i + 1 < kWriters; ++i) {
        Worker *worker = writerWorkers[size_t(i)].get();
        // A writer without a time limit may be waiting for room at this point. The last reader is
        // still taking, which lets that write finish and the gate close.
        worker->gate.close();
        check(DDS_Publisher_delete_datawriter(publisher, DDS_KeyedStringDataWriter_as_datawriter(writers[size_t(i)])),
              "delete_datawriter");
        worker->gone = true;
        std::this_thread::sleep_for(5ms);
    }
    // The participant with the last writer and reader, loans and all.
    readerWorkers.back()->gate.close();
    // No reader takes any more, so this wait ends only because the last writer's own time limit is
    // short.
    writerWorkers.back()->gate.close();
    check(DDS_DomainParticipant_delete_contained_entities(participant), "delete_contained_entities");
    // Told only after the entities are gone; until then the shut gates keep both threads away from
    // them.
    readerWorkers.back()->gone = true;
    writerWorkers.back()->gone = true;
    check(DDS_DomainParticipantFactory_delete_participant(factory, participant), "delete_participant");
}

void DeletionStressTest::run() {
    build();
    // A fatal assertion in build() returns from build() alone, so without this check the threads
    // would start on null or missing entities.
    if (HasFatalFailure()) return;
    // Safe for the second run because the first joined its threads; destroying a thread that is
    // still joinable would end the program.
    writerWorkers.clear();
    readerWorkers.clear();
    for (int i = 0; i < kWriters; ++i) writerWorkers.push_back(std::make_unique<Worker>());
    for (int i = 0; i < kReaders; ++i) readerWorkers.push_back(std::make_unique<Worker>());
    for (int i = 0; i < kReaders; ++i) startReader(i);
    for (int i = 0; i < kWriters; ++i) startWriter(i);
    std::thread deleter([this] { deleteEverything(); });
    // Joined first, because the deleting thread is the one that sets each worker's stop flag. The
    // joins after it can then finish.
    deleter.join();
    for (auto &w : writerWorkers) w->thread.join();
    for (auto &w : readerWorkers) w->thread.join();
}

TEST_F(DeletionStressTest, DeletingReadersWritersAndTheParticipantUnderLoad) {
    // The second time round, once what is made on first use exists,
    // nothing may stay behind.
    run();
    // Placed between the two runs so that it measures the second alone.
    qolvtest::HeapCheck heap;
    run();
    // These two keep the test honest: without a callback or a refusal the deletions would not have
    // met the load they are meant to meet.
    EXPECT_GT(dataAvailableCalls.load(), 0);
    EXPECT_GT(refusals.load(), 0) << "no reader was ever deleted while it held a loan or a condition";
}

}  // namespace

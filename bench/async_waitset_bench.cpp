// What the asynchronous wait set costs beside a plain wait set served by a
// thread of its own, in pairs measured in one run:
//  - guard round trip: the main thread sets guard A and waits in a plain
//    wait set for guard B; A's handler resets A and sets B.  A runs on an
//    asynchronous wait set of 1, 2 or 4 threads, or on a thread blocked in
//    DDS_WaitSet_wait on A;
//  - sample delivery: the main thread writes a keyed string and waits until
//    it has been handled: by a sample processor (1, 2 or 4 threads), or by a
//    thread waiting on the reader's read condition that takes the sample on
//    loan.
// Allocations per round (operator new and the core heap) are counted too;
// the asynchronous side should add none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "rounds_with_allocations.h"
#include "dds_c/dds_c.h"
#include "dds_c/dds_c_async_waitset.h"

namespace {

// Each benchmark builds its entities untimed, passes one round as a lambda to
// measureRoundsWithAllocations and then tears down. A round starts work on another thread and
// blocks the main thread until that work reports back, through guard B in GuardRoundTrip or
// through the Signal in KeyedStringFlow. Both sides of a pair run the same round, so what differs
// is who serves it. The plain threads are ended by setting a flag, causing one more wake-up and
// joining, and only then is their wait set deleted.
const DDS_Duration_t kTimeout = {10, 0};

// A round's end, told to the main thread.
class Signal {
public:
    // Counts instead of setting a flag, so a raise that comes before await is not lost: raised_ at
    // 1 against seen_ at 0 lets await return without sleeping.
    void raise() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++raised_;
        changed_.notify_one();
    }
    void await() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return raised_ > seen_; });
        // Catches up with every raise so far, not just one: with raised_ at 3 and seen_ at 1,
        // seen_ becomes 3 and the next await needs a fourth raise.
        seen_ = raised_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t raised_ = 0;
    uint64_t seen_ = 0;
};

// The caller owns the returned property and finalizes it once the wait set or processor has been
// created from it.
DDS_AsyncWaitSetProperty_t poolOf(DDS_UnsignedLong size) {
    DDS_AsyncWaitSetProperty_t p = DDS_AsyncWaitSetProperty_t_INITIALIZER;
    DDS_AsyncWaitSetProperty_t_initialize(&p);
    p.thread_pool_size = size;
    return p;
}

using qolvbench::measureRoundsWithAllocations;

// ---- Guard round trip -------------------------------------------------------------------

class GuardRoundTrip {
public:
    // Only B is attached to main_, so setting A cannot wake the main thread; each benchmark
    // attaches A to the wait set that serves it.
    GuardRoundTrip() : a_(DDS_GuardCondition_new()), b_(DDS_GuardCondition_new()), main_(DDS_WaitSet_new()) {
        DDS_WaitSet_attach_condition(main_, b_);
    }
    ~GuardRoundTrip() {
        DDS_ConditionSeq_finalize(&active_);
        // The wait set goes before the guards, so B is never deleted while still attached.
        DDS_WaitSet_delete(main_);
        DDS_GuardCondition_delete(a_);
        DDS_GuardCondition_delete(b_);
    }
    // What A's handler does.
    static void answer(void *self, DDS_Condition *) {
        auto *trip = static_cast<GuardRoundTrip *>(self);
        // A must be reset before B is set. B releases the main thread, which may set A for the
        // next round at once; a reset coming after that would wipe out the new trigger, and the
        // round would sit until kTimeout.
        DDS_GuardCondition_set_trigger_value(trip->a_, DDS_BOOLEAN_FALSE);
        DDS_GuardCondition_set_trigger_value(trip->b_, DDS_BOOLEAN_TRUE);
    }
    void round() {
        DDS_GuardCondition_set_trigger_value(a_, DDS_BOOLEAN_TRUE);
        DDS_WaitSet_wait(main_, &active_, &kTimeout);
        // A guard stays true until it is reset, so without this the next wait would return at
        // once, before A's handler had run.
        DDS_GuardCondition_set_trigger_value(b_, DDS_BOOLEAN_FALSE);
    }
    DDS_GuardCondition *a() { return a_; }

private:
    DDS_GuardCondition *a_;
    DDS_GuardCondition *b_;
    DDS_WaitSet *main_;
    DDS_ConditionSeq active_ = DDS_SEQUENCE_INITIALIZER;
};

void BM_GuardRoundTrip_Async(benchmark::State &state) {
    GuardRoundTrip trip;
    const DDS_ConditionHandler handler = {&trip, GuardRoundTrip::answer};
    // The handler is in place before the condition is attached and the threads start, so the first
    // dispatch already finds it.
    DDS_Condition_set_handler(trip.a(), &handler);
    DDS_AsyncWaitSetProperty_t property = poolOf(DDS_UnsignedLong(state.range(0)));
    DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new(&property);
    // Finalized before the result is checked, so the failure path below has no property to clean
    // up.
    DDS_AsyncWaitSetProperty_t_finalize(&property);
    if (aws == nullptr || DDS_AsyncWaitSet_attach_condition(aws, trip.a()) != DDS_RETCODE_OK ||
        DDS_AsyncWaitSet_start(aws) != DDS_RETCODE_OK) {
        state.SkipWithError("asynchronous wait set");
        return;
    }
    measureRoundsWithAllocations(state, [&] { trip.round(); });
    // Deleted while trip is still alive, because the pool's handler holds a pointer to it.
    DDS_AsyncWaitSet_delete(aws);
}

void BM_GuardRoundTrip_PlainWaitSetThread(benchmark::State &state) {
    GuardRoundTrip trip;
    DDS_WaitSet *served = DDS_WaitSet_new();
    DDS_WaitSet_attach_condition(served, trip.a());
    std::atomic<bool> stop{false};
    std::thread server([&] {
        DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
        // The wait comes first and the flag is read after it, so the wake-up sent at teardown
        // leaves the loop without answering. Any result but OK, a timeout included, also ends the
        // loop.
        while (DDS_WaitSet_wait(served, &active, &kTimeout) == DDS_RETCODE_OK && !stop.load()) {
            GuardRoundTrip::answer(&trip, trip.a());
        }
        DDS_ConditionSeq_finalize(&active);
    });
    measureRoundsWithAllocations(state, [&] { trip.round(); });
    // The flag is set before the trigger. The other way round, the thread could wake, still read
    // false, reset A in answer and go back to waiting until kTimeout.
    stop = true;
    DDS_GuardCondition_set_trigger_value(trip.a(), DDS_BOOLEAN_TRUE);
    server.join();
    DDS_WaitSet_delete(served);
}

// ---- Sample delivery -------------------------------------------------------------------------

class KeyedStringFlow {
public:
    KeyedStringFlow() {
        participant_ = DDS_DomainParticipantFactory_create_participant(DDS_DomainParticipantFactory_get_instance(), 0,
                                                                       &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                       DDS_STATUS_MASK_NONE);
        // Each early return leaves reader_ and writer_ null, which is how ok() tells callers that
        // the setup failed.
        if (participant_ == nullptr) return;
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant_, "AwsBench", DDS_KeyedStringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        DDS_Publisher *publisher = DDS_DomainParticipant_create_publisher(participant_, &DDS_PUBLISHER_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE);
        DDS_Subscriber *subscriber = DDS_DomainParticipant_create_subscriber(participant_, &DDS_SUBSCRIBER_QOS_DEFAULT,
                                                                             nullptr, DDS_STATUS_MASK_NONE);
        if (topic == nullptr || publisher == nullptr || subscriber == nullptr) return;
        reader_ = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic),
                                                   &DDS_DATAREADER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        writer_ = DDS_KeyedStringDataWriter_narrow(DDS_Publisher_create_datawriter(
            publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
    }
    ~KeyedStringFlow() {
        if (participant_ == nullptr) return;
        // A participant that still contains entities cannot be deleted, so its topic, publisher,
        // subscriber and their children go first.
        DDS_DomainParticipant_delete_contained_entities(participant_);
        DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant_);
    }
    bool ok() const { return reader_ != nullptr && writer_ != nullptr; }
    DDS_DataReader *reader() { return reader_; }
    void write() {
        // The sample only points at the member arrays, so no string is built per write. The key is
        // the same each time, so all samples belong to one instance, which the nil handle leaves
        // the writer to find from the key.
        DDS_KeyedString sample = {key_, value_};
        DDS_KeyedStringDataWriter_write(writer_, &sample, &DDS_HANDLE_NIL);
    }
    Signal handled;

private:
    DDS_DomainParticipant *participant_ = nullptr;
    DDS_DataReader *reader_ = nullptr;
    DDS_KeyedStringDataWriter *writer_ = nullptr;
    char key_[8] = "key";
    char value_[16] = "value";
};

void BM_SampleDelivery_SampleProcessor(benchmark::State &state) {
    KeyedStringFlow flow;
    DDS_AsyncWaitSetProperty_t property = poolOf(DDS_UnsignedLong(state.range(0)));
    DDS_SampleProcessor *processor = DDS_SampleProcessor_new(&property);
    DDS_AsyncWaitSetProperty_t_finalize(&property);
    // A lambda without captures converts to a plain C function pointer, so the flow has to travel
    // through the handler's data pointer.
    const DDS_SampleHandler handler = {&flow, [](void *data, const void *, const DDS_SampleInfo *) {
                                           static_cast<KeyedStringFlow *>(data)->handled.raise();
                                       }};
    if (!flow.ok() || processor == nullptr ||
        DDS_SampleProcessor_attach_reader(processor, flow.reader(), &handler) != DDS_RETCODE_OK) {
        state.SkipWithError("sample processor");
        return;
    }
    measureRoundsWithAllocations(state, [&] {
        flow.write();
        flow.handled.await();
    });
    // Goes before flow, whose reader it is attached to and whose Signal its handler raises.
    DDS_SampleProcessor_delete(processor);
}

void BM_SampleDelivery_ReadConditionThread(benchmark::State &state) {
    KeyedStringFlow flow;
    if (!flow.ok()) {
        state.SkipWithError("participant");
        return;
    }
    DDS_KeyedStringDataReader *reader = DDS_KeyedStringDataReader_narrow(flow.reader());
    DDS_ReadCondition *condition = DDS_DataReader_create_readcondition(flow.reader(), DDS_ANY_SAMPLE_STATE,
                                                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    DDS_WaitSet *served = DDS_WaitSet_new();
    DDS_WaitSet_attach_condition(served, DDS_ReadCondition_as_condition(condition));
    std::atomic<bool> stop{false};
    std::thread server([&] {
        DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
        while (!stop.load()) {
            // A timeout is no reason to stop here: it only leads back to the check of the flag.
            if (DDS_WaitSet_wait(served, &active, &kTimeout) != DDS_RETCODE_OK) continue;
            // Both sequences start empty on every pass, which makes the take lend the reader's
            // samples instead of copying them.
            DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
            DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
            if (DDS_KeyedStringDataReader_take_w_condition(reader, &data, &infos, DDS_LENGTH_UNLIMITED, condition) ==
                DDS_RETCODE_OK) {
                // One raise per sample, not per take. The main thread may already write its next
                // sample while this loan is still out.
                for (DDS_Long i = 0; i < DDS_KeyedStringSeq_get_length(&data); ++i) flow.handled.raise();
                DDS_KeyedStringDataReader_return_loan(reader, &data, &infos);
            }
        }
        DDS_ConditionSeq_finalize(&active);
    });
    measureRoundsWithAllocations(state, [&] {
        flow.write();
        flow.handled.await();
    });
    // The flag first, then one more sample to wake the thread, which takes it, raises a signal
    // nobody awaits and leaves. In the reverse order it could go back to sleep for up to kTimeout.
    stop = true;
    flow.write();
    server.join();
    DDS_WaitSet_delete(served);
    // The condition outlives the wait set it was attached to, but goes while the reader that made
    // it still exists.
    DDS_DataReader_delete_readcondition(flow.reader(), condition);
}

}  // namespace

// Each Arg reaches poolOf through state.range(0) as the pool size. Real time is used because the
// main thread mostly sleeps during a round, so its CPU time would miss the work of the others.
BENCHMARK(BM_GuardRoundTrip_Async)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();
BENCHMARK(BM_GuardRoundTrip_PlainWaitSetThread)->UseRealTime();
BENCHMARK(BM_SampleDelivery_SampleProcessor)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();
BENCHMARK(BM_SampleDelivery_ReadConditionThread)->UseRealTime();

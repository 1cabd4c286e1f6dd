// The sample processor and the reader status-condition handler on
// asynchronous wait sets, with a keyed-string topic: every sample reaches
// its reader's handler once and every loan goes back; statuses reach the
// listener callbacks their mask names, and no others.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "../subscription/keyed_string_fixture.h"
#include "dds_c/dds_c_async_waitset.h"
#include "test_support.h"
#include "eventually.h"

namespace {

using namespace std::chrono;
using ProcessorTest = subscriptiontest::KeyedStringTest;

// The processor's threads are given the time a loaded machine needs.
template <typename Condition>
bool eventually(Condition condition) {
    // The ten seconds are an upper limit for a condition that stays false.
    return qolvtest::eventually(condition, std::chrono::seconds(10));
}

// What a sample handler received: each key=value with its count.
struct Received {
    // Handlers run on wait set threads, of which there may be two, so the map is changed under
    // this mutex. The counters are atomic and can be polled without it.
    std::mutex mutex;
    std::map<std::string, int> samples;
    std::atomic<int> calls{0}, invalid{0};

    // The processor takes a plain function pointer, so the object comes back through the data
    // argument that handler() filled with its own address.
    static void onSample(void *data, const void *sample, const DDS_SampleInfo *info) {
        auto *self = static_cast<Received *>(data);
        const auto *s = static_cast<const DDS_KeyedString *>(sample);
        if (!info->valid_data) ++self->invalid;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            // The count per "key=value" shows duplicates: the sample for i = 10 is stored as
            // "k3=10", and a second delivery would make its count 2.
            ++self->samples[std::string(s->key) + "=" + s->value];
        }
        // Counted last, after the map has been updated. A test that sees 50 calls can then rely on
        // 50 recorded samples.
        ++self->calls;
    }
    // The handler holds a pointer to this object, so the object must outlive the reader's
    // attachment to the processor.
    DDS_SampleHandler handler() { return DDS_SampleHandler{this, &Received::onSample}; }
};

struct ReaderEvents {
    std::atomic<int> attached{0}, alreadyAttached{0}, detached{0};
    // Holds the data pointer of the handler that was turned down, so a test can tell which of two
    // handlers the callback reported.
    const void *offeredHandlerData = nullptr;
};

// Lambdas without captures convert to the C callback types, so the counters travel through
// listener_data. The events object must therefore live as long as the processor that is given this
// listener.
DDS_SampleProcessorListener listenerOf(ReaderEvents *events) {
    DDS_SampleProcessorListener l = DDS_SampleProcessorListener_INITIALIZER;
    l.listener_data = events;
    l.on_reader_attached = [](void *d, DDS_ReadCondition *) { ++static_cast<ReaderEvents *>(d)->attached; };
    l.on_reader_already_attached = [](void *d, DDS_ReadCondition *, const DDS_SampleHandler *h) {
        auto *e = static_cast<ReaderEvents *>(d);
        // Stored before the counter goes up, so a reader of the counter finds the pointer already
        // set.
        e->offeredHandlerData = h->handler_data;
        ++e->alreadyAttached;
    };
    l.on_reader_detached = [](void *d, DDS_ReadCondition *) { ++static_cast<ReaderEvents *>(d)->detached; };
    return l;
}

// The caller owns the returned property and finalizes it once the wait set or processor has been
// made. The check inside is an EXPECT because a fatal assertion can't be used in a function that
// returns a value.
DDS_AsyncWaitSetProperty_t poolOf(DDS_UnsignedLong size) {
    DDS_AsyncWaitSetProperty_t p = DDS_AsyncWaitSetProperty_t_INITIALIZER;
    EXPECT_EQ(DDS_AsyncWaitSetProperty_t_initialize(&p), DDS_RETCODE_OK);
    p.thread_pool_size = size;
    return p;
}

TEST_F(ProcessorTest, EverySampleReachesTheHandlerOnceAndEveryLoanReturns) {
    ReaderEvents events;
    const DDS_SampleProcessorListener listener = listenerOf(&events);
    DDS_AsyncWaitSetProperty_t property = poolOf(2);
    // With a null wait set the processor makes its own from the property, here with two threads,
    // and that wait set is already started when the call returns.
    DDS_SampleProcessor *processor = DDS_SampleProcessor_new_with_params(&property, nullptr, &listener);
    DDS_AsyncWaitSetProperty_t_finalize(&property);
    ASSERT_NE(processor, nullptr);
    EXPECT_TRUE(DDS_AsyncWaitSet_is_started(DDS_SampleProcessor_get_aws(processor)));

    Received first, second;
    const DDS_SampleHandler firstHandler = first.handler(), secondHandler = second.handler();
    ASSERT_EQ(DDS_SampleProcessor_attach_reader(processor, untyped(), &firstHandler), DDS_RETCODE_OK);
    EXPECT_EQ(events.attached.load(), 1);
    // Attaching the same reader again returns OK but doesn't replace the handler. The listener is
    // told which handler was offered, and the lookup below still finds the first one.
    ASSERT_EQ(DDS_SampleProcessor_attach_reader(processor, untyped(), &secondHandler), DDS_RETCODE_OK);
    EXPECT_EQ(events.alreadyAttached.load(), 1);
    EXPECT_EQ(events.offeredHandlerData, &second);
    DDS_SampleHandler found = DDS_SampleHandler_INITIALIZER;
    ASSERT_EQ(DDS_SampleProcessor_lookup_sample_handler(processor, &found, untyped()), DDS_RETCODE_OK);
    EXPECT_EQ(found.handler_data, &first);

    // The 50 samples share seven keys, so several belong to one instance: i = 0 and i = 7 give
    // "k0=0" and "k0=7". The values differ throughout, which makes each pair unique.
    for (int i = 0; i < 50; ++i) {
        const std::string key = "k" + std::to_string(i % 7), value = std::to_string(i);
        write(key.c_str(), value.c_str());
    }
    // The wait accepts more than 50 calls, and the short sleep gives a surplus delivery time to
    // arrive. The exact comparison afterwards then catches duplicates.
    ASSERT_TRUE(eventually([&] { return first.calls.load() >= 50; }));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(first.calls.load(), 50);
    EXPECT_EQ(first.invalid.load(), 0);
    EXPECT_EQ(second.calls.load(), 0);
    for (int i = 0; i < 50; ++i) {
        // A missing pair is inserted with count 0 by the map's index operator, so a lost sample
        // fails the comparison and i is printed with it.
        EXPECT_EQ(first.samples["k" + std::to_string(i % 7) + "=" + std::to_string(i)], 1) << i;
    }
    // Nothing is left in the reader, and nothing is still lent out: the
    // reader can be deleted.
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    EXPECT_EQ(DDS_KeyedStringDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                             DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_NO_DATA);
    DDS_KeyedStringSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);

    DDS_DataReaderSeq readers = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(DDS_SampleProcessor_get_datareaders(processor, &readers), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_DataReaderSeq_get_length(&readers), 1);
    EXPECT_EQ(DDS_DataReaderSeq_get(&readers, 0), untyped());
    DDS_DataReaderSeq_finalize(&readers);

    // A second reader that was not attached: looking up its handler is a precondition error, yet
    // detaching it returns OK and doesn't call the listener.
    DDS_KeyedStringDataReader *other = newReader();
    ASSERT_NE(other, nullptr);
    DDS_DataReader *otherReader = DDS_KeyedStringDataReader_as_datareader(other);
    EXPECT_EQ(DDS_SampleProcessor_lookup_sample_handler(processor, &found, otherReader),
              DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_SampleProcessor_detach_reader(processor, otherReader), DDS_RETCODE_OK);
    EXPECT_EQ(events.detached.load(), 0);

    // Deleting the processor detaches the reader that is still attached, which the listener sees
    // as one event. After that the reader can be deleted as well.
    EXPECT_EQ(DDS_SampleProcessor_delete(processor), DDS_RETCODE_OK);
    EXPECT_EQ(events.detached.load(), 1);
    EXPECT_EQ(DDS_Subscriber_delete_datareader(subscriber, untyped()), DDS_RETCODE_OK);
}

TEST_F(ProcessorTest, AGivenWaitSetIsLeftStarted) {
    DDS_AsyncWaitSetProperty_t property = poolOf(1);
    DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new(&property);
    DDS_AsyncWaitSetProperty_t_finalize(&property);
    ASSERT_NE(aws, nullptr);
    // The wait set is started before the processor gets it, so its state after the processor's
    // deletion can be compared with what the caller set up.
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);
    DDS_SampleProcessor *processor = DDS_SampleProcessor_new_with_aws(aws);
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(DDS_SampleProcessor_get_aws(processor), aws);

    Received received;
    const DDS_SampleHandler handler = received.handler();
    ASSERT_EQ(DDS_SampleProcessor_attach_reader(processor, untyped(), &handler), DDS_RETCODE_OK);
    write("a", "1");
    write("b", "2");
    write("a", "3");
    // The three samples belong to two instances, a and b. The handler is called per sample, so the
    // count is three and not two.
    ASSERT_TRUE(eventually([&] { return received.calls.load() == 3; }));
    DDS_SampleHandler found = DDS_SampleHandler_INITIALIZER;
    DDS_ConditionSeq conditions = DDS_SEQUENCE_INITIALIZER;
    // The one condition in the wait set is what the processor attached for the reader. Its handler
    // can be found from the condition alone, without naming the processor.
    ASSERT_EQ(DDS_AsyncWaitSet_get_conditions(aws, &conditions), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_ConditionSeq_get_length(&conditions), 1);
    EXPECT_EQ(DDS_SampleProcessor_get_sample_handler_from_conditionI(&found, DDS_ConditionSeq_get(&conditions, 0)),
              DDS_RETCODE_OK);
    EXPECT_EQ(found.handler_data, &received);

    // Deleting the processor takes its condition out of the caller's wait set but neither stops
    // nor deletes the wait set, which stays the caller's to delete.
    EXPECT_EQ(DDS_SampleProcessor_delete(processor), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_AsyncWaitSet_is_started(aws));
    ASSERT_EQ(DDS_AsyncWaitSet_get_conditions(aws, &conditions), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&conditions), 0);
    DDS_ConditionSeq_finalize(&conditions);
    EXPECT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
}

TEST_F(ProcessorTest, ArgumentsAreChecked) {
    qolvtest::LogCapture log;
    // One of the two sources of a wait set, a property or a finished wait set, must be given. The
    // message names both.
    EXPECT_EQ(DDS_SampleProcessor_new_with_params(nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("aws_property and aws"));
    DDS_AsyncWaitSetProperty_t property = poolOf(1);
    DDS_SampleProcessor *processor = DDS_SampleProcessor_new(&property);
    DDS_AsyncWaitSetProperty_t_finalize(&property);
    ASSERT_NE(processor, nullptr);
    // A handler struct without a callback is refused like a null pointer, and both are logged as a
    // bad "listener", hence the count of two.
    const DDS_SampleHandler noCallback = {nullptr, nullptr};
    EXPECT_EQ(DDS_SampleProcessor_attach_reader(processor, untyped(), &noCallback), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_SampleProcessor_attach_reader(processor, untyped(), nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(log.count("Bad parameter: listener"), 2u);
    // A condition that the processor didn't create carries no sample handler, so the lookup
    // reports a precondition error.
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    DDS_SampleHandler found = DDS_SampleHandler_INITIALIZER;
    EXPECT_EQ(DDS_SampleProcessor_get_sample_handler_from_conditionI(&found, guard), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_GuardCondition_delete(guard), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_SampleProcessor_delete(processor), DDS_RETCODE_OK);
}

// ---- Reader status-condition handler ----------------------------------------------------

struct StatusEvents {
    std::atomic<int> matched{0}, available{0};
    // Starts at -1, which no match count can be, so a value that was not delivered can't pass for
    // a real one.
    std::atomic<int> currentCount{-1};
};

// Sets just the matched callback and leaves the others as the initializer has them. The refusal
// test below depends on this.
DDS_DataReaderListener matchedListener(StatusEvents *events) {
    DDS_DataReaderListener l = DDS_DataReaderListener_INITIALIZER;
    l.listener_data = events;
    l.on_subscription_matched = [](void *d, DDS_DataReader *, const DDS_SubscriptionMatchedStatus *status) {
        auto *e = static_cast<StatusEvents *>(d);
        // The count is stored before matched goes up, because the test waits on matched and then
        // reads the count.
        e->currentCount = status->current_count;
        ++e->matched;
    };
    return l;
}

TEST_F(ProcessorTest, StatusHandlerRefusesMasksItCannotServe) {
    StatusEvents events;
    const DDS_DataReaderListener listener = matchedListener(&events);
    // One refused call per row; name is the parameter that the log message must mention.
    struct Case {
        DDS_DataReader *reader;
        const DDS_DataReaderListener *listener;
        DDS_StatusMask mask;
        const char *name;
    };
    // The first three rows lack a reader, a listener and a mask. The last mask also asks for data
    // available, for which this listener sets no callback, so the listener is what gets blamed.
    const Case cases[] = {
        {nullptr, &listener, DDS_SUBSCRIPTION_MATCHED_STATUS, "reader"},
        {untyped(), nullptr, DDS_SUBSCRIPTION_MATCHED_STATUS, "listener"},
        {untyped(), &listener, 0, "listener_mask"},
        {untyped(), &listener, DDS_SUBSCRIPTION_MATCHED_STATUS | DDS_DATA_AVAILABLE_STATUS, "listener"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps the message of an earlier row from satisfying the
        // check; two rows expect the same text.
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataReaderStatusConditionHandler_new(c.reader, c.listener, c.mask), nullptr);
        EXPECT_TRUE(log.contains(std::string("Bad parameter: ") + c.name));
    }
}

// On a reader's status condition in an asynchronous wait set, a matching
// writer reaches on_subscription_matched; a change outside the mask
// (data available) reaches nothing.
TEST_F(ProcessorTest, StatusHandlerCallsTheCallbacksOfItsMask) {
    // The fixture's writer goes first, so that the new reader starts without a match. The writer
    // created further down is then the one match that the test counts.
    ASSERT_EQ(DDS_Publisher_delete_datawriter(publisher, DDS_KeyedStringDataWriter_as_datawriter(writer)),
              DDS_RETCODE_OK);
    DDS_KeyedStringDataReader *watched = newReader();
    ASSERT_NE(watched, nullptr);
    DDS_DataReader *watchedReader = DDS_KeyedStringDataReader_as_datareader(watched);
    StatusEvents events;
    const DDS_DataReaderListener listener = matchedListener(&events);
    DDS_DataReaderStatusConditionHandler *handler =
        DDS_DataReaderStatusConditionHandler_new(watchedReader, &listener, DDS_SUBSCRIPTION_MATCHED_STATUS);
    ASSERT_NE(handler, nullptr);
    DDS_StatusCondition *status = DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(watchedReader));
    // The condition is enabled for more than the handler's mask. A data available change can thus
    // trigger the condition, and it is the handler that has to leave it out.
    ASSERT_EQ(
        DDS_StatusCondition_set_enabled_statuses(status, DDS_SUBSCRIPTION_MATCHED_STATUS | DDS_DATA_AVAILABLE_STATUS),
        DDS_RETCODE_OK);
    // The handler is set before the condition is attached and the wait set started, so the pool
    // thread finds it in place at the first trigger.
    ASSERT_EQ(DDS_Condition_set_handler(status, &handler->condition_handler), DDS_RETCODE_OK);

    DDS_AsyncWaitSetProperty_t property = poolOf(1);
    DDS_AsyncWaitSet *aws = DDS_AsyncWaitSet_new(&property);
    DDS_AsyncWaitSetProperty_t_finalize(&property);
    ASSERT_NE(aws, nullptr);
    ASSERT_EQ(DDS_AsyncWaitSet_attach_condition(aws, status), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_AsyncWaitSet_start(aws), DDS_RETCODE_OK);

    // The new writer goes into the fixture's member, which would otherwise still point to the
    // deleted one.
    writer = DDS_KeyedStringDataWriter_narrow(
        DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(eventually([&] { return events.matched.load() == 1; }));
    EXPECT_EQ(events.currentCount.load(), 1);

    write("k", "v");
    // The sample changes the data available status. The pause gives the pool thread time to act on
    // it, and the matched count must still be 1 afterwards.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(events.matched.load(), 1);

    // The order matters: the wait set goes first so that its thread no longer dispatches the
    // condition, then the condition lets go of the handler, and after that the handler can be
    // deleted.
    ASSERT_EQ(DDS_AsyncWaitSet_delete(aws), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_Condition_set_handler(status, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DataReaderStatusConditionHandler_delete(handler), DDS_RETCODE_OK);
}

}  // namespace

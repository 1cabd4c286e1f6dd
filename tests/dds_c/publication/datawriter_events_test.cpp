// Writer events that carry values (samples removed, instances replaced,
// application acknowledgments) and the reliable queue's status, raised by
// the engine and handed to the writer's listener on the listener thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "writer_fixture.h"
#include "eventually.h"

namespace {

using namespace std::chrono_literals;
using writertest::ReaderQos;
using writertest::WriterQos;

using qolvtest::eventually;

// Copies the octets one at a time by length, so the result owns its bytes: a zero octet does not
// cut it short, and an empty sequence gives an empty string. The callbacks need such a copy
// because they keep the text after they return.
std::string text(const DDS_OctetSeq &octets) {
    std::string s;
    for (DDS_Long i = 0; i < DDS_OctetSeq_get_length(&octets); ++i) {
        s.push_back(static_cast<char>(DDS_OctetSeq_get(&octets, i)));
    }
    return s;
}

// What the callbacks saw, and whether any ran on the writing thread.
struct Events {
    // Guards the vectors below. Callbacks append under it and the tests read or clear under it;
    // the two flags are atomic instead, because note() sets them before the lock is taken.
    std::mutex mutex;
    std::vector<std::string> removed;  // cookies, in order
    std::vector<DDS_InstanceHandle_t> replaced;
    std::vector<DDS_AcknowledgmentInfo> acknowledged;  // octets copied into cookies/responses below
    // Runs parallel to acknowledged and ackResponses: onAcknowledged appends to all three under
    // one lock, so entry i of each belongs to the same call.
    std::vector<std::string> ackCookies;
    std::vector<std::string> ackResponses;
    std::vector<DDS_ReliableWriterCacheChangedStatus> cache;
    std::vector<DDS_ReliableReaderActivityChangedStatus> activity;
    std::thread::id writersThread;
    // Sticky, like wrongWriter: nothing sets either flag back to false, so in a test that loops
    // over cases one bad callback also fails the cases after it.
    std::atomic<bool> onWritersThread{false};
    DDS_DataWriter *writer = nullptr;
    std::atomic<bool> wrongWriter{false};

    // Each callback calls this first. It only records what went wrong, and the test body checks
    // the flags later on its own thread. It takes no lock, so it may run before the caller locks
    // the mutex.
    void note(DDS_DataWriter *w) {
        if (std::this_thread::get_id() == writersThread) onWritersThread = true;
        if (w != writer) wrongWriter = true;
    }
    // Chosen over the template below for string vectors, since a plain function wins over an
    // equally good template. Both take the mutex themselves, and std::mutex is not recursive, so a
    // caller must not already hold it: the tests wait on count() first and lock afterwards.
    size_t count(const std::vector<std::string> &v) {
        std::lock_guard<std::mutex> lock(mutex);
        return v.size();
    }
    template <typename T>
    size_t count(const std::vector<T> &v) {
        std::lock_guard<std::mutex> lock(mutex);
        return v.size();
    }
};

// The data pointer is the listener_data that listenedWriter() set, so the cast leads back to the
// fixture's Events. The cookie is turned into text before the call returns.
void onRemoved(void *data, DDS_DataWriter *w, const DDS_Cookie_t *cookie) {
    auto *e = static_cast<Events *>(data);
    e->note(w);
    std::lock_guard<std::mutex> lock(e->mutex);
    e->removed.push_back(text(cookie->value));
}

void onReplaced(void *data, DDS_DataWriter *w, const DDS_InstanceHandle_t *instance) {
    auto *e = static_cast<Events *>(data);
    e->note(w);
    std::lock_guard<std::mutex> lock(e->mutex);
    e->replaced.push_back(*instance);
}

void onAcknowledged(void *data, DDS_DataWriter *w, const DDS_AcknowledgmentInfo *info) {
    auto *e = static_cast<Events *>(data);
    e->note(w);
    std::lock_guard<std::mutex> lock(e->mutex);
    DDS_AcknowledgmentInfo copy = *info;  // the octets are lent for the call only
    // The struct copy above also copied the pointers to the lent buffers. Both sequences are reset
    // to empty so that the stored record keeps no pointer to memory that is gone after the call.
    copy.cookie = DDS_Cookie_t(DDS_COOKIE_DEFAULT);
    copy.response_data = DDS_AckResponseData_t{DDS_SEQUENCE_INITIALIZER};
    e->acknowledged.push_back(copy);
    // Read from info, not from copy, whose sequences were just emptied.
    e->ackCookies.push_back(text(info->cookie.value));
    e->ackResponses.push_back(text(info->response_data.value));
}

// Keeps each status rather than the latest one, so that a test can add up the changes over all the
// calls.
void onCacheChanged(void *data, DDS_DataWriter *w, const DDS_ReliableWriterCacheChangedStatus *status) {
    auto *e = static_cast<Events *>(data);
    e->note(w);
    std::lock_guard<std::mutex> lock(e->mutex);
    e->cache.push_back(*status);
}

void onActivity(void *data, DDS_DataWriter *w, const DDS_ReliableReaderActivityChangedStatus *status) {
    auto *e = static_cast<Events *>(data);
    e->note(w);
    std::lock_guard<std::mutex> lock(e->mutex);
    e->activity.push_back(*status);
}

class DataWriterEventsTest : public writertest::WriterTest {
protected:
    // Installs all five callbacks whatever the mask is, so the mask alone decides which events
    // arrive. The calling thread is recorded as the writing thread, so the test must write from
    // the thread that called this. Calling it again, as the looped tests do, makes the newest
    // writer the expected one.
    DDS_DataWriter *listenedWriter(const DDS_DataWriterQos *qos, DDS_StatusMask mask) {
        events.writersThread = std::this_thread::get_id();
        DDS_DataWriterListener listener = DDS_DataWriterListener_INITIALIZER;
        listener.listener_data = &events;
        listener.on_sample_removed = onRemoved;
        listener.on_instance_replaced = onReplaced;
        listener.on_application_acknowledgment = onAcknowledged;
        listener.on_reliable_writer_cache_changed = onCacheChanged;
        listener.on_reliable_reader_activity_changed = onActivity;
        events.writer = writer(keyedTopic, qos, &listener, mask);
        return events.writer;
    }

    // Writes key/value with the cookie (empty: none).
    DDS_ReturnCode_t write(DDS_DataWriter *w, const char *key, const char *value, const std::string &cookie = {}) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>(value)};
        DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
        if (!cookie.empty()) {
            // The sequence borrows the string's bytes instead of copying them. Length and maximum
            // are both the cookie's size, and the string outlives the write because the caller
            // holds it.
            DDS_OctetSeq_loan_contiguous(&params.cookie.value,
                                         reinterpret_cast<DDS_Octet *>(const_cast<char *>(cookie.data())),
                                         DDS_Long(cookie.size()), DDS_Long(cookie.size()));
        }
        // The code is kept in a variable so that the loan is ended before returning even when the
        // write fails, as it does for "b0" at the instance limit.
        const DDS_ReturnCode_t rc =
            DDS_KeyedStringDataWriter_write_w_params(DDS_KeyedStringDataWriter_narrow(w), &sample, &params);
        // Ends the loan under the same condition that began it, so that params does not go out of
        // scope still pointing at the caller's string.
        if (!cookie.empty()) DDS_OctetSeq_unloan(&params.cookie.value);
        return rc;
    }

    // Only the key identifies the instance, so the value is left empty. The tests take a handle
    // with isValid false to mean that the writer does not hold the instance.
    DDS_InstanceHandle_t lookup(DDS_DataWriter *w, const char *key) {
        DDS_KeyedString sample{const_cast<char *>(key), const_cast<char *>("")};
        return DDS_KeyedStringDataWriter_lookup_instance(DDS_KeyedStringDataWriter_narrow(w), &sample);
    }

    Events events;
};

TEST_F(DataWriterEventsTest, ASampleLeavingTheWriterReachesOnSampleRemovedWithItsCookie) {
    struct Case {
        const char *name;
        DDS_DurabilityQosPolicyKind durability;
        std::vector<const char *> keys;  // one write each, cookie "c<i>"
        std::vector<std::string> removed;
    };
    // In the first case the writes are a/c0, b/c1 and a/c2. With a depth of 1 per instance, c2
    // pushes out c0, while c1 stays because "b" is an instance of its own. In the second case both
    // samples go, in the order written.
    const Case cases[] = {
        // Kept for late joiners: a sample goes when a newer one of its
        // instance replaces it.
        {"kept, replaced", DDS_TRANSIENT_LOCAL_DURABILITY_QOS, {"a", "b", "a"}, {"c0"}},
        // Kept for nobody: acknowledged by all at once, so it goes at once.
        {"not kept", DDS_VOLATILE_DURABILITY_QOS, {"a", "b"}, {"c0", "c1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriterQos qos;
        qos.value.durability.kind = c.durability;
        qos.value.history.depth = 1;
        DDS_DataWriter *w = listenedWriter(&qos.value, DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS);
        ASSERT_NE(w, nullptr);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            ASSERT_EQ(write(w, c.keys[i], "v", "c" + std::to_string(i)), DDS_RETCODE_OK);
        }
        // The callback runs on another thread, so the test has to wait for it. Waiting for "at
        // least" lets a surplus removal through, and the exact comparison after the pause then
        // catches it.
        ASSERT_TRUE(eventually([&] { return events.count(events.removed) >= c.removed.size(); }));
        std::this_thread::sleep_for(20ms);  // nothing more follows
        {
            std::lock_guard<std::mutex> lock(events.mutex);
            EXPECT_EQ(events.removed, c.removed);
        }
        EXPECT_FALSE(events.onWritersThread.load());
        EXPECT_FALSE(events.wrongWriter.load());
        // Events is shared by the cases, so the writer goes first and the list is emptied after
        // it. Without the clearing, the second case would start with "c0" and compare {"c0", "c0",
        // "c1"} with {"c0", "c1"}.
        EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, w), DDS_RETCODE_OK);
        std::lock_guard<std::mutex> lock(events.mutex);
        events.removed.clear();
    }
}

// The first write's sample is removed while the mask asks only for replacements. The second
// follows once the mask asks for removals, so the recorded list shows which of the two was told.
TEST_F(DataWriterEventsTest, AWriterWhoseListenerDoesNotAskForRemovalsIsNotToldOfThem) {
    WriterQos qos;
    DDS_DataWriter *w = listenedWriter(&qos.value, DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(write(w, "a", "v", "c0"), DDS_RETCODE_OK);
    // Once the mask asks, the next removal is told.
    DDS_DataWriterListener listener = DDS_DataWriter_get_listener(w);
    // The listener read back still holds the same callbacks and data, so the mask is the only
    // thing that changes between the two writes.
    ASSERT_EQ(DDS_DataWriter_set_listener(w, &listener, DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS), DDS_RETCODE_OK);
    ASSERT_EQ(write(w, "a", "v", "c1"), DDS_RETCODE_OK);
    ASSERT_TRUE(eventually([&] { return events.count(events.removed) >= 1; }));
    std::lock_guard<std::mutex> lock(events.mutex);
    // The missing "c0" shows that the earlier removal was neither told at the time nor saved up
    // for when the mask changed.
    EXPECT_EQ(events.removed, std::vector<std::string>{"c1"});
}

TEST_F(DataWriterEventsTest, AtTheInstanceLimitTheReplacementKindDecidesWhichInstanceGoes) {
    struct Case {
        const char *name;
        DDS_DataWriterResourceLimitsInstanceReplacementKind kind;
        // The state that the writer's only instance, "a", is brought into before "b" is written.
        enum { kAlive, kDisposed, kUnregistered } first;
        bool replaced;
    };
    // The write of "b" succeeds only where the kind covers the state "a" is in. For example, the
    // disposed kind refuses "b" while "a" is alive but gives up "a" once it has been disposed.
    const Case cases[] = {
        {"unregistered kind, alive instance", DDS_UNREGISTERED_INSTANCE_REPLACEMENT, Case::kAlive, false},
        {"unregistered kind, unregistered instance", DDS_UNREGISTERED_INSTANCE_REPLACEMENT, Case::kUnregistered, true},
        {"alive kind, alive instance", DDS_ALIVE_INSTANCE_REPLACEMENT, Case::kAlive, true},
        {"disposed kind, alive instance", DDS_DISPOSED_INSTANCE_REPLACEMENT, Case::kAlive, false},
        {"disposed kind, disposed instance", DDS_DISPOSED_INSTANCE_REPLACEMENT, Case::kDisposed, true},
        {"alive or disposed, disposed instance", DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT, Case::kDisposed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriterQos qos;
        // Kept samples keep an unregistered instance in the writer.
        qos.value.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        // With room for one instance, "b" can only get in by taking the place of "a". The initial
        // count is set along with the limit because it may not exceed it.
        qos.value.resource_limits.max_instances = 1;
        qos.value.resource_limits.initial_instances = 1;
        qos.value.writer_resource_limits.instance_replacement = c.kind;
        // With autodispose on, unregistering would dispose the instance as well, and the
        // unregistered case would no longer test an instance that is only unregistered.
        qos.value.writer_data_lifecycle.autodispose_unregistered_instances = DDS_BOOLEAN_FALSE;
        DDS_DataWriter *w = listenedWriter(
            &qos.value, DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS | DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(write(w, "a", "v", "a0"), DDS_RETCODE_OK);
        // Taken while "a" is still there. After a replacement the lookup finds nothing, and this
        // handle is what the event is compared with.
        const DDS_InstanceHandle_t first = lookup(w, "a");
        DDS_KeyedString a{const_cast<char *>("a"), const_cast<char *>("")};
        auto *typed = DDS_KeyedStringDataWriter_narrow(w);
        if (c.first == Case::kDisposed) {
            ASSERT_EQ(DDS_KeyedStringDataWriter_dispose(typed, &a, &first), DDS_RETCODE_OK);
        } else if (c.first == Case::kUnregistered) {
            ASSERT_EQ(DDS_KeyedStringDataWriter_unregister_instance(typed, &a, &first), DDS_RETCODE_OK);
        }
        const DDS_ReturnCode_t rc = write(w, "b", "v", "b0");
        if (!c.replaced) {
            EXPECT_EQ(rc, DDS_RETCODE_OUT_OF_RESOURCES);
        } else {
            EXPECT_EQ(rc, DDS_RETCODE_OK);
            // Only the replacement is waited for. The removal of "a0" is checked straight
            // afterwards, so the test also requires that it was recorded no later than the
            // replacement.
            ASSERT_TRUE(eventually([&] { return events.count(events.replaced) == 1; }));
            std::lock_guard<std::mutex> lock(events.mutex);
            EXPECT_TRUE(DDS_InstanceHandle_equals(&events.replaced[0], &first));
            // The replaced instance's samples left with it.
            EXPECT_FALSE(events.removed.empty());
            EXPECT_EQ(events.removed.front(), "a0");
        }
        // The instance that lost is not the writer's.
        const DDS_InstanceHandle_t gone = lookup(w, c.replaced ? "a" : "b");
        EXPECT_FALSE(gone.isValid);
        EXPECT_FALSE(events.onWritersThread.load());
        EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, w), DDS_RETCODE_OK);
        std::lock_guard<std::mutex> lock(events.mutex);
        // Both lists start empty for the next case; a leftover replacement would make the count of
        // 1 come true too early, or never.
        events.replaced.clear();
        events.removed.clear();
    }
}

TEST_F(DataWriterEventsTest, TheInstanceWrittenLeastRecentlyIsReplacedFirst) {
    WriterQos qos;
    qos.value.resource_limits.max_instances = 2;
    qos.value.resource_limits.initial_instances = 2;
    qos.value.writer_resource_limits.instance_replacement = DDS_ALIVE_INSTANCE_REPLACEMENT;
    DDS_DataWriter *w = listenedWriter(&qos.value, DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS);
    ASSERT_NE(w, nullptr);
    // The second write of "a" makes "b" the one written longest ago, so "c" takes its place. If
    // the order of first registration decided, "a" would go instead.
    for (const char *key : {"a", "b", "a", "c"}) ASSERT_EQ(write(w, key, "v"), DDS_RETCODE_OK);
    ASSERT_TRUE(eventually([&] { return events.count(events.replaced) == 1; }));
    EXPECT_FALSE(lookup(w, "b").isValid);
    EXPECT_TRUE(lookup(w, "a").isValid);
    EXPECT_TRUE(lookup(w, "c").isValid);
}

TEST_F(DataWriterEventsTest, ReplacementKindsThatAllowBothStatesPickByTheirOrder) {
    // "a" alive, written last; "b" disposed before that.
    struct Case {
        DDS_DataWriterResourceLimitsInstanceReplacementKind kind;
        const char *gone;
    };
    // After the four steps below, "b" was touched longest ago and is disposed, while "a" is alive
    // and was just written. The alive-then-disposed kind still gives up "a": state comes first
    // there, and age does not save it.
    const Case cases[] = {
        {DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT, "a"},
        {DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT, "b"},
        {DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT, "b"},  // the one written least recently
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        WriterQos qos;
        qos.value.resource_limits.max_instances = 2;
        qos.value.resource_limits.initial_instances = 2;
        qos.value.writer_resource_limits.instance_replacement = c.kind;
        // No listener is installed; the lookups at the end show which instance went.
        DDS_DataWriter *w = writer(keyedTopic, &qos.value);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(write(w, "a", "v"), DDS_RETCODE_OK);
        ASSERT_EQ(write(w, "b", "v"), DDS_RETCODE_OK);
        DDS_KeyedString b{const_cast<char *>("b"), const_cast<char *>("")};
        // The nil handle leaves it to the writer to find the instance from the key in the sample.
        ASSERT_EQ(DDS_KeyedStringDataWriter_dispose(DDS_KeyedStringDataWriter_narrow(w), &b, &DDS_HANDLE_NIL),
                  DDS_RETCODE_OK);
        // Makes "a" more recent than the disposal of "b". Without it "a" would be the older one,
        // and the alive-or-disposed case would give up "a" instead.
        ASSERT_EQ(write(w, "a", "v"), DDS_RETCODE_OK);
        ASSERT_EQ(write(w, "c", "v"), DDS_RETCODE_OK);
        EXPECT_FALSE(lookup(w, c.gone).isValid);
        EXPECT_TRUE(lookup(w, "c").isValid);
        EXPECT_EQ(DDS_Publisher_delete_datawriter(publisher, w), DDS_RETCODE_OK);
    }
}

// Adds a reader to the events fixture. writeAndTake() fills w, r and info, and
// expectAcknowledged() compares the event with them, so the first has to run before the second.
class ApplicationAcknowledgmentTest : public DataWriterEventsTest {
protected:
    // A reliable writer told of acknowledgments and a reader whose
    // acknowledgment is the given kind; one sample written with cookie "ck"
    // and taken (its information in info).
    void writeAndTake(DDS_ReliabilityQosPolicyAcknowledgmentModeKind kind) {
        WriterQos wq;
        w = listenedWriter(&wq.value, DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS);
        ASSERT_NE(w, nullptr);
        ReaderQos rq;
        rq.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rq.value.reliability.acknowledgment_kind = kind;
        r = reader(keyedTopic, &rq.value);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(write(w, "k", "v", "ck"), DDS_RETCODE_OK);
        DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        auto *typed = DDS_KeyedStringDataReader_narrow(r);
        ASSERT_EQ(DDS_KeyedStringDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                                 DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        ASSERT_EQ(DDS_SampleInfoSeq_get_length(&infos), 1);
        // Copied out before the loan is returned, because the reference points into the loaned
        // sequence. Later acknowledgments name the sample by this copy.
        info = *DDS_SampleInfoSeq_get_reference(&infos, 0);
        // For a reader in automatic mode this is the step that acknowledges the sample. In the
        // explicit and ordered modes the test still has to acknowledge it itself.
        EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
        DDS_KeyedStringSeq_finalize(&data);
        DDS_SampleInfoSeq_finalize(&infos);
    }

    // Waits for exactly one acknowledgment, then checks who sent it (the reader's handle), for
    // which sample (writer GUID and sequence number) and with what (cookie and response). It
    // returns void because the ASSERT macros need that.
    void expectAcknowledged(const std::string &response, bool valid) {
        ASSERT_TRUE(eventually([&] { return events.count(events.acknowledged) == 1; }));
        std::lock_guard<std::mutex> lock(events.mutex);
        const DDS_AcknowledgmentInfo &ack = events.acknowledged[0];
        const DDS_InstanceHandle_t readerHandle = DDS_DataReader_get_instance_handle(r);
        EXPECT_TRUE(DDS_InstanceHandle_equals(&ack.subscription_handle, &readerHandle));
        EXPECT_EQ(std::memcmp(&ack.sample_identity.writer_guid, &info.sample_identity_guid, sizeof(DDS_GUID_t)), 0);
        EXPECT_EQ(ack.sample_identity.sequence_number.high, info.sample_identity_sequence_number.high);
        EXPECT_EQ(ack.sample_identity.sequence_number.low, info.sample_identity_sequence_number.low);
        EXPECT_EQ(events.ackCookies[0], "ck");
        // Tells a reader that sent no response from one that did; the text alone could not, since
        // a missing response also reads as an empty string.
        EXPECT_EQ(ack.valid_response_data, valid ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        EXPECT_EQ(events.ackResponses[0], response);
        EXPECT_FALSE(events.onWritersThread.load());
        EXPECT_FALSE(events.wrongWriter.load());
    }

    DDS_DataWriter *w = nullptr;
    DDS_DataReader *r = nullptr;
    DDS_SampleInfo info{};
};

TEST_F(ApplicationAcknowledgmentTest, AnExplicitAcknowledgmentCarriesTheReadersResponseToTheWriter) {
    writeAndTake(DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE);
    // An event that must not come cannot be waited for, so the test gives a wrong one 20 ms to
    // show up before counting.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(events.count(events.acknowledged), 0u);  // taking is not acknowledging
    std::string answer = "ok";
    // Borrows the bytes of answer for the one call, as write() does with cookies, and the loan is
    // ended right after it.
    DDS_AckResponseData_t response = {DDS_SEQUENCE_INITIALIZER};
    DDS_OctetSeq_loan_contiguous(&response.value, reinterpret_cast<DDS_Octet *>(answer.data()), DDS_Long(answer.size()),
                                 DDS_Long(answer.size()));
    EXPECT_EQ(DDS_DataReader_acknowledge_sample_w_response(r, &info, &response), DDS_RETCODE_OK);
    DDS_OctetSeq_unloan(&response.value);
    expectAcknowledged("ok", true);
    // A sample is acknowledged once; with nothing left, acknowledging all
    // tells nobody.
    {
        qolvtest::LogCapture log;
        EXPECT_EQ(DDS_DataReader_acknowledge_sample(r, &info), DDS_RETCODE_BAD_PARAMETER);
    }
    // Having nothing to acknowledge is no error here, whereas naming a sample that was already
    // acknowledged is refused above. The count must stay at the 1 that expectAcknowledged() saw.
    EXPECT_EQ(DDS_DataReader_acknowledge_all(r), DDS_RETCODE_OK);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(events.count(events.acknowledged), 1u);
}

// Acknowledging all takes no response argument, so the event must arrive with empty response text
// and valid_response_data false.
TEST_F(ApplicationAcknowledgmentTest, AcknowledgingAllTellsTheWriterOfWhatWasTakenWithoutAResponse) {
    writeAndTake(DDS_APPLICATION_ORDERED_ACKNOWLEDGMENT_MODE);
    EXPECT_EQ(DDS_DataReader_acknowledge_all(r), DDS_RETCODE_OK);
    expectAcknowledged("", false);
}

TEST_F(ApplicationAcknowledgmentTest, AnAutomaticReaderAcknowledgesWhenItReturnsWhatItTook) {
    // No acknowledging call follows: returning the loan inside this helper has to be enough to
    // raise the event.
    writeAndTake(DDS_APPLICATION_AUTO_ACKNOWLEDGMENT_MODE);
    expectAcknowledged("", false);
}

// Sets up its own writer and reader because the helper writes a single sample, and "up through"
// needs one before and one after the chosen sample.
TEST_F(ApplicationAcknowledgmentTest, AcknowledgingUpThroughASampleAcknowledgesItsWritersEarlierOnesToo) {
    WriterQos wq;
    w = listenedWriter(&wq.value, DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS);
    ASSERT_NE(w, nullptr);
    ReaderQos rq;
    rq.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.value.reliability.acknowledgment_kind = DDS_APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE;
    rq.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    r = reader(keyedTopic, &rq.value);
    ASSERT_NE(r, nullptr);
    // The cookies come out as "ca", "cb" and "cc", so each acknowledgment can be traced to its
    // key.
    for (const char *key : {"a", "b", "c"}) ASSERT_EQ(write(w, key, "v", std::string("c") + key), DDS_RETCODE_OK);
    DDS_KeyedStringSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    auto *typed = DDS_KeyedStringDataReader_narrow(r);
    ASSERT_EQ(DDS_KeyedStringDataReader_read(typed, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                             DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(DDS_SampleInfoSeq_get_length(&infos), 3);
    // Index 1 is the sample of "b", the middle one in the order written. It is copied because the
    // loan is returned before it is used.
    const DDS_SampleInfo second = *DDS_SampleInfoSeq_get_reference(&infos, 1);
    EXPECT_EQ(DDS_KeyedStringDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);
    DDS_KeyedStringSeq_finalize(&data);
    DDS_SampleInfoSeq_finalize(&infos);

    EXPECT_EQ(DDS_DataReader_acknowledge_up_through_sample(r, &second), DDS_RETCODE_OK);
    // Two acknowledgments are due, for "a" and "b". The pause after the wait gives a wrong third
    // one time to arrive, which the exact list would then reveal.
    ASSERT_TRUE(eventually([&] { return events.count(events.acknowledged) >= 2; }));
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro's arguments at the comma between the strings.
        EXPECT_EQ(events.ackCookies, (std::vector<std::string>{"ca", "cb"}));
    }
    // What is left is the third alone.
    EXPECT_EQ(DDS_DataReader_acknowledge_all(r), DDS_RETCODE_OK);
    ASSERT_TRUE(eventually([&] { return events.count(events.acknowledged) >= 3; }));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.ackCookies.back(), "cc");
}

// Each acknowledging call is tried on a reader that leaves acknowledgment to the protocol. A null
// argument gives BAD_PARAMETER even on this reader, so arguments are judged before the
// acknowledgment mode.
TEST_F(ApplicationAcknowledgmentTest, AProtocolReaderOrABadArgumentIsRefused) {
    writeAndTake(DDS_PROTOCOL_ACKNOWLEDGMENT_MODE);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_DataReader_acknowledge_all(r), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataReader_acknowledge_sample(r, &info), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataReader_acknowledge_sample(r, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataReader_acknowledge_all(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_DataReader_acknowledge_up_through_sample(r, &info), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_DataReader_acknowledge_up_through_sample(r, nullptr), DDS_RETCODE_BAD_PARAMETER);
}

TEST_F(DataWriterEventsTest, TheReliableQueueCountsKeptSamplesAndRaisesItsWatermarkAndFullEvents) {
    WriterQos qos;
    qos.value.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    qos.value.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    qos.value.resource_limits.max_samples = 2;
    qos.value.resource_limits.initial_samples = 2;
    // Must fit within max_samples, which is only 2 here.
    qos.value.protocol.rtps_reliable_writer.heartbeats_per_max_samples = 1;
    // As large as the whole queue, so that the single instance "a" can fill it.
    qos.value.resource_limits.max_samples_per_instance = 2;
    DDS_DataWriter *w = listenedWriter(&qos.value, DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(write(w, "a", "1"), DDS_RETCODE_OK);  // reaches the high watermark (1)
    ASSERT_EQ(write(w, "a", "2"), DDS_RETCODE_OK);  // full
    ASSERT_EQ(write(w, "a", "3"), DDS_RETCODE_OK);  // the oldest acknowledged one makes room
    // Adds up the changes over all the calls, so it does not matter how they are spread over
    // callbacks. The sum must be exactly 1 for each event: the third write swaps one sample for
    // another and must not count as reaching the mark or filling the queue again.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(events.mutex);
        int high = 0;
        int full = 0;
        for (const DDS_ReliableWriterCacheChangedStatus &s : events.cache) {
            high += s.cache_event_2.total_count_change;
            full += s.cache_event_1.total_count_change;
        }
        return high == 1 && full == 1;
    }));
    EXPECT_FALSE(events.onWritersThread.load());
    DDS_ReliableWriterCacheChangedStatus status = DDS_ReliableWriterCacheChangedStatus_INITIALIZER;
    ASSERT_EQ(DDS_DataWriter_get_reliable_writer_cache_changed_status(w, &status), DDS_RETCODE_OK);
    // Checks totals rather than changes, because changes start again from zero each time a status
    // is handed over or read.
    EXPECT_EQ(status.cache_event_2.total_count, 1);
    EXPECT_EQ(status.cache_event_1.total_count, 1);
    EXPECT_EQ(status.cache_event_0.total_count, 0);
    // Three samples were written and one left to make room: 2 are held now, at most 2 were held at
    // once, and 3 have passed through in all.
    EXPECT_EQ(status.queue_sample_count, 2);
    EXPECT_EQ(status.queue_sample_count_peak, 2);
    EXPECT_EQ(status.queue_cumulative_count, 3);
}

TEST_F(DataWriterEventsTest, ReliableReadersCountAsActiveWhileMatched) {
    WriterQos qos;
    DDS_DataWriter *w = listenedWriter(&qos.value, DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(reader(keyedTopic), nullptr);  // best effort: no activity to follow
    ReaderQos rq;
    rq.value.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    DDS_DataReader *r = reader(keyedTopic, &rq.value);
    ASSERT_NE(r, nullptr);
    const DDS_InstanceHandle_t readerHandle = DDS_DataReader_get_instance_handle(r);
    ASSERT_TRUE(eventually([&] { return events.count(events.activity) >= 1; }));
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        // The best-effort reader was created first, so a count of 1 together with the second
        // reader's handle shows that only the reliable one was counted.
        EXPECT_EQ(events.activity[0].active_count, 1);
        EXPECT_EQ(events.activity[0].active_count_change, 1);
        EXPECT_TRUE(DDS_InstanceHandle_equals(&events.activity[0].last_instance_handle, &readerHandle));
    }
    ASSERT_EQ(DDS_Subscriber_delete_datareader(subscriber, r), DDS_RETCODE_OK);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(events.mutex);
        // The check for an empty list guards back(), which is undefined on an empty vector. The
        // predicate takes the lock itself because it reads the vector directly instead of going
        // through count().
        return !events.activity.empty() && events.activity.back().active_count == 0;
    }));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.activity.back().active_count_change, -1);
    // A deleted reader leaves the count altogether; it does not move from active to inactive.
    EXPECT_EQ(events.activity.back().inactive_count, 0);
    EXPECT_FALSE(events.onWritersThread.load());
}

}  // namespace

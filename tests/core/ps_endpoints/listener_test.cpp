// Status events of writers and readers reaching the listener tables: the
// participant's listener thread, the choice of table by mask, data on
// readers before data available, deadlines, liveliness of matched
// writers, incompatible QoS and the matched statuses' change counts.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ps_fixture.h"
#include "qolvcore/pres_listener.h"

namespace {

using namespace pstest;
using namespace std::chrono_literals;

// Records listener callbacks as named calls and checks which table got them, on which thread and
// with what counts. A table is built by makeReaderTable or makeWriterTable, stored in a fixture
// member and installed by address; its callbacks turn that address back into the table and pass an
// event to the shared Recorder. Tests then create a matching or mismatching endpoint or write a
// sample, and wait on the recorder or poll the core's status getters. Tables have to be filled
// before they are installed, and most tests install them before the event they watch.
constexpr int32_t kListenerDomain = 47;

// What the tables were called with, in order.
struct Call {
    // Built by record as name, colon, event, so the name given to a table must match the prefix a
    // test waits for.
    std::string what;  // "own:matched", "group:data", ...
    // The thread that ran the callback, which tells a call from the listener thread apart from one
    // made on the test's own thread.
    std::thread::id thread;
    int32_t count = 0;      // the status's main count (alive, current, total)
    int32_t change = 0;     // its change
    uint32_t policyId = 0;  // incompatible QoS: the last policy
};

// Shared by the threads that run callbacks and the test thread that waits. Calls are only
// appended, so a wait never consumes one and a count covers the whole test.
class Recorder {
public:
    void add(Call c) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(c));
        changed_.notify_all();
    }
    // Waits until a call named what arrived (false after a second).
    bool waitFor(const std::string &what, Call *out = nullptr) {
        // The predicate runs under the lock before the first sleep, so a call recorded before the
        // wait began is found as well. It also means that waiting twice for one name returns at
        // once the second time.
        std::unique_lock<std::mutex> lock(mutex_);
        const bool found = changed_.wait_for(lock, 5s, [&] { return find(what) != nullptr; });
        // Copied while the lock is still held, because a later push_back may move the vector's
        // elements. The copy is the earliest call of that name, not the latest.
        if (found && out != nullptr) *out = *find(what);
        return found;
    }
    int count(const std::string &what) {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        // The conditional binds looser than the comparison and is evaluated before the addition,
        // so each matching call adds one.
        for (const Call &c : calls_) n += c.what == what ? 1 : 0;
        return n;
    }

private:
    // The caller must hold mutex_, and the returned pointer is good only until it lets go of it.
    const Call *find(const std::string &what) const {
        for (const Call &c : calls_) {
            if (c.what == what) return &c;
        }
        return nullptr;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

// A table, the name it reports under and the recorder: the table's address
// is the listener argument of every call.
struct ReaderTable {
    // Must stay the first member: readerTableOf casts the listener argument straight to
    // ReaderTable. A reader is given the address of table.readerListener and a group the address
    // of table, so both have to equal the address of the whole struct.
    PRESPsReaderGroupListener table{};  // first
    const char *name = "";
    Recorder *recorder = nullptr;
    // Run inside data available (a read from the callback).
    void (*onData)(PRESPsReader *reader) = nullptr;
};

struct WriterTable {
    // Must stay first for the same reason: writerTableOf casts the installed address to
    // WriterTable.
    PRESPsWriterListener table{};  // first
    const char *name = "";
    Recorder *recorder = nullptr;
};

// Valid only for a table that sits inside a ReaderTable. A table wrapped in another struct needs
// callbacks that cast to that struct, as the service's liveliness callback does.
ReaderTable *readerTableOf(void *arg) { return static_cast<ReaderTable *>(arg); }
WriterTable *writerTableOf(void *arg) { return static_cast<WriterTable *>(arg); }

// Runs inside the callback, so the thread id it stores is that of the thread which called the
// table. Events without a status leave the counts at zero.
void record(Recorder *r, const char *name, const char *event, int32_t count = 0, int32_t change = 0,
            uint32_t policyId = 0) {
    r->add(Call{std::string(name) + ":" + event, std::this_thread::get_id(), count, change, policyId});
}

// Returns by value, so the result has to be stored in its final place before its address is
// installed. The callbacks are lambdas without captures, since they must convert to plain function
// pointers; they reach the name and recorder through arg.
ReaderTable makeReaderTable(const char *name, Recorder *recorder) {
    ReaderTable t;
    t.name = name;
    t.recorder = recorder;
    PRESPsReaderListener &l = t.table.readerListener;
    l.onRequestedDeadlineMissed = [](void *arg, PRESPsReader *, const PRESRequestedDeadlineMissedStatus *s,
                                     REDAWorker *) {
        record(readerTableOf(arg)->recorder, readerTableOf(arg)->name, "deadline", s->totalCount, s->totalCountChange);
    };
    l.onRequestedIncompatibleQos = [](void *arg, PRESPsReader *, const PRESRequestedIncompatibleQosStatus *s,
                                      REDAWorker *) {
        record(readerTableOf(arg)->recorder, readerTableOf(arg)->name, "incompatible", s->totalCount,
               s->totalCountChange, uint32_t(s->lastPolicyId));
    };
    // Records the alive pair only; tests that need the not-alive counts read them through the
    // status getter.
    l.onLivelinessChanged = [](void *arg, PRESPsReader *, const PRESLivelinessChangedStatus *s, REDAWorker *) {
        record(readerTableOf(arg)->recorder, readerTableOf(arg)->name, "liveliness", s->aliveCount,
               s->aliveCountChange);
    };
    // Records the current count rather than the total, so it can fall again when a match ends.
    l.onSubscriptionMatched = [](void *arg, PRESPsReader *, const PRESSubscriptionMatchStatus *s, REDAWorker *) {
        record(readerTableOf(arg)->recorder, readerTableOf(arg)->name, "matched", s->currentCount,
               s->currentCountChange);
    };
    l.onDataAvailable = [](void *arg, PRESPsReader *reader, REDAWorker *) {
        ReaderTable *t = readerTableOf(arg);
        // Runs before the record, so by the time waitFor sees the data call, whatever onData
        // stored is complete. The recorder's mutex then makes it visible to the waiting thread.
        if (t->onData != nullptr) t->onData(reader);
        record(t->recorder, t->name, "data");
    };
    // Belongs to the group part of the table, outside readerListener, so it plays no part when
    // only the reader's listener is installed.
    t.table.onDataOnReaders = [](void *arg, PRESPsReaderGroup *, REDAWorker *) {
        record(readerTableOf(arg)->recorder, readerTableOf(arg)->name, "readers");
    };
    return t;
}

// Follows the same pattern as makeReaderTable: store the result first, then install its address.
WriterTable makeWriterTable(const char *name, Recorder *recorder) {
    WriterTable t;
    t.name = name;
    t.recorder = recorder;
    t.table.onOfferedDeadlineMissed = [](void *arg, PRESPsWriter *, const PRESOfferedDeadlineMissedStatus *s,
                                         REDAWorker *) {
        record(writerTableOf(arg)->recorder, writerTableOf(arg)->name, "deadline", s->totalCount, s->totalCountChange);
    };
    t.table.onOfferedIncompatibleQos = [](void *arg, PRESPsWriter *, const PRESOfferedIncompatibleQosStatus *s,
                                          REDAWorker *) {
        record(writerTableOf(arg)->recorder, writerTableOf(arg)->name, "incompatible", s->totalCount,
               s->totalCountChange, uint32_t(s->lastPolicyId));
    };
    t.table.onPublicationMatched = [](void *arg, PRESPsWriter *, const PRESPublicationMatchStatus *s, REDAWorker *) {
        record(writerTableOf(arg)->recorder, writerTableOf(arg)->name, "matched", s->currentCount,
               s->currentCountChange);
    };
    return t;
}

class CoreListeners : public ::testing::Test {
protected:
    // Runs once before the first test and checks that the keyed type's programs can be had, since
    // both sides register that type in SetUp.
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    void SetUp() override {
        // The two host values differ so that the participants get different GUID prefixes, while
        // the shared domain lets their endpoints match.
        pub = std::make_unique<Side>(0x7001, kListenerDomain, &finalized);
        sub = std::make_unique<Side>(0x7002, kListenerDomain, &finalized);
        pubTopic = pub->topic("Watched");
        subTopic = sub->topic("Watched");
        publisher = pub->group(true);
        subscriber = sub->group(false);
    }
    void TearDown() override {
        // Both sides go while the tables, the recorder and finalized still exist: deleting
        // entities can still run finalize hooks, and those write into finalized.
        sub.reset();
        pub.reset();
    }

    // The one mask is passed for both mask arguments. A failed ASSERT_TRUE here returns from this
    // helper only, so the test itself carries on after the failure.
    static void setReaderListener(PRESPsReader *r, const ReaderTable &t, uint32_t mask) {
        int reason = ZUV_RESULT_OK;
        ASSERT_TRUE(PRESPsReader_setListener(r, &reason, &t.table.readerListener, mask, mask, nullptr));
    }
    static void setWriterListener(PRESPsWriter *w, const WriterTable &t, uint32_t mask) {
        int reason = ZUV_RESULT_OK;
        ASSERT_TRUE(PRESPsWriter_setListener(w, &reason, &t.table, mask, mask, nullptr));
    }

    // Declared before the sides, so it would outlive them even without TearDown, as members are
    // destroyed in reverse order.
    Finalized finalized;
    Recorder recorder;
    // The tables outlive the entities they are installed on.
    ReaderTable own;
    ReaderTable group;
    ReaderTable service;
    WriterTable writerTable;
    std::unique_ptr<Side> pub;
    std::unique_ptr<Side> sub;
    PRESTopic *pubTopic = nullptr;
    PRESTopic *subTopic = nullptr;
    PRESGroup *publisher = nullptr;
    PRESGroup *subscriber = nullptr;
};

// Covers the whole path of a sample: write, callback on another thread, take inside that callback,
// and then the reader's status bit found cleared.
TEST_F(CoreListeners, DataAvailableRunsOnTheListenerThreadWhichMayTake) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    own = makeReaderTable("own", &recorder);
    // Static because the lambda below cannot capture and still be a function pointer. It outlives
    // a single run of the test, hence the clear.
    static std::vector<Taken> taken;
    taken.clear();
    own.onData = [](PRESPsReader *r) { taken = copyAccess(r, true); };
    setReaderListener(reader, own, PRES_STATUS_DATA_AVAILABLE);
    PRESPsWriter *writer = pub->writer(publisher, pubTopic);
    ASSERT_EQ(write(writer, 1, 10), ZUV_RESULT_OK);

    Call call;
    // This wait must come before taken is read: the callback fills it on another thread and
    // records the call afterwards.
    ASSERT_TRUE(recorder.waitFor("own:data", &call));
    EXPECT_NE(call.thread, std::this_thread::get_id());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].value, 10);
    // Taken inside the callback: nothing changed is left for the reader.
    EXPECT_EQ(PRESPsReader_getStatusChange(reader, nullptr) & PRES_STATUS_DATA_AVAILABLE, 0u);

    // The next sample calls again.
    ASSERT_EQ(write(writer, 1, 11), ZUV_RESULT_OK);
    // waitFor would return at once on the first call, so the count is polled instead, for up to
    // 300 steps of 10 ms, about three seconds.
    for (int i = 0; i < 300 && recorder.count("own:data") < 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(recorder.count("own:data"), 2);
}

// Installs overlapping masks on the reader, its group and the service. Matched is in all three and
// goes to the reader's table; data is in the last two and goes to the group's; liveliness is only
// in the service's.
TEST_F(CoreListeners, EachStatusGoesToTheFirstTableWhoseMaskHasIt) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    own = makeReaderTable("own", &recorder);
    group = makeReaderTable("group", &recorder);
    service = makeReaderTable("service", &recorder);
    PRESPsServiceListener serviceTable{};
    serviceTable.subscriberListener = service.table;
    // The service's table reports under its own name through a wrapper
    // whose first member is the table.
    struct ServiceWrap {
        // Has to be first, because the liveliness callback casts the address installed on the
        // service back to ServiceWrap.
        PRESPsServiceListener table;
        ReaderTable *names;
    };
    static ServiceWrap wrap;
    wrap.table = serviceTable;
    wrap.names = &service;
    // Replaces the copied callback, which would take the argument for a ReaderTable. The argument
    // here is the address of wrap, so the name and recorder are reached through names.
    wrap.table.subscriberListener.readerListener.onLivelinessChanged =
        [](void *arg, PRESPsReader *, const PRESLivelinessChangedStatus *s, REDAWorker *) {
            ReaderTable *names = static_cast<ServiceWrap *>(arg)->names;
            record(names->recorder, names->name, "liveliness", s->aliveCount, s->aliveCountChange);
        };

    // All three tables are in place before the writer exists, so the match, the liveliness change
    // and the data each meet the full choice.
    setReaderListener(reader, own, PRES_STATUS_SUBSCRIPTION_MATCHED);
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESGroup_setListener(subscriber, &reason, &group.table,
                                      PRES_STATUS_DATA_AVAILABLE | PRES_STATUS_SUBSCRIPTION_MATCHED, nullptr));
    ASSERT_TRUE(PRESPsService_setListener(
        sub->service, &reason, &wrap.table,
        PRES_STATUS_LIVELINESS_CHANGED | PRES_STATUS_DATA_AVAILABLE | PRES_STATUS_SUBSCRIPTION_MATCHED, nullptr));

    PRESPsWriter *writer = pub->writer(publisher, pubTopic);
    ASSERT_EQ(write(writer, 1, 10), ZUV_RESULT_OK);

    ASSERT_TRUE(recorder.waitFor("own:matched"));
    ASSERT_TRUE(recorder.waitFor("group:data"));
    Call liveliness;
    ASSERT_TRUE(recorder.waitFor("service:liveliness", &liveliness));
    EXPECT_EQ(liveliness.count, 1);
    // One sum checks both outer tables: zero means that neither was called in addition to the
    // reader's own.
    EXPECT_EQ(recorder.count("group:matched") + recorder.count("service:matched"), 0);
    EXPECT_EQ(recorder.count("service:data"), 0);

    // With no table taking it, a status stays changed for getters.
    PRESPsWriter *writer2 = nullptr;
    // A null table with an empty mask removes the group's listener, and the next line does the
    // same for the service. Only the reader's table is left, and its mask lacks liveliness.
    ASSERT_TRUE(PRESGroup_setListener(subscriber, &reason, nullptr, 0, nullptr));
    ASSERT_TRUE(PRESPsService_setListener(sub->service, &reason, nullptr, 0, nullptr));
    writer2 = pub->writer(publisher, pubTopic);
    ASSERT_NE(writer2, nullptr);
    ASSERT_TRUE(recorder.waitFor("own:matched"));
    // The second writer raises the alive count with no table to take it, so the test polls for the
    // status bit, for up to about three seconds.
    for (int i = 0; i < 300 && (PRESPsReader_getStatusChange(reader, nullptr) & PRES_STATUS_LIVELINESS_CHANGED) == 0;
         ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_NE(PRESPsReader_getStatusChange(reader, nullptr) & PRES_STATUS_LIVELINESS_CHANGED, 0u);
    // Still the single call from the first writer, so the removed service table was not called for
    // the second one.
    EXPECT_EQ(recorder.count("service:liveliness"), 1);
}

// The group's table has data on readers and the reader's has data available, so one sample could
// reach either. The first holds back the second until notifyPsReaders is called.
TEST_F(CoreListeners, DataOnReadersStandsForDataAvailableUntilReadersAreNotified) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    own = makeReaderTable("own", &recorder);
    group = makeReaderTable("group", &recorder);
    setReaderListener(reader, own, PRES_STATUS_DATA_AVAILABLE);
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESGroup_setListener(subscriber, &reason, &group.table, PRES_STATUS_DATA_ON_READERS, nullptr));

    PRESPsWriter *writer = pub->writer(publisher, pubTopic);
    ASSERT_EQ(write(writer, 1, 10), ZUV_RESULT_OK);
    ASSERT_TRUE(recorder.waitFor("group:readers"));
    // Leaves time for an unwanted data call to arrive; without the pause, a count of zero could
    // just mean that it was too early.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.count("own:data"), 0);

    ASSERT_TRUE(PRESPsReaderGroup_notifyPsReaders(reinterpret_cast<PRESPsReaderGroup *>(subscriber), nullptr));
    ASSERT_TRUE(recorder.waitFor("own:data"));
    // Notifying the readers leads to their data callback and does not repeat the group's own call.
    EXPECT_EQ(recorder.count("group:readers"), 1);
}

TEST_F(CoreListeners, OneWriteAndNoneAfterMissesBothDeadlines) {
    // The second field counts units of 2^-32 s, so a tenth of a second is 4294967296 / 10 =
    // 429496729.6, rounded up.
    const ZUVNtpTime period{0, 429496730u};  // 100 ms
    PRESPsReaderProperty rp = readerProperty();
    rp.deadline = period;
    PRESPsWriterProperty wp = writerProperty();
    wp.deadline = period;
    PRESPsReader *reader = sub->reader(subscriber, subTopic, rp);
    PRESPsWriter *writer = pub->writer(publisher, pubTopic, wp);
    writerTable = makeWriterTable("writer", &recorder);
    // Only the writer has a listener; the reader's misses are read by polling, so one test covers
    // both ways of seeing the status.
    setWriterListener(writer, writerTable, PRES_STATUS_OFFERED_DEADLINE_MISSED);
    ASSERT_EQ(write(writer, 3, 30), ZUV_RESULT_OK);

    Call call;
    ASSERT_TRUE(recorder.waitFor("writer:deadline", &call));
    // A lower bound, because periods keep running out while the test waits and more than one may
    // have been missed by then.
    EXPECT_GE(call.count, 1);
    PRESRequestedDeadlineMissedStatus requested{};
    for (int i = 0; i < 300 && requested.totalCount == 0; ++i) {
        std::this_thread::sleep_for(10ms);
        // The zero leaves the change count in place, so the polling does not use up what is
        // checked below.
        ASSERT_TRUE(PRESPsReader_getRequestedDeadlineMissedStatus(reader, &requested, 0, nullptr));
    }
    EXPECT_GE(requested.totalCount, 1);
    // No read has reset the status, so the change still covers every miss so far. Comparing the
    // two fields works whether one or several periods have passed.
    EXPECT_EQ(requested.totalCountChange, requested.totalCount);
    EXPECT_NE(requested.lastInstanceHandle.isValid, 0u);
    // The reader's getter was not reset: its status bit is still up.
    EXPECT_NE(PRESPsReader_getStatusChange(reader, nullptr) & PRES_STATUS_REQUESTED_DEADLINE_MISSED, 0u);
}

TEST_F(CoreListeners, DeletingTheOnlyWriterChangesTheReadersLiveliness) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    PRESPsWriterProperty wp = writerProperty();
    // Otherwise deleting the writer would dispose its instances, and the state checked at the end
    // would be disposed instead of no writers.
    wp.writerDataLifecycle.autodisposeUnregisteredInstances = 0;
    PRESPsWriter *writer = pub->writer(publisher, pubTopic, wp);
    ASSERT_EQ(write(writer, 4, 40), ZUV_RESULT_OK);
    PRESLivelinessChangedStatus status{};
    // Reads with reset, so the change seen after the deletion is measured from here: alive goes
    // from 1 to 0, which gives -1 rather than a net 0.
    ASSERT_TRUE(PRESPsReader_getLivelinessChangedStatus(reader, &status, 1, nullptr));
    EXPECT_EQ(status.aliveCount, 1);
    EXPECT_EQ(status.aliveCountChange, 1);

    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESParticipant_destroyLocalEndpoint(pub->participant, &reason, publisher, writer, nullptr));
    ASSERT_TRUE(PRESPsReader_getLivelinessChangedStatus(reader, &status, 1, nullptr));
    EXPECT_EQ(status.aliveCount, 0);
    EXPECT_EQ(status.aliveCountChange, -1);
    const std::vector<Taken> taken = copyAccess(reader, true);
    ASSERT_FALSE(taken.empty());
    // The last entry is checked because the written sample may come before the one that reports
    // the loss of the writer.
    EXPECT_EQ(taken.back().info.instanceState, int32_t(PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE));
}

TEST_F(CoreListeners, ReliableReaderAndBestEffortWriterCountOneIncompatibility) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    own = makeReaderTable("reader", &recorder);
    // Installed before the writer is made, so the table is ready when the two endpoints are
    // compared.
    setReaderListener(reader, own, PRES_STATUS_REQUESTED_INCOMPATIBLE_QOS);
    PRESPsWriterProperty wp = writerProperty();
    // The reader asks for reliable by default and the writer now offers less, which is the one
    // difference meant to stop the match.
    wp.reliability.kind = PRES_BEST_EFFORT_RELIABILITY_QOS;
    PRESPsWriter *writer = pub->writer(publisher, pubTopic, wp);

    Call call;
    ASSERT_TRUE(recorder.waitFor("reader:incompatible", &call));
    EXPECT_EQ(call.count, 1);
    EXPECT_EQ(call.policyId, uint32_t(PRES_QOS_POLICY_ID_RELIABILITY));
    // The writer's side, read without reset twice.
    PRESOfferedIncompatibleQosStatus offered{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PRESPsWriter_getOfferedIncompatibleQosStatus(writer, &offered, 0, nullptr));
        EXPECT_EQ(offered.totalCount, 1);
        EXPECT_EQ(offered.totalCountChange, 1);
    }
    EXPECT_EQ(offered.lastPolicyId, PRES_QOS_POLICY_ID_RELIABILITY);
    // The policies array is indexed by slot constants, not by the policy id that lastPolicyId
    // holds.
    EXPECT_EQ(offered.policies[PRES_INCOMPATIBLE_QOS_SLOT_RELIABILITY].count, 1);
}

TEST_F(CoreListeners, MatchedStatusesCountChangesUntilReadWithReset) {
    PRESPsWriter *writer = pub->writer(publisher, pubTopic);
    writerTable = makeWriterTable("writer", &recorder);
    // The listener is installed before the reader exists, so the match is reported through it
    // instead of staying as a pending change.
    setWriterListener(writer, writerTable, PRES_STATUS_PUBLICATION_MATCHED);
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    Call call;
    ASSERT_TRUE(recorder.waitFor("writer:matched", &call));
    EXPECT_EQ(call.count, 1);
    EXPECT_EQ(call.change, 1);

    // Without a listener the change stays until a read with reset.
    PRESSubscriptionMatchStatus s{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(reader, &s, 0, nullptr));
        EXPECT_EQ(s.currentCount, 1);
        EXPECT_EQ(s.currentCountChange, 1);
    }
    // This read still returns the change of 1 and clears it afterwards; the next read shows the
    // total kept at 1 and the changes at 0.
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(reader, &s, 1, nullptr));
    EXPECT_EQ(s.totalCountChange, 1);
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(reader, &s, 1, nullptr));
    EXPECT_EQ(s.totalCount, 1);
    EXPECT_EQ(s.totalCountChange, 0);
    EXPECT_EQ(s.currentCountChange, 0);

    // A planted value is what the next read gives, and raises the bit.
    PRESSubscriptionMatchStatus planted{7, 2, 3, 4, 1, {}};
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESPsReader_setSubscriptionMatchStatus(reader, &reason, &planted, nullptr));
    EXPECT_NE(PRESPsReader_getStatusChange(reader, nullptr) & PRES_STATUS_SUBSCRIPTION_MATCHED, 0u);
    // One match could give neither a total of 7 nor a peak of 4, so these values can only have
    // come from the planted status.
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(reader, &s, 1, nullptr));
    EXPECT_EQ(s.totalCount, 7);
    EXPECT_EQ(s.currentCountPeak, 4);
}

TEST_F(CoreListeners, CallListenerRunsTheChosenTableOnTheCallingThread) {
    PRESPsWriter *writer = pub->writer(publisher, pubTopic);
    sub->reader(subscriber, subTopic);
    // Makes sure that the match is already pending before any table exists; otherwise the later
    // call could not be told from a normal notification.
    ASSERT_NE(PRESPsWriter_getStatusChange(writer, nullptr) & PRES_STATUS_PUBLICATION_MATCHED, 0u);
    writerTable = makeWriterTable("writer", &recorder);
    // Installed after the match: nothing is called until asked.
    setWriterListener(writer, writerTable, PRES_STATUS_PUBLICATION_MATCHED);
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESPsWriter_callListener(writer, &reason, PRES_STATUS_PUBLICATION_MATCHED, nullptr));
    Call call;
    ASSERT_TRUE(recorder.waitFor("writer:matched", &call));
    // callListener runs the callback directly, so the thread is the test's own, unlike in the data
    // available test.
    EXPECT_EQ(call.thread, std::this_thread::get_id());
    EXPECT_EQ(call.change, 1);
    // Delivering the status through the table uses up the change, just as a read with reset does.
    EXPECT_EQ(PRESPsWriter_getStatusChange(writer, nullptr) & PRES_STATUS_PUBLICATION_MATCHED, 0u);
}

}  // namespace

namespace {

// Follows one writer through lost, asserted and lost again, and checks at both ends that a silence
// counts once however long it lasts.
TEST_F(CoreListeners, AManualWriterSilentForALeaseLosesItsLivelinessUntilItAsserts) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    PRESPsWriterProperty wp = writerProperty();
    wp.liveliness.kind = 2;                                   // asserted by the writer itself
    wp.liveliness.leaseDuration = ZUVNtpTime{0, 429496730u};  // 100 ms
    PRESPsWriter *writer = pub->writer(publisher, pubTopic, wp);
    ASSERT_EQ(write(writer, 5, 50), ZUV_RESULT_OK);

    PRESLivelinessLostStatus lost{};
    for (int i = 0; i < 300 && lost.totalCount == 0; ++i) {
        std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(PRESPsWriter_getLivelinessLostStatus(writer, &lost, 0, nullptr));
    }
    // Exactly one loss, although the wait may have gone on for longer than a lease.
    EXPECT_EQ(lost.totalCount, 1);
    PRESLivelinessChangedStatus changed{};
    // Reset here so that the changes read after the assertion cover that step alone: alive 0 to 1
    // gives +1 and not alive 1 to 0 gives -1.
    ASSERT_TRUE(PRESPsReader_getLivelinessChangedStatus(reader, &changed, 1, nullptr));
    EXPECT_EQ(changed.aliveCount, 0);
    EXPECT_EQ(changed.notAliveCount, 1);

    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESPsWriter_assertLiveliness(writer, &reason, nullptr));
    ASSERT_TRUE(PRESPsReader_getLivelinessChangedStatus(reader, &changed, 1, nullptr));
    EXPECT_EQ(changed.aliveCount, 1);
    EXPECT_EQ(changed.notAliveCount, 0);
    EXPECT_EQ(changed.aliveCountChange, 1);
    EXPECT_EQ(changed.notAliveCountChange, -1);
    // Lost once per silence, not once per lease.
    for (int i = 0; i < 200 && lost.totalCount < 2; ++i) {
        std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(PRESPsWriter_getLivelinessLostStatus(writer, &lost, 0, nullptr));
    }
    // Three more leases of 100 ms go by in silence. If each lease counted, the total would rise
    // past 2.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(PRESPsWriter_getLivelinessLostStatus(writer, &lost, 0, nullptr));
    EXPECT_EQ(lost.totalCount, 2);
}

}  // namespace

// Asynchronous writers: samples written through a writer whose publish
// mode names a flow controller go out on the participant's publishing
// thread as the controller's bucket allows; acknowledgment waits cover
// what is still queued; writers and controllers go safely with samples
// queued.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "pres/flow_controller.h"
#include "ps_fixture.h"
#include "qolvcore/event.h"
#include "qolvcore/reda_worker.h"

namespace {

using namespace pstest;

// Both sides are created in this domain, since participants only communicate within the same one.
constexpr int32_t kAsyncDomain = 47;
// Long enough that no period ends by itself during a test; tokens then come only when a test
// triggers the controller.
constexpr ZUVNtpTime kHour{3600, 0};
// Turns a wait into a poll: it reports at once whether anything is still outstanding.
constexpr ZUVNtpTime kNoWait{0, 0};
// An upper limit for waits that should succeed, so a sample that is never sent shows as a timeout
// instead of a hang.
constexpr ZUVNtpTime kLong{30, 0};

// Takes the tokens added per period before the bucket's maximum, while the property lists the
// maximum first. Both must be passed in this order, and -1 means unlimited for either. An infinite
// period also sets the property's second member to 1.
PRESFlowControllerProperty bucket(int32_t added, int32_t max, ZUVNtpTime period = kHour) {
    // A token per sample; what a period does not use leaks away.
    return PRESFlowControllerProperty{
        PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF, ZUVNtpTime_isInfinite(&period) ? 1 : 0, -1, max, added, -1, period};
}

// Both ends are included, and a last below first gives an empty list: range(1, 0) is what a reader
// that received nothing is compared with.
std::vector<int32_t> range(int32_t first, int32_t last) {
    std::vector<int32_t> out;
    for (int32_t i = first; i <= last; ++i) out.push_back(i);
    return out;
}

// The participant's event thread, for controllers that tick by themselves.
class EventThread {
public:
    // The order matters: the worker and the exclusive area come from the factory, and the database
    // needs all of them and the timer. The listener is declared last, but members are initialized
    // before this body runs, so its address is ready to use.
    EventThread() {
        factory_ = REDAWorkerFactory_new("async-test", nullptr);
        worker_ = REDAWorkerFactory_createWorker(factory_, "main");
        area_ = REDAWorkerFactory_createExclusiveAreaEx(factory_, 50, "DP_DB_EA");
        timer_ = ZUVEventSmartTimer_new(nullptr);
        ZUVEventActiveDatabaseProperty property = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
        database = ZUVEventActiveDatabase_new(factory_, area_, timer_, &listener_, &property, nullptr, worker_);
        EXPECT_NE(database, nullptr);
    }
    // The database goes first, because it was given the timer, the area and the factory; the
    // factory goes last, after what was made from it.
    ~EventThread() {
        (void)ZUVEventActiveDatabase_delete(database, worker_);
        ZUVEventSmartTimer_delete(timer_);
        REDAWorkerFactory_destroyExclusiveArea(factory_, area_);
        REDAWorkerFactory_delete(factory_);
    }
    // A copy would delete the same handles a second time.
    EventThread(const EventThread &) = delete;
    EventThread &operator=(const EventThread &) = delete;

    // Owned by this object and lent to the participant, which must therefore be gone before this
    // object is.
    ZUVEventActiveDatabase *database = nullptr;

private:
    REDAWorkerFactory *factory_ = nullptr;
    REDAWorker *worker_ = nullptr;
    REDAExclusiveArea *area_ = nullptr;
    ZUVEventSmartTimer *timer_ = nullptr;
    ZUVEventActiveDatabaseListener listener_{};
};

class AsyncWriters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    // By default there is no event thread, so time does not pass for the controllers and each test
    // decides when a period ends.
    void SetUp() override { start(false); }
    void TearDown() override {
        sub.reset();
        pub.reset();
        events.reset();  // after the participant that ticks on it
    }

    // Publishing side with (or without) an event thread.
    void start(bool withEvents) {
        // A test may call this again after SetUp. The old sides go first, so the new participants
        // can take the same identifiers, and an earlier event thread is replaced only when no
        // participant uses it. Pointers to topics and groups taken before the call are no longer
        // valid, which is why they are all set again below.
        sub.reset();
        pub.reset();
        if (withEvents) events = std::make_unique<EventThread>();
        pub = std::make_unique<Side>(0x5101, kAsyncDomain, &finalized, 1, withEvents ? events->database : nullptr);
        sub = std::make_unique<Side>(0x5102, kAsyncDomain, &finalized);
        pubTopic = pub->topic("Async");
        subTopic = sub->topic("Async");
        publisher = pub->group(true);
        subscriber = sub->group(false);
    }

    // The controller belongs to the publishing participant. Tests need not destroy it, as it goes
    // with the participant at teardown.
    PRESFlowController *controller(const char *name, const PRESFlowControllerProperty &p) {
        int reason = ZUV_RESULT_OK;
        PRESFlowController *c = PRESParticipant_createFlowController(pub->participant, &reason, name, 0, &p, nullptr);
        EXPECT_NE(c, nullptr) << std::hex << reason;
        return c;
    }

    // Naming a controller in the publish mode is all that sets this writer apart from an ordinary
    // one: its samples are queued for the publishing thread instead of being sent within the write
    // call.
    PRESPsWriter *asyncWriter(PRESFlowController *c, int32_t historyKind = 1) {
        PRESPsWriterProperty p = writerProperty(historyKind);
        p.publishMode.flowController = c;
        return pub->writer(publisher, pubTopic, p);
    }

    // One period of the controller, and what it let out delivered.
    void period(PRESFlowController *c) {
        // Triggering only grants the tokens; the sending happens on the publishing thread. Waiting
        // for that thread to be idle lets a read right after this call see all that the period let
        // out.
        ASSERT_TRUE(PRESFlowController_triggerFlow(c, nullptr));
        zuv::pres::waitUntilPublisherIdle(pub->participant);
    }

    // Declared before the two sides, which hold its address, so it is destroyed after them.
    Finalized finalized;
    std::unique_ptr<EventThread> events;
    std::unique_ptr<Side> pub;
    std::unique_ptr<Side> sub;
    PRESTopic *pubTopic = nullptr;
    PRESTopic *subTopic = nullptr;
    PRESGroup *publisher = nullptr;
    PRESGroup *subscriber = nullptr;
};

TEST_F(AsyncWriters, TheBucketPacesDeliveryAndAcknowledgmentWaitsCoverQueuedSamples) {
    // Two samples a period; the participant has no event thread, so a
    // period passes only when the test runs one.
    PRESFlowController *c = controller("two a period", bucket(2, 2));
    PRESPsWriter *w = asyncWriter(c);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    ASSERT_TRUE(c && w && r);

    for (int32_t i = 1; i <= 5; ++i) ASSERT_EQ(write(w, i, i), ZUV_RESULT_OK) << "writes return once stored";
    // Without this wait an empty reader could simply mean that the publishing thread had not run
    // yet.
    zuv::pres::waitUntilPublisherIdle(pub->participant);
    EXPECT_TRUE(copyAccess(r, true).empty()) << "no tokens yet";
    EXPECT_EQ(PRESPsWriter_waitForAcknowledgments(w, &kNoWait, nullptr), ZUV_RESULT_TIMEOUT);
    EXPECT_EQ(PRESPsWriter_waitForAsynchPub(w, &kNoWait, nullptr), ZUV_RESULT_TIMEOUT);

    // Each period lets exactly its tokens' worth out, in write order.
    std::vector<int32_t> got;
    std::vector<size_t> perPeriod;
    // Five samples at two a period need three periods: 2, 2, and then 1 with a token to spare.
    for (int n = 0; n < 3; ++n) {
        period(c);
        const std::vector<int32_t> now = valuesOf(copyAccess(r, true));
        perPeriod.push_back(now.size());
        got.insert(got.end(), now.begin(), now.end());
    }
    EXPECT_EQ(perPeriod, (std::vector<size_t>{2, 2, 1}));
    EXPECT_EQ(got, range(1, 5));
    // The same poll timed out while samples were queued; now that all five are out it succeeds at
    // once.
    EXPECT_EQ(PRESPsWriter_waitForAcknowledgments(w, &kNoWait, nullptr), ZUV_RESULT_OK);
    auto *wg = PRESGroup_asWriterGroup(publisher);
    EXPECT_EQ(PRESPsWriterGroup_waitForAsynchPub(wg, &kNoWait, nullptr), ZUV_RESULT_OK);

    // A wait for what is queued ends when a period sends it.
    ASSERT_EQ(write(w, 6, 6), ZUV_RESULT_OK);
    // The period may run before or after the wait below starts, and the wait must succeed either
    // way.
    std::thread sender([&] { period(c); });
    EXPECT_EQ(PRESPsWriter_waitForAcknowledgments(w, &kLong, nullptr), ZUV_RESULT_OK);
    // Joined before reading, so the period is over and the controller is no longer in use by the
    // other thread.
    sender.join();
    EXPECT_EQ(valuesOf(copyAccess(r, true)), std::vector<int32_t>{6});
}

TEST_F(AsyncWriters, SuspendedSamplesGoToTheControllerOnResume) {
    PRESFlowController *c = controller("one a period", bucket(1, 1));
    PRESPsWriter *w = asyncWriter(c);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    auto *wg = PRESGroup_asWriterGroup(publisher);
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESPsWriterGroup_suspendPublications(wg, &reason, nullptr));
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    ASSERT_EQ(write(w, 2, 2), ZUV_RESULT_OK);
    // This period's token finds nothing queued at the controller, as both samples are held back by
    // the suspension. The token must not be saved, or sample 1 would go out on resume, before the
    // next period.
    period(c);
    EXPECT_TRUE(copyAccess(r, true).empty()) << "held by the suspension";
    ASSERT_TRUE(PRESPsWriterGroup_resumePublications(wg, &reason, nullptr));
    zuv::pres::waitUntilPublisherIdle(pub->participant);
    EXPECT_TRUE(copyAccess(r, true).empty()) << "queued, waiting for tokens";
    // One token a period, so the two samples held together still leave one at a time, in write
    // order.
    period(c);
    EXPECT_EQ(valuesOf(copyAccess(r, true)), std::vector<int32_t>{1});
    period(c);
    EXPECT_EQ(valuesOf(copyAccess(r, true)), std::vector<int32_t>{2});
}

TEST_F(AsyncWriters, AnOnDemandControllerSendsOnlyWhenTriggered) {
    // SetUp has already started both sides without an event thread, so this replaces them. With
    // time passing, an infinite period is the only thing that keeps the samples back.
    start(true);  // time passes for the participant's timers
    // Infinite period, unlimited tokens when triggered, none kept after.
    PRESFlowController *c = controller("on demand", bucket(-1, -1, ZUVNtpTime ZUV_NTP_TIME_INFINITE_INITIALIZER));
    PRESPsWriter *w = asyncWriter(c);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    ASSERT_TRUE(c && w && r);
    for (int32_t i = 1; i <= 3; ++i) ASSERT_EQ(write(w, i, i), ZUV_RESULT_OK);
    // The second member counts fractions of 1/2^32 second: 214748365 / 4294967296 is about 0.05.
    // This wait is expected to run out, so it is kept short.
    const ZUVNtpTime shortWhile{0, 214748365u};  // 50 ms
    EXPECT_EQ(PRESPsWriter_waitForAsynchPub(w, &shortWhile, nullptr), ZUV_RESULT_TIMEOUT);
    EXPECT_TRUE(copyAccess(r, true).empty()) << "nothing goes without a trigger";
    EXPECT_EQ(zuv::pres::tokensOf(c), 0);

    ASSERT_TRUE(PRESFlowController_triggerFlow(c, nullptr));
    ASSERT_EQ(PRESPsWriter_waitForAsynchPub(w, &kLong, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(valuesOf(copyAccess(r, true)), range(1, 3));
    // The wait above ends when the samples are out, while the thread may still be settling its
    // tokens. Only once it is idle is the token count final.
    zuv::pres::waitUntilPublisherIdle(pub->participant);
    EXPECT_EQ(zuv::pres::tokensOf(c), 0) << "what the trigger gave leaked once sent";

    // A second write shows that the unlimited tokens of the first trigger did not stay in the
    // bucket: this sample needs a trigger of its own.
    ASSERT_EQ(write(w, 4, 4), ZUV_RESULT_OK);
    EXPECT_EQ(PRESPsWriter_waitForAsynchPub(w, &shortWhile, nullptr), ZUV_RESULT_TIMEOUT);
    ASSERT_TRUE(PRESFlowController_triggerFlow(c, nullptr));
    ASSERT_EQ(PRESPsWriter_waitForAsynchPub(w, &kLong, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(valuesOf(copyAccess(r, true)), std::vector<int32_t>{4});
}

TEST_F(AsyncWriters, AControllerOnTheEventThreadDeliversEverythingInOrder) {
    // No one triggers the controller here, so it needs the event thread to end its periods.
    start(true);
    // One sample a millisecond.
    PRESFlowController *c = controller("ticking", bucket(1, 1, ZUVNtpTime{0, 4294967u}));
    PRESPsWriter *w = asyncWriter(c);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    ASSERT_TRUE(c && w && r);
    // The keys cycle through 1, 2, 3 and 0, ten samples to each instance, so the values only come
    // back as 1 to 40 if order holds across instances and not just within one.
    for (int32_t i = 1; i <= 40; ++i) ASSERT_EQ(write(w, i % 4, i), ZUV_RESULT_OK);
    // Forty periods of a millisecond take far less than the 30 seconds allowed.
    ASSERT_EQ(PRESPsWriter_waitForAsynchPub(w, &kLong, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(valuesOf(copyAccess(r, true)), range(1, 40));
}

TEST_F(AsyncWriters, DeletingAWriterDropsWhatItStillQueues) {
    PRESFlowController *c = controller("slow", bucket(1, 1));
    PRESPsWriter *w = asyncWriter(c);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    ASSERT_TRUE(c && w && r);
    // Only one token will be given, so sample 1 leaves and samples 2 to 4 are still queued when
    // the writer is deleted.
    for (int32_t i = 1; i <= 4; ++i) ASSERT_EQ(write(w, i, i), ZUV_RESULT_OK);
    period(c);
    EXPECT_EQ(valuesOf(copyAccess(r, true)), std::vector<int32_t>{1});

    // The controller stays while a writer uses it.
    int reason = ZUV_RESULT_OK;
    // Refusing here keeps the writer's pointer to the controller valid. The same call succeeds at
    // the end of the test, once the writer is gone.
    EXPECT_FALSE(PRESParticipant_destroyFlowController(pub->participant, &reason, c, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);

    ASSERT_TRUE(PRESParticipant_destroyLocalEndpoint(pub->participant, &reason, publisher, w, nullptr));
    // Two more periods offer tokens that would carry samples 2 and 3 if the deletion had left them
    // in the queue.
    period(c);
    period(c);
    const std::vector<Taken> after = copyAccess(r, true);
    EXPECT_TRUE(valuesOf(after).empty()) << "queued samples of a deleted writer are dropped";
    EXPECT_FALSE(after.empty()) << "its instances' disposals still arrive";
    // Each entry that did arrive must report a disposed instance, so a leftover data sample cannot
    // slip through as one of them.
    for (const Taken &t : after) EXPECT_EQ(t.info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    reason = ZUV_RESULT_OK;
    EXPECT_TRUE(PRESParticipant_destroyFlowController(pub->participant, &reason, c, nullptr));
}

TEST_F(AsyncWriters, WritersGoWhileThePublishingThreadDeliversTheirSamples) {
    // Unlimited tokens: the publishing thread is busy with the writer's
    // samples while it is deleted; each reader keeps an in-order prefix.
    PRESFlowController *c = controller("fast", bucket(-1, -1, ZUVNtpTime{0, 4294967u}));
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    // Repeated because the moment at which the deletion meets the delivery differs from run to
    // run.
    for (int round = 0; round < 5; ++round) {
        PRESPsWriter *w = asyncWriter(c);
        ASSERT_NE(w, nullptr);
        // Each sample has its own key, 1001 to 1300, while the values run from 1 to 300 and show
        // the order.
        for (int32_t i = 1; i <= 300; ++i) ASSERT_EQ(write(w, 1000 + i, i), ZUV_RESULT_OK);
        int reason = ZUV_RESULT_OK;
        // Called without waiting for the queue, so the deletion overlaps with the thread's work on
        // this writer's samples.
        ASSERT_TRUE(PRESParticipant_destroyLocalEndpoint(pub->participant, &reason, publisher, w, nullptr));
        // Taking all the samples empties the reader for the next round, whose values start from 1
        // again.
        const std::vector<int32_t> got = valuesOf(copyAccess(r, true));
        // Any number from 0 to 300 may have arrived, so the length is not fixed. What arrived must
        // be 1, 2, 3 and so on without a gap: 120 samples have to be exactly 1 to 120.
        EXPECT_EQ(got, range(1, int32_t(got.size()))) << "round " << round;
    }
    // The writer of another participant's controller is refused; the
    // participant's own go with it (fixture teardown).
    int reason = ZUV_RESULT_OK;
    PRESPsWriterProperty p = writerProperty();
    p.publishMode.flowController = c;
    // The group belongs to the subscribing participant while the controller belongs to the
    // publishing one, so the controller is the only thing out of place in the call below.
    PRESGroup *otherGroup = sub->group(true);
    EXPECT_EQ(PRESParticipant_createLocalEndpoint(sub->participant, &reason, nullptr, otherGroup, subTopic, 0x02, &p,
                                                  nullptr, 0, 0, nullptr),
              nullptr);
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    // The same controller still accepts a writer of its own participant, so the refusal was about
    // ownership. This writer is left in place for teardown to remove together with the controller.
    EXPECT_NE(asyncWriter(c), nullptr);
}

}  // namespace

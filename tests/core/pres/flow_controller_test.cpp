// The core's flow controllers: the participant's table, the token bucket,
// the queues it paces and its ticks on the event thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "pres/flow_controller.h"
#include "pres/serialized_sample.h"
#include "qolvcore/event.h"
#include "qolvcore/ntp_time.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/reda_worker.h"

namespace {

using namespace zuv::pres;

// Far longer than any test, so a bucket with this period moves on only when triggerFlow runs it.
// It also serves as a long latency budget.
constexpr ZUVNtpTime kHour{3600, 0};
constexpr ZUVNtpTime kForever ZUV_NTP_TIME_INFINITE_INITIALIZER;

// Builds a property with the arguments in another order than the struct: added comes before max
// here. -1 lifts a limit: as added and max the bucket is unlimited, as leaked nothing is kept from
// one period to the next, as bytesPerToken a sample or piece costs one token whatever its size.
// The infinite flag is derived from the period, as a controller refuses a property where the two
// disagree.
PRESFlowControllerProperty bucket(int32_t added, int32_t max, int32_t leaked = 0, int32_t bytesPerToken = -1,
                                  ZUVNtpTime period = kHour, int32_t policy = PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF) {
    return PRESFlowControllerProperty{policy, ZUVNtpTime_isInfinite(&period) ? 1 : 0, bytesPerToken, max, added, leaked,
                                      period};
}

// What the finalizer saw.
struct Finalized {
    std::vector<void *> userObjects;
    static void record(void *data, void *userObject) {
        static_cast<Finalized *>(data)->userObjects.push_back(userObject);
    }
};

class Participant {
public:
    // Without a database the tests run each period by hand; with one, ticks come from its event
    // thread. A user object size of 0 gives the controllers no user object.
    explicit Participant(uint32_t host, ZUVEventActiveDatabase *database = nullptr, int32_t userObjectSize = 0,
                         int32_t alignment = 0) {
        PRESParticipantProperty property{};
        property.flowControllerUserObjectSize = userObjectSize;
        property.flowControllerUserObjectAlignment = alignment;
        PRESListenerPair finalize[3]{};
        finalize[2].callback = reinterpret_cast<void *>(&Finalized::record);
        finalize[2].data = &finalized;
        const PRESGuid prefix{host, 0xF, 0xC, 0};
        int reason = ZUV_RESULT_OK;
        p = PRESParticipant_new(&reason, &prefix, 0, nullptr, nullptr, database, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, finalize, &property, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
        EXPECT_NE(p, nullptr);
    }
    // Runs while finalized still exists: members are destroyed after this body, and deleting the
    // participant calls the finalizer for controllers left over.
    ~Participant() { remove(); }
    Participant(const Participant &) = delete;
    Participant &operator=(const Participant &) = delete;
    // May be called before the destructor: p is cleared, so the second call does nothing.
    void remove() {
        int reason = ZUV_RESULT_OK;
        if (p != nullptr) (void)PRESParticipant_delete(p, &reason, nullptr);
        p = nullptr;
    }
    PRESFlowController *create(const char *name, const PRESFlowControllerProperty &property, int vendor = 0,
                               int *reasonOut = nullptr) {
        int reason = ZUV_RESULT_OK;
        PRESFlowController *c = PRESParticipant_createFlowController(p, &reason, name, vendor, &property, nullptr);
        if (reasonOut != nullptr) *reasonOut = reason;
        return c;
    }
    int destroy(PRESFlowController *c) {
        int reason = ZUV_RESULT_OK;
        return PRESParticipant_destroyFlowController(p, &reason, c, nullptr) ? ZUV_RESULT_OK : reason;
    }
    // The table stays locked from before the iterator is taken until after it is returned, so the
    // list cannot change while it is read.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        int reason = ZUV_RESULT_OK;
        EXPECT_TRUE(PRESParticipant_lockAllFlowControllers(p, &reason, nullptr));
        PRESFlowControllerIterator it{};
        EXPECT_TRUE(PRESParticipant_getFlowControllerIterator(p, &reason, &it, nullptr));
        while (PRESFlowController *c = PRESParticipant_getNextFlowController(p, &it)) {
            out.emplace_back(PRESFlowController_getName(c, nullptr));
        }
        PRESParticipant_returnFlowControllerIterator(p, &it);
        EXPECT_TRUE(PRESParticipant_unlockAllFlowControllers(p, &reason, nullptr));
        return out;
    }

    Finalized finalized;
    PRESParticipant *p = nullptr;
};

TEST(FlowControllerTable, NamesAreUniqueAndKeptInCreationOrder) {
    Participant part(0x6001);
    PRESFlowController *a = part.create("a", bucket(-1, -1), 1);
    PRESFlowController *b = part.create("b", bucket(2, 4));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int reason = ZUV_RESULT_OK;
    EXPECT_EQ(part.create("a", bucket(1, 1), 0, &reason), nullptr);
    EXPECT_EQ(reason, ZUV_RESULT_NAME_NOT_UNIQUE);
    EXPECT_EQ(PRESParticipant_lookupFlowController(part.p, "b", nullptr), b);
    EXPECT_EQ(PRESParticipant_lookupFlowController(part.p, "c", nullptr), nullptr);
    EXPECT_EQ(PRESParticipant_lookupFlowController(part.p, "", nullptr), nullptr);
    EXPECT_EQ(PRESParticipant_lookupFlowController(part.p, nullptr, nullptr), nullptr);
    EXPECT_EQ(PRESFlowController_getParticipant(b), part.p);
    EXPECT_EQ(PRESFlowController_isVendorSpecific(a), 1);
    EXPECT_EQ(PRESFlowController_isVendorSpecific(b), 0);
    ASSERT_NE(part.create("c", bucket(1, 1)), nullptr);
    EXPECT_EQ(part.names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(PRESParticipant_getFlowControllerCount(part.p), 3);

    // Only the application's controllers go with destroyCustom.
    ASSERT_TRUE(PRESParticipant_destroyCustomFlowControllers(part.p, &reason, nullptr));
    // "a" stays because it was created with vendor 1; b and c were created with 0. The pointer b
    // is dead from here on.
    EXPECT_EQ(part.names(), (std::vector<std::string>{"a"}));
    Participant other(0x6002);
    // A controller is looked for in the participant asked, so a foreign one is not found and is
    // still there for the next line to destroy.
    EXPECT_EQ(other.destroy(a), ZUV_RESULT_NOT_FOUND) << "a controller of another participant";
    EXPECT_EQ(part.destroy(a), ZUV_RESULT_OK);
    EXPECT_EQ(PRESParticipant_getFlowControllerCount(part.p), 0);
}

TEST(FlowControllerTable, InvalidPropertiesAreRefused) {
    Participant part(0x6011);
    struct Case {
        const char *what;
        PRESFlowControllerProperty property;
    };
    // These two cannot come straight from bucket, which always sets the flag to match the period;
    // each is valid but for the flag.
    PRESFlowControllerProperty flagWithoutInfinity = bucket(1, 1);
    flagWithoutInfinity.isPeriodInfinite = 1;
    PRESFlowControllerProperty infinityWithoutFlag = bucket(1, 1, 0, -1, kForever);
    infinityWithoutFlag.isPeriodInfinite = 0;
    const Case cases[] = {
        {"a policy outside 0 to 2", bucket(1, 1, 0, -1, kHour, 3)},
        {"a zero period", bucket(1, 1, 0, -1, ZUVNtpTime{0, 0})},
        {"a negative period", bucket(1, 1, 0, -1, ZUVNtpTime{-1, 0})},
        {"the infinite flag without an infinite period", flagWithoutInfinity},
        {"an infinite period without the flag", infinityWithoutFlag},
    };
    for (const Case &c : cases) {
        int reason = ZUV_RESULT_OK;
        EXPECT_EQ(part.create("x", c.property, 0, &reason), nullptr) << c.what;
        EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER) << c.what;
    }
    int reason = ZUV_RESULT_OK;
    EXPECT_EQ(part.create("", bucket(1, 1), 0, &reason), nullptr);
    EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER);
    EXPECT_EQ(PRESParticipant_getFlowControllerCount(part.p), 0);

    // Period and policy are fixed at creation; the bucket's numbers are not. finite differs from
    // the current property only in its period, rr only in its policy, so each refusal has one
    // cause. The third change keeps both and is accepted, and reading it back gives the new
    // numbers.
    PRESFlowController *c = part.create("x", bucket(1, 1, 0, -1, kForever));
    ASSERT_NE(c, nullptr);
    PRESFlowControllerProperty finite = bucket(1, 1);
    EXPECT_FALSE(PRESFlowController_setProperty(c, &finite, nullptr)) << "infinite stays infinite";
    PRESFlowControllerProperty rr = bucket(1, 1, 0, -1, kForever, PRES_FLOW_CONTROLLER_SCHED_POLICY_RR);
    EXPECT_FALSE(PRESFlowController_setProperty(c, &rr, nullptr)) << "the policy stays";
    PRESFlowControllerProperty more = bucket(5, 9, 2, 64, kForever);
    ASSERT_TRUE(PRESFlowController_setProperty(c, &more, nullptr));
    PRESFlowControllerProperty read{};
    ASSERT_TRUE(PRESFlowController_getProperty(c, &read, nullptr));
    EXPECT_EQ(read.maxTokens, 9);
    EXPECT_EQ(read.tokensAddedPerPeriod, 5);
    EXPECT_EQ(read.tokensLeakedPerPeriod, 2);
    EXPECT_EQ(read.bytesPerToken, 64);
}

TEST(FlowControllerTable, UserObjectsAreAlignedAndFinalizedBeforeTheyAreFreed) {
    void *first = nullptr;
    void *second = nullptr;
    {
        // Each controller gets 100 octets on a 64-octet boundary, so the last usable octet is
        // index 99.
        Participant part(0x6021, nullptr, 100, 64);
        PRESFlowController *a = part.create("a", bucket(1, 1));
        PRESFlowController *b = part.create("b", bucket(1, 1));
        ASSERT_NE(a, nullptr);
        first = PRESFlowController_getUserObject(a);
        second = PRESFlowController_getUserObject(b);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u);
        static_cast<char *>(first)[99] = 1;  // the whole area is usable (sanitizer build)
        EXPECT_EQ(part.destroy(a), ZUV_RESULT_OK);
        EXPECT_EQ(part.finalized.userObjects, std::vector<void *>{first});
        // The participant's deletion finalizes what is left.
        part.remove();
        EXPECT_EQ(part.finalized.userObjects, (std::vector<void *>{first, second}));
    }

    Participant none(0x6022);
    PRESFlowController *c = none.create("a", bucket(1, 1));
    EXPECT_EQ(PRESFlowController_getUserObject(c), nullptr);
}

// ---- The bucket and its queues ----------------------------------------------------

// A target that records what it was given.
struct Sink {
    std::mutex mutex;
    std::vector<int32_t> delivered;  // each sample's priority field, used as its label
    static int deliver(void *context, SerializedSample *sample) {
        auto *self = static_cast<Sink *>(context);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->delivered.push_back(sample->priority);
        return ZUV_RESULT_OK;
    }
    std::vector<int32_t> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return delivered;
    }
    // The target keeps a plain pointer to this sink, so the sink must outlive each queue attached
    // with it.
    FlowTarget target() { return FlowTarget{&Sink::deliver, this}; }
};

class Samples {
public:
    Samples() : pool_(new SamplePool()) {}
    ~Samples() { pool_->close(); }
    Samples(const Samples &) = delete;
    Samples &operator=(const Samples &) = delete;
    // Queues a sample of size octets labelled label (its priority).
    void put(FlowQueue *queue, int32_t label, uint32_t size = 8) {
        // Size and label are set before enqueue, as the publisher may take the sample at once.
        // release() gives up only this function's hold; the queued sample may be sent much later,
        // so the queue needs a hold of its own.
        SerializedSample *s = pool_->get(size);
        ASSERT_NE(s, nullptr);
        s->size = size;
        s->priority = label;
        EXPECT_TRUE(enqueue(queue, s));
        s->release();
    }

private:
    SamplePool *pool_;
};

// Runs one period and waits for the publisher to send what it allowed.
void period(Participant &part, PRESFlowController *c) {
    // triggerFlow alone is not enough: the publisher sends on its own, so the sink is read only
    // after it has gone idle. A failed ASSERT leaves this helper, not the calling test.
    ASSERT_TRUE(PRESFlowController_triggerFlow(c, nullptr));
    waitUntilPublisherIdle(part.p);
}

// In each period the tokens are added, capped at the maximum, spent on queued samples, and the
// leak is taken from what is left. With 2 added, a maximum of 3 and a leak of 1, creation leaves 2
// - 1 = 1.
TEST(FlowControllerBucket, TokensAreAddedUpToTheMaximumAndUnusedOnesLeak) {
    Participant part(0x6031);
    PRESFlowController *c = part.create("fc", bucket(2, 3, 1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(tokensOf(c), 1) << "the first period's tokens less the leak";
    Sink sink;
    Samples samples;
    FlowQueue *q = attachQueue(c, sink.target(), 0, kForever);
    ASSERT_NE(q, nullptr);
    // Sample 1 spends the token at hand; the other six wait for periods, two in each: 2 and 3, 4
    // and 5, 6 and 7. Nothing is left to leak, so the bucket is empty after each.
    for (int i = 1; i <= 7; ++i) samples.put(q, i);
    waitUntilPublisherIdle(part.p);
    EXPECT_EQ(sink.taken(), (std::vector<int32_t>{1})) << "one token was held";
    period(part, c);  // 0 + 2 tokens
    EXPECT_EQ(sink.taken().size(), 3u);
    EXPECT_EQ(queuedCount(q), 4u);
    period(part, c);
    period(part, c);
    EXPECT_EQ(sink.taken(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tokensOf(c), 0);
    // With an empty queue the tokens stay: 0 + 2 - 1 = 1, then 1 + 2 = 3, within the maximum, less
    // 1 gives 2.
    period(part, c);
    period(part, c);
    EXPECT_EQ(tokensOf(c), 2) << "2 added, capped at 3, 1 leaked each period: 1 then 2";

    // A controller in use is not destroyed; once its writers go, it is.
    EXPECT_EQ(part.destroy(c), ZUV_RESULT_PRECONDITION_NOT_MET);
    EXPECT_EQ(PRESParticipant_lookupFlowController(part.p, "fc", nullptr), c);
    detachQueue(q);
    EXPECT_EQ(part.destroy(c), ZUV_RESULT_OK);
    EXPECT_EQ(PRESParticipant_lookupFlowController(part.p, "fc", nullptr), nullptr);
}

// A sample costs its size divided by 100, rounded up: 250 octets cost 3, 50 cost 1, and 900 would
// cost 9 with at most 3 in the bucket. The leak of -1 empties the bucket after each period, so
// saving up never helps the big one.
TEST(FlowControllerBucket, BytesPerTokenPriceSamplesBySize) {
    Participant part(0x6041);
    // 100 octets a token, 3 tokens a period, nothing kept.
    PRESFlowController *c = part.create("fc", bucket(3, 3, -1, 100));
    Sink sink;
    Samples samples;
    FlowQueue *q = attachQueue(c, sink.target(), 0, kForever);
    samples.put(q, 1, 250);  // 3 tokens
    samples.put(q, 2, 50);   // 1 token
    samples.put(q, 3, 900);  // more than the bucket holds: goes alone on a full bucket
    samples.put(q, 4, 100);
    waitUntilPublisherIdle(part.p);
    EXPECT_TRUE(sink.taken().empty()) << "all tokens leaked at creation";
    period(part, c);
    EXPECT_EQ(sink.taken(), (std::vector<int32_t>{1}));
    // Sample 2 takes one of three tokens. The two left do not make a full bucket, so sample 3 has
    // to wait, and sample 4, though it costs only one, does not overtake it.
    period(part, c);
    EXPECT_EQ(sink.taken(), (std::vector<int32_t>{1, 2})) << "the rest leaks: the big one needs a full bucket";
    period(part, c);
    EXPECT_EQ(sink.taken(), (std::vector<int32_t>{1, 2, 3}));
    period(part, c);
    EXPECT_EQ(sink.taken(), (std::vector<int32_t>{1, 2, 3, 4}));
    detachQueue(q);
}

// A target that sends samples of more than 1000 octets in pieces of 1000
// (as the wire sends fragments), recording label, first piece and count.
struct PieceSink {
    std::mutex mutex;
    // Each entry is the label, the first piece counted from 1, and the number of pieces.
    std::vector<std::array<uint32_t, 3>> spans;
    void record(const SerializedSample *s, uint32_t first, uint32_t count) {
        std::lock_guard<std::mutex> lock(mutex);
        spans.push_back({uint32_t(s->priority), first, count});
    }
    // Tells the controller how a sample splits: the count is returned, the piece size goes to
    // octets. 4500 octets give (4500 + 999) / 1000 = 5 pieces; a sample of exactly 1000 goes
    // whole, with octets 0 and count 1.
    static uint32_t pieces(void *, const SerializedSample *s, uint32_t *octets) {
        *octets = s->size > 1000 ? 1000 : 0;
        return s->size > 1000 ? (s->size + 999) / 1000 : 1;
    }
    static int deliver(void *context, SerializedSample *s) {
        static_cast<PieceSink *>(context)->record(s, 1, 1);
        return ZUV_RESULT_OK;
    }
    static int deliverPieces(void *context, SerializedSample *s, uint32_t first, uint32_t count, uint32_t) {
        static_cast<PieceSink *>(context)->record(s, first, count);
        return ZUV_RESULT_OK;
    }
    std::vector<std::array<uint32_t, 3>> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return spans;
    }
    // Unlike the target of Sink, it fills in the two functions for pieces, which is what makes the
    // controller send piece by piece.
    FlowTarget target() { return FlowTarget{&deliver, this, &pieces, &deliverPieces}; }
};

TEST(FlowControllerBucket, ASampleInPiecesIsPaidAndSentPieceByPiece) {
    using Spans = std::vector<std::array<uint32_t, 3>>;
    struct Case {
        const char *what;
        int32_t tokensPerPeriod;
        int32_t bytesPerToken;
        std::vector<Spans> perPeriod;  // what each period sends
    } cases[] = {
        // Five pieces of a 4500-octet sample (label 1), then a small one (2).
        {"a token a piece", 2, -1, {{{1, 1, 2}}, {{1, 3, 2}}, {{1, 5, 1}, {2, 1, 1}}}},
        // 400 octets a token: a full piece costs 3 tokens, the last (500) 2.
        {"tokens by the piece's octets", 10, 400, {{{1, 1, 3}}, {{1, 4, 2}, {2, 1, 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Participant part(0x6045);
        // Maximum and added are equal and all leftovers leak, so each period starts with the same
        // number of tokens. At 10 tokens and 400 octets a token, three full pieces cost 9 and the
        // one left cannot pay for a fourth. Next period pieces 4 and 5 cost 3 + 2 and the small
        // sample 1, 6 in all.
        PRESFlowController *fc = part.create("fc", bucket(c.tokensPerPeriod, c.tokensPerPeriod, -1, c.bytesPerToken));
        PieceSink sink;
        Samples samples;
        FlowQueue *q = attachQueue(fc, sink.target(), 0, kForever);
        samples.put(q, 1, 4500);
        samples.put(q, 2, 8);
        Spans expected;
        for (size_t i = 0; i < c.perPeriod.size(); ++i) {
            EXPECT_EQ(queuedCount(q), 2u) << "a sample partly sent stays queued";
            period(part, fc);
            expected.insert(expected.end(), c.perPeriod[i].begin(), c.perPeriod[i].end());
            EXPECT_EQ(sink.taken(), expected) << "period " << i + 1;
        }
        EXPECT_EQ(waitUntilSent(q, ZUVNtpTime{0, 0}), ZUV_RESULT_OK);
        detachQueue(q);
        EXPECT_EQ(part.destroy(fc), ZUV_RESULT_OK);
    }
}

TEST(FlowControllerBucket, UnlimitedControllersSendAtOnce) {
    Participant part(0x6051);
    PRESFlowController *c = part.create("fc", bucket(-1, -1, 0, -1, kForever));
    Sink sink;
    Samples samples;
    FlowQueue *q = attachQueue(c, sink.target(), 0, kForever);
    for (int i = 1; i <= 5; ++i) samples.put(q, i);
    ASSERT_EQ(waitUntilSent(q, ZUVNtpTime{5, 0}), ZUV_RESULT_OK);
    EXPECT_EQ(sink.taken().size(), 5u);
    detachQueue(q);
}

TEST(FlowControllerBucket, SchedulingPolicyChoosesTheNextQueue) {
    struct Case {
        int32_t policy;
        std::vector<int32_t> expected;  // labels, in sending order
    };
    // Queue A (priority 1) holds 11, 12, 13; queue B (priority 5) holds
    // 21, 22; queue C (each sample's own priority) holds 3, 9.  A and C
    // have no latency budget, B an hour: B's deadlines are last.
    const Case cases[] = {
        {PRES_FLOW_CONTROLLER_SCHED_POLICY_RR, {11, 21, 3, 12, 22, 9, 13}},
        {PRES_FLOW_CONTROLLER_SCHED_POLICY_HPF, {21, 22, 3, 9, 11, 12, 13}},
        {PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF, {11, 12, 13, 3, 9, 21, 22}},
    };
    uint32_t host = 0x6061;
    for (const Case &k : cases) {
        Participant part(host++);
        // Tokens are unlimited but leak away at creation, so all seven samples are queued before
        // the first choice is made; one period then sends them all.
        PRESFlowController *c = part.create("fc", bucket(-1, -1, -1, -1, kHour, k.policy));
        Sink sink;
        Samples samples;
        FlowQueue *a = attachQueue(c, sink.target(), 1, ZUVNtpTime{0, 0});
        FlowQueue *b = attachQueue(c, sink.target(), 5, kHour);
        // This is queue C of the comment above, as c is the controller here. The priority -1 makes
        // each sample's own priority count. Under HPF, 9 does not go before B's 5: it stands
        // behind 3 in its queue, and only the head competes.
        FlowQueue *d = attachQueue(c, sink.target(), -1, ZUVNtpTime{0, 0});
        // The order of filling matters for EDF: with no latency budget a sample is due when it is
        // queued, so A, filled first, goes before C.
        for (int32_t label : {11, 12, 13}) samples.put(a, label);
        for (int32_t label : {21, 22}) samples.put(b, label);
        for (int32_t label : {3, 9}) samples.put(d, label);
        waitUntilPublisherIdle(part.p);
        EXPECT_TRUE(sink.taken().empty()) << "every token leaked";
        // RR takes one sample from each queue in turn and passes over empty ones: 11, 21, 3, 12,
        // 22, 9, then 13 from A alone.
        period(part, c);
        EXPECT_EQ(sink.taken(), k.expected) << "policy " << k.policy;
        for (FlowQueue *q : {a, b, d}) detachQueue(q);
    }
}

// ---- Ticks on the participant's event thread -------------------------------------

class EventThread {
public:
    EventThread() {
        factory_ = REDAWorkerFactory_new("fc-test", nullptr);
        worker_ = REDAWorkerFactory_createWorker(factory_, "main");
        area_ = REDAWorkerFactory_createExclusiveAreaEx(factory_, 50, "DP_DB_EA");
        timer_ = ZUVEventSmartTimer_new(nullptr);
        ZUVEventActiveDatabaseProperty property = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;
        database = ZUVEventActiveDatabase_new(factory_, area_, timer_, &listener_, &property, nullptr, worker_);
        EXPECT_NE(database, nullptr);
    }
    // The database goes first, as it was built on the timer, the area and the worker; the factory
    // that made the last two goes last.
    ~EventThread() {
        (void)ZUVEventActiveDatabase_delete(database, worker_);
        ZUVEventSmartTimer_delete(timer_);
        REDAWorkerFactory_destroyExclusiveArea(factory_, area_);
        REDAWorkerFactory_delete(factory_);
    }
    EventThread(const EventThread &) = delete;
    EventThread &operator=(const EventThread &) = delete;
    int pending() { return ZUVEventSmartTimer_getPendingEventCount(timer_); }

    ZUVEventActiveDatabase *database = nullptr;

private:
    REDAWorkerFactory *factory_ = nullptr;
    REDAWorker *worker_ = nullptr;
    REDAExclusiveArea *area_ = nullptr;
    ZUVEventSmartTimer *timer_ = nullptr;
    ZUVEventActiveDatabaseListener listener_{};
};

TEST(FlowControllerTicks, PeriodsRunOnTheEventThreadUntilTheControllerGoes) {
    EventThread events;
    const int before = events.pending();
    {
        Participant part(0x6071, events.database);
        // One sample a millisecond.
        PRESFlowController *c = part.create("fc", bucket(1, 1, -1, -1, ZUVNtpTime{0, 4294967}));
        PRESFlowController *onDemand = part.create("on demand", bucket(1, 1, -1, -1, kForever));
        ASSERT_NE(c, nullptr);
        ASSERT_NE(onDemand, nullptr);
        EXPECT_EQ(events.pending(), before + 1) << "an infinite period has no ticks";
        Sink sink;
        Samples samples;
        FlowQueue *q = attachQueue(c, sink.target(), 0, kForever);
        // A frac of 4294967 out of 2^32 is 1 ms, so at one token a tick these take about 20 ms;
        // the 10 s below only keep a failure from hanging.
        for (int i = 1; i <= 20; ++i) samples.put(q, i);
        ASSERT_EQ(waitUntilSent(q, ZUVNtpTime{10, 0}), ZUV_RESULT_OK);
        std::vector<int32_t> expected;
        for (int i = 1; i <= 20; ++i) expected.push_back(i);
        EXPECT_EQ(sink.taken(), expected);

        // A new period restarts the ticks; a controller left to the
        // participant's deletion stops them.
        PRESFlowControllerProperty slower = bucket(1, 1, -1, -1, ZUVNtpTime{0, 8589934});
        ASSERT_TRUE(PRESFlowController_setProperty(c, &slower, nullptr));
        // Still one event: the new period replaces the old tick and does not add to it.
        EXPECT_EQ(events.pending(), before + 1);
        for (int i = 1; i <= 3; ++i) samples.put(q, i);
        ASSERT_EQ(waitUntilSent(q, ZUVNtpTime{10, 0}), ZUV_RESULT_OK);
        detachQueue(q);
    }
    // The participant's deletion took the remaining tick with it, so the count is back at the
    // start.
    EXPECT_EQ(events.pending(), before);
}

}  // namespace

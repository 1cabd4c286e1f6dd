// The reader cache's state machine: history, instance states and
// generations, limits, ordering, ownership, filters, purges, reads by
// state and instance, loans.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_fixture.h"
#include "qolvcore/pres_status.h"

namespace {

using namespace enginetest;

// Drives a ReaderCache directly, with no writer or reader endpoints around it. A test builds a
// cache from a small configuration, stores made samples under a writer's identity, strength and
// arrival time, then reads or takes them and compares values, sample infos and status counters.
// Times are passed in as arguments, so expiry, separation and purge delays are tested without
// waiting. An access changes the cache (reading marks samples, taking removes them), so the steps
// within a test depend on their order. Tests that open a loan themselves must end it with finish.
class ReaderCacheTest : public ::testing::Test {
protected:
    // Gives up the test's own reference once the cache has seen the sample, so whatever lives on
    // is held by the cache. The caller must not touch s afterwards; changes such as an expiry or a
    // cut size go in before this call.
    StoreResult store(ReaderCache &cache, SerializedSample *s, const WriterInfo &w = WriterInfo{kWriterA, 0},
                      ZUVNtpTime at = now()) {
        StoreResult r = cache.store(s, w, at);
        s->release();
        return r;
    }
    // Makes and stores a sample in one step. The writer goes both into the sample and into the
    // WriterInfo, so the two agree; the strength travels in the WriterInfo alone and matters to
    // the exclusive ownership cases.
    StoreResult put(ReaderCache &cache, int32_t id, int32_t value, SampleKind kind = kSampleData,
                    const PRESGuid &writer = kWriterA, int32_t strength = 0, ZUVNtpTime at = now()) {
        return store(cache, maker.make(id, value, kind, writer), WriterInfo{writer, strength}, at);
    }

    KeyedType type;
    // Built from type, so it has to be declared after it: members are initialized in declaration
    // order.
    SampleMaker maker{type};
};

// Sets the depth alone and relies on the configuration's default history kind being the one that
// replaces old samples.
ReaderCacheConfig keepLast(int depth) {
    ReaderCacheConfig c;
    c.historyDepth = depth;
    return c;
}

ReaderCacheConfig keepAll() {
    ReaderCacheConfig c;
    c.historyKind = kKeepAll;
    return c;
}

// Five writes to instance 7 at depth 2 leave 4 and 5; with the one sample of instance 8 the cache
// holds three, which shows that the depth applies per instance and not to the whole cache.
TEST_F(ReaderCacheTest, KeepLastDepthTwoHoldsTheLastTwoInOrder) {
    ReaderCache cache(keepLast(2), type.support());
    for (int v = 1; v <= 5; ++v) put(cache, 7, v);
    put(cache, 8, 100);
    EXPECT_EQ(cache.sampleCount(), 3);

    ReadRequest one;
    one.take = true;
    // The request keeps a pointer to this handle, so it has to outlive the access.
    const PRESInstanceHandle key = handleOf(type.keyOf(7), 1);
    one.scope = PRES_READ_SCOPE_INSTANCE;
    one.instance = &key;
    const auto got = access(cache, one);
    ASSERT_EQ(valuesOf(got), (std::vector<int32_t>{4, 5}));
    // The rank counts the samples of the same instance that follow in the returned collection: one
    // after value 4, none after value 5.
    EXPECT_EQ(got[0].info.sampleRank, 1);
    EXPECT_EQ(got[1].info.sampleRank, 0);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_ALIVE_INSTANCE_STATE));
    EXPECT_EQ(got[0].info.viewState, int32_t(PRES_NEW_VIEW_STATE));
    EXPECT_LT(zuv::pres::fromSequenceNumber(got[0].info.publicationSequenceNumber),
              zuv::pres::fromSequenceNumber(got[1].info.publicationSequenceNumber));
    // Handles are compared by their 16 octets: the instance handle carries the key hash, the
    // publication handle the writer's GUID in octet form.
    EXPECT_EQ(std::memcmp(got[0].info.instanceHandle.keyHash, key.keyHash, 16), 0);
    EXPECT_EQ(got[0].info.instanceHandle.isValid, 1u);
    EXPECT_EQ(std::memcmp(got[0].info.publicationHandle.keyHash, octetGuid(kWriterA).value, 16), 0);
    // Taking by instance left the other instance untouched.
    EXPECT_EQ(valuesOf(takeAll(cache)), (std::vector<int32_t>{100}));
}

// The instance is emptied before each step, so that what a take returns comes from that step
// alone.
TEST_F(ReaderCacheTest, DisposeIsInformationOnlyAndAWriteRevivesTheInstance) {
    ReaderCache cache(keepAll(), type.support());
    put(cache, 1, 10);
    takeAll(cache);
    put(cache, 1, 0, kSampleDispose);
    auto got = takeAll(cache);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].info.validData);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    EXPECT_EQ(got[0].value.value, -1);  // the caller's sample is left alone

    // Disposing again changes nothing.
    put(cache, 1, 0, kSampleDispose);
    // The instance is already disposed, so the repeat leaves no second information sample to take.
    EXPECT_TRUE(takeAll(cache).empty());

    put(cache, 1, 11);
    got = takeAll(cache);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].info.validData);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_ALIVE_INSTANCE_STATE));
    // The instance was accessed before, yet its view is new again: the write after the dispose
    // began a new generation, which the disposed count of 1 records.
    EXPECT_EQ(got[0].info.viewState, int32_t(PRES_NEW_VIEW_STATE));
    EXPECT_EQ(got[0].info.disposedGenerationCount, 1);
    EXPECT_EQ(got[0].info.noWritersGenerationCount, 0);
}

// Writers A and B share instance 1 and A alone writes instance 2, so the two ways of losing a
// writer can be told apart by which instance reports it.
TEST_F(ReaderCacheTest, InstancesLoseTheirLastWriterByUnregisterOrRemoval) {
    ReaderCache cache(keepAll(), type.support());
    put(cache, 1, 1, kSampleData, kWriterA);
    put(cache, 1, 2, kSampleData, kWriterB);
    put(cache, 2, 3, kSampleData, kWriterA);
    takeAll(cache);

    // One of two writers goes: still alive, nothing to read.
    put(cache, 1, 0, kSampleUnregister, kWriterA);
    // B is still registered with the instance, so A's unregister changes no state and leaves no
    // information sample.
    EXPECT_TRUE(takeAll(cache).empty());
    put(cache, 1, 0, kSampleUnregister, kWriterB);
    auto got = takeAll(cache);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].info.validData);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE));

    // A writer removed (unmatched, deleted) unregisters what it wrote.
    cache.removeWriter(kWriterA, now());
    got = takeAll(cache);
    // A had already unregistered from instance 1, so its removal touches instance 2 alone and
    // gives one information sample.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE));
    EXPECT_EQ(std::memcmp(got[0].info.instanceHandle.keyHash, type.keyOf(2).value, 16), 0);

    // Instances with no writers and nothing to read are forgotten.
    EXPECT_EQ(cache.instanceCount(), 0u);

    // Dispose and unregister in one sample (an auto-disposing writer).
    put(cache, 3, 30, kSampleData, kWriterC);
    put(cache, 3, 0, kSampleDisposeUnregister, kWriterC);
    got = takeAll(cache);
    ASSERT_EQ(got.size(), 2u);
    // Where one sample both disposes and unregisters, disposed wins over no writers as the
    // resulting state.
    EXPECT_EQ(got[1].info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
}

// The generation counts are those at each sample's arrival. Value 2 revives a disposed instance
// (counts 1 and 0), value 3 one without writers (1 and 1); the dispose and the unregister
// themselves still belong to the generation they end.
TEST_F(ReaderCacheTest, GenerationRanksAcrossACollection) {
    ReaderCache cache(keepAll(), type.support());
    put(cache, 1, 1);
    put(cache, 1, 0, kSampleDispose);
    put(cache, 1, 2);
    put(cache, 1, 0, kSampleUnregister);
    put(cache, 1, 3);
    const auto got = readAll(cache);
    // An information sample shows as -1, the value the caller's sample held before the access.
    ASSERT_EQ(valuesOf(got), (std::vector<int32_t>{1, -1, 2, -1, 3}));
    const int disposed[] = {0, 0, 1, 1, 1};
    const int noWriters[] = {0, 0, 0, 0, 1};
    // A rank is the sum of both counts at the collection's last sample minus the sample's own sum.
    // The last sum is 1 + 1 = 2, so value 1 gets 2 - 0 = 2 and value 2 gets 2 - 1 = 1.
    const int generationRank[] = {2, 2, 1, 1, 0};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].info.disposedGenerationCount, disposed[i]) << i;
        EXPECT_EQ(got[i].info.noWritersGenerationCount, noWriters[i]) << i;
        EXPECT_EQ(got[i].info.sampleRank, int32_t(got.size() - 1 - i)) << i;
        EXPECT_EQ(got[i].info.generationRank, generationRank[i]) << i;
        // The absolute rank is measured against the newest sample in the cache. Here the
        // collection ends with that sample, so both ranks agree.
        EXPECT_EQ(got[i].info.absoluteGenerationRank, generationRank[i]) << i;
    }
    // A later generation raises the absolute rank, not the collection's.
    put(cache, 1, 0, kSampleDispose);
    // The newest sample now has counts 2 and 1, a sum of 3. Value 1 returned alone is its own
    // collection's last sample, giving rank 0, while its absolute rank is 3 - 0 = 3.
    put(cache, 1, 4);
    ReadRequest first;
    first.maxSamples = 1;
    const auto again = access(cache, first);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].info.generationRank, 0);
    EXPECT_EQ(again[0].info.absoluteGenerationRank, 3);
    EXPECT_EQ(again[0].info.sampleState, int32_t(PRES_READ_SAMPLE_STATE));
}

// Arrival order is 50, 10, 30, 31 and then the dispose of instance 5. The instance state belongs
// to the instance as it is now, so the earlier value 50 is also selected as disposed and passed
// over as alive.
TEST_F(ReaderCacheTest, SelectionByStatesInstancesAndCount) {
    ReaderCache cache(keepAll(), type.support());
    for (int id : {5, 1, 3}) put(cache, id, id * 10);
    put(cache, 3, 31);
    put(cache, 5, 0, kSampleDispose);

    // The rows run against one cache and build on each other's marks, so their order matters. The
    // first row reads 10 and 30, which leaves 50, 31 and the dispose for the second; after that no
    // instance has a new view.
    struct Case {
        const char *name;
        uint32_t sample, view, instance;
        int32_t max;
        std::vector<int32_t> expected;
    };
    // Reads in order; each read marks what it returns.
    const Case cases[] = {
        {"not read, alive, at most 2",
         PRES_NOT_READ_SAMPLE_STATE,
         PRES_ANY_STATE_MASK,
         PRES_ALIVE_INSTANCE_STATE,
         2,
         {10, 30}},
        {"not read, any", PRES_NOT_READ_SAMPLE_STATE, PRES_ANY_STATE_MASK, PRES_ANY_STATE_MASK, -1, {50, 31, -1}},
        {"disposed only",
         PRES_ANY_STATE_MASK,
         PRES_ANY_STATE_MASK,
         PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE,
         -1,
         {50, -1}},
        {"new views: none left", PRES_ANY_STATE_MASK, PRES_NEW_VIEW_STATE, PRES_ANY_STATE_MASK, -1, {}},
        {"read samples",
         PRES_READ_SAMPLE_STATE,
         PRES_NOT_NEW_VIEW_STATE,
         PRES_ANY_STATE_MASK,
         -1,
         {50, 10, 30, 31, -1}},
    };
    for (const Case &c : cases) {
        ReadRequest r;
        r.sampleStates = c.sample;
        r.viewStates = c.view;
        r.instanceStates = c.instance;
        r.maxSamples = c.max;
        EXPECT_EQ(valuesOf(access(cache, r)), c.expected) << c.name;
    }

    // Next instance walks the instances in key-hash order.
    std::vector<int32_t> order;
    // The handle is copied out of the result, since got ends with each turn while the next request
    // still points at it. A null pointer starts the walk at the first instance.
    PRESInstanceHandle previous{};
    const PRESInstanceHandle *prev = nullptr;
    for (;;) {
        ReadRequest r;
        r.scope = PRES_READ_SCOPE_NEXT_INSTANCE;
        r.instance = prev;
        const auto got = access(cache, r);
        if (got.empty()) break;
        // The id can be taken from the first sample because each instance here begins with one
        // that carries data; instance 5 has its dispose last.
        order.push_back(got[0].value.id);
        previous = got[0].info.instanceHandle;
        prev = &previous;
        for (const Got &g : got) EXPECT_EQ(std::memcmp(g.info.instanceHandle.keyHash, previous.keyHash, 16), 0);
    }
    std::vector<int32_t> ids{1, 3, 5};
    // The expected order comes from sorting by key, as key order need not follow the numeric ids.
    std::sort(ids.begin(), ids.end(), [this](int a, int b) { return type.keyOf(a) < type.keyOf(b); });
    EXPECT_EQ(order, ids);

    // An unknown instance is refused.
    const PRESInstanceHandle unknown = handleOf(type.keyOf(99), 1);
    ReadRequest r;
    r.scope = PRES_READ_SCOPE_INSTANCE;
    r.instance = &unknown;
    Loan *loan = nullptr;
    // A refused request hands out no loan, so there is nothing to finish.
    EXPECT_EQ(cache.readOrTake(r, now(), &loan), ZUV_RESULT_BAD_PARAMETER);
    EXPECT_EQ(loan, nullptr);
}

// In each row the ids before the last must be stored and the last one refused. In the last row
// four writes to instance 1 keep two samples at depth 2, instance 2 brings the count to the limit
// of 3, and instance 3 has nothing of its own to replace.
TEST_F(ReaderCacheTest, ResourceLimitsRejectWithTheirReason) {
    struct Case {
        const char *name;
        ReaderCacheConfig config;
        std::vector<int32_t> ids;
        int32_t reason;
        bool takingFrees;  // alive instances count even when empty
    };
    ReaderCacheConfig perInstance = keepAll();
    perInstance.maxSamplesPerInstance = 2;
    ReaderCacheConfig samples = keepAll();
    samples.maxSamples = 2;
    ReaderCacheConfig instances = keepLast(1);
    instances.maxInstances = 2;
    ReaderCacheConfig keepLastSamples = keepLast(2);
    keepLastSamples.maxSamples = 3;
    const Case cases[] = {
        {"per instance", perInstance, {1, 1, 1}, PRES_SAMPLE_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT, true},
        {"samples", samples, {1, 2, 3}, PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT, true},
        {"instances", instances, {1, 2, 3}, PRES_SAMPLE_REJECTED_BY_INSTANCES_LIMIT, false},
        {"keep last replaces within an instance but not across",
         keepLastSamples,
         {1, 1, 1, 1, 2, 3},
         PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT,
         true},
    };
    for (const Case &c : cases) {
        ReaderCache cache(c.config, type.support());
        for (size_t i = 0; i + 1 < c.ids.size(); ++i) {
            EXPECT_EQ(put(cache, c.ids[i], int32_t(i)).outcome, StoreOutcome::kStored) << c.name << " " << i;
        }
        int32_t reason = 0;
        // Asking for room must agree with what the store then does. The question itself is not
        // counted as a rejection: the total below is 1 after one question and one refused store.
        EXPECT_FALSE(cache.hasRoom(type.keyOf(c.ids.back()), &reason)) << c.name;
        EXPECT_TRUE(cache.mayReject()) << c.name;
        const StoreResult r = put(cache, c.ids.back(), 99);
        EXPECT_EQ(r.outcome, StoreOutcome::kRejected) << c.name;
        EXPECT_EQ(r.rejectedReason, c.reason) << c.name;
        PRESSampleRejectedStatus status;
        // Passing true resets the change count, which is why the second query reports a change of
        // 0.
        cache.getSampleRejectedStatus(&status, true);
        EXPECT_EQ(status.totalCount, 1) << c.name;
        EXPECT_EQ(status.lastReason, c.reason) << c.name;
        EXPECT_EQ(std::memcmp(status.lastInstanceHandle.keyHash, type.keyOf(c.ids.back()).value, 16), 0);
        cache.getSampleRejectedStatus(&status, false);
        EXPECT_EQ(status.totalCountChange, 0) << c.name;
        // Taking makes room for samples; an instance needs its writers gone.
        takeAll(cache);
        // In the instances row the emptied instances still have writer A registered and go on
        // counting against the limit. Removing the writer leaves information samples, and once
        // these are taken as well the instances are forgotten.
        if (!c.takingFrees) {
            EXPECT_FALSE(cache.hasRoom(type.keyOf(c.ids.back()), &reason)) << c.name;
            cache.removeWriter(kWriterA, now());
            takeAll(cache);
        }
        EXPECT_TRUE(cache.hasRoom(type.keyOf(c.ids.back()), &reason)) << c.name;
        EXPECT_FALSE(cache.mayReject()) << c.name;
    }
}

// One stored sample and one reservation fill the limit of 2, so a third key finds no room although
// the cache holds a single sample. The reason pointer may be null when the caller does not need
// it.
TEST_F(ReaderCacheTest, ReservationsHoldRoomForAWriter) {
    ReaderCacheConfig config = keepAll();
    config.maxSamples = 2;
    ReaderCache cache(config, type.support());
    put(cache, 1, 1);
    cache.reserve(type.keyOf(2));
    EXPECT_FALSE(cache.hasRoom(type.keyOf(3), nullptr));
    EXPECT_EQ(cache.lookupInstance(type.keyOf(2)).isValid, 0u);  // reserved is not known
    EXPECT_TRUE(readAll(cache).size() == 1);
    // The reservation is given back before the sample itself is stored in its place.
    cache.unreserve(type.keyOf(2));
    EXPECT_EQ(put(cache, 2, 2).outcome, StoreOutcome::kStored);
    EXPECT_EQ(cache.instanceCount(), 2u);
}

// Four caches, one for each reason to drop a sample; t is shared so that the offsets can be
// compared exactly.
TEST_F(ReaderCacheTest, OrderOwnershipAndFiltersDropSamples) {
    // Source-timestamp order drops older samples and ones too far ahead.
    ReaderCacheConfig ordered = keepAll();
    ordered.destinationOrder = kBySourceTimestamp;
    ordered.sourceTimestampTolerance = seconds(1);
    ReaderCache byTime(ordered, type.support());
    const ZUVNtpTime t = now();
    // The four samples arrive at the same time t and differ in source timestamp. Value 2 is one
    // second older than value 1 and dropped as old, value 3 is five seconds ahead against a
    // tolerance of one, and value 4 at half a second ahead is newer and within it.
    store(byTime, maker.make(1, 1, kSampleData, kWriterA, t), WriterInfo{kWriterA, 0}, t);
    store(byTime, maker.make(1, 2, kSampleData, kWriterB, subtractTime(t, seconds(1))), WriterInfo{kWriterB, 0}, t);
    store(byTime, maker.make(1, 3, kSampleData, kWriterB, addTime(t, seconds(5))), WriterInfo{kWriterB, 0}, t);
    store(byTime, maker.make(1, 4, kSampleData, kWriterB, addTime(t, millis(500))), WriterInfo{kWriterB, 0}, t);
    EXPECT_EQ(valuesOf(takeAll(byTime)), (std::vector<int32_t>{1, 4}));
    PRESDataReaderCacheStatus status;
    byTime.getCacheStatus(&status);
    EXPECT_EQ(status.oldSourceTimestampDroppedSampleCount, 1);
    EXPECT_EQ(status.toleranceSourceTimestampDroppedSampleCount, 1);

    // Exclusive ownership: the strongest writer owns the instance; the
    // owner leaving lets another in.
    ReaderCacheConfig exclusive = keepAll();
    exclusive.ownership = kExclusiveOwnership;
    ReaderCache owned(exclusive, type.support());
    put(owned, 1, 1, kSampleData, kWriterA, 5);
    put(owned, 1, 2, kSampleData, kWriterB, 3);     // weaker: dropped
    put(owned, 1, 3, kSampleData, kWriterB, 9);     // stronger: takes over
    put(owned, 1, 4, kSampleData, kWriterA, 5);     // former owner: dropped
    put(owned, 1, 0, kSampleDispose, kWriterA, 5);  // nor may it dispose
    put(owned, 1, 0, kSampleUnregister, kWriterB, 9);
    put(owned, 1, 6, kSampleData, kWriterA, 5);
    auto got = takeAll(owned);
    // No -1 stands between 3 and 6: when owner B unregisters, A still counts as a writer of the
    // instance, so it does not go to the no-writers state.
    EXPECT_EQ(valuesOf(got), (std::vector<int32_t>{1, 3, 6}));
    EXPECT_EQ(got.back().info.instanceState, int32_t(PRES_ALIVE_INSTANCE_STATE));
    owned.getCacheStatus(&status);
    // The dropped ones are values 2 and 4 and A's dispose, so a refused dispose counts like
    // refused data.
    EXPECT_EQ(status.ownershipDroppedSampleCount, 3);

    // Time-based filter: at most one sample per instance per separation.
    ReaderCacheConfig filtered = keepAll();
    filtered.minimumSeparation = seconds(1);
    ReaderCache spaced(filtered, type.support());
    put(spaced, 1, 1, kSampleData, kWriterA, 0, t);
    put(spaced, 1, 2, kSampleData, kWriterA, 0, addTime(t, millis(300)));
    put(spaced, 2, 3, kSampleData, kWriterA, 0, addTime(t, millis(300)));
    // The separation runs from the last sample kept, not the last one that arrived: 1100 ms after
    // value 1 is enough, though it is just 800 ms after the dropped value 2.
    put(spaced, 1, 4, kSampleData, kWriterA, 0, addTime(t, millis(1100)));
    EXPECT_EQ(valuesOf(takeAll(spaced)), (std::vector<int32_t>{1, 3, 4}));

    // The content filter sees the serialized sample before it is stored.
    ReaderCacheConfig content = keepAll();
    content.contentFilter.accept = [](void *, const SerializedSample &s) {
        int32_t value;
        std::memcpy(&value, s.data() + 8, 4);  // header, id, value (little-endian)
        return value % 2 == 0;
    };
    ReaderCache even(content, type.support());
    for (int v = 1; v <= 5; ++v) put(even, v, v);
    EXPECT_EQ(valuesOf(takeAll(even)), (std::vector<int32_t>{2, 4}));
    // Five keys arrived but two instances exist, so a sample the filter refuses does not make its
    // instance known.
    EXPECT_EQ(even.instanceCount(), 2u);
}

// A cache made without filters or limits turns samples away once one is
// set on it later (the checks an arrival goes through follow every change
// of the configuration).
TEST_F(ReaderCacheTest, FiltersAndLimitsSetLaterApplyToArrivals) {
    const ZUVNtpTime t = now();
    struct Case {
        const char *name;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        void (*change)(ReaderCache &cache);
        std::vector<int32_t> kept;  // of values 1, 2, 3 (instance 1, writers A, B, A)
    };
    const Case cases[] = {
        {"content filter",
         [](ReaderCache &cache) {
             cache.setContentFilter(ContentFilter{[](void *, const SerializedSample &s) {
                                                      int32_t value;
                                                      std::memcpy(&value, s.data() + 8, 4);
                                                      return value != 2;
                                                  },
                                                  nullptr});
         },
         {1, 3}},
        {"time-based filter",
         [](ReaderCache &cache) {
             ReaderCacheConfig c = cache.config();
             // The three arrivals lie within two milliseconds, far inside ten seconds, so the
             // first one alone is kept.
             c.minimumSeparation = seconds(10);
             cache.updateMutable(c);
         },
         {1}},
        {"exclusive ownership",
         [](ReaderCache &cache) {
             ReaderCacheConfig c = cache.config();
             // A writes with strength 5 and B with 1, so B's value 2 is dropped while A keeps the
             // instance.
             c.ownership = kExclusiveOwnership;
             cache.reconfigure(c);
         },
         {1, 3}},
        {"sample limit",
         [](ReaderCache &cache) {
             ReaderCacheConfig c = cache.config();
             // Nothing is taken between the arrivals, so values 1 and 2 fill the limit and the
             // third is refused.
             c.maxSamples = 2;
             cache.reconfigure(c);
         },
         {1, 2}},
    };
    for (const Case &c : cases) {
        ReaderCache cache(keepAll(), type.support());
        // The change is applied while the cache is still empty, before the first arrival, so it is
        // the checks on arrival that decide what is kept.
        c.change(cache);
        put(cache, 1, 1, kSampleData, kWriterA, 5, t);
        put(cache, 1, 2, kSampleData, kWriterB, 1, addTime(t, millis(1)));
        put(cache, 1, 3, kSampleData, kWriterA, 5, addTime(t, millis(2)));
        EXPECT_EQ(valuesOf(takeAll(cache)), c.kept) << c.name;
    }
}

TEST_F(ReaderCacheTest, LifespanAndAutopurgeRemoveSamples) {
    ReaderCache cache(keepAll(), type.support());
    const ZUVNtpTime t = now();
    SerializedSample *s = maker.make(1, 1);
    s->expiry = addTime(t, seconds(1));
    store(cache, s, WriterInfo{kWriterA, 0}, t);
    put(cache, 2, 2, kSampleData, kWriterA, 0, t);
    EXPECT_EQ(valuesOf(readAll(cache, addTime(t, millis(500)))), (std::vector<int32_t>{1, 2}));
    // Value 1 expired at one second and is gone at two; value 2 was given no expiry here and
    // stays.
    EXPECT_EQ(valuesOf(readAll(cache, addTime(t, seconds(2)))), (std::vector<int32_t>{2}));
    // Expired on arrival: never stored.
    s = maker.make(3, 3);
    // Arrival is one second after the expiry, so the sample is already too old when it reaches the
    // cache.
    s->expiry = t;
    store(cache, s, WriterInfo{kWriterA, 0}, addTime(t, seconds(1)));
    PRESDataReaderCacheStatus status;
    cache.getCacheStatus(&status);
    // Counts both ways of expiring: value 1 while it was kept and value 3 on arrival.
    EXPECT_EQ(status.expiredDroppedSampleCount, 2);

    ReaderCacheConfig purging = keepAll();
    // The two delays differ so that one moment, 1.5 s, lies past the first and before the second.
    purging.autopurgeNoWriterSamplesDelay = seconds(1);
    purging.autopurgeDisposedInstancesDelay = seconds(2);
    ReaderCache purged(purging, type.support());
    put(purged, 1, 1, kSampleData, kWriterA, 0, t);
    put(purged, 2, 2, kSampleData, kWriterA, 0, t);
    // Taking the data first leaves just the information samples of the two state changes to be
    // counted below.
    takeAll(purged, t);
    put(purged, 1, 0, kSampleUnregister, kWriterA, 0, t);  // no writers: 1 info sample
    put(purged, 2, 0, kSampleDispose, kWriterA, 0, t);     // disposed: 1 info sample
    EXPECT_EQ(readAll(purged, addTime(t, millis(500))).size(), 2u);
    // Past the no-writer delay: instance 1's samples go, and the instance.
    auto got = readAll(purged, addTime(t, millis(1500)));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    EXPECT_EQ(purged.instanceCount(), 1u);
    takeAll(purged, addTime(t, millis(1500)));
    EXPECT_EQ(purged.instanceCount(), 1u);  // disposed instances are kept...
    // Called for its time, not its result: at 3 s the two-second delay since the dispose has
    // passed, and the instance goes even though it was already empty.
    readAll(purged, addTime(t, seconds(3)));
    EXPECT_EQ(purged.instanceCount(), 0u);  // ... until their purge delay
}

// Loans hand out pointers into deserialized samples, so a lent sample has to stay intact after the
// cache has replaced it.
TEST_F(ReaderCacheTest, LentSamplesStayWhileTheHistoryMovesOn) {
    ReaderCache cache(keepLast(2), type.support());
    put(cache, 1, 1);
    put(cache, 1, 2);
    ReadRequest read;
    Loan *loan = nullptr;
    ASSERT_EQ(cache.readOrTake(read, now(), &loan), ZUV_RESULT_OK);
    ASSERT_NE(loan, nullptr);
    ASSERT_EQ(loan->count(), 2);
    EXPECT_EQ(cache.loanOf(loan->samples()), loan);
    Keyed *lent[2] = {static_cast<Keyed *>(loan->samples()[0]), static_cast<Keyed *>(loan->samples()[1])};
    for (int v = 3; v <= 7; ++v) put(cache, 1, v);  // overflows the depth: both lent ones leave the cache
    EXPECT_EQ(lent[0]->value, 1);
    EXPECT_EQ(lent[1]->value, 2);
    // The info shows the state as it was before this read; the read mark appears to later
    // accesses.
    EXPECT_EQ(loan->infos()[1]->sampleState, int32_t(PRES_NOT_READ_SAMPLE_STATE));
    // A second loan while the first is open.
    Loan *second = nullptr;
    // Depth 2 now holds 6 and 7, so the second loan shares no sample with the first.
    ASSERT_EQ(cache.readOrTake(read, now(), &second), ZUV_RESULT_OK);
    ASSERT_EQ(second->count(), 2);
    EXPECT_EQ(static_cast<Keyed *>(second->samples()[1])->value, 7);
    cache.finish(loan, true);
    EXPECT_EQ(lent[0]->value, 1);  // the pool does not reuse it while a loan is open
    cache.finish(second, true);
    EXPECT_EQ(cache.openLoans(), 0);
    EXPECT_EQ(valuesOf(readAll(cache)), (std::vector<int32_t>{6, 7}));
}

// Finishing with false stands for an access that was not completed and has to leave the cache as
// if it had not happened, apart from what arrived in between.
TEST_F(ReaderCacheTest, UnfinishedLoansPutSamplesBack) {
    ReaderCache cache(keepLast(2), type.support());
    put(cache, 1, 1);
    put(cache, 1, 2);
    put(cache, 2, 20);

    // An unfinished take: taken samples return in reception order; a
    // sample that arrived meanwhile pushes the oldest out (depth 2).
    ReadRequest take;
    take.take = true;
    Loan *loan = nullptr;
    ASSERT_EQ(cache.readOrTake(take, now(), &loan), ZUV_RESULT_OK);
    ASSERT_EQ(loan->count(), 3);
    // A take removes its samples when the loan is made, not when it is finished, so value 3
    // arrives in an empty instance.
    EXPECT_EQ(cache.sampleCount(), 0);
    put(cache, 1, 3);
    cache.finish(loan, false);
    EXPECT_EQ(cache.sampleCount(), 3);
    auto got = readAll(cache);
    // Putting back 1 and 2 beside 3 makes three samples in instance 1, one over the depth, so 1
    // goes. Value 20 belongs to another instance and returns to its place between 2 and 3 in
    // reception order.
    EXPECT_EQ(valuesOf(got), (std::vector<int32_t>{2, 20, 3}));
    EXPECT_EQ(got[0].info.sampleState, int32_t(PRES_NOT_READ_SAMPLE_STATE));
    EXPECT_EQ(got[0].info.viewState, int32_t(PRES_NEW_VIEW_STATE));

    // An unfinished read: the read marks are undone.
    ReadRequest read;
    ASSERT_EQ(cache.readOrTake(read, now(), &loan), ZUV_RESULT_OK);
    cache.finish(loan, false);
    got = readAll(cache);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].info.sampleState, int32_t(PRES_READ_SAMPLE_STATE));  // from the completed read above
    EXPECT_EQ(got[0].info.viewState, int32_t(PRES_NOT_NEW_VIEW_STATE));
}

// A lent read of a sample that cannot be deserialized neither returns it
// nor keeps it: it is counted lost once, not at every read.
TEST_F(ReaderCacheTest, AnUnreadableSampleLeavesTheCacheCountedLostOnce) {
    ReaderCache cache(keepAll(), type.support());
    put(cache, 1, 1);
    SerializedSample *cut = maker.make(2, 2);
    // The value starts at octet 8, so a size of 6 ends before it. The size is cut before the
    // store, and the cache accepts the sample because it is deserialized at reading.
    cut->size = 6;  // the value's octets are missing
    store(cache, cut);
    // The first round meets the unreadable sample and drops it; the second shows that it is
    // neither found nor counted again. Both rounds still lend the readable one.
    for (int round = 0; round < 2; ++round) {
        Loan *loan = nullptr;
        ASSERT_EQ(cache.readOrTake(ReadRequest{}, now(), &loan), ZUV_RESULT_OK);
        ASSERT_NE(loan, nullptr);
        ASSERT_EQ(loan->count(), 1);
        EXPECT_EQ(static_cast<Keyed *>(loan->samples()[0])->value, 1);
        cache.finish(loan, true);
    }
    EXPECT_EQ(cache.sampleCount(), 1);
    PRESSampleLostStatus lost{};
    cache.getSampleLostStatus(&lost, false);
    EXPECT_EQ(lost.totalCount, 1);
    EXPECT_EQ(lost.lastReason, PRES_SAMPLE_LOST_BY_DESERIALIZATION_FAILURE);
}

// Looking up an unknown key gives a handle marked not valid, while getKey reports an error for it.
TEST_F(ReaderCacheTest, KeysOfKnownInstances) {
    ReaderCache cache(keepLast(1), type.support());
    put(cache, 42, 1);
    const PRESInstanceHandle h = cache.lookupInstance(type.keyOf(42));
    EXPECT_EQ(h.isValid, 1u);
    EXPECT_EQ(h.length, 16u);
    EXPECT_EQ(cache.lookupInstance(type.keyOf(43)).isValid, 0u);
    Keyed holder{0, 0};
    // Fills the key field of the caller's sample from the instance; the id goes from 0 to 42.
    EXPECT_EQ(cache.getKey(&holder, type.keyOf(42)), ZUV_RESULT_OK);
    EXPECT_EQ(holder.id, 42);
    EXPECT_EQ(cache.getKey(&holder, type.keyOf(43)), ZUV_RESULT_BAD_PARAMETER);

    // Unkeyed: every sample is one instance.
    ReaderCacheConfig unkeyed = keepAll();
    // Without keys the ids 1 and 2 are ordinary data, so both samples fall into the one instance,
    // and keeping all history preserves both.
    unkeyed.keyed = false;
    ReaderCache single(unkeyed, type.support());
    put(single, 1, 1);
    put(single, 2, 2);
    EXPECT_EQ(single.instanceCount(), 1u);
    EXPECT_EQ(takeAll(single).size(), 2u);
}

}  // namespace

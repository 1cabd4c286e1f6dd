// Writers delivering to matched readers: one serialization per write,
// durability, blocking on full reliable readers, instance life across a
// writer's deletion, write parameters, loans and acknowledgments.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "endpoints_fixture.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/pres_status.h"

namespace {

using namespace enginetest;
using Clock = std::chrono::steady_clock;

// Writes through local writers and checks what matched local readers hand back, along with the
// result codes, statuses and counters seen on the way. Each test gets a fresh type and set of
// endpoints from the fixture, creates the writers and readers it needs, and usually drains the
// readers with takeAll between steps so that the next take shows only what the last step caused.
// The type counts serializations, deserializations and samples created, which lets tests check the
// work done as well as the data. Threads appear only where a writer has to be released while it
// waits.
class DeliveryTest : public ::testing::Test {
protected:
    KeyedType type;
    // Must stay declared after type: members are constructed in order and destroyed in reverse, so
    // the type outlives the endpoints built on it.
    Endpoints endpoints{type};
};

TEST_F(DeliveryTest, OneWriteSerializesOnceAndEachReaderDeserializesOnce) {
    LocalWriter *w = endpoints.writer();
    LocalReader *readers[3] = {endpoints.reader(), endpoints.reader(), endpoints.reader()};
    // Matching is complete as soon as the readers have been created, so the tests need no wait
    // before writing.
    ASSERT_EQ(w->matchedReaderCount(), 3u);
    ASSERT_EQ(write(*w, 1, 42), ZUV_RESULT_OK);
    EXPECT_EQ(type.serializations.load(), 1);
    EXPECT_EQ(type.deserializations.load(), 0);  // deserialized at take
    for (LocalReader *r : readers) {
        const auto got = takeAll(*r);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value.id, 1);
        EXPECT_EQ(got[0].value.value, 42);
    }
    EXPECT_EQ(type.serializations.load(), 1);
    // One for each reader: the three share the serialized bytes but not the deserialized value.
    EXPECT_EQ(type.deserializations.load(), 3);
}

TEST_F(DeliveryTest, LateTransientLocalReadersGetTheHistoryVolatileOnesDoNot) {
    WriterConfig config;
    // The depth counts per instance. Key 1 is written with 1, 2 and 3 and keeps 2 and 3; key 2
    // keeps both its value 20 and the dispose that follows.
    config.history.historyDepth = 2;
    LocalWriter *w = endpoints.writer(topicDescriptor(kReliable, kTransientLocal), config);
    for (int v = 1; v <= 3; ++v) write(*w, 1, v);
    write(*w, 2, 20);
    Keyed two{2, 0};
    PRESWriteParams byKey = PRES_WRITE_PARAMS_DEFAULT;
    ASSERT_EQ(w->dispose(&two, nullptr, &byKey), ZUV_RESULT_OK);

    LocalReader *late = endpoints.reader(topicDescriptor(kReliable, kTransientLocal), readerKeepAll());
    LocalReader *plain = endpoints.reader(topicDescriptor(kReliable, kVolatile), readerKeepAll());
    const auto got = takeAll(*late);
    // The dispose carries no data and appears as -1 in the list of values.
    EXPECT_EQ(valuesOf(got), (std::vector<int32_t>{2, 3, 20, -1}));  // depth 2 per instance, then the dispose
    EXPECT_EQ(got.back().info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    EXPECT_TRUE(takeAll(*plain).empty());

    // Both get what follows, once.
    write(*w, 1, 4);
    EXPECT_EQ(valuesOf(takeAll(*late)), (std::vector<int32_t>{4}));
    EXPECT_EQ(valuesOf(takeAll(*plain)), (std::vector<int32_t>{4}));

    // Transient and persistent writers act as transient-local ones; a
    // volatile writer keeps nothing.
    for (int32_t durability : {kTransient, kPersistent}) {
        EndpointDescriptor d = topicDescriptor(kReliable, durability);
        // A topic of its own for each round keeps the joiner from matching the writers made
        // earlier, whose history would mix with the one value expected.
        d.topicName = durability == kTransient ? "Transient" : "Persistent";
        LocalWriter *durable = endpoints.writer(d);
        // The durability constant doubles as the value written, so the expected list differs
        // between the two rounds.
        write(*durable, 7, durability);
        // The reader asks for less than the writer offers. A stronger durability satisfies a
        // transient-local request, so the two still match.
        d.qos.durability = kTransientLocal;
        LocalReader *joiner = endpoints.reader(d, readerKeepAll());
        EXPECT_EQ(valuesOf(takeAll(*joiner)), (std::vector<int32_t>{durability}));
    }
    LocalWriter *forgetful = endpoints.writer(topicDescriptor(kReliable, kVolatile));
    write(*forgetful, 9, 9);
    LocalReader *another = endpoints.reader(topicDescriptor(kReliable, kVolatile), readerKeepAll());
    // The first writer is on this topic too and still has its history, so the empty take also
    // shows that a volatile reader asks for none of it.
    EXPECT_TRUE(takeAll(*another).empty());
}

TEST_F(DeliveryTest, AFullReliableReaderMakesTheWriterWaitThenTimeOut) {
    WriterConfig config;
    config.maxBlockingTime = millis(50);
    LocalWriter *w = endpoints.writer(topicDescriptor(), config);
    // Room for two samples and no more: the first two writes fill it, and the third has to wait
    // until something is taken.
    LocalReader *full = endpoints.reader(topicDescriptor(), readerKeepAll(2));
    LocalReader *roomy = endpoints.reader(topicDescriptor(), readerKeepAll());
    ASSERT_EQ(write(*w, 1, 1), ZUV_RESULT_OK);
    ASSERT_EQ(write(*w, 2, 2), ZUV_RESULT_OK);

    const auto start = Clock::now();
    EXPECT_EQ(write(*w, 3, 3), ZUV_RESULT_TIMEOUT);
    // Slightly less than the 50 ms configured, to leave room for timer granularity. A write that
    // gave up without waiting would fail here.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
    // Nobody got the write that timed out.
    EXPECT_EQ(valuesOf(takeAll(*roomy)), (std::vector<int32_t>{1, 2}));
    PRESSampleRejectedStatus rejected;
    full->getSampleRejectedStatus(&rejected, false);
    // The whole wait counts as one rejection.
    EXPECT_EQ(rejected.totalCount, 1);
    EXPECT_EQ(rejected.lastReason, PRES_SAMPLE_REJECTED_BY_SAMPLES_LIMIT);

    // A take in another thread lets a waiting write through.
    std::thread taker([full] {
        // Long enough for the write below to be waiting already, and well within its 50 ms limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        takeAll(*full, 1);
    });
    EXPECT_EQ(write(*w, 3, 3), ZUV_RESULT_OK);
    taker.join();
    // The other thread took value 1, which left 2 in the reader and made room for 3.
    EXPECT_EQ(valuesOf(takeAll(*full)), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(valuesOf(takeAll(*roomy)), (std::vector<int32_t>{3}));

    // A best-effort reader never blocks the writer: it loses samples.
    LocalReader *lossy = endpoints.reader(topicDescriptor(kBestEffort), readerKeepAll(1));
    EXPECT_EQ(write(*w, 5, 5), ZUV_RESULT_OK);
    EXPECT_EQ(write(*w, 6, 6), ZUV_RESULT_OK);
    PRESSampleLostStatus lost;
    lossy->getSampleLostStatus(&lost, false);
    EXPECT_EQ(lost.totalCount, 1);
    EXPECT_EQ(lost.lastReason, PRES_SAMPLE_LOST_BY_SAMPLES_LIMIT);
}

TEST_F(DeliveryTest, AWaitingWriterIsReleasedWhenTheReaderGoes) {
    WriterConfig config;
    // Far beyond the 10 seconds allowed below, so a write that returns in time was released by the
    // deletion and not by its own timeout.
    config.maxBlockingTime = seconds(30);
    LocalWriter *w = endpoints.writer(topicDescriptor(), config);
    LocalReader *full = endpoints.reader(topicDescriptor(), readerKeepAll(1));
    ASSERT_EQ(write(*w, 1, 1), ZUV_RESULT_OK);
    std::thread deleter([this, full] {
        // Gives the write in the main thread time to start waiting on the full reader before that
        // reader is deleted.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        endpoints.deleteReader(full);
    });
    const auto start = Clock::now();
    // With the full reader gone nothing is left to hold the sample back, so the write succeeds
    // although nobody receives it.
    EXPECT_EQ(write(*w, 2, 2), ZUV_RESULT_OK);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    deleter.join();
    EXPECT_EQ(w->matchedReaderCount(), 0u);
}

TEST_F(DeliveryTest, ADeletedWriterLeavesItsInstancesWithoutWriters) {
    LocalReader *r = endpoints.reader(topicDescriptor(), readerKeepAll());
    WriterConfig keeps;
    // Deleting this writer only ends its registration, so its instance is left without writers.
    // The other writer keeps the default and its instance ends as disposed.
    keeps.autodisposeUnregisteredInstances = false;
    LocalWriter *plain = endpoints.writer(topicDescriptor(), keeps);
    LocalWriter *disposing = endpoints.writer();
    write(*plain, 1, 1);
    write(*disposing, 2, 2);
    // Clears the data samples, so the next take returns nothing but the state changes caused by
    // the deletions.
    takeAll(*r);
    endpoints.deleteWriter(plain);
    endpoints.deleteWriter(disposing);
    const auto got = takeAll(*r);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE));
    EXPECT_EQ(got[1].info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    EXPECT_FALSE(got[0].info.validData);
    // The information-only samples still name their instances.
    Keyed key{0, 0};
    // The reader can still turn the handle into a key after the writer of that instance is gone.
    EXPECT_EQ(r->getKey(&key, got[1].info.instanceHandle), ZUV_RESULT_OK);
    EXPECT_EQ(key.id, 2);
}

TEST_F(DeliveryTest, DataArrivalTriggersTheReadersStatusConditionAtOnce) {
    PRESStatusCondition *condition = PRESStatusCondition_new(nullptr, nullptr);
    PRESCondition *asCondition = PRESStatusCondition_asCondition(condition);
    {
        // The inner scope destroys the endpoints before the condition is deleted, since the reader
        // refers to the condition for as long as it lives.
        Endpoints local(type);
        LocalWriter *w = local.writer();
        LocalReader *r = local.reader(topicDescriptor(), ReaderConfig{}, condition);
        (void)PRESStatusCondition_set_enabled_statuses(condition, PRES_STATUS_DATA_AVAILABLE, r->statusChanges(),
                                                       nullptr);
        EXPECT_EQ(PRESCondition_get_trigger_value(asCondition), 0);
        write(*w, 1, 1);
        // Checked with no wait in between: the condition is triggered by the time the write
        // returns.
        EXPECT_EQ(PRESCondition_get_trigger_value(asCondition), 1);
        takeAll(*r);
        EXPECT_EQ(PRESCondition_get_trigger_value(asCondition), 0);
        // A read that finds nothing also resets it.
        write(*w, 1, 2);
        ReadRequest none;
        // Selects only samples that were read before. The one in the cache has not been, so the
        // call succeeds with no loan, yet the attempt still resets the trigger.
        none.sampleStates = PRES_READ_SAMPLE_STATE;
        Loan *loan = nullptr;
        ASSERT_EQ(r->readOrTake(none, &loan), ZUV_RESULT_OK);
        EXPECT_EQ(loan, nullptr);
        EXPECT_EQ(PRESCondition_get_trigger_value(asCondition), 0);
    }
    (void)PRESStatusCondition_delete(condition);
}

// Status changes skip a condition nobody has looked at; the first look
// (a read of the trigger, an attach to a wait set) catches up with the
// reader, and from then on each change reaches the condition.
TEST_F(DeliveryTest, AStatusConditionCatchesUpOnItsFirstLook) {
    PRESStatusCondition *polled = PRESStatusCondition_new(nullptr, nullptr);
    PRESStatusCondition *attached = PRESStatusCondition_new(nullptr, nullptr);
    PRESWaitSet *ws = PRESWaitSet_new_ex(1, nullptr, nullptr, nullptr);
    ASSERT_NE(ws, nullptr);
    for (PRESStatusCondition *c : {polled, attached}) {
        // The 0 says that no status has changed so far, so anything the condition reports later
        // has to come from its reader.
        ASSERT_EQ(PRESStatusCondition_set_enabled_statuses(c, PRES_STATUS_DATA_AVAILABLE, 0, nullptr), ZUV_RESULT_OK);
    }
    {
        Endpoints local(type);
        LocalWriter *w = local.writer();
        LocalReader *first = local.reader(topicDescriptor(), ReaderConfig{}, polled);
        LocalReader *second = local.reader(topicDescriptor(), ReaderConfig{}, attached);
        write(*w, 1, 1);
        // The first look at this condition comes after the write, and it must already show the
        // sample.
        EXPECT_EQ(PRESCondition_get_trigger_value(PRESStatusCondition_asCondition(polled)), 1);
        takeAll(*first);
        EXPECT_EQ(PRESCondition_get_trigger_value(PRESStatusCondition_asCondition(polled)), 0);

        // Taken and written again, all before the attach.
        takeAll(*second);
        // The sample left in the second reader arrived before its condition was ever looked at.
        // The attach has to find the present state, not a change that happens later.
        write(*w, 1, 2);
        takeAll(*first);
        ASSERT_EQ(PRESWaitSet_attach_condition(ws, PRESStatusCondition_asCondition(attached), nullptr), ZUV_RESULT_OK);
        // With a zero timeout the wait returns OK only if a condition is triggered already.
        const ZUVNtpTime noWait{0, 0};
        EXPECT_EQ(PRESWaitSet_wait(ws, &noWait, nullptr), ZUV_RESULT_OK);
        // Closes the wait that succeeded; the later one that times out is not followed by such a
        // call.
        EXPECT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);
        takeAll(*second);
        // By now the condition has been looked at, so the take just before must reach it and clear
        // the trigger.
        EXPECT_EQ(PRESWaitSet_wait(ws, &noWait, nullptr), ZUV_RESULT_TIMEOUT);
        // Detached while both still exist: the wait set and the condition are deleted after this
        // block.
        EXPECT_EQ(PRESWaitSet_detach_condition(ws, PRESStatusCondition_asCondition(attached), nullptr), ZUV_RESULT_OK);
    }
    EXPECT_EQ(PRESWaitSet_delete(ws, nullptr), 1);
    (void)PRESStatusCondition_delete(polled);
    (void)PRESStatusCondition_delete(attached);
}

TEST_F(DeliveryTest, WriteParametersReachTheSampleInformation) {
    LocalWriter *w = endpoints.writer();
    LocalReader *r = endpoints.reader(topicDescriptor(), readerKeepAll());
    PRESWriteParams params = PRES_WRITE_PARAMS_DEFAULT;
    // Half a second is exactly half of the 32-bit NTP fraction, 2147483648, so the nanoseconds
    // come back below without rounding.
    const ZUVNtpTime stamp{1000, ZUVNtpTime_fractionFromNanosec(500000000u)};
    params.sourceTimestamp = &stamp;
    params.hasRelatedIdentity = 1;
    params.relatedIdentity = {kWriterB, {0, 77}};
    params.flag = 0x3;
    params.priority = 5;
    params.sourceGuid = kWriterC;
    params.relatedReaderGuid = kWriterA;
    params.relatedSourceGuid = kWriterB;
    // This GUID comes out as topicQueryGuid in the sample information, under a different name from
    // the one it is set by.
    params.extraGuid = kWriterB;
    params.extraValue1 = 11;
    params.extraValue2 = 12;
    uint8_t cookieBytes[3] = {1, 2, 3};
    PRESSequenceOctet cookie{3, 3, cookieBytes};
    // The parameters only point to the cookie and the time stamp, so both locals have to live
    // until the write returns.
    params.cookie = &cookie;
    Keyed k{1, 1};
    ASSERT_EQ(w->write(&k, nullptr, &params), ZUV_RESULT_OK);
    // The identity used comes back: the writer's GUID and sequence number 1.
    EXPECT_TRUE(params.identity.writerGuid == w->guid());
    // The write fills in params.identity, which makes the parameters an output as well as an
    // input.
    EXPECT_EQ(params.identity.sequenceNumber.low, 1u);

    // An identity given by the caller replaces the sample identity alone. The sample reads back as
    // number 500 of kWriterC, while its publication sequence number stays the writer's own, 2.
    const PRESSampleIdentity mine{kWriterC, {0, 500}};
    ASSERT_EQ(w->write(&k, &mine, nullptr), ZUV_RESULT_OK);

    const auto got = takeAll(*r);
    ASSERT_EQ(got.size(), 2u);
    const PRESSampleInfo &i = got[0].info;
    EXPECT_EQ(i.sourceTimestamp.sec, 1000);
    EXPECT_EQ(i.sourceTimestamp.nanosec, 500000000u);
    EXPECT_EQ(std::memcmp(i.relatedIdentityGuid.value, octetGuid(kWriterB).value, 16), 0);
    EXPECT_EQ(i.relatedIdentitySequenceNumber.low, 77u);
    EXPECT_EQ(i.flag, 3u);
    EXPECT_EQ(i.extension.priority, 5);
    EXPECT_EQ(std::memcmp(i.sourceGuid.value, octetGuid(kWriterC).value, 16), 0);
    EXPECT_EQ(std::memcmp(i.relatedReaderGuid.value, octetGuid(kWriterA).value, 16), 0);
    EXPECT_EQ(std::memcmp(i.relatedSourceGuid.value, octetGuid(kWriterB).value, 16), 0);
    EXPECT_EQ(std::memcmp(i.topicQueryGuid.value, octetGuid(kWriterB).value, 16), 0);
    EXPECT_EQ(i.extension.extraValue1, 11);
    EXPECT_EQ(i.extension.extraValue2, 12);
    EXPECT_EQ(i.extension.encapsulationId, ZUV_CDR_ENCAPSULATION_ID_CDR_LE);
    EXPECT_EQ(std::memcmp(i.sampleIdentityGuid.value, octetGuid(w->guid()).value, 16), 0);
    // The publication handle holds the key hash of the writer that really sent the sample,
    // whatever sources the parameters name.
    EXPECT_EQ(std::memcmp(i.publicationHandle.keyHash, w->handle().keyHash, 16), 0);
    // Without a virtual GUID of its own the writer is the original
    // publication.
    EXPECT_EQ(std::memcmp(i.originalPublicationGuid.value, octetGuid(w->guid()).value, 16), 0);
    EXPECT_EQ(std::memcmp(got[1].info.sampleIdentityGuid.value, octetGuid(kWriterC).value, 16), 0);
    // A write without parameters names no source.
    EXPECT_EQ(std::memcmp(got[1].info.sourceGuid.value, PRESOctetGuid{}.value, 16), 0);
    EXPECT_EQ(got[1].info.sampleIdentitySequenceNumber.low, 500u);
    EXPECT_EQ(got[1].info.publicationSequenceNumber.low, 2u);
}

// A writer that stands for another publication names it as every
// sample's original, whether the write carries parameters or not, with the
// sample's own sequence number; the writer's own GUID still identifies it.
TEST_F(DeliveryTest, AWriterStandingForAnotherNamesItAsTheOriginalPublication) {
    WriterConfig config;
    // From here on the writer presents its samples as coming from this GUID, with no help from the
    // parameters of a write.
    config.virtualGuid = kWriterC;
    LocalWriter *w = endpoints.writer(topicDescriptor(), config);
    LocalReader *r = endpoints.reader(topicDescriptor(), readerKeepAll());
    PRESWriteParams params = PRES_WRITE_PARAMS_DEFAULT;
    params.sourceGuid = kWriterB;
    Keyed k{1, 1};
    ASSERT_EQ(w->write(&k, nullptr, nullptr), ZUV_RESULT_OK);
    // Naming a source in the parameters must not displace the virtual GUID: sourceGuid and
    // originalPublicationGuid are separate fields.
    ASSERT_EQ(w->write(&k, nullptr, &params), ZUV_RESULT_OK);

    const auto got = takeAll(*r);
    ASSERT_EQ(got.size(), 2u);
    for (uint32_t n = 0; n < 2; ++n) {
        const PRESSampleInfo &i = got[n].info;
        EXPECT_EQ(std::memcmp(i.originalPublicationGuid.value, octetGuid(kWriterC).value, 16), 0) << "sample " << n;
        // The first sample is number 1 and the second number 2, the same count as the writer's
        // own.
        EXPECT_EQ(i.originalPublicationSequenceNumber.low, n + 1);
        // Readers still see the real writer here, so the original publication never stands in for
        // its handle.
        EXPECT_EQ(std::memcmp(i.publicationHandle.keyHash, w->handle().keyHash, 16), 0);
    }
    EXPECT_EQ(std::memcmp(got[1].info.sourceGuid.value, octetGuid(kWriterB).value, 16), 0);
}

// The pool gives a write the buffer of an earlier one, taken and let go:
// nothing of that write's parameters may show in the later samples,
// whether they come without parameters or with parameters that name
// nothing.
TEST_F(DeliveryTest, AReusedBufferCarriesNothingOfItsEarlierWrite) {
    LocalWriter *w = endpoints.writer();
    LocalReader *r = endpoints.reader(topicDescriptor(), readerKeepAll());
    PRESWriteParams full = PRES_WRITE_PARAMS_DEFAULT;
    full.hasRelatedIdentity = 1;
    full.relatedIdentity = {kWriterB, {0, 77}};
    full.flag = 0x3;
    full.priority = 5;
    full.sourceGuid = full.relatedReaderGuid = full.relatedSourceGuid = full.extraGuid = kWriterC;
    full.extraValue1 = 11;
    full.extraValue2 = 12;
    PRESWriteParams none = PRES_WRITE_PARAMS_DEFAULT;
    const struct {
        const char *name;
        PRESWriteParams *params;
    } cases[] = {{"no parameters", nullptr}, {"parameters naming nothing", &none}};
    // Taken before the first write, so the difference at the end covers all 16 writes of the two
    // cases.
    const int64_t madeBefore = w->poolBuffersMade();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Keyed k{1, 1};
        // Every buffer in use carries the full parameters first.
        for (int round = 0; round < 4; ++round) {
            ASSERT_EQ(w->write(&k, nullptr, &full), ZUV_RESULT_OK);
            // Taking the sample at once lets its buffer go back to the pool for the next write.
            ASSERT_EQ(takeAll(*r).size(), 1u);
        }
        for (int round = 0; round < 4; ++round) {
            ASSERT_EQ(w->write(&k, nullptr, c.params), ZUV_RESULT_OK);
            const auto got = takeAll(*r);
            ASSERT_EQ(got.size(), 1u);
            const PRESSampleInfo &i = got[0].info;
            const PRESOctetGuid zero{};
            EXPECT_EQ(i.flag, 0u);
            EXPECT_EQ(i.extension.priority, 0);
            EXPECT_EQ(i.extension.extraValue1, 0);
            EXPECT_EQ(i.extension.extraValue2, 0);
            // A related sequence number that is not set reads as -1 and 0xffffffff, not as zero,
            // so a buffer that was merely zeroed would fail here.
            EXPECT_EQ(i.relatedIdentitySequenceNumber.high, -1);
            EXPECT_EQ(i.relatedIdentitySequenceNumber.low, 0xffffffffu);
            EXPECT_EQ(std::memcmp(i.relatedIdentityGuid.value, zero.value, 16), 0);
            EXPECT_EQ(std::memcmp(i.sourceGuid.value, zero.value, 16), 0);
            EXPECT_EQ(std::memcmp(i.relatedReaderGuid.value, zero.value, 16), 0);
            EXPECT_EQ(std::memcmp(i.relatedSourceGuid.value, zero.value, 16), 0);
            EXPECT_EQ(std::memcmp(i.topicQueryGuid.value, zero.value, 16), 0);
            // The identity is not left empty like the other GUIDs: without one from the caller it
            // is the writer's own.
            EXPECT_EQ(std::memcmp(i.sampleIdentityGuid.value, octetGuid(w->guid()).value, 16), 0);
        }
    }
    // The buffers were used again, not made for each write.
    EXPECT_LE(w->poolBuffersMade() - madeBefore, 3);
}

TEST_F(DeliveryTest, InstancesByKeyAndHandle) {
    LocalWriter *w = endpoints.writer();
    LocalReader *r = endpoints.reader(topicDescriptor(), readerKeepAll());
    Keyed k{5, 50};
    PRESInstanceHandle h;
    ASSERT_EQ(w->registerInstance(&k, &h), ZUV_RESULT_OK);
    EXPECT_EQ(h.isValid, 1u);
    // Only the id matters for the lookup. The value here is 0 where the registered sample had 50,
    // and the same handle is found.
    Keyed holder{5, 0};
    EXPECT_EQ(std::memcmp(w->lookupInstance(&holder).keyHash, h.keyHash, 16), 0);
    holder = Keyed{6, 0};
    // Key 6 was never registered. The lookup answers with an invalid handle and does not register
    // it.
    EXPECT_EQ(w->lookupInstance(&holder).isValid, 0u);
    // Overwrites the 6 left in holder, so the 5 checked next can only come from the handle.
    EXPECT_EQ(w->getKey(&holder, h), ZUV_RESULT_OK);
    EXPECT_EQ(holder.id, 5);

    // Dispose and unregister by handle alone.
    write(*w, 5, 50);
    PRESWriteParams params = PRES_WRITE_PARAMS_DEFAULT;
    params.handle = &h;
    // With no sample given, the handle in the parameters is all that names the instance.
    EXPECT_EQ(w->dispose(nullptr, nullptr, &params), ZUV_RESULT_OK);
    EXPECT_EQ(w->unregisterInstance(nullptr, nullptr, &params), ZUV_RESULT_OK);
    EXPECT_EQ(w->lookupInstance(&k).isValid, 0u);  // forgotten once unregistered
    // The instance was forgotten by the call before, so there is nothing left to unregister and
    // the key alone does not bring it back.
    EXPECT_EQ(w->unregisterInstance(&k, nullptr, nullptr), ZUV_RESULT_PRECONDITION_NOT_MET);
    const auto got = takeAll(*r);
    // Three operations but two samples: the data and the dispose. Unregistering an instance that
    // is already disposed adds none, and its state stays disposed.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    // A handle of another kind is refused.
    PRESInstanceHandle xcdr2 = h;
    // The key hash is left as it was; the changed kind alone makes the write fail.
    xcdr2.isValid = 3;
    params.handle = &xcdr2;
    EXPECT_EQ(w->write(&k, nullptr, &params), ZUV_RESULT_BAD_PARAMETER);
    // The reader keeps its own record of the instance, with the same handle, after the writer has
    // forgotten it.
    EXPECT_EQ(std::memcmp(r->lookupInstance(&k).keyHash, h.keyHash, 16), 0);
}

TEST_F(DeliveryTest, LoansComeFromABoundedPool) {
    WriterConfig config;
    config.initialLoans = 1;
    config.maxLoans = 2;
    LocalWriter *w = endpoints.writer(topicDescriptor(), config);
    LocalReader *r = endpoints.reader();
    void *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(w->getLoan(&a), ZUV_RESULT_OK);
    ASSERT_EQ(w->getLoan(&b), ZUV_RESULT_OK);
    // Two loans are out and the maximum is two. The call fails at once instead of waiting for one
    // to come back.
    EXPECT_EQ(w->getLoan(&c), ZUV_RESULT_OUT_OF_RESOURCES);
    Keyed foreign{0, 0};
    // A sample that did not come from this writer's pool gets the same result as one already given
    // back, two lines further down.
    EXPECT_EQ(w->discardLoan(&foreign), ZUV_RESULT_TOO_SMALL);
    EXPECT_EQ(w->discardLoan(a), ZUV_RESULT_OK);
    EXPECT_EQ(w->discardLoan(a), ZUV_RESULT_TOO_SMALL);
    // Writing a loaned sample gives it back.
    *static_cast<Keyed *>(b) = Keyed{3, 33};
    // The pool takes the sample back as part of the write, so b must not be used or discarded
    // afterwards.
    ASSERT_EQ(w->write(b, nullptr, nullptr), ZUV_RESULT_OK);
    ASSERT_EQ(w->getLoan(&a), ZUV_RESULT_OK);
    // Works only because both earlier loans are back, one discarded and the other written.
    ASSERT_EQ(w->getLoan(&c), ZUV_RESULT_OK);
    w->discardLoan(a);
    w->discardLoan(c);
    // The reader takes its sample after the memory was loaned out again, so its value must not
    // depend on the loaned sample.
    EXPECT_EQ(valuesOf(takeAll(*r)), (std::vector<int32_t>{33}));
}

TEST_F(DeliveryTest, TheInitialLoansAreMadeAtTheFirstLoanNotWithTheWriter) {
    WriterConfig config;
    config.initialLoans = 3;
    config.maxLoans = 4;
    // A baseline, since the type counts the samples created for all of its endpoints.
    const int before = type.samplesCreated.load();
    LocalWriter *w = endpoints.writer(topicDescriptor(), config);
    ASSERT_EQ(write(*w, 1, 1), ZUV_RESULT_OK);  // a plain write needs no loan either
    EXPECT_EQ(type.samplesCreated.load(), before);

    void *loans[5] = {};
    ASSERT_EQ(w->getLoan(&loans[0]), ZUV_RESULT_OK);
    // The first loan makes all three initial samples together, and the next two loans are served
    // from them.
    EXPECT_EQ(type.samplesCreated.load(), before + 3);
    ASSERT_EQ(w->getLoan(&loans[1]), ZUV_RESULT_OK);
    ASSERT_EQ(w->getLoan(&loans[2]), ZUV_RESULT_OK);
    EXPECT_EQ(type.samplesCreated.load(), before + 3);
    ASSERT_EQ(w->getLoan(&loans[3]), ZUV_RESULT_OK);  // beyond the initial ones, up to the maximum
    // Past the initial three the pool grows by one sample, not by another batch.
    EXPECT_EQ(type.samplesCreated.load(), before + 4);
    EXPECT_EQ(w->getLoan(&loans[4]), ZUV_RESULT_OUT_OF_RESOURCES);
    // Given back and loaned again, none is made anew.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(w->discardLoan(loans[i]), ZUV_RESULT_OK);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(w->getLoan(&loans[i]), ZUV_RESULT_OK);
    EXPECT_EQ(type.samplesCreated.load(), before + 4);
    for (int i = 0; i < 4; ++i) w->discardLoan(loans[i]);
}

TEST_F(DeliveryTest, StoredSamplesAreAcknowledgedAndLifespanEndsThem) {
    WriterConfig config;
    // Shorter than the 40 ms sleep below, so the sample has expired before either reader takes.
    config.lifespan = millis(30);
    LocalWriter *w = endpoints.writer(topicDescriptor(kReliable, kTransientLocal), config);
    LocalReader *r = endpoints.reader(topicDescriptor(kReliable, kTransientLocal), readerKeepAll());
    write(*w, 1, 1);
    // Nothing has been taken yet: the sample counts as acknowledged once the reader has stored it.
    EXPECT_TRUE(w->isAcknowledged(w->lastSequenceNumber()));
    // A zero timeout does not wait, so this succeeds only if no acknowledgment is outstanding.
    EXPECT_EQ(w->waitForAcknowledgments(kTimeZero), ZUV_RESULT_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_TRUE(takeAll(*r).empty());  // expired in the reader
    LocalReader *late = endpoints.reader(topicDescriptor(kReliable, kTransientLocal), readerKeepAll());
    EXPECT_TRUE(takeAll(*late).empty());  // and in the writer's history
}

TEST_F(DeliveryTest, AsynchronousWritersQueueSamplesAndAreAcknowledgedOnDelivery) {
    LocalWriter *w = endpoints.writer();
    LocalReader *r = endpoints.reader(topicDescriptor(), readerKeepAll());
    std::vector<SerializedSample *> queue;
    AsynchronousSink sink;
    // The lambda captures nothing and finds the queue through the context pointer set below.
    sink.enqueue = [](void *c, SerializedSample *s) {
        // The queue outlives the write call and needs a reference of its own, given up by the
        // release after each delivery.
        s->retain();
        static_cast<std::vector<SerializedSample *> *>(c)->push_back(s);
        return true;
    };
    sink.context = &queue;
    w->setFlowQueue(nullptr, sink);
    Keyed k{1, 1};
    ASSERT_EQ(w->write(PRESWriteRequest{PRES_WRITE_KIND_DATA, &k, nullptr, nullptr}), ZUV_RESULT_OK);
    ASSERT_EQ(w->write(PRESWriteRequest{PRES_WRITE_KIND_DISPOSE, &k, nullptr, nullptr}), ZUV_RESULT_OK);
    // No write kind has the value 7, and the refused request must leave nothing in the queue: two
    // samples arrive at the end.
    EXPECT_EQ(w->write(PRESWriteRequest{7, &k, nullptr, nullptr}), ZUV_RESULT_BAD_PARAMETER);
    // Succeeds but delivers nothing, as the empty take after it shows; the samples stay in the
    // queue.
    EXPECT_EQ(w->flushBatch(), ZUV_RESULT_OK);
    EXPECT_TRUE(takeAll(*r).empty());
    // Queued is not delivered: the wait runs out as long as the samples have not reached the
    // reader.
    EXPECT_EQ(w->waitForAcknowledgments(millis(10)), ZUV_RESULT_TIMEOUT);
    EXPECT_FALSE(w->isAcknowledged(1));
    for (SerializedSample *s : queue) {
        // The samples are delivered by hand in the order they were queued, so the data comes
        // before the dispose of its instance.
        EXPECT_EQ(w->deliverQueued(s), ZUV_RESULT_OK);
        s->release();
    }
    EXPECT_EQ(w->waitForAcknowledgments(kTimeZero), ZUV_RESULT_OK);
    // Null is what setFlowQueue was given, as this test supplies only the sink.
    EXPECT_EQ(w->takeFlowQueue(), nullptr);  // the queue goes with this test
    const auto got = takeAll(*r);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].value.value, 1);
    EXPECT_EQ(got[1].info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
}

}  // namespace

// Writers and readers of two participants of one domain, made and used
// through the core's C families: samples crossing, the read, take and
// finish rules, instances, enable rules, group scopes and suspension, and
// the finalize hooks of everything destroyed.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core_sample_road.h"
#include "ps_fixture.h"
#include "test_support.h"

namespace {

using namespace pstest;

// Drives writers and readers of two participants directly through the core's calls, from creation
// to destruction. Most tests write on the pub side, then access samples on the sub side and
// compare values, sample information and result codes. An access hands out arrays that stay valid
// until finish, and finish decides whether the read or take counts; the copying helpers wrap those
// steps. Groups set the frame for their endpoints: enabling, partitions, suspension and nesting
// all act through them. Reads follow writes without a wait, so samples must have arrived when
// write returns.
constexpr int32_t kEndpointsDomain = 43;

class CoreEndpoints : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    void SetUp() override {
        pub = std::make_unique<Side>(0x5001, kEndpointsDomain, &finalized);
        sub = std::make_unique<Side>(0x5002, kEndpointsDomain, &finalized);
        pubTopic = pub->topic("Keyed");
        subTopic = sub->topic("Keyed");
        publisher = pub->group(true);
        subscriber = sub->group(false);
    }
    // Drops the reading side first. The topic and group pointers belong to what the sides hold, so
    // they are dead from here on.
    void TearDown() override {
        sub.reset();
        pub.reset();
    }

    // Handed by address to both sides to record finalizer calls, so it must outlive them; the
    // declaration order sees to that too.
    Finalized finalized;
    std::unique_ptr<Side> pub;
    std::unique_ptr<Side> sub;
    PRESTopic *pubTopic = nullptr;
    PRESTopic *subTopic = nullptr;
    PRESGroup *publisher = nullptr;
    PRESGroup *subscriber = nullptr;
};

TEST_F(CoreEndpoints, SamplesCrossBetweenParticipants) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *r = sub->reader(subscriber, subTopic);
    ASSERT_TRUE(w && r);
    EXPECT_TRUE(PRESPsWriter_isEnabled(w));
    EXPECT_NE(PRESPsWriter_getUserObject(w), nullptr);
    // The user object must start on a 16 byte boundary, so the remainder of its address is
    // compared with 0.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(PRESPsReader_getUserObject(r)) % 16, 0u);
    EXPECT_EQ(PRESPsWriter_getEncapsulationId(w), ZUV_CDR_ENCAPSULATION_ID_CDR_LE);
    EXPECT_EQ(PRESPsWriter_getInstanceHandleKind(w), 1u);

    PRESPublicationMatchStatus pm{};
    ASSERT_TRUE(PRESPsWriter_getPublicationMatchStatus(w, &pm, 1, nullptr));
    EXPECT_EQ(pm.currentCount, 1);
    PRESSubscriptionMatchStatus sm{};
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(r, &sm, 1, nullptr));
    EXPECT_EQ(sm.currentCount, 1);
    PRESInstanceHandle writerHandle{};
    PRESPsWriter_getInstanceHandle(w, &writerHandle);
    // The handle the reader reports for its last matched writer is the writer's own. The same key
    // hash identifies the writer again in the sample information below.
    EXPECT_EQ(std::memcmp(sm.lastPublicationHandle.keyHash, writerHandle.keyHash, 16), 0);

    ASSERT_EQ(write(w, 1, 10, "one"), ZUV_RESULT_OK);
    ASSERT_EQ(write(w, 2, 20, "two"), ZUV_RESULT_OK);
    EXPECT_TRUE(PRESPsReader_getStatusChange(r, nullptr) & PRES_STATUS_DATA_AVAILABLE);
    const std::vector<Taken> got = copyAccess(r, true);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, 1);
    EXPECT_EQ(got[0].value, 10);
    EXPECT_EQ(got[0].text, "one");
    EXPECT_EQ(got[1].text, "two");
    EXPECT_EQ(got[0].info.validData, 1);
    EXPECT_EQ(got[0].info.instanceState, int32_t(PRES_ALIVE_INSTANCE_STATE));
    EXPECT_EQ(std::memcmp(got[0].info.publicationHandle.keyHash, writerHandle.keyHash, 16), 0);
    EXPECT_TRUE(copyAccess(r, true).empty()) << "taken";

    int32_t count = 0;
    void **samples = nullptr;
    PRESSampleInfo **infos = nullptr;
    int reason = ZUV_RESULT_OK;
    // An empty selection is a success with count 0, not an error. No access is open afterwards, so
    // finish must not be called for it.
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.take = true}, &samples, &count, &infos, &reason));
    EXPECT_EQ(count, 0) << "nothing selected: nothing to finish";
}

TEST_F(CoreEndpoints, LentSamplesStayUntilFinishAndUncompletedAccessesAreUndone) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(0, 2));
    // Five values go to one key, so with a depth of 2 the values 1 to 3 are pushed out before the
    // first access.
    for (int v = 1; v <= 5; ++v) ASSERT_EQ(write(w, 7, v), ZUV_RESULT_OK);

    void **samples = nullptr;
    PRESSampleInfo **infos = nullptr;
    int32_t count = 0;
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{}, &samples, &count, &infos, &reason));
    ASSERT_EQ(count, 2) << "depth 2 keeps the last two";
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[0])->value, 4);
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[1])->value, 5);
    // The information shows the state before this access; reading the sample does not change what
    // is reported for it here.
    EXPECT_EQ(infos[0]->sampleState, int32_t(PRES_NOT_READ_SAMPLE_STATE));
    // Later writes overflow the history; the lent samples do not change.
    for (int v = 6; v <= 9; ++v) ASSERT_EQ(write(w, 7, v), ZUV_RESULT_OK);
    // The history has moved on to 8 and 9 by now. Lent memory must not be reused for new samples
    // before finish, or the caller would see values change under its hands.
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[0])->value, 4);
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[1])->value, 5);
    void **foreign[1] = {nullptr};
    // finish knows an access by the sample array it handed out, so a foreign array is refused even
    // when the information array is genuine.
    EXPECT_FALSE(PRESPsReader_finish(r, reinterpret_cast<void **>(foreign), infos, count, 1, nullptr))
        << "not an access of the reader";
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    // The access ended with the first finish. The pointers still hold the old addresses, but they
    // no longer name anything open.
    EXPECT_FALSE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr)) << "finished once";

    // A take not completed puts the samples back, unread.
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.take = true}, &samples, &count, &infos, &reason));
    ASSERT_EQ(count, 2);
    // The 0 says the access was not completed, so the two samples taken go back into the reader
    // with their state unchanged.
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 0, nullptr));
    // A read not completed leaves them unread; completed, they are read.
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.sampleStates = PRES_NOT_READ_SAMPLE_STATE}, &samples, &count,
                                     &infos, &reason));
    ASSERT_EQ(count, 2);
    // Both the undone take and the end of the earlier loan leave 8 and 9 here, still not read.
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[0])->value, 8);
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[1])->value, 9);
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 0, nullptr));
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.lend = false, .max = 1}, &samples, &count, &infos, &reason));
    EXPECT_EQ(count, 1) << "max_samples";
    // Completing this access marks only value 8 as read, because max was 1. That leaves 9 as the
    // one unread sample for the next read.
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    const std::vector<Taken> again = copyAccess(r, false, -1, PRES_NOT_READ_SAMPLE_STATE);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].value, 9);
    // The last read marked 9 as read without removing it, so a take in any state still finds both
    // samples.
    EXPECT_EQ(copyAccess(r, true).size(), 2u);
}

// Two readers receive the same samples; one is read through the three
// steps (access, copy, finish), the other through the one-call copy.
TEST_F(CoreEndpoints, ACopyInOneCallGivesWhatTheThreeStepCopyGives) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *threeSteps = sub->reader(subscriber, subTopic);
    PRESPsReader *oneCall = sub->reader(subscriber, subTopic);
    ASSERT_TRUE(w && threeSteps && oneCall);
    // Keys run 0, 1, 2, 0, 1, 2, which gives two samples per instance; ranks and view states then
    // have something to tell apart.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(write(w, i % 3, i, i % 2 ? "odd" : "even"), ZUV_RESULT_OK);
    struct Step {
        bool take;
        int32_t max;
        uint32_t sampleStates;
    };
    // The order matters, because a step works on the state the one before left. Reading 2 marks
    // them read, reading any gives all 6, taking one read sample leaves 5, none of which is
    // unread. So the fourth step selects 0, the fifth takes 5 and the last finds nothing.
    const Step steps[] = {
        {false, 2, PRES_NOT_READ_SAMPLE_STATE}, {false, 10, PRES_ANY_STATE_MASK}, {true, 1, PRES_READ_SAMPLE_STATE},
        {true, 10, PRES_NOT_READ_SAMPLE_STATE}, {true, 10, PRES_ANY_STATE_MASK},  {true, 10, PRES_ANY_STATE_MASK},
    };
    size_t seen = 0;
    for (const Step &s : steps) {
        const std::vector<Taken> a = copyAccess(threeSteps, s.take, s.max, s.sampleStates);
        const std::vector<Taken> b = copyInOneCall(oneCall, s.take, s.max, s.sampleStates);
        // Stops the test on a difference in size, since the loop below indexes b with the
        // positions of a.
        ASSERT_EQ(a.size(), b.size()) << "take " << s.take << " max " << s.max;
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].id, b[k].id);
            EXPECT_EQ(a[k].value, b[k].value);
            EXPECT_EQ(a[k].text, b[k].text);
            const PRESSampleInfo &x = a[k].info;
            const PRESSampleInfo &y = b[k].info;
            EXPECT_EQ(x.sampleState, y.sampleState);
            EXPECT_EQ(x.viewState, y.viewState);
            EXPECT_EQ(x.instanceState, y.instanceState);
            EXPECT_EQ(x.sampleRank, y.sampleRank);
            EXPECT_EQ(x.generationRank, y.generationRank);
            EXPECT_EQ(x.validData, y.validData);
            EXPECT_EQ(std::memcmp(x.instanceHandle.keyHash, y.instanceHandle.keyHash, 16), 0);
            EXPECT_EQ(std::memcmp(&x.publicationSequenceNumber, &y.publicationSequenceNumber,
                                  sizeof x.publicationSequenceNumber),
                      0);
        }
        seen += a.size();
    }
    // Guards against two empty results agreeing with each other: the steps must have selected 14
    // samples in all.
    EXPECT_EQ(seen, 2u + 6u + 1u + 0u + 5u + 0u) << "the steps' selections";
}

TEST_F(CoreEndpoints, AOneCallCopyWithoutItsRoomIsRefused) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *r = sub->reader(subscriber, subTopic);
    ASSERT_TRUE(w && r);
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    QolvTestKeyed buffer[2];
    PRESSampleInfo infos[2];
    struct Case {
        const char *what;
        int32_t lend;
        int32_t max;
        int32_t size;
        bool infos;
    };
    // A row breaks one condition and keeps the others good, so the refusal can be put down to that
    // condition. The bound of 2 matches the two places in buffer and infos.
    const Case cases[] = {
        {"lent", 1, 2, int32_t(sizeof(QolvTestKeyed)), true},
        {"no bound on the samples", 0, -1, int32_t(sizeof(QolvTestKeyed)), true},
        {"no sample size", 0, 2, 0, true},
        {"no information array", 0, 2, int32_t(sizeof(QolvTestKeyed)), false},
    };
    for (const Case &c : cases) {
        PRESReadRequest request = qolvtest::requestOf({.take = true, .max = c.max});
        // Set by hand after requestOf, because the rows ask for combinations the copying helper
        // does not make.
        request.lend = c.lend;
        request.copyBuffer = buffer;
        request.copySize = c.size;
        request.infoBuffer = c.infos ? infos : nullptr;
        int reason = ZUV_RESULT_OK;
        EXPECT_FALSE(PRESPsReader_readOrTake(r, &reason, &request)) << c.what;
        EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER) << c.what;
        // The count must be 0 after a refusal, so a caller that loops over it touches nothing in
        // the buffers.
        EXPECT_EQ(request.count, 0) << c.what;
    }
    // The requests were takes. Had one of them removed the sample before failing, this access
    // would find nothing.
    EXPECT_EQ(copyInOneCall(r, true, 2).size(), 1u) << "nothing was taken by a refusal";
}

TEST_F(CoreEndpoints, InstancesNextSamplesAndDisposals) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *r = sub->reader(subscriber, subTopic);
    Sample key(3, 0);
    PRESInstanceHandle registered{};
    ASSERT_TRUE(PRESPsWriter_registerInstance(w, &registered, &key.value, nullptr, nullptr));
    EXPECT_EQ(registered.isValid, 1u);
    PRESInstanceHandle looked{};
    ASSERT_TRUE(PRESPsWriter_lookupInstance(w, &key.value, &looked, nullptr));
    // Registering and looking up must give the same handle, as the test later disposes through the
    // registered one.
    EXPECT_EQ(std::memcmp(looked.keyHash, registered.keyHash, 16), 0);

    for (int id : {3, 4, 5}) ASSERT_EQ(write(w, id, id * 100), ZUV_RESULT_OK);
    PRESInstanceHandle readerSide{};
    ASSERT_TRUE(PRESPsReader_lookupInstance(r, &key.value, &readerSide, nullptr));
    // Writer and reader derive the same hash for the same key, so a handle can be compared across
    // the two participants.
    EXPECT_EQ(std::memcmp(readerSide.keyHash, registered.keyHash, 16), 0);
    Sample holder;
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESPsReader_getKey(r, &reason, &holder.value, &readerSide, nullptr));
    // holder started without this key; getKey works backwards from the handle and fills the key
    // in.
    EXPECT_EQ(holder.value.id, 3);

    // One instance, then the next ones in handle order.
    void **samples = nullptr;
    PRESSampleInfo **infos = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.scope = PRES_READ_SCOPE_INSTANCE, .instance = &readerSide},
                                     &samples, &count, &infos, &reason));
    ASSERT_EQ(count, 1);
    // This access reads and does not take, so instance 3 is still there for the loop that follows.
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[0])->value, 300);
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    std::set<int32_t> seen;
    // An all zero handle that is not marked valid asks for the first instance. From then on the
    // loop passes the handle it got last, and the access returns the next one in order.
    PRESInstanceHandle previous{};
    for (;;) {
        ASSERT_TRUE(qolvtest::coreAccess(
            r, qolvtest::Select{.take = true, .scope = PRES_READ_SCOPE_NEXT_INSTANCE, .instance = &previous}, &samples,
            &count, &infos, &reason));
        // Past the last instance the access succeeds with count 0. It is the loop's only regular
        // way out, and there is nothing to finish then.
        if (count == 0) break;
        ASSERT_EQ(count, 1);
        seen.insert(static_cast<QolvTestKeyed *>(samples[0])->id);
        // Copied before finish, because the information array belongs to the access and is gone
        // after it.
        previous = infos[0]->instanceHandle;
        ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4, 5}));
    PRESInstanceHandle unknown{};
    // Marked valid, so that the handle is looked up. An instance the reader does not know is an
    // error here, unlike an empty selection.
    unknown.isValid = 1;
    unknown.keyHash[0] = 0xee;
    EXPECT_FALSE(
        qolvtest::coreAccess(r, qolvtest::Select{.take = true, .scope = PRES_READ_SCOPE_INSTANCE, .instance = &unknown},
                             &samples, &count, &infos, &reason));
    EXPECT_EQ(reason, ZUV_RESULT_BAD_PARAMETER);

    // A dispose by handle arrives as an information-only sample; the next
    // sample road hands it out and leaves the caller's sample alone.
    PRESWriteParams params = PRES_WRITE_PARAMS_DEFAULT;
    // The handle alone names the instance: the write below passes no sample. params keeps a
    // pointer, so registered has to stay alive through the call.
    params.handle = &registered;
    ASSERT_TRUE(qolvtest::coreWrite(w, &reason, nullptr, &params, PRES_WRITE_KIND_DISPOSE));
    Sample next(-1, -1, "untouched");
    PRESSampleInfo info{};
    ASSERT_TRUE(PRESPsReader_takeNextSample(r, &reason, &next.value, &info, &count, nullptr));
    ASSERT_EQ(count, 1);
    // No data came with the disposal. A caller must look at validData first, since its own sample
    // still holds what it held before the call.
    EXPECT_EQ(info.validData, 0);
    EXPECT_EQ(info.instanceState, int32_t(PRES_NOT_ALIVE_DISPOSED_INSTANCE_STATE));
    EXPECT_STREQ(next.value.text, "untouched");
    ASSERT_TRUE(PRESPsReader_takeNextSample(r, &reason, &next.value, &info, &count, nullptr));
    EXPECT_EQ(count, 0);

    // A write after the dispose makes it alive again, one disposal later.
    ASSERT_EQ(write(w, 3, 301, "back"), ZUV_RESULT_OK);
    ASSERT_TRUE(PRESPsReader_readNextSample(r, &reason, &next.value, &info, &count, nullptr));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(next.value.text, "back");
    // The reader kept the instance's history although its samples had been taken: one disposal,
    // then alive again, gives 1.
    EXPECT_EQ(info.disposedGenerationCount, 1);
    ASSERT_TRUE(PRESPsReader_readNextSample(r, &reason, &next.value, &info, &count, nullptr));
    // The sample is still in the reader after this, but it has been read, and the next sample
    // calls skip read ones.
    EXPECT_EQ(count, 0) << "the next sample is the next one not read";

    Sample keyOut;
    ASSERT_TRUE(PRESPsWriter_getKey(w, &reason, &keyOut.value, &registered, nullptr));
    EXPECT_EQ(keyOut.value.id, 3);
}

TEST_F(CoreEndpoints, EnablingFollowsTheParentsAndDisabledEndpointsRefuse) {
    PRESPsWriterGroupProperty gp{};
    int reason = ZUV_RESULT_OK;
    // Set to 1 on purpose: the check for 0 after creating the writer then shows that the call
    // wrote its answer.
    int enableNow = 1;
    PRESGroup *manual = PRESParticipant_createGroup(pub->participant, &reason, &enableNow,
                                                    PRES_ENTITY_KIND_WRITER_GROUP, &gp, nullptr, 0, nullptr, nullptr);
    ASSERT_NE(manual, nullptr);
    EXPECT_NE(PRESGroup_asWriterGroup(manual), nullptr);
    EXPECT_EQ(PRESGroup_asReaderGroup(manual), nullptr);
    const PRESPsWriterProperty wp = writerProperty();
    auto *w = static_cast<PRESPsWriter *>(PRESParticipant_createLocalEndpoint(
        pub->participant, &reason, &enableNow, manual, pubTopic, 0x02, &wp, nullptr, 0, 0, nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(enableNow, 0) << "the group does not enable what it creates";
    EXPECT_FALSE(PRESPsWriter_enable(w, &reason, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET) << "its group is disabled";
    // A disabled writer already exists and can be configured, but a write through it is refused
    // with a code of its own.
    EXPECT_EQ(write(w, 1, 1), ZUV_RESULT_NOT_ENABLED);
    ASSERT_TRUE(PRESGroup_enable(manual, &reason, nullptr));
    // Enabling the group did not enable the writer made earlier; it needs its own call, and only
    // after the group's. The repeated call shows that enabling twice is harmless.
    ASSERT_TRUE(PRESPsWriter_enable(w, &reason, nullptr));
    ASSERT_TRUE(PRESPsWriter_enable(w, &reason, nullptr));
    EXPECT_EQ(write(w, 1, 1), ZUV_RESULT_OK);

    // The caller's object id, unique in the participant.
    auto *fixed = PRESParticipant_createLocalEndpoint(pub->participant, &reason, nullptr, manual, pubTopic, 0x4202, &wp,
                                                      nullptr, 0, 0, nullptr);
    ASSERT_NE(fixed, nullptr);
    PRESGuid guid{};
    (void)PRESPsWriter_getGuid(static_cast<PRESPsWriter *>(fixed), &guid);
    EXPECT_EQ(guid.objectId, 0x4202u);
    EXPECT_EQ(PRESParticipant_createLocalEndpoint(pub->participant, &reason, nullptr, manual, pubTopic, 0x4202, &wp,
                                                  nullptr, 0, 0, nullptr),
              nullptr);
    // The id 0x4202 is in use by fixed, and the first writer to claim it keeps it.
    EXPECT_EQ(reason, ZUV_RESULT_NAME_NOT_UNIQUE);
    EXPECT_EQ(PRESParticipant_createLocalEndpoint(pub->participant, &reason, nullptr, manual, subTopic, 0x02, &wp,
                                                  nullptr, 0, 0, nullptr),
              nullptr)
        << "another participant's topic";
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);

    // The call before left this very code in reason. Without the reset the check below could pass
    // on the stale value.
    reason = ZUV_RESULT_OK;
    EXPECT_FALSE(PRESParticipant_destroyTopic(pub->participant, &reason, pubTopic, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET) << "writers use it";
    // Ownership is checked against the group passed in: w was made in manual, so going through
    // publisher fails and w lives on.
    EXPECT_FALSE(PRESParticipant_destroyLocalEndpoint(pub->participant, &reason, publisher, w, nullptr))
        << "not that group's";
    ASSERT_TRUE(PRESParticipant_destroyLocalEndpoint(pub->participant, &reason, manual, w, nullptr));
    // Only fixed is left in manual, which shows that the destroy through the right group took
    // effect.
    EXPECT_EQ(PRESGroup_getEndpointCount(manual), 1);
}

TEST_F(CoreEndpoints, PartitionsMatchAndAChangeMatchesAgain) {
    PRESGroup *red = pub->group(true, "red");
    // A pattern on the reading side. It does not cover "red", and it covers "blue" once the
    // writer's group has changed.
    PRESGroup *blue = sub->group(false, "bl*");
    PRESPsWriter *w = pub->writer(red, pubTopic);
    PRESPsReader *r = sub->reader(blue, subTopic);
    PRESSubscriptionMatchStatus sm{};
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(r, &sm, 0, nullptr));
    EXPECT_EQ(sm.currentCount, 0);

    std::string text = "blue";
    PRESPsWriterGroupProperty p{};
    // The second number is the room with the terminator, 5 for "blue", the third the length
    // without it, 4. The pointer leads into text, which must live as long as p is used, here until
    // the last set of the test.
    p.partition = {text.data(), uint32_t(text.size() + 1), uint32_t(text.size())};
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESGroup_setProperty(red, &reason, &p, nullptr));
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(r, &sm, 0, nullptr));
    // The endpoints were not touched. Changing the group's partition alone made them match, and
    // samples written from now on cross.
    EXPECT_EQ(sm.currentCount, 1);
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    EXPECT_EQ(copyAccess(r, true).size(), 1u);

    char small[3];
    PRESPsWriterGroupProperty out{};
    out.partition = {small, sizeof small, 0};
    // The text needs 5 bytes with its terminator and only 3 are offered; the call fails and does
    // not cut the text short.
    EXPECT_FALSE(PRESGroup_getProperty(red, &reason, &out, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_OUT_OF_RESOURCES) << "the text does not fit";
    char room[16];
    out.partition = {room, sizeof room, 0};
    ASSERT_TRUE(PRESGroup_getProperty(red, &reason, &out, nullptr));
    EXPECT_STREQ(room, "blue");
    p.presentation.coherentAccess = 1;
    // The partition in p is what the group already has, so the refusal comes from coherent access,
    // which is fixed at creation.
    EXPECT_FALSE(PRESGroup_setProperty(red, &reason, &p, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_IMMUTABLE_POLICY);
}

TEST_F(CoreEndpoints, SuspendedPublicationsAreDeliveredInOrderOnResume) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *r = sub->reader(subscriber, subTopic, readerProperty(1));
    auto *wg = PRESGroup_asWriterGroup(publisher);
    int reason = ZUV_RESULT_OK;
    EXPECT_FALSE(PRESPsWriterGroup_resumePublications(wg, &reason, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    ASSERT_TRUE(PRESPsWriterGroup_suspendPublications(wg, &reason, nullptr));
    ASSERT_TRUE(PRESPsWriterGroup_suspendPublications(wg, &reason, nullptr));
    // A writer joining a suspended group is held back as well; its sample 2 stays hidden like
    // those of w.
    PRESPsWriter *late = pub->writer(publisher, pubTopic);  // made while suspended
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    ASSERT_EQ(write(late, 2, 2), ZUV_RESULT_OK);
    ASSERT_EQ(write(w, 1, 3), ZUV_RESULT_OK);
    EXPECT_TRUE(copyAccess(r, false).empty());
    ASSERT_TRUE(PRESPsWriterGroup_resumePublications(wg, &reason, nullptr));
    EXPECT_TRUE(copyAccess(r, false).empty()) << "still suspended once";
    ASSERT_TRUE(PRESPsWriterGroup_resumePublications(wg, &reason, nullptr));
    const std::vector<Taken> got = copyAccess(r, true);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].value, 1);
    EXPECT_EQ(got[1].value, 2);
    // Samples come out in the order written across both writers. Sending out one writer after the
    // other would give 1, 3, 2. Key 1 was written twice, so the reader must also keep both values.
    EXPECT_EQ(got[2].value, 3);
    const ZUVNtpTime second{1, 0};
    // The second is an upper limit, so a lost acknowledgment fails the test and does not hang it.
    EXPECT_EQ(PRESPsWriterGroup_waitForAcknowledgments(wg, &second, nullptr), ZUV_RESULT_OK);

    // Coherent sets and access scopes nest.
    EXPECT_FALSE(PRESPsWriterGroup_endCoherentChanges(wg, &reason, nullptr));
    ASSERT_TRUE(PRESPsWriterGroup_beginCoherentChanges(wg, &reason, nullptr));
    ASSERT_TRUE(PRESPsWriterGroup_beginCoherentChanges(wg, &reason, nullptr));
    EXPECT_EQ(PRESPsWriterGroup_getCoherentDepth(wg), 2);
    ASSERT_TRUE(PRESPsWriterGroup_endCoherentChanges(wg, &reason, nullptr));
    ASSERT_TRUE(PRESPsWriterGroup_endCoherentChanges(wg, &reason, nullptr));
    auto *rg = PRESGroup_asReaderGroup(subscriber);
    EXPECT_FALSE(PRESPsReaderGroup_endAccess(rg, &reason, nullptr));
    ASSERT_TRUE(PRESPsReaderGroup_beginAccess(rg, &reason, nullptr));
    EXPECT_EQ(PRESPsReaderGroup_getAccessDepth(rg), 1);
    ASSERT_TRUE(PRESPsReaderGroup_endAccess(rg, &reason, nullptr));

    // Iteration over a group's endpoints, filtered by what they hold.
    ASSERT_EQ(write(w, 9, 9), ZUV_RESULT_OK);
    void *it = nullptr;
    int32_t n = 0;
    ASSERT_TRUE(PRESPsWriterGroup_beginGetPsWriters(wg, &it, &n, nullptr));
    EXPECT_EQ(n, 2);
    std::set<PRESPsWriter *> writers;
    while (PRESPsWriter *x = PRESPsWriterGroup_getNextPsWriter(wg, &reason, it, nullptr)) writers.insert(x);
    (void)PRESPsWriterGroup_endGetPsWriters(wg, it, nullptr);
    // Both writers of the group are found, also the one made while it was suspended.
    EXPECT_EQ(writers, (std::set<PRESPsWriter *>{w, late}));
    ASSERT_TRUE(PRESPsReaderGroup_beginGetPsReaders(rg, &it, &n, nullptr));
    EXPECT_EQ(PRESPsReaderGroup_getNextPsReader(rg, &reason, it, 1, PRES_READ_SAMPLE_STATE, PRES_ANY_STATE_MASK,
                                                PRES_ANY_STATE_MASK, nullptr),
              nullptr)
        << "nothing read yet";
    (void)PRESPsReaderGroup_endGetPsReaders(rg, it, nullptr);
    // The first walk has run to its end, so a second one is begun to ask again with another
    // filter.
    ASSERT_TRUE(PRESPsReaderGroup_beginGetPsReaders(rg, &it, &n, nullptr));
    EXPECT_EQ(PRESPsReaderGroup_getNextPsReader(rg, &reason, it, 1, PRES_NOT_READ_SAMPLE_STATE, PRES_ANY_STATE_MASK,
                                                PRES_ANY_STATE_MASK, nullptr),
              r);
    (void)PRESPsReaderGroup_endGetPsReaders(rg, it, nullptr);
    EXPECT_EQ(copyAccess(r, false, -1, PRES_NOT_READ_SAMPLE_STATE).size(), 1u) << "the look left it unread";
}

TEST_F(CoreEndpoints, LoansComeFromABoundedPoolAndGoBackWhenWritten) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *r = sub->reader(subscriber, subTopic);
    void *a = nullptr;
    void *b = nullptr;
    void *c = nullptr;
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESPsWriter_getLoan(w, &reason, &a, nullptr));
    ASSERT_TRUE(PRESPsWriter_getLoan(w, &reason, &b, nullptr));
    // Two loans are out and the writer gives no third, so a caller has to write or discard one
    // first.
    EXPECT_FALSE(PRESPsWriter_getLoan(w, &reason, &c, nullptr));
    EXPECT_EQ(reason, ZUV_RESULT_OUT_OF_RESOURCES) << "at most two";
    Sample foreign;
    EXPECT_FALSE(PRESPsWriter_discardLoan(w, &reason, &foreign.value, nullptr));
    // A sample that is not one of the writer's loans is refused, with this code; the pool is
    // unchanged by it.
    EXPECT_EQ(reason, ZUV_RESULT_TOO_SMALL);
    // Discarding is the way back for a loan that is not written. It frees one place, and writing a
    // frees the other.
    ASSERT_TRUE(PRESPsWriter_discardLoan(w, &reason, b, nullptr));
    auto *loaned = static_cast<QolvTestKeyed *>(a);
    loaned->id = 11;
    loaned->value = 12;
    // The write ends the loan, so neither loaned nor a may be used after it.
    ASSERT_TRUE(qolvtest::coreWrite(w, &reason, loaned));
    ASSERT_TRUE(PRESPsWriter_getLoan(w, &reason, &b, nullptr));
    // Fails if the write did not return its loan: b was handed out again just above, and a would
    // still fill the second place.
    ASSERT_TRUE(PRESPsWriter_getLoan(w, &reason, &c, nullptr)) << "the written loan came back";
    const std::vector<Taken> got = copyAccess(r, true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, 12);
}

TEST_F(CoreEndpoints, DestroyingEverythingRunsEachFinalizerOnce) {
    // Declared first and so destroyed last, after the participant and the records in local are
    // gone.
    qolvtest::HeapCheck heap;
    Finalized local;
    {
        // Lives in a scope of its own, so that its end deletes the participant while local can
        // still record and be checked.
        Side a(0x5101, kEndpointsDomain, &local);
        PRESTopic *t = a.topic("Everything");
        PRESGroup *wg = a.group(true);
        PRESGroup *rg = a.group(false);
        a.writer(wg, t);
        a.writer(wg, t);
        a.reader(rg, t);
        PRESPsWriter *w = a.writer(a.group(true), t);
        ASSERT_EQ(write(w, 1, 1, "kept"), ZUV_RESULT_OK);
        int reason = ZUV_RESULT_OK;
        // One call takes down endpoints, groups and topics in whatever order their dependencies
        // need; destroying the topic by itself would be refused while writers use it.
        ASSERT_TRUE(PRESParticipant_destroyAllEntities(a.participant, &reason, nullptr));
        EXPECT_EQ(local.calls[0], 1) << "readers";
        // Two writers in the first publisher and one in the second, whose group was made in
        // passing.
        EXPECT_EQ(local.calls[1], 3) << "writers";
        EXPECT_EQ(local.calls[2], 1) << "subscribers";
        EXPECT_EQ(local.calls[3], 2) << "publishers";
        EXPECT_EQ(local.calls[6], 1) << "topics";
        std::set<void *> distinct(local.objects.begin(), local.objects.end());
        // A finalizer run twice on one object would make the list longer than the set of distinct
        // addresses.
        EXPECT_EQ(distinct.size(), local.objects.size()) << "each user object once";
        EXPECT_EQ(distinct.count(nullptr), 0u);
        EXPECT_EQ(PRESParticipant_getTopics(a.participant, nullptr, 0, nullptr), 0);
        EXPECT_EQ(PRESPsService_hasGroups(a.service), 0);
        ASSERT_TRUE(PRESParticipant_destroyAllEntities(a.participant, &reason, nullptr));
        // One reader, three writers, one subscriber, two publishers and one topic make 8. A second
        // round finds nothing, succeeds and adds no call.
        EXPECT_EQ(local.objects.size(), 8u) << "nothing twice";
        EXPECT_NE(a.topic("Everything"), nullptr) << "the name is free again";
    }
    // The topic made again under the old name was not destroyed by hand. Leaving the scope did it,
    // which takes the count from 1 to 2.
    EXPECT_EQ(local.calls[6], 2) << "deleting the participant destroys what is left";
}

}  // namespace

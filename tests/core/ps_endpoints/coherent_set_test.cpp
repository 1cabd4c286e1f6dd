// Coherent sets: samples written between a writer group's begin and end
// of coherent changes carry the set in their information; a reader with
// coherent access gets a set only once it ended, all at once; a set its
// writer never ended is dropped or kept marked incomplete.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "pres/flow_controller.h"
#include "ps_fixture.h"

namespace {

using namespace pstest;

// Writes through one publisher and reads through subscribers made per reader, to check when the
// samples of a set become visible and what mark they carry. begin() and end() act on the
// publisher's writer group, so a set spans the group and not a single writer. A test makes its
// endpoints, writes while the set is open, reads, closes the set and reads again. Apart from the
// flow controller test nothing waits between write and read, so the samples must have arrived when
// write returns.
constexpr int32_t kCoherentSetDomain = 48;
constexpr PRESPresentationQosPolicy kCoherentTopic{1, 1, 0, 1};  // topic scope, coherent, drops incomplete

// Joins the halves so checks can use plain integers: high 0 and low 5 give 5, high 1 and low 0
// give 4294967296.
int64_t sn(const REDASequenceNumber &s) { return (int64_t(s.high) << 32) | s.low; }

PRESOctetGuid octetGuidOf(PRESGroup *g) {
    PRESGuid guid{};
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void; on failure
    // the test goes on with whatever the guid holds.
    EXPECT_TRUE(PRESGroup_getGuid(g, &guid));
    PRESOctetGuid out{};
    const uint32_t words[4] = {guid.hostId, guid.appId, guid.instanceId, guid.objectId};
    for (int i = 0; i < 4; ++i) {
        // Most significant byte first whatever the host's byte order: the word 0x00004202 becomes
        // 00 00 42 02. The marks are compared with this by memcmp, so the order matters.
        for (int b = 0; b < 4; ++b) out.value[i * 4 + b] = uint8_t(words[i] >> (24 - 8 * b));
    }
    return out;
}

class CoherentSets : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    void SetUp() override {
        pub = std::make_unique<Side>(0x5201, kCoherentSetDomain, &finalized);
        sub = std::make_unique<Side>(0x5202, kCoherentSetDomain, &finalized);
        pubTopic = pub->topic("Coherent");
        subTopic = sub->topic("Coherent");
        publisher = pub->group(true, "", kCoherentTopic);
        wg = PRESGroup_asWriterGroup(publisher);
    }
    void TearDown() override {
        sub.reset();
        pub.reset();
    }

    // Makes a new subscriber per call because presentation belongs to the group: two readers of
    // one test can differ in coherent access only if they sit in different groups.
    PRESPsReader *reader(const PRESPresentationQosPolicy &presentation,
                         const PRESPsReaderProperty &p = readerProperty(1)) {
        return sub->reader(sub->group(false, "", presentation), subTopic, p);
    }
    void begin() {
        int reason = ZUV_RESULT_OK;
        // A failed ASSERT leaves only this helper; the calling test records the failure and
        // carries on.
        ASSERT_TRUE(PRESPsWriterGroup_beginCoherentChanges(wg, &reason, nullptr));
    }
    void end() {
        int reason = ZUV_RESULT_OK;
        ASSERT_TRUE(PRESPsWriterGroup_endCoherentChanges(wg, &reason, nullptr));
    }

    // Declared before the sides, which are given its address, so it outlives them even when the
    // members are destroyed without TearDown.
    Finalized finalized;
    std::unique_ptr<Side> pub;
    std::unique_ptr<Side> sub;
    PRESTopic *pubTopic = nullptr;
    PRESTopic *subTopic = nullptr;
    PRESGroup *publisher = nullptr;
    PRESPsWriterGroup *wg = nullptr;
};

TEST_F(CoherentSets, ACoherentReaderGetsASetWhenItEndsAndEveryReaderSeesTheMark) {
    PRESPsWriter *w = pub->writer(publisher, pubTopic);
    PRESPsReader *coherent = reader(kCoherentTopic);
    PRESPsReader *plain = reader(PRESPresentationQosPolicy{});
    ASSERT_TRUE(w && coherent && plain);

    ASSERT_EQ(write(w, 7, 0), ZUV_RESULT_OK);  // before any set
    begin();
    begin();  // nested: one set
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    ASSERT_EQ(write(w, 2, 2), ZUV_RESULT_OK);
    // Closes only the inner begin. The depth falls from 2 to 1, so the value 3 written next still
    // belongs to the set. It reuses key 1, so the readers' history must hold two samples of one
    // instance.
    end();
    ASSERT_EQ(write(w, 1, 3), ZUV_RESULT_OK);
    EXPECT_EQ(valuesOf(copyAccess(coherent, true)), std::vector<int32_t>{0}) << "the open set is held back";

    const std::vector<Taken> seen = copyAccess(plain, true);
    ASSERT_EQ(valuesOf(seen), (std::vector<int32_t>{0, 1, 2, 3})) << "without coherent access, as written";
    EXPECT_EQ(sn(seen[0].info.extension.coherentSet.sequenceNumber1), 0) << "outside a set: no mark";
    const PRESOctetGuid group = octetGuidOf(publisher);
    // Starts at 1 because sample 0 was written before the set. The other three share one mark: the
    // value 0 took writer sequence number 1, so the set opens at 2.
    for (size_t i = 1; i < seen.size(); ++i) {
        const PRESCoherentSetInfo &set = seen[i].info.extension.coherentSet;
        EXPECT_EQ(std::memcmp(set.guid.value, group.value, 16), 0);
        EXPECT_EQ(sn(set.sequenceNumber1), 2) << "opened by the writer's second sample";
        EXPECT_EQ(sn(set.sequenceNumber2), 1) << "the group's first set";
        EXPECT_EQ(set.value, 0u);
    }

    // The outer end closes the set, and the three samples held back so far come out in one access.
    end();
    const std::vector<Taken> got = copyAccess(coherent, true);
    EXPECT_EQ(valuesOf(got), (std::vector<int32_t>{1, 2, 3}));
    for (const Taken &t : got) EXPECT_EQ(sn(t.info.extension.coherentSet.sequenceNumber1), 2);

    // The next set is the group's second; an empty set changes nothing.
    begin();
    // The empty set uses up group number 2 but no sample number. The next sample is the writer's
    // fifth and its set the group's third, hence 5 and 3 below.
    end();
    begin();
    ASSERT_EQ(write(w, 3, 4), ZUV_RESULT_OK);
    end();
    const std::vector<Taken> next = copyAccess(coherent, true);
    ASSERT_EQ(valuesOf(next), std::vector<int32_t>{4});
    EXPECT_EQ(sn(next[0].info.extension.coherentSet.sequenceNumber1), 5);
    EXPECT_EQ(sn(next[0].info.extension.coherentSet.sequenceNumber2), 3);
}

TEST_F(CoherentSets, ASetTheWriterNeverEndedIsDroppedOrMarkedIncomplete) {
    PRESPresentationQosPolicy keeps = kCoherentTopic;
    // Differs from kCoherentTopic in this one field, so the two readers part only in what they do
    // with an unfinished set.
    keeps.dropIncompleteCoherentSet = 0;
    PRESPsReader *drops = reader(kCoherentTopic);
    PRESPsReader *keeper = reader(keeps);
    begin();
    PRESPsWriter *w = pub->writer(publisher, pubTopic);  // made inside the set: joins it
    ASSERT_TRUE(w && drops && keeper);
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    ASSERT_EQ(write(w, 2, 2), ZUV_RESULT_OK);
    EXPECT_TRUE(copyAccess(drops, false).empty());
    int reason = ZUV_RESULT_OK;
    // Destroying the writer with the set open is what makes the set incomplete: no end can follow
    // for its two samples.
    ASSERT_TRUE(PRESParticipant_destroyLocalEndpoint(pub->participant, &reason, publisher, w, nullptr));

    const std::vector<Taken> dropped = copyAccess(drops, true);
    // valuesOf leaves out entries without data, so this looks at samples alone, while the next
    // check counts the disposals too.
    EXPECT_TRUE(valuesOf(dropped).empty());
    EXPECT_FALSE(dropped.empty()) << "the writer's disposals still arrive (outside the set)";
    const std::vector<Taken> kept = copyAccess(keeper, true);
    EXPECT_EQ(valuesOf(kept), (std::vector<int32_t>{1, 2}));
    for (const Taken &t : kept) {
        // The disposals lie outside the set and carry no incomplete mark, so only entries with
        // data are checked.
        if (t.info.validData) {
            EXPECT_EQ(t.info.extension.coherentSet.value, 1u) << "incomplete";
        }
    }
    // The group's set is still open though its only writer is gone; end() must succeed all the
    // same.
    end();
}

TEST_F(CoherentSets, TheEndOfAnAsynchronousWritersSetFollowsItsSamplesThroughTheQueue) {
    int reason = ZUV_RESULT_OK;
    // Two samples a period, run by the test.
    const PRESFlowControllerProperty two{PRES_FLOW_CONTROLLER_SCHED_POLICY_EDF, 0, -1, 2, 2, -1, ZUVNtpTime{3600, 0}};
    PRESFlowController *c = PRESParticipant_createFlowController(pub->participant, &reason, "fc", 0, &two, nullptr);
    ASSERT_NE(c, nullptr);
    PRESPsWriterProperty p = writerProperty();
    p.publishMode.flowController = c;
    PRESPsWriter *w = pub->writer(publisher, pubTopic, p);
    PRESPsReader *coherent = reader(kCoherentTopic);
    ASSERT_TRUE(w && coherent);
    begin();
    for (int32_t i = 1; i <= 3; ++i) ASSERT_EQ(write(w, i, i), ZUV_RESULT_OK);
    // The end has to queue behind the three samples. Overtaking them, it would close the set at
    // the reader before sample 3 was sent.
    end();
    auto period = [&] {
        ASSERT_TRUE(PRESFlowController_triggerFlow(c, nullptr));
        // Without this wait the read could run before the samples of the period have gone out.
        zuv::pres::waitUntilPublisherIdle(pub->participant);
    };
    period();
    EXPECT_TRUE(copyAccess(coherent, true).empty()) << "two of three sent: the set is not complete";
    // The second trigger sends sample 3 and lets the end through. The period of 3600 seconds is
    // far longer than the test, so the triggers alone drive the flow.
    period();
    EXPECT_EQ(valuesOf(copyAccess(coherent, true)), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CoherentSets, ALateDurableReaderGetsEndedSetsAndWaitsForTheOpenOne) {
    PRESPsWriterProperty wp = writerProperty(1);
    wp.durability.kind = 1;  // transient local
    PRESPsWriter *w = pub->writer(publisher, pubTopic, wp);
    ASSERT_NE(w, nullptr);
    begin();
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    end();
    begin();
    ASSERT_EQ(write(w, 2, 2), ZUV_RESULT_OK);
    PRESPsReaderProperty rp = readerProperty(1);
    // Both sides need the durability: a volatile reader would not be given samples written before
    // it existed.
    rp.durability.kind = 1;
    PRESPsReader *late = reader(kCoherentTopic, rp);
    ASSERT_NE(late, nullptr);
    // This take removes value 1, so the read after end() finds 2 alone.
    EXPECT_EQ(valuesOf(copyAccess(late, true)), std::vector<int32_t>{1});
    end();
    EXPECT_EQ(valuesOf(copyAccess(late, true)), std::vector<int32_t>{2});
}

}  // namespace

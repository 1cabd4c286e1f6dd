// Changing an endpoint's property while it lives, and what the
// participant reports of its endpoints as a whole: the walks over them and
// the interpreter's statistics.
#include <gtest/gtest.h>

#include <set>

#include "ps_fixture.h"
#include "qolvcore/mig.h"

namespace {

using namespace pstest;

// Changes the properties of living endpoints and reads back what the participant then reports
// about them. The property tests get a reader's property, alter the copy, set it again and check
// the result, the change epoch or the match status. The last test walks a service's endpoints with
// an iterator and follows the interpreter's delivery counts through writes and a reader's
// deletion. Reads follow changes and writes without a wait, so their effects must be in place when
// the calls return.
constexpr int32_t kEndpointChangesDomain = 48;

class CoreEndpointChanges : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }

    void SetUp() override {
        pub = std::make_unique<Side>(0x7101, kEndpointChangesDomain, &finalized);
        sub = std::make_unique<Side>(0x7102, kEndpointChangesDomain, &finalized);
        pubTopic = pub->topic("Changed");
        subTopic = sub->topic("Changed");
        publisher = pub->group(true);
        subscriber = sub->group(false);
    }
    void TearDown() override {
        sub.reset();
        pub.reset();
    }

    // Reads how often a change of the endpoint has counted as news for the domain. The counter
    // starts at 0, and a failed call is recorded while 0 is returned.
    uint64_t epochOf(Side &side, void *endpoint) {
        uint64_t epoch = 0;
        int reason = ZUV_RESULT_OK;
        EXPECT_TRUE(
            PRESPsService_getLocalEndpointPropertyChangeEpoch(side.service, &reason, endpoint, &epoch, nullptr));
        return epoch;
    }

    // The sides get its address and are declared after it, so they are destroyed first.
    Finalized finalized;
    std::unique_ptr<Side> pub;
    std::unique_ptr<Side> sub;
    PRESTopic *pubTopic = nullptr;
    PRESTopic *subTopic = nullptr;
    PRESGroup *publisher = nullptr;
    PRESGroup *subscriber = nullptr;
};

TEST_F(CoreEndpointChanges, AnEnabledReaderTakesMutablePoliciesAndRefusesTheOthers) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    PRESPsReaderProperty p{};
    ASSERT_TRUE(PRESPsReader_getProperty(reader, &p, nullptr));
    int reason = ZUV_RESULT_OK;
    // What it reports is accepted back unchanged, and is not news.
    ASSERT_TRUE(PRESPsReader_setProperty(reader, &reason, &p, 0, nullptr)) << std::hex << reason;
    EXPECT_EQ(epochOf(*sub, reader), 0u);

    struct Case {
        const char *name;
        void (*change)(PRESPsReaderProperty *);
    };
    const Case immutable[] = {
        {"reliability", [](PRESPsReaderProperty *q) { q->reliability.kind = PRES_BEST_EFFORT_RELIABILITY_QOS; }},
        {"history depth", [](PRESPsReaderProperty *q) { q->history.depth += 3; }},
        {"durability", [](PRESPsReaderProperty *q) { q->durability.kind = 1; }},
        {"max samples", [](PRESPsReaderProperty *q) { q->resourceLimits.maxSamples = 5; }},
    };
    for (const Case &c : immutable) {
        // Starts again from the reported property, so a case differs from it in one policy and a
        // refusal can be blamed on that policy.
        PRESPsReaderProperty changed = p;
        c.change(&changed);
        // Reset so that the code checked below must come from this call and not from the case
        // before.
        reason = ZUV_RESULT_OK;
        EXPECT_FALSE(PRESPsReader_setProperty(reader, &reason, &changed, 0, nullptr)) << c.name;
        EXPECT_EQ(reason, ZUV_RESULT_IMMUTABLE_POLICY) << c.name;
    }
    PRESPsReaderProperty kept{};
    ASSERT_TRUE(PRESPsReader_getProperty(reader, &kept, nullptr));
    // A refused set must leave the old property standing, not apply part of it.
    EXPECT_EQ(kept.reliability.kind, p.reliability.kind);

    // User data and a deadline may change; the domain is told of the user
    // data, and of anything when asked to announce.
    uint8_t data[] = {1, 2, 3};
    PRESPsReaderProperty changed = p;
    changed.userData = {3, 3, data};
    changed.deadline = ZUVNtpTime{5, 0};
    ASSERT_TRUE(PRESPsReader_setProperty(reader, &reason, &changed, 0, nullptr));
    // User data and deadline changed in one call, and the epoch moved by one: it counts announced
    // sets, not altered fields.
    EXPECT_EQ(epochOf(*sub, reader), 1u);
    ASSERT_TRUE(PRESPsReader_getProperty(reader, &kept, nullptr));
    ASSERT_EQ(kept.userData.length, 3u);
    EXPECT_EQ(kept.userData.pointer[2], 3);
    EXPECT_EQ(kept.deadline.sec, 5);
    // Nothing differs here from what the reader holds. Only the announce argument of 1 moves the
    // epoch from 1 to 2; the same kind of set with 0 left it alone at the start of the test.
    ASSERT_TRUE(PRESPsReader_setProperty(reader, &reason, &kept, 1, nullptr));
    EXPECT_EQ(epochOf(*sub, reader), 2u);
    ASSERT_TRUE(PRESPsReader_getProperty(reader, &kept, nullptr));
    // The property set last was the reader's own answer, user data pointer included, and the three
    // bytes must survive that round trip.
    EXPECT_EQ(kept.userData.length, 3u);
}

TEST_F(CoreEndpointChanges, ADeadlineTheReaderCannotKeepUnmatchesItsWriter) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    PRESPsWriterProperty wp = writerProperty();
    wp.deadline = ZUVNtpTime{2, 0};
    PRESPsWriter *writer = pub->writer(publisher, pubTopic, wp);
    PRESSubscriptionMatchStatus matched{};
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(reader, &matched, 1, nullptr));
    // The starting point: the default reader accepts an offer of 2 seconds. Without this match the
    // later count of 0 would prove nothing.
    ASSERT_EQ(matched.currentCount, 1);

    // A reader asking for a shorter deadline than the writer offers.
    PRESPsReaderProperty p{};
    ASSERT_TRUE(PRESPsReader_getProperty(reader, &p, nullptr));
    p.deadline = ZUVNtpTime{1, 0};
    int reason = ZUV_RESULT_OK;
    // The set itself succeeds, because a deadline is mutable. Its price is the match: the writer
    // promises a sample every 2 seconds, the reader now wants one every second, and an offer must
    // be at least as short as the request.
    ASSERT_TRUE(PRESPsReader_setProperty(reader, &reason, &p, 0, nullptr));
    ASSERT_TRUE(PRESPsReader_getSubscriptionMatchStatus(reader, &matched, 1, nullptr));
    EXPECT_EQ(matched.currentCount, 0);
    PRESOfferedIncompatibleQosStatus offered{};
    ASSERT_TRUE(PRESPsWriter_getOfferedIncompatibleQosStatus(writer, &offered, 1, nullptr));
    // The writer learns of the refusal as well, with the deadline named as the policy that failed.
    EXPECT_EQ(offered.lastPolicyId, PRES_QOS_POLICY_ID_DEADLINE);
}

TEST_F(CoreEndpointChanges, TheServiceWalksItsEndpointsAndCountsWhatItsReadersReceived) {
    PRESPsReader *reader = sub->reader(subscriber, subTopic);
    // Sits in a subscriber of its own, so the walk has to cross groups to find both readers.
    PRESPsReader *second = sub->reader(sub->group(false), subTopic);
    PRESPsWriter *writer = pub->writer(publisher, pubTopic);

    PRESLocalEndpointIterator *it = PRESPsService_getLocalReaderIterator(sub->service, nullptr);
    ASSERT_NE(it, nullptr);
    std::set<void *> seen;
    // Null marks the end of the walk. A set collects the endpoints because the test relies on no
    // order between them.
    for (void *e = PRESLocalEndpointIterator_next(it); e != nullptr; e = PRESLocalEndpointIterator_next(it)) {
        seen.insert(e);
    }
    // An iterator goes back to the service that handed it out, here sub's and further down pub's.
    PRESPsService_returnLocalEndpointIterator(sub->service, it);
    EXPECT_EQ(seen, (std::set<void *>{reader, second}));
    it = PRESPsService_getLocalWriterIterator(pub->service, nullptr);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(PRESLocalEndpointIterator_next(it), writer);
    EXPECT_EQ(PRESLocalEndpointIterator_next(it), nullptr);
    PRESPsService_returnLocalEndpointIterator(pub->service, it);

    ASSERT_EQ(write(writer, 1, 1), ZUV_RESULT_OK);
    ASSERT_EQ(write(writer, 2, 2), ZUV_RESULT_OK);
    MIGInterpreter *interpreter = COMMENDFacade_getMessageInterpreter(PRESParticipant_getFacade(sub->participant));
    MIGInterpreterStat stat{};
    // Seconds start at -1, so the check for a time above 0 passes only once getStat has filled it
    // in.
    stat.lastDeliveryTime = ZUVNtpTime{-1, 0xffffffffu};
    ASSERT_TRUE(MIGInterpreter_getStat(interpreter, &stat, 0, nullptr));
    EXPECT_EQ(stat.deliveredSampleCount, 4);  // two samples, two readers
    EXPECT_EQ(stat.deliveredSampleCountChange, 4);
    EXPECT_GT(stat.lastDeliveryTime.sec, 0);
    // The last argument asks for the change count to be cleared after it is reported. The call
    // with 0 left the 4 in place, this one reports it again and clears it, and the next one finds
    // 0.
    ASSERT_TRUE(MIGInterpreter_getStat(interpreter, &stat, 1, nullptr));
    EXPECT_EQ(stat.deliveredSampleCountChange, 4);
    ASSERT_TRUE(MIGInterpreter_getStat(interpreter, &stat, 1, nullptr));
    EXPECT_EQ(stat.deliveredSampleCountChange, 0);

    // A deleted reader's samples stay counted.
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(PRESParticipant_destroyLocalEndpoint(sub->participant, &reason, subscriber, reader, nullptr));
    ASSERT_EQ(write(writer, 3, 3), ZUV_RESULT_OK);
    ASSERT_TRUE(MIGInterpreter_getStat(interpreter, &stat, 1, nullptr));
    // Four from before plus one for the reader that is left. A sum over living readers would give
    // 3: two earlier samples and the new one.
    EXPECT_EQ(stat.deliveredSampleCount, 5);
    EXPECT_EQ(stat.deliveredSampleCountChange, 1);
}

}  // namespace

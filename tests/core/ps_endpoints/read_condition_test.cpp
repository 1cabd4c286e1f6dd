// Read conditions of a core reader: the trigger follows what the cache
// holds (and wakes a wait set), reads and takes with a condition select
// by its masks, and every condition's finalize hook runs once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core_sample_road.h"
#include "ps_fixture.h"
#include "qolvcore/pres_condition.h"

namespace {

using namespace pstest;

// The fixture puts a writer on one participant and a reader on another, both given 45 as domain,
// so a sample has to cross from pub to sub before a condition can see it. The test writes on w and
// checks the conditions of r right after, without waiting.
class CoreReadConditions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NE(QolvTestKeyedPlugin_get_programs(), nullptr); }
    void SetUp() override {
        pub = std::make_unique<Side>(0x7001, 45, &finalized);
        sub = std::make_unique<Side>(0x7002, 45, &finalized);
        w = pub->writer(pub->group(true), pub->topic("Cond"));
        r = sub->reader(sub->group(false), sub->topic("Cond"), readerProperty(1));
    }
    // The reader's side goes first, then the writer's. Both were built with the address of
    // finalized, so that member has to outlive them.
    void TearDown() override {
        sub.reset();
        pub.reset();
    }
    Finalized finalized;
    std::unique_ptr<Side> pub;
    std::unique_ptr<Side> sub;
    PRESPsWriter *w = nullptr;
    PRESPsReader *r = nullptr;
};

TEST_F(CoreReadConditions, TriggerFollowsTheCacheAndSelectsTheReads) {
    ASSERT_EQ(write(w, 1, 1), ZUV_RESULT_OK);
    PRESCondition *notRead =
        PRESPsReader_createReadCondition(r, PRES_NOT_READ_SAMPLE_STATE, 0xffffffffu, 0xffffffffu, 0xffffffffu, nullptr);
    // Here the last three masks name single bits, whereas notRead passes all ones. The getters
    // below must still give -1 for view and instance states, so 0x3 and 0x7 count as "any" just as
    // 0xffffffff does.
    PRESCondition *read = PRESPsReader_createReadCondition(r, PRES_READ_SAMPLE_STATE, 0x3, 0x7, 0x3, nullptr);
    ASSERT_TRUE(notRead && read);
    EXPECT_EQ(PRESCondition_getKind(notRead), PRES_CONDITION_KIND_READ);
    EXPECT_EQ(PRESReadCondition_getReader(notRead), r);
    EXPECT_EQ(PRESPsReadCondition_getSampleStateMask(notRead), int32_t(PRES_NOT_READ_SAMPLE_STATE));
    EXPECT_EQ(PRESPsReadCondition_getViewStateMask(read), -1) << "every defined bit is any";
    EXPECT_EQ(PRESPsReadCondition_getInstanceStateMask(read), -1);
    EXPECT_EQ(PRESCondition_get_trigger_value(notRead), 1) << "the sample already there counts";
    EXPECT_EQ(PRESCondition_get_trigger_value(read), 0);
    EXPECT_EQ(PRESPsReader_getReadConditionCount(r, nullptr), 2);
    // The walk goes in creation order: notRead, then read, then null after the last one.
    EXPECT_EQ(PRESPsReader_getFirstReadCondition(r, nullptr), notRead);
    EXPECT_EQ(PRESPsReader_getNextReadCondition(r, notRead, nullptr), read);
    EXPECT_EQ(PRESPsReader_getNextReadCondition(r, read, nullptr), nullptr);

    // A read with the not-read condition marks the sample read: the
    // triggers swap.
    void **samples = nullptr;
    PRESSampleInfo **infos = nullptr;
    int32_t count = 0;
    int reason = ZUV_RESULT_OK;
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.condition = notRead}, &samples, &count, &infos, &reason));
    ASSERT_EQ(count, 1);
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    EXPECT_EQ(PRESCondition_get_trigger_value(notRead), 0);
    EXPECT_EQ(PRESCondition_get_trigger_value(read), 1);
    // Nothing unread is left, and the access still succeeds. No data shows up as a count of 0, not
    // as a failure.
    ASSERT_TRUE(qolvtest::coreAccess(r, qolvtest::Select{.condition = notRead}, &samples, &count, &infos, &reason));
    EXPECT_EQ(count, 0);

    // An arrival from the writer's thread wakes a wait set at once.
    PRESWaitSet *ws = PRESWaitSet_new_ex(1, &kInfinite, nullptr, nullptr);
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(PRESWaitSet_attach_condition(ws, notRead, nullptr), ZUV_RESULT_OK);
    // The pause gives the main thread time to block in the wait. The trigger of notRead is 0 by
    // now, so only this second write can end the wait with OK.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(write(w, 2, 2), ZUV_RESULT_OK);
    });
    const ZUVNtpTime fiveSeconds{5, 0};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PRESWaitSet_wait(ws, &fiveSeconds, nullptr), ZUV_RESULT_OK);
    // The bound of 4 seconds lies below the timeout of 5, so a wait that ran out its time cannot
    // pass for a wake-up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    writer.join();
    (void)PRESWaitSet_end_wait(ws, nullptr);

    // A take with the read condition takes only what was read.
    ASSERT_TRUE(
        qolvtest::coreAccess(r, qolvtest::Select{.take = true, .condition = read}, &samples, &count, &infos, &reason));
    // The cache holds sample 1, already read, and sample 2, not yet read. Only sample 1 matches,
    // so sample 2 stays behind and keeps the trigger of notRead at 1.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(static_cast<QolvTestKeyed *>(samples[0])->id, 1);
    ASSERT_TRUE(PRESPsReader_finish(r, samples, infos, count, 1, nullptr));
    EXPECT_EQ(PRESCondition_get_trigger_value(read), 0);
    EXPECT_EQ(PRESCondition_get_trigger_value(notRead), 1);

    // A condition of another reader is refused.
    PRESPsReader *other =
        sub->reader(sub->group(false), PRESParticipant_lookupTopic(sub->participant, "Cond", nullptr));
    // The other reader has the same topic and participant, yet a condition is tied to the reader
    // that created it. An access reports this as a precondition not met, a deletion as a bad
    // parameter.
    EXPECT_FALSE(qolvtest::coreAccess(other, qolvtest::Select{.take = true, .condition = read}, &samples, &count,
                                      &infos, &reason));
    EXPECT_EQ(reason, ZUV_RESULT_PRECONDITION_NOT_MET);
    EXPECT_EQ(PRESPsReader_deleteReadCondition(other, read, nullptr), ZUV_RESULT_BAD_PARAMETER);

    (void)PRESWaitSet_delete(ws, nullptr);
    // The hook count is compared with its value just before the deletion, so earlier calls do not
    // matter. Deleting read adds one, and notRead adds the second when the group is emptied.
    const int before = finalized.calls[4];
    EXPECT_EQ(PRESPsReader_deleteReadCondition(r, read, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(finalized.calls[4], before + 1);
    EXPECT_EQ(PRESPsReader_getReadConditionCount(r, nullptr), 1);
    // A reader with a condition left is not deleted alone; its group takes
    // the reader's conditions along.
    int destroyReason = ZUV_RESULT_OK;
    // Only notRead is left at this point, and it alone is enough to block the deletion. The
    // refusal leaves both the reader and its condition in place.
    EXPECT_FALSE(
        PRESParticipant_destroyLocalEndpoint(sub->participant, &destroyReason, PRESPsReader_getGroup(r), r, nullptr));
    EXPECT_EQ(destroyReason, ZUV_RESULT_PRECONDITION_NOT_MET);
    EXPECT_EQ(PRESPsReader_getReadConditionCount(r, nullptr), 1);
    // After this call neither r nor notRead may be used again, so the only check left is on the
    // counter.
    ASSERT_TRUE(PRESGroup_deleteContainedEntities(PRESPsReader_getGroup(r), &destroyReason, nullptr));
    EXPECT_EQ(finalized.calls[4], before + 2);
}

}  // namespace

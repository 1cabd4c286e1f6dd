// Guard, status and counting conditions and wait sets through the API.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_factory_impl.h"
#include "infrastructure/condition_impl.h"
#include "qolvcore/xml_save.h"
#include "test_support.h"

namespace {

using namespace std::chrono;

// Each test gets its own wait set and result sequence. gtest builds a new fixture object per test,
// so neither one carries state from one test to the next.
class WaitSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws = DDS_WaitSet_new();
        ASSERT_NE(ws, nullptr);
        DDS_ConditionSeq_initialize(&active);
    }
    void TearDown() override {
        DDS_ConditionSeq_finalize(&active);
        // A test has to delete the conditions and extra wait sets it makes itself. This code
        // releases only the shared pair, then expects the factory to finalize with OK even though
        // the test created no participant.
        EXPECT_EQ(DDS_WaitSet_delete(ws), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    DDS_WaitSet *ws = nullptr;
    DDS_ConditionSeq active;
};

TEST_F(WaitSetTest, GuardTriggeredFromAnotherThreadWakesTheWait) {
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(DDS_WaitSet_attach_condition(ws, guard), DDS_RETCODE_OK);
    // The 20 ms sleep normally lets the main thread block in the wait first. If the trigger wins
    // the race the test still passes, because the trigger value stays true and a wait on an
    // already triggered condition returns OK.
    std::thread trigger([guard] {
        std::this_thread::sleep_for(milliseconds(20));
        EXPECT_EQ(DDS_GuardCondition_set_trigger_value(guard, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    });
    // The fields are seconds and nanoseconds, so this is 10 s. It only bounds the test when a
    // wake-up is missed; a normal run ends after about 20 ms.
    const DDS_Duration_t timeout = {10, 0};
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &timeout), DDS_RETCODE_OK);
    // The thread uses the guard, so it has to be joined before the guard is deleted below.
    trigger.join();
    ASSERT_EQ(DDS_ConditionSeq_get_length(&active), 1);
    EXPECT_EQ(DDS_ConditionSeq_get(&active, 0), guard);
    // Being reported by the wait does not reset a guard condition; its value stays true until it
    // is set back.
    EXPECT_TRUE(DDS_Condition_get_trigger_value(guard));
    EXPECT_EQ(DDS_GuardCondition_delete(guard), DDS_RETCODE_OK);
}

TEST_F(WaitSetTest, TimeoutAndBadTimeoutEmptyTheSequence) {
    qolvtest::LogCapture log;
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    DDS_WaitSet_attach_condition(ws, guard);
    ASSERT_TRUE(DDS_ConditionSeq_set_length(&active, 0) || true);
    // One stale entry is put into the sequence so that the later length of 0 proves the wait
    // cleared it. An already empty sequence would pass the check without showing anything.
    DDS_ConditionSeq_ensure_length(&active, 1, 1);
    // 50,000,000 ns is 50 ms. The lower bound checked after the wait is 45 ms, which leaves 5 ms
    // for timer and clock granularity.
    const DDS_Duration_t fifty = {0, 50000000};
    const auto start = steady_clock::now();
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &fifty), DDS_RETCODE_TIMEOUT);
    EXPECT_GE(steady_clock::now() - start, milliseconds(45));
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 0);
    DDS_ConditionSeq_ensure_length(&active, 1, 1);
    // Minus one second is not accepted as a timeout. The wait must refuse it and still empty the
    // refilled sequence, so a caller that ignores the return code finds no old conditions there.
    const DDS_Duration_t automatic = {-1, 0};
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &automatic), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 0);
    EXPECT_TRUE(log.contains("timeout"));
    EXPECT_EQ(DDS_WaitSet_attach_condition(ws, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("cond"));
    DDS_GuardCondition_delete(guard);
}

TEST_F(WaitSetTest, ThreeActiveIntoLoanedAndOwnedSequences) {
    DDS_GuardCondition *guards[3];
    // The loop variable is a reference to the pointer, so the new guards are stored in the array
    // itself. All three are triggered before any wait, so the waits below find them active at
    // once.
    for (auto *&g : guards) {
        g = DDS_GuardCondition_new();
        DDS_WaitSet_attach_condition(ws, g);
        DDS_GuardCondition_set_trigger_value(g, DDS_BOOLEAN_TRUE);
    }
    const DDS_Duration_t timeout = {1, 0};
    DDS_ConditionPtr buffer[2] = {nullptr, nullptr};
    DDS_ConditionSeq loaned;
    DDS_ConditionSeq_initialize(&loaned);
    // The loan gives the sequence length 0 and room for two pointers in the caller's buffer. It
    // cannot grow beyond that, so three active conditions fill both slots and the wait reports
    // OUT_OF_RESOURCES instead of OK.
    ASSERT_TRUE(DDS_ConditionSeq_loan_contiguous(&loaned, buffer, 0, 2));
    EXPECT_EQ(DDS_WaitSet_wait(ws, &loaned, &timeout), DDS_RETCODE_OUT_OF_RESOURCES);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&loaned), 2);
    EXPECT_NE(buffer[0], nullptr);
    EXPECT_NE(buffer[1], nullptr);
    DDS_ConditionSeq_unloan(&loaned);

    // This sequence owns its memory, so the maximum of 1 is no limit: the wait enlarges it to 3.
    // All three guards are still true, so the wait that failed before did not use up any trigger.
    ASSERT_TRUE(DDS_ConditionSeq_set_maximum(&active, 1));
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &timeout), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ConditionSeq_get_maximum(&active), 3);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 3);

    DDS_ConditionSeq attached;
    DDS_ConditionSeq_initialize(&attached);
    // This lists what is attached, whether triggered or not, and fills an owned sequence that
    // starts without any room.
    EXPECT_EQ(DDS_WaitSet_get_conditions(ws, &attached), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&attached), 3);
    DDS_ConditionSeq_finalize(&attached);

    // Masked conditions are not reported.
    EXPECT_EQ(DDS_WaitSet_mask_condition(ws, guards[0], DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    // The value of guards[0] is still true, so the drop from 3 reported conditions to 2 comes from
    // the mask alone.
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &timeout), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 2);
    // The guards are deleted while still attached, the masked one included, and each deletion must
    // succeed.
    for (auto *g : guards) EXPECT_EQ(DDS_GuardCondition_delete(g), DDS_RETCODE_OK);
}

TEST_F(WaitSetTest, DeletedConditionsLeaveNoDanglingPointer) {
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    DDS_CountingCondition *counting = DDS_CountingCondition_new();
    DDS_WaitSet *other = DDS_WaitSet_new();
    // Both conditions go into two wait sets, so a deletion that removed a condition from just one
    // of them would show up in the loop below.
    for (DDS_WaitSet *w : {ws, other}) {
        ASSERT_EQ(DDS_WaitSet_attach_condition(w, guard), DDS_RETCODE_OK);
        ASSERT_EQ(DDS_WaitSet_attach_condition(w, DDS_CountingCondition_as_condition(counting)), DDS_RETCODE_OK);
    }
    // Both conditions are made active before they are deleted. A wait set that still held one
    // could then return OK from the wait below instead of TIMEOUT.
    DDS_GuardCondition_set_trigger_value(guard, DDS_BOOLEAN_TRUE);
    DDS_CountingCondition_increment(counting, 1);
    EXPECT_EQ(DDS_GuardCondition_delete(guard), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_CountingCondition_delete(counting), DDS_RETCODE_OK);
    DDS_ConditionSeq attached;
    DDS_ConditionSeq_initialize(&attached);
    for (DDS_WaitSet *w : {ws, other}) {
        EXPECT_EQ(DDS_WaitSet_get_conditions(w, &attached), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_ConditionSeq_get_length(&attached), 0);
        // A zero timeout makes the wait a poll. With nothing attached it gives TIMEOUT, not an
        // error about an empty wait set.
        const DDS_Duration_t zero = {0, 0};
        EXPECT_EQ(DDS_WaitSet_wait(w, &active, &zero), DDS_RETCODE_TIMEOUT);
    }
    DDS_ConditionSeq_finalize(&attached);
    EXPECT_EQ(DDS_WaitSet_delete(other), DDS_RETCODE_OK);
}

TEST_F(WaitSetTest, PropertyRoundTripAndSave) {
    qolvtest::LogCapture log;
    DDS_WaitSetProperty_t property = DDS_WaitSetProperty_t_INITIALIZER;
    // An event count of 0 is refused on both paths: creation returns null, so there is nothing to
    // delete, and the setter leaves a return code.
    property.max_event_count = 0;
    EXPECT_EQ(DDS_WaitSet_new_ex(&property), nullptr);
    EXPECT_TRUE(log.contains("property.max_event_count"));
    EXPECT_EQ(DDS_WaitSet_set_property(ws, &property), DDS_RETCODE_BAD_PARAMETER);
    property.max_event_count = 4;
    property.max_event_delay = DDS_Duration_t{0, 250000000};
    EXPECT_EQ(DDS_WaitSet_set_property(ws, &property), DDS_RETCODE_OK);
    // The copy starts from the defaults, which differ from the 4 events and 250 ms set above.
    // Equality therefore shows that the getter wrote both fields.
    DDS_WaitSetProperty_t read = DDS_WaitSetProperty_t_INITIALIZER;
    EXPECT_EQ(DDS_WaitSet_get_property(ws, &read), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_WaitSetProperty_is_equal(&read, &property));

    const DDS_WaitSetProperty_t defaults = DDS_WaitSetProperty_t_INITIALIZER;
    ZUVXMLSaveContext context;
    ZUVXMLSaveContext_initializeOwned(&context);
    // The second argument is the base to compare with. Values equal to the base write nothing,
    // while a null base in the next save writes each field, so the text checked below comes from
    // that second save alone.
    DDS_WaitSetProperty_save(&defaults, &defaults, &context);
    EXPECT_EQ(context.outputStringLength, 0u);
    DDS_WaitSetProperty_save(&defaults, nullptr, &context);
    // The text is copied into a std::string before the context is finalized.
    const std::string text = ZUVXMLSaveContext_getOutput(&context);
    EXPECT_NE(text.find("<wait_set>"), std::string::npos);
    EXPECT_NE(text.find("<max_event_count>1</max_event_count>"), std::string::npos);
    EXPECT_NE(text.find("<max_event_delay>"), std::string::npos);
    EXPECT_NE(text.find("DURATION_INFINITE_SEC"), std::string::npos);
    ZUVXMLSaveContext_finalize(&context);
}

TEST_F(WaitSetTest, BatchingByCountThroughTheProperty) {
    // Two events or an unlimited delay: a single trigger must not end the wait.
    DDS_WaitSetProperty_t property = {2, DDS_DURATION_INFINITE_INITIALIZER};
    ASSERT_EQ(DDS_WaitSet_set_property(ws, &property), DDS_RETCODE_OK);
    DDS_GuardCondition *a = DDS_GuardCondition_new();
    DDS_GuardCondition *b = DDS_GuardCondition_new();
    DDS_WaitSet_attach_condition(ws, a);
    DDS_WaitSet_attach_condition(ws, b);
    // The thread first spins until the wait set reports a waiter, so both triggers arrive during
    // the wait. The 30 ms between them gives a wait that wrongly ended on the first trigger time
    // to return with one condition instead of two.
    std::thread trigger([this, a, b] {
        while (!PRESWaitSet_isWaiting(ws->presentation_wait_set)) std::this_thread::yield();
        std::this_thread::sleep_for(milliseconds(10));
        DDS_GuardCondition_set_trigger_value(a, DDS_BOOLEAN_TRUE);
        std::this_thread::sleep_for(milliseconds(30));
        DDS_GuardCondition_set_trigger_value(b, DDS_BOOLEAN_TRUE);
    });
    const DDS_Duration_t timeout = {10, 0};
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &timeout), DDS_RETCODE_OK);
    trigger.join();
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 2);
    DDS_GuardCondition_delete(a);
    DDS_GuardCondition_delete(b);
}

// The counter comes in through the handler context, so the function needs no global state.
void onTriggered(void *context, DDS_Condition *) { *static_cast<int *>(context) += 1; }

TEST_F(WaitSetTest, HandlersAndCountingCondition) {
    qolvtest::LogCapture log;
    DDS_CountingCondition *counting = DDS_CountingCondition_new();
    ASSERT_NE(counting, nullptr);
    DDS_Condition *cond = DDS_CountingCondition_as_condition(counting);
    // A new condition already has a handler: a no-op function with a null context.
    DDS_ConditionHandler handler = DDS_Condition_get_handler(cond);
    EXPECT_EQ(handler.handler_context, nullptr);
    EXPECT_EQ(handler.on_condition_triggered, DDS_NoOpConditionHandler_onConditionTriggered);
    int handled = 0;
    const DDS_ConditionHandler mine = {&handled, onTriggered};
    EXPECT_EQ(DDS_Condition_set_handler(cond, &mine), DDS_RETCODE_OK);
    // The handler is installed but the count is 0, so dispatch must not call it. The same call
    // after the increment by 3 runs it once.
    DDS_Condition_dispatch(cond);
    EXPECT_EQ(handled, 0);  // not triggered

    // Adding 0 is valid but leaves the count at 0, and the trigger value is true only for a count
    // above 0.
    EXPECT_EQ(DDS_CountingCondition_increment(counting, 0), DDS_RETCODE_OK);
    EXPECT_FALSE(DDS_Condition_get_trigger_value(cond));
    EXPECT_EQ(DDS_CountingCondition_increment(counting, 3), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Condition_get_trigger_value(cond));
    DDS_Condition_dispatch(cond);
    EXPECT_EQ(handled, 1);
    // 3 minus 5 stops at 0 instead of going negative, and the trigger value falls with it.
    EXPECT_EQ(DDS_CountingCondition_decrement(counting, 5), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_CountingCondition_get_count(counting), 0);
    EXPECT_FALSE(DDS_Condition_get_trigger_value(cond));
    // A negative amount is refused; it does not act as a decrement.
    EXPECT_EQ(DDS_CountingCondition_increment(counting, -1), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("count"));
    // Past 0x7fffffff is refused and the count stays.
    EXPECT_EQ(DDS_CountingCondition_increment(counting, 0x7ffffffe), DDS_RETCODE_OK);
    // 0x7ffffffe + 2 would be 0x80000000, one past the largest signed 32-bit value, so nothing is
    // added. Adding 1 reaches 0x7fffffff exactly and is allowed.
    EXPECT_EQ(DDS_CountingCondition_increment(counting, 2), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DDS_CountingCondition_get_count(counting), 0x7ffffffe);
    EXPECT_EQ(DDS_CountingCondition_increment(counting, 1), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_CountingCondition_get_count(counting), 0x7fffffff);
    // A null handler is not an error here: it puts the no-op default back.
    EXPECT_EQ(DDS_Condition_set_handler(cond, nullptr), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_Condition_get_handler(cond).on_condition_triggered, DDS_NoOpConditionHandler_onConditionTriggered);
    EXPECT_EQ(DDS_CountingCondition_delete(counting), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_GuardCondition_delete(nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_TRUE(log.contains("Guard Condition"));
}

// This test stays off the fixture because it finalizes the factory midway. The heap check is
// declared first, so it spans the creation and deletion of everything below.
TEST(ConditionLifetime, ConditionsOutliveTheFactory) {
    qolvtest::HeapCheck heap;
    DDS_GuardCondition *guard = DDS_GuardCondition_new();
    DDS_WaitSet *ws = DDS_WaitSet_new();
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(DDS_WaitSet_attach_condition(ws, guard), DDS_RETCODE_OK);
    // The factory goes away while a guard and a wait set are still alive. Both must keep working,
    // so the trigger and the wait are only tried after this point.
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_GuardCondition_set_trigger_value(guard, DDS_BOOLEAN_TRUE), DDS_RETCODE_OK);
    EXPECT_TRUE(DDS_Condition_get_trigger_value(guard));
    DDS_ConditionSeq active;
    DDS_ConditionSeq_initialize(&active);
    const DDS_Duration_t timeout = {1, 0};
    EXPECT_EQ(DDS_WaitSet_wait(ws, &active, &timeout), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_ConditionSeq_get_length(&active), 1);
    DDS_ConditionSeq_finalize(&active);
    EXPECT_EQ(DDS_GuardCondition_delete(guard), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_WaitSet_delete(ws), DDS_RETCODE_OK);
    // Once the last two objects are deleted the globals must be down, without a second finalize
    // call.
    EXPECT_FALSE(DDS_DomainParticipantFactory_is_globals_initializedI());
}

// Several threads attach, trigger, wait and detach for a while.
TEST(WaitSetStress, AttachTriggerWaitDetachFromManyThreads) {
    constexpr int kSets = 3;
    constexpr int kGuards = 6;
    std::vector<DDS_WaitSet *> sets;
    std::vector<DDS_GuardCondition *> guards;
    for (int i = 0; i < kSets; ++i) sets.push_back(DDS_WaitSet_new());
    for (int i = 0; i < kGuards; ++i) guards.push_back(DDS_GuardCondition_new());
    DDS_CountingCondition *counting = DDS_CountingCondition_new();
    std::atomic<bool> stop{false};
    std::atomic<long> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSets; ++i) {
        // The index is captured by value because the loop changes it while the thread runs. The
        // other captures are references, which stay valid because the threads are joined before
        // the scope ends.
        threads.emplace_back([&, i] {
            DDS_ConditionSeq seq;
            DDS_ConditionSeq_initialize(&seq);
            // The 5 ms timeout makes the thread look at the stop flag regularly even when nothing
            // triggers.
            const DDS_Duration_t t = {0, 5000000};
            while (!stop) {
                if (DDS_WaitSet_wait(sets[i], &seq, &t) == DDS_RETCODE_OK) woken++;
            }
            DDS_ConditionSeq_finalize(&seq);
        });
        threads.emplace_back([&, i] {
            // Starting at the set's own index makes the threads work on different guards at first;
            // each then cycles through all six.
            unsigned n = static_cast<unsigned>(i);
            while (!stop) {
                DDS_Condition *c = guards[n++ % kGuards];
                DDS_WaitSet_attach_condition(sets[i], c);
                // The counting condition is attached again on each pass without a detach, so
                // repeated attachment is exercised too. Return codes are ignored here, since only
                // the behaviour under load matters.
                DDS_WaitSet_attach_condition(sets[i], DDS_CountingCondition_as_condition(counting));
                DDS_WaitSet_detach_condition(sets[i], c);
                DDS_WaitSet_attach_condition(sets[i], c);
            }
        });
    }
    threads.emplace_back([&] {
        unsigned n = 0;
        while (!stop) {
            // The value flips after each full round: n from 0 to 5 sets the six guards false, 6 to
            // 11 sets them true, 12 to 17 false again.
            DDS_GuardCondition_set_trigger_value(guards[n % kGuards], (n / kGuards) & 1);
            // Over three steps the count goes up, down and rests: 1 at n = 0, back to 0 at n = 1,
            // unchanged at n = 2. Its trigger value therefore pulses instead of staying true.
            if (n % 3 == 0) DDS_CountingCondition_increment(counting, 1);
            if (n % 3 == 1) DDS_CountingCondition_decrement(counting, 1);
            ++n;
        }
    });
    std::this_thread::sleep_for(milliseconds(2000));
    stop = true;
    // All threads must have ended before deletion starts, because they use the sets and conditions
    // without owning them.
    for (auto &t : threads) t.join();
    // How often a wait succeeds depends on scheduling, so only a count above zero is required.
    EXPECT_GT(woken.load(), 0);
    // Conditions go first, while still attached, so each deletion has to take them out of the
    // sets, which are deleted afterwards.
    for (auto *g : guards) EXPECT_EQ(DDS_GuardCondition_delete(g), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_CountingCondition_delete(counting), DDS_RETCODE_OK);
    for (auto *w : sets) EXPECT_EQ(DDS_WaitSet_delete(w), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
}

}  // namespace

// Conditions and wait sets of the core.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "pres/answer_look.h"
#include "qolvcore/pres_condition.h"
#include "qolvcore/result.h"

namespace {

using namespace std::chrono;

// Splits milliseconds into whole seconds and a 32-bit binary fraction of a second: ms(5000) is {5,
// 0}, and ms(30) is {0, 128849018}, as 30 * 2^32 / 1000 rounds down to that. The remainder is
// widened to 64 bits before the shift, since even 1 << 32 does not fit in 32 bits. Expects millis
// of zero or more.
ZUVNtpTime ms(int millis) {
    return ZUVNtpTime{millis / 1000, static_cast<uint32_t>((static_cast<uint64_t>(millis % 1000) << 32) / 1000)};
}
const ZUVNtpTime kInfinite = {ZUV_NTP_TIME_SEC_MAX, ZUV_NTP_TIME_FRAC_MAX};

// Collects the user objects of the triggered conditions; the 1 passed to both calls asks for
// these, where 0 gives all attached ones. Null marks the end, so each condition listed needs a
// non-null user object. The count given at the start must match what is handed out, so no listed
// condition may be deleted in between, as deletion removes it from the snapshot.
std::vector<void *> activeObjects(PRESWaitSet *ws) {
    std::vector<void *> out;
    const int n = PRESWaitSet_start_conditions_iterator(ws, 1, nullptr);
    for (void *o; (o = PRESWaitSet_get_next_condition(ws, 1)) != nullptr;) out.push_back(o);
    PRESWaitSet_end_conditions_iterator(ws, nullptr);
    EXPECT_EQ(static_cast<size_t>(n), out.size());
    return out;
}

// Walks one wait set through its states: asleep, woken, ended, woken at once, masked and detached.
// The condition b stays triggered from the first wake to the end, so each later timeout can only
// come from the mask or the detachment.
TEST(WaitSet, TriggerFromAnotherThreadWakesTheWaiter) {
    int userA = 0, userB = 0;
    PRESGuardCondition *a = PRESGuardCondition_new(&userA, nullptr, nullptr);
    PRESGuardCondition *b = PRESGuardCondition_new(&userB, nullptr, nullptr);
    PRESWaitSet *ws = PRESWaitSet_new_ex(1, &kInfinite, nullptr, nullptr);
    ASSERT_EQ(PRESWaitSet_attach_condition(ws, (PRESCondition *)a, nullptr), ZUV_RESULT_OK);
    ASSERT_EQ(PRESWaitSet_attach_condition(ws, (PRESCondition *)b, nullptr), ZUV_RESULT_OK);
    ASSERT_EQ(PRESWaitSet_attach_condition(ws, (PRESCondition *)b, nullptr), ZUV_RESULT_OK);
    // b was attached twice, which succeeds both times but counts once.
    EXPECT_EQ(PRESWaitSet_getConditionCount(ws), 2);

    std::thread trigger([b] {
        std::this_thread::sleep_for(milliseconds(20));
        (void)PRESGuardCondition_set_trigger_value(b, 1, nullptr);
    });
    const ZUVNtpTime timeout = ms(5000);
    EXPECT_EQ(PRESWaitSet_wait(ws, &timeout, nullptr), ZUV_RESULT_OK);
    trigger.join();
    EXPECT_EQ(activeObjects(ws), std::vector<void *>{&userB});
    // A second wait before end_wait is refused.
    EXPECT_EQ(PRESWaitSet_wait(ws, &timeout, nullptr), ZUV_RESULT_PRECONDITION_NOT_MET);
    // Needed before the next wait: a successful wait keeps the set busy until end_wait.
    EXPECT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);

    // All attached conditions iterate without a wait.
    EXPECT_EQ(PRESWaitSet_start_conditions_iterator(ws, 0, nullptr), 2);
    PRESWaitSet_end_conditions_iterator(ws, nullptr);

    // Already triggered: returns at once.
    EXPECT_EQ(PRESWaitSet_wait(ws, &timeout, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);

    // Masked: ignored, so the wait times out.
    EXPECT_EQ(PRESWaitSet_mask_condition(ws, (PRESCondition *)b, 1, nullptr), ZUV_RESULT_OK);
    const ZUVNtpTime shortTimeout = ms(30);
    const auto start = steady_clock::now();
    // A wait that times out holds nothing: no end_wait follows it, and the later wait and delete
    // still succeed.
    EXPECT_EQ(PRESWaitSet_wait(ws, &shortTimeout, nullptr), ZUV_RESULT_TIMEOUT);
    EXPECT_GE(steady_clock::now() - start, milliseconds(25));
    // Unmasking first makes the timeout below prove the detachment, not the mask.
    EXPECT_EQ(PRESWaitSet_mask_condition(ws, (PRESCondition *)b, 0, nullptr), ZUV_RESULT_OK);

    EXPECT_EQ(PRESWaitSet_detach_condition(ws, (PRESCondition *)b, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(PRESWaitSet_detach_condition(ws, (PRESCondition *)b, nullptr), ZUV_RESULT_BAD_PARAMETER);
    EXPECT_EQ(PRESWaitSet_wait(ws, &shortTimeout, nullptr), ZUV_RESULT_TIMEOUT);

    EXPECT_TRUE(PRESWaitSet_delete(ws, nullptr));
    // Deleting the set while a is still attached detaches it, so a's count falls to zero.
    EXPECT_EQ(PRESCondition_getWaitSetCount((PRESCondition *)a), 0);
    EXPECT_TRUE(PRESGuardCondition_delete(a, nullptr));
    EXPECT_TRUE(PRESGuardCondition_delete(b, nullptr));
}

TEST(WaitSet, TriggerWakesEveryAttachedWaitSet) {
    PRESGuardCondition *c = PRESGuardCondition_new(nullptr, nullptr, nullptr);
    std::vector<PRESWaitSet *> sets;
    for (int i = 0; i < 3; ++i) {
        sets.push_back(PRESWaitSet_new_ex(1, &kInfinite, nullptr, nullptr));
        (void)PRESWaitSet_attach_condition(sets.back(), (PRESCondition *)c, nullptr);
    }
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (PRESWaitSet *ws : sets) {
        waiters.emplace_back([ws, &woken] {
            if (PRESWaitSet_wait(ws, nullptr, nullptr) == ZUV_RESULT_OK) {
                // Each waiter ends its own wait, which the deletion below needs: a set with a wait
                // still open refuses to go.
                woken++;
                (void)PRESWaitSet_end_wait(ws, nullptr);
            }
        });
    }
    std::this_thread::sleep_for(milliseconds(20));
    (void)PRESGuardCondition_set_trigger_value(c, 1, nullptr);
    for (auto &t : waiters) t.join();
    EXPECT_EQ(woken.load(), 3);
    for (PRESWaitSet *ws : sets) (void)PRESWaitSet_delete(ws, nullptr);
    (void)PRESGuardCondition_delete(c, nullptr);
}

TEST(WaitSet, BatchingWaitsForTheEventCountOrTheDelay) {
    PRESGuardCondition *c[3];
    PRESWaitSet *ws = PRESWaitSet_new_ex(3, &kInfinite, nullptr, nullptr);
    for (auto &cond : c) {
        cond = PRESGuardCondition_new(&cond, nullptr, nullptr);
        (void)PRESWaitSet_attach_condition(ws, (PRESCondition *)cond, nullptr);
    }
    std::thread trigger([&c, ws] {
        while (!PRESWaitSet_isWaiting(ws)) std::this_thread::yield();
        for (auto *cond : c) {
            std::this_thread::sleep_for(milliseconds(15));
            (void)PRESGuardCondition_set_trigger_value(cond, 1, nullptr);
        }
    });
    EXPECT_EQ(PRESWaitSet_wait(ws, nullptr, nullptr), ZUV_RESULT_OK);
    trigger.join();
    EXPECT_EQ(activeObjects(ws).size(), 3u);  // woke only at the third event
    (void)PRESWaitSet_end_wait(ws, nullptr);
    // All three go back to untriggered, or the next wait would find a full batch at once.
    for (auto *cond : c) (void)PRESGuardCondition_set_trigger_value(cond, 0, nullptr);

    // Count 3 with a 30 ms delay: one event wakes the waiter after the delay.
    int count = 0;
    ZUVNtpTime delay = ms(30), readDelay{};
    ASSERT_EQ(PRESWaitSet_setWakeupOptions(ws, 3, &delay, nullptr), ZUV_RESULT_OK);
    ASSERT_EQ(PRESWaitSet_getWakeupOptions(ws, &count, &readDelay, nullptr), ZUV_RESULT_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(readDelay.frac, delay.frac);
    // A refused count changes nothing: the wait below still behaves as count 3 with a 30 ms delay.
    EXPECT_EQ(PRESWaitSet_setWakeupOptions(ws, 0, &delay, nullptr), ZUV_RESULT_BAD_PARAMETER);
    std::thread one([&c, ws] {
        while (!PRESWaitSet_isWaiting(ws)) std::this_thread::yield();
        std::this_thread::sleep_for(milliseconds(10));
        (void)PRESGuardCondition_set_trigger_value(c[0], 1, nullptr);
    });
    const auto start = steady_clock::now();
    EXPECT_EQ(PRESWaitSet_wait(ws, nullptr, nullptr), ZUV_RESULT_OK);
    // The event comes at least 10 ms after the wait begins and the delay of 30 ms runs from the
    // event, so about 40 ms pass. Counted from the start of the wait it would be 30, which the
    // bound of 35 rules out.
    EXPECT_GE(steady_clock::now() - start, milliseconds(35));
    one.join();
    EXPECT_EQ(activeObjects(ws).size(), 1u);
    (void)PRESWaitSet_end_wait(ws, nullptr);
    (void)PRESWaitSet_delete(ws, nullptr);
    for (auto *cond : c) (void)PRESGuardCondition_delete(cond, nullptr);
}

TEST(WaitSet, DeletingAConditionDetachesItAndLeavesTheSnapshot) {
    int user = 0;
    PRESGuardCondition *c = PRESGuardCondition_new(&user, nullptr, nullptr);
    PRESWaitSet *ws = PRESWaitSet_new_ex(1, &kInfinite, nullptr, nullptr);
    (void)PRESWaitSet_attach_condition(ws, (PRESCondition *)c, nullptr);
    (void)PRESGuardCondition_set_trigger_value(c, 1, nullptr);
    ASSERT_EQ(PRESWaitSet_wait(ws, nullptr, nullptr), ZUV_RESULT_OK);
    EXPECT_FALSE(PRESWaitSet_delete(ws, nullptr));  // busy until end_wait
    // The iterator has counted the condition already; it is deleted before it is fetched, so the
    // next call gives null though one was promised.
    EXPECT_EQ(PRESWaitSet_start_conditions_iterator(ws, 1, nullptr), 1);
    EXPECT_TRUE(PRESGuardCondition_delete(c, nullptr));
    EXPECT_EQ(PRESWaitSet_get_next_condition(ws, 1), nullptr);
    PRESWaitSet_end_conditions_iterator(ws, nullptr);
    EXPECT_EQ(PRESWaitSet_getConditionCount(ws), 0);
    (void)PRESWaitSet_end_wait(ws, nullptr);
    EXPECT_TRUE(PRESWaitSet_delete(ws, nullptr));
}

// The trigger value is whether enabled statuses and changes share a bit. With everything enabled,
// change 0x4 sets it; with only 0x2 enabled, 0x2 & 0x4 is 0 and clears it; changes 0x6 share 0x2
// and set it again.
TEST(StatusCondition, TriggerFollowsEnabledStatusesAndChanges) {
    PRESLocalEntity entity{};
    ASSERT_TRUE(PRESLocalEntity_initialize(&entity, nullptr));
    PRESStatusCondition *sc = entity.statusCondition;
    EXPECT_EQ(PRESStatusCondition_get_enabled_statuses(sc), 0xffffffffu);
    PRESCondition *c = PRESStatusCondition_asCondition(sc);
    EXPECT_EQ(PRESCondition_getKind(c), PRES_CONDITION_KIND_STATUS);
    EXPECT_FALSE(PRESCondition_is_index_condition(c));
    (void)PRESStatusCondition_setStatusChanges(sc, 0x4, nullptr);
    EXPECT_TRUE(PRESCondition_get_trigger_value(c));
    (void)PRESStatusCondition_set_enabled_statuses(sc, 0x2, 0x4, nullptr);
    EXPECT_FALSE(PRESCondition_get_trigger_value(c));
    (void)PRESStatusCondition_setStatusChanges(sc, 0x6, nullptr);
    EXPECT_TRUE(PRESCondition_get_trigger_value(c));
    EXPECT_EQ(PRESStatusCondition_getStatusChanges(sc), 0x6u);
    PRESLocalEntity_finalize(&entity);
    EXPECT_EQ(entity.statusCondition, nullptr);
}

// Several threads attach, trigger, wait and detach at once.
TEST(WaitSetStress, ConcurrentAttachTriggerWaitDetach) {
    constexpr int kConditions = 6;
    constexpr int kWaitSets = 3;
    std::vector<PRESGuardCondition *> conditions;
    std::vector<PRESWaitSet *> sets;
    static int users[kConditions];
    for (int i = 0; i < kConditions; ++i) conditions.push_back(PRESGuardCondition_new(&users[i], nullptr, nullptr));
    for (int i = 0; i < kWaitSets; ++i) sets.push_back(PRESWaitSet_new_ex(1 + i, &kInfinite, nullptr, nullptr));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kWaitSets; ++i) {
        threads.emplace_back([&, i] {  // waiters
            const ZUVNtpTime t = ms(5);
            while (!stop) {
                if (PRESWaitSet_wait(sets[i], &t, nullptr) == ZUV_RESULT_OK) {
                    activeObjects(sets[i]);
                    (void)PRESWaitSet_end_wait(sets[i], nullptr);
                }
            }
        });
        threads.emplace_back([&, i] {  // attachers
            unsigned n = static_cast<unsigned>(i);
            while (!stop) {
                // n picks the condition and then, already one higher, the mask value. As six is
                // even, a condition gets the same value each time: 1 for indexes 0, 2 and 4, 0 for
                // the others. The last step attaches again, so the conditions are still attached
                // when the threads stop.
                auto *c = (PRESCondition *)conditions[n++ % kConditions];
                (void)PRESWaitSet_attach_condition(sets[i], c, nullptr);
                (void)PRESWaitSet_mask_condition(sets[i], c, static_cast<int>(n & 1), nullptr);
                (void)PRESWaitSet_detach_condition(sets[i], c, nullptr);
                (void)PRESWaitSet_attach_condition(sets[i], c, nullptr);
            }
        });
    }
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {  // triggers
            // Passes over the six conditions alternate between clearing and setting them: n from 0
            // to 5 gives 0, 6 to 11 gives 1. The second thread starts one ahead.
            unsigned n = static_cast<unsigned>(i);
            while (!stop) {
                (void)PRESGuardCondition_set_trigger_value(conditions[n % kConditions],
                                                           static_cast<int>((n / kConditions) & 1), nullptr);
                ++n;
            }
        });
    }
    std::this_thread::sleep_for(milliseconds(1500));
    stop = true;
    for (auto &t : threads) t.join();
    // The conditions go first, while still attached, so the zero counts below show that each
    // deletion detached its condition from the sets.
    for (auto *c : conditions) EXPECT_TRUE(PRESGuardCondition_delete(c, nullptr));
    for (auto *ws : sets) {
        EXPECT_EQ(PRESWaitSet_getConditionCount(ws), 0);
        EXPECT_TRUE(PRESWaitSet_delete(ws, nullptr));
    }
}

}  // namespace

namespace {

// Threads of a pool take turns on one wait set: a wait from a second
// thread begins once the first wait has ended, and each thread iterates
// the conditions on its own cursor.
TEST(WaitSet, ThreadsWaitInTurnAndIterateOnTheirOwn) {
    int user = 0;
    PRESGuardCondition *c = PRESGuardCondition_new(&user, nullptr, nullptr);
    PRESWaitSet *ws = PRESWaitSet_new_ex(1, &kInfinite, nullptr, nullptr);
    ASSERT_EQ(PRESWaitSet_attach_condition(ws, (PRESCondition *)c, nullptr), ZUV_RESULT_OK);
    (void)PRESGuardCondition_set_trigger_value(c, 1, nullptr);
    const ZUVNtpTime timeout = ms(5000);
    ASSERT_EQ(PRESWaitSet_wait(ws, &timeout, nullptr), ZUV_RESULT_OK);

    // The main thread iterates while another thread waits for its turn and
    // iterates too: neither disturbs the other's cursor.
    EXPECT_EQ(PRESWaitSet_start_conditions_iterator(ws, 0, nullptr), 1);
    std::atomic<bool> waited{false};
    // This thread has to queue for the set, which the main thread holds until its end_wait. A
    // second wait from the holding thread itself is refused instead.
    std::thread next([&] {
        EXPECT_EQ(PRESWaitSet_wait(ws, &timeout, nullptr), ZUV_RESULT_OK);
        waited = true;
        EXPECT_EQ(activeObjects(ws), std::vector<void *>{&user});
        EXPECT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);
    });
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_FALSE(waited.load());
    EXPECT_FALSE(PRESWaitSet_delete(ws, nullptr));  // a thread waits for its turn
    EXPECT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);
    next.join();
    EXPECT_TRUE(waited.load());
    // The other thread has run through the conditions in the meantime; this thread's cursor still
    // stands before the first.
    EXPECT_EQ(PRESWaitSet_get_next_condition(ws, 0), &user);
    EXPECT_EQ(PRESWaitSet_get_next_condition(ws, 0), nullptr);
    PRESWaitSet_end_conditions_iterator(ws, nullptr);

    // A turn that does not come in time is a timeout.
    ASSERT_EQ(PRESWaitSet_wait(ws, &timeout, nullptr), ZUV_RESULT_OK);
    // The time spent waiting for the turn counts against the timeout; the 20 ms run out because
    // the main thread ends its wait only after the join.
    std::thread late([&] {
        const ZUVNtpTime brief = ms(20);
        EXPECT_EQ(PRESWaitSet_wait(ws, &brief, nullptr), ZUV_RESULT_TIMEOUT);
    });
    late.join();
    EXPECT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);
    EXPECT_TRUE(PRESWaitSet_delete(ws, nullptr));
    EXPECT_TRUE(PRESGuardCondition_delete(c, nullptr));
}

// A thread that wrote looks for the answer before it sleeps.  Answers
// coming at once, during the look, just as it ends or long after are all
// taken when they come: none is left for the wait's timeout.
TEST(WaitSet, AWriterWaitingForItsAnswerTakesEachAnswerWhenItComesWhileLookingOrAsleep) {
    int user = 0;
    PRESGuardCondition *answer = PRESGuardCondition_new(&user, nullptr, nullptr);
    PRESWaitSet *ws = PRESWaitSet_new_ex(1, &kInfinite, nullptr, nullptr);
    ASSERT_EQ(PRESWaitSet_attach_condition(ws, (PRESCondition *)answer, nullptr), ZUV_RESULT_OK);
    constexpr int kRounds = 2000;
    // The round now being asked. It doubles as the signal that lets the answerer start, one answer
    // a round.
    std::atomic<int> asked{0};
    std::thread answerer([&] {
        std::mt19937 random(11);
        for (int round = 1; round <= kRounds; ++round) {
            while (asked.load() < round) std::this_thread::yield();
            // The look lasts half again the last gap between answers: one
            // answer in two comes about when it ends, a few come at once,
            // a few long after.
            const auto delay = round % 97 == 0   ? microseconds(2000)
                               : round % 13 == 0 ? microseconds(0)
                               : round % 2 == 1  ? microseconds(40)
                                                 : microseconds(52 + random() % 24);
            // The first matching case wins: round 97 waits 2 ms, round 13 is answered at once,
            // round 3 after 40 us and round 4 after 52 to 75 us. Spinning keeps these gaps, which
            // a sleep could stretch well past a few tens of microseconds.
            const auto due = steady_clock::now() + delay;
            while (steady_clock::now() < due) {}
            (void)PRESGuardCondition_set_trigger_value(answer, 1, nullptr);
        }
    });
    const ZUVNtpTime patience = ms(400);
    int overslept = 0;
    for (int round = 1; round <= kRounds; ++round) {
        (void)PRESGuardCondition_set_trigger_value(answer, 0, nullptr);
        // Must come before each wait: it marks this thread as one that wrote, which is what makes
        // the wait look before it sleeps.
        zuv::pres::noteWriteOfThisThread();
        // Published only after the condition is reset. The other way round, a fast answer could be
        // set and then wiped by the reset, and the round would wait in vain.
        asked = round;
        const auto start = steady_clock::now();
        ASSERT_EQ(PRESWaitSet_wait(ws, &patience, nullptr), ZUV_RESULT_OK) << "round " << round;
        // The wait may also return OK at its timeout, when it finds the answer then, so the result
        // alone hides a lost wake; the elapsed time shows it.
        if (steady_clock::now() - start >= milliseconds(400)) ++overslept;
        EXPECT_EQ(activeObjects(ws), std::vector<void *>{&user});
        ASSERT_EQ(PRESWaitSet_end_wait(ws, nullptr), ZUV_RESULT_OK);
    }
    answerer.join();
    EXPECT_EQ(overslept, 0) << "answers found only when the wait timed out";
    EXPECT_TRUE(PRESWaitSet_delete(ws, nullptr));
    EXPECT_TRUE(PRESGuardCondition_delete(answer, nullptr));
}

}  // namespace

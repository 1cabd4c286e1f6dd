// What the C++ wait set costs beside the C one it wraps, in pairs measured
// in one run:
//  - dispatch: n guard conditions are triggered and a wait dispatches each
//    to its handler, which resets it: WaitSet::dispatch, against
//    DDS_WaitSet_wait followed by DDS_Condition_dispatch on every active
//    condition;
//  - wait: one guard condition is triggered and a wait returns it
//    (WaitSet::wait into a kept vector, against DDS_WaitSet_wait into a
//    kept sequence), then it is reset.
// Allocations per round (operator new and the core heap) are counted too;
// the C++ dispatch should make none up to 32 conditions.
#include <benchmark/benchmark.h>

#include <vector>

#include "rounds_with_allocations.h"
#include "dds/core/cond/guard_condition.hpp"
#include "dds/core/cond/waitset.hpp"
#include "dds_c/dds_c.h"

namespace {

const DDS_Duration_t kTimeout = {10, 0};

using qolvbench::measureRoundsWithAllocations;

// ---- C++ ----

class CppConditions {
public:
    explicit CppConditions(int count) {
        for (int i = 0; i < count; ++i) {
            dds::core::cond::GuardCondition condition;
            auto *guard = static_cast<zuv::core::cond::GuardCondition *>(condition.delegate().get());
            condition.handler([guard] { guard->trigger_value(false); });
            waitset_ += condition;
            conditions_.push_back(condition);
        }
    }
    void trigger() {
        for (dds::core::cond::GuardCondition &condition : conditions_) condition.trigger_value(true);
    }

    dds::core::cond::WaitSet waitset_;
    std::vector<dds::core::cond::GuardCondition> conditions_;
};

void BM_Dispatch_CppWaitSet(benchmark::State &state) {
    CppConditions set(static_cast<int>(state.range(0)));
    const dds::core::Duration timeout(kTimeout);
    measureRoundsWithAllocations(state, [&] {
        set.trigger();
        set.waitset_.dispatch(timeout);
    });
}

void BM_Wait_CppWaitSet(benchmark::State &state) {
    CppConditions set(1);
    const dds::core::Duration timeout(kTimeout);
    dds::core::cond::WaitSet::ConditionSeq active;
    measureRoundsWithAllocations(state, [&] {
        set.trigger();
        set.waitset_.wait(active, timeout);
        if (active.size() != 1) state.SkipWithError("the triggered condition was not returned");
        set.conditions_[0].trigger_value(false);
    });
}

// ---- C ----

void resetGuard(void *, DDS_Condition *condition) {
    DDS_GuardCondition_set_trigger_value(condition, DDS_BOOLEAN_FALSE);
}

class CConditions {
public:
    explicit CConditions(int count) : waitset_(DDS_WaitSet_new()) {
        const DDS_ConditionHandler handler = {nullptr, &resetGuard};
        for (int i = 0; i < count; ++i) {
            DDS_GuardCondition *condition = DDS_GuardCondition_new();
            DDS_Condition_set_handler(condition, &handler);
            DDS_WaitSet_attach_condition(waitset_, condition);
            conditions_.push_back(condition);
        }
    }
    ~CConditions() {
        DDS_ConditionSeq_finalize(&active_);
        DDS_WaitSet_delete(waitset_);
        for (DDS_GuardCondition *condition : conditions_) DDS_GuardCondition_delete(condition);
    }
    void trigger() {
        for (DDS_GuardCondition *condition : conditions_)
            DDS_GuardCondition_set_trigger_value(condition, DDS_BOOLEAN_TRUE);
    }

    DDS_WaitSet *waitset_;
    std::vector<DDS_GuardCondition *> conditions_;
    DDS_ConditionSeq active_ = DDS_SEQUENCE_INITIALIZER;
};

void BM_Dispatch_CWaitSet(benchmark::State &state) {
    CConditions set(static_cast<int>(state.range(0)));
    measureRoundsWithAllocations(state, [&] {
        set.trigger();
        DDS_WaitSet_wait(set.waitset_, &set.active_, &kTimeout);
        const DDS_Long length = DDS_ConditionSeq_get_length(&set.active_);
        for (DDS_Long i = 0; i < length; ++i) DDS_Condition_dispatch(*DDS_ConditionSeq_get_reference(&set.active_, i));
    });
}

void BM_Wait_CWaitSet(benchmark::State &state) {
    CConditions set(1);
    measureRoundsWithAllocations(state, [&] {
        set.trigger();
        DDS_WaitSet_wait(set.waitset_, &set.active_, &kTimeout);
        if (DDS_ConditionSeq_get_length(&set.active_) != 1) state.SkipWithError("the condition was not returned");
        DDS_GuardCondition_set_trigger_value(set.conditions_[0], DDS_BOOLEAN_FALSE);
    });
}

}  // namespace

BENCHMARK(BM_Dispatch_CppWaitSet)->Arg(1)->Arg(3)->Arg(32);
BENCHMARK(BM_Dispatch_CWaitSet)->Arg(1)->Arg(3)->Arg(32);
BENCHMARK(BM_Wait_CppWaitSet);
BENCHMARK(BM_Wait_CWaitSet);

// What the C++ wait set costs beside the C one it wraps, in pairs measured
// in one run:
//  - dispatch: n guard conditions are triggered and a wait dispatches each
//    to its handler, which resets it: WaitSet::dispatch, against
//    DDS_WaitSet_wait followed by DDS_Condition_dispatch on every active
//    condition;
//  - wait: one guard condition is triggered and a wait returns it
//    (WaitSet::wait into a kept vector, against DDS_WaitSet_wait into a
//    kept sequence), then it is reset.
//  - write and take: one keyed DynamicData sample is written and taken on
//    loan, its value checked, and the loan returned:
//    DataWriter<DynamicData>::write and DataReader<DynamicData>::take,
//    against DDS_DynamicDataWriter_write and DDS_DynamicDataReader_take
//    with lending sequences, on one topic type.
// Allocations per round (operator new and the core heap) are counted too;
// the C++ dispatch should make none up to 32 conditions, and the C++ write
// and take none beyond the C road's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "rounds_with_allocations.h"
#include "dds/core/cond/guard_condition.hpp"
#include "dds/core/cond/waitset.hpp"
#include "dds/dds.hpp"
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

// ---- Write and take of one keyed DynamicData sample ----

using dds::core::xtypes::DynamicData;

dds::core::xtypes::StructType benchSampleType() {
    return dds::core::xtypes::StructType(
        "BenchSample", {dds::core::xtypes::Member("id", zuv::core::xtypes::primitive_type<int32_t>()).key(true),
                        dds::core::xtypes::Member("value", zuv::core::xtypes::primitive_type<int32_t>())});
}

// A participant with a topic of the bench type (registered for DynamicData
// samples) and reliable, keep-last-one endpoint QoS for both roads.
struct DataFlow {
    DataFlow() {
        setenv("QOLV_DISCOVERY_PEERS", "builtin.intra://", 1);
        participant = dds::domain::DomainParticipant(0);
        topic = dds::topic::Topic<DynamicData>(participant, "BenchSamples", type);
        publisher = dds::pub::Publisher(participant);
        subscriber = dds::sub::Subscriber(participant);
        writerQos = publisher.default_datawriter_qos();
        writerQos << dds::core::policy::Reliability::Reliable() << dds::core::policy::History::KeepLast(1);
        readerQos = subscriber.default_datareader_qos();
        readerQos << dds::core::policy::Reliability::Reliable() << dds::core::policy::History::KeepLast(1);
    }
    ~DataFlow() { participant.close(); }

    dds::core::xtypes::StructType type = benchSampleType();
    dds::domain::DomainParticipant participant{dds::core::null};
    dds::topic::Topic<DynamicData> topic{dds::core::null};
    dds::pub::Publisher publisher{dds::core::null};
    dds::sub::Subscriber subscriber{dds::core::null};
    dds::pub::qos::DataWriterQos writerQos;
    dds::sub::qos::DataReaderQos readerQos;
};

void BM_WriteTake_CppDynamicData(benchmark::State &state) {
    DataFlow flow;
    dds::pub::DataWriter<DynamicData> writer(flow.publisher, flow.topic, flow.writerQos);
    dds::sub::DataReader<DynamicData> reader(flow.subscriber, flow.topic, flow.readerQos);
    DynamicData sample(flow.type);
    sample.value("id", int32_t(1));
    int32_t value = 0;
    measureRoundsWithAllocations(state, [&] {
        sample.value("value", ++value);
        writer.write(sample);
        dds::sub::LoanedSamples<DynamicData> taken = reader.take();
        if (taken.length() != 1 || taken[0].data().value<int32_t>("value") != value) {
            state.SkipWithError("the written sample was not taken");
        }
    });
}

void BM_WriteTake_CDynamicData(benchmark::State &state) {
    DataFlow flow;
    DDS_DynamicDataWriter *writer = DDS_DynamicDataWriter_narrow(
        DDS_Publisher_create_datawriter(flow.publisher->native_publisher(), flow.topic->native_topic(),
                                        &flow.writerQos.delegate().native(), nullptr, DDS_STATUS_MASK_NONE));
    DDS_DynamicDataReader *reader = DDS_DynamicDataReader_narrow(DDS_Subscriber_create_datareader(
        flow.subscriber->native_subscriber(), DDS_Topic_as_topicdescription(flow.topic->native_topic()),
        &flow.readerQos.delegate().native(), nullptr, DDS_STATUS_MASK_NONE));
    if (writer == nullptr || reader == nullptr) {
        state.SkipWithError("could not create the C writer and reader");
        return;
    }
    DynamicData sample(flow.type);
    DDS_DynamicData_set_long(&sample.native(), "id", 0, 1);
    DDS_Long value = 0;
    DDS_DynamicDataSeq taken = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    measureRoundsWithAllocations(state, [&] {
        DDS_DynamicData_set_long(&sample.native(), "value", 0, ++value);
        DDS_DynamicDataWriter_write(writer, &sample.native(), &DDS_HANDLE_NIL);
        // Sequences of maximum 0 receive the samples on loan.
        const DDS_ReturnCode_t rc =
            DDS_DynamicDataReader_take(reader, &taken, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
        DDS_Long got = -1;
        if (rc != DDS_RETCODE_OK || DDS_DynamicDataSeq_get_length(&taken) != 1 ||
            DDS_DynamicData_get_long(DDS_DynamicDataSeq_get_reference(&taken, 0), &got, "value", 0) != DDS_RETCODE_OK ||
            got != value) {
            state.SkipWithError("the written sample was not taken");
        }
        if (rc == DDS_RETCODE_OK) DDS_DynamicDataReader_return_loan(reader, &taken, &infos);
    });
    DDS_DynamicDataSeq_finalize(&taken);
    DDS_SampleInfoSeq_finalize(&infos);
}

}  // namespace

BENCHMARK(BM_WriteTake_CppDynamicData);
BENCHMARK(BM_WriteTake_CDynamicData);
BENCHMARK(BM_Dispatch_CppWaitSet)->Arg(1)->Arg(3)->Arg(32);
BENCHMARK(BM_Dispatch_CWaitSet)->Arg(1)->Arg(3)->Arg(32);
BENCHMARK(BM_Wait_CppWaitSet);
BENCHMARK(BM_Wait_CWaitSet);

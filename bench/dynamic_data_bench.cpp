// Member access cost of a DynamicData sample: set and get of a long member
// of a struct of ten longs, by member id and by member name.  Heap
// allocations (operator new and the core heap) are counted per operation
// and must stay at zero.  The summary prints ns per operation and, beside
// get by id, the ratio of get by name to it.  When the peer's DynamicData is
// installed, the same cases against it (bench/peer) run and print beside.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "counting_new.h"
#include "dds_c/dds_c.h"

// Every allocation of the program so far; the peer's cases count by it too.
uint64_t dynamicDataBenchAllocations();
uint64_t dynamicDataBenchAllocations() { return qolvtest::allocationCount(); }

namespace {

// struct Ten { long m0; ... long m9; };
class TenLongs {
public:
    TenLongs() {
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) names.push_back("m" + std::to_string(i));
        std::vector<DDS_StructMember> members;
        for (const std::string &n : names) {
            members.push_back(DDS_StructMember{const_cast<char *>(n.c_str()), &DDS_g_tc_long, DDS_BOOLEAN_FALSE,
                                               DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE,
                                               DDS_TYPECODE_MEMBER_ID_INVALID, DDS_BOOLEAN_FALSE});
        }
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        type_ = DDS_TypeCodeFactory_create_struct_tc_arrayI(
            DDS_TypeCodeFactory_get_instance(), "Ten", DDS_EXTENSIBILITY_FINAL, members.data(), members.size(), &ex);
        sample_ = DDS_DynamicData_new(type_, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    }
    ~TenLongs() {
        DDS_DynamicData_delete(sample_);
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), type_, &ex);
    }
    TenLongs(const TenLongs &) = delete;
    TenLongs &operator=(const TenLongs &) = delete;
    DDS_DynamicData *sample() const { return sample_; }

private:
    DDS_TypeCode *type_ = nullptr;
    DDS_DynamicData *sample_ = nullptr;
};

// The member every case reaches: the seventh, "m6" (id 7).
constexpr const char *kName = "m6";
constexpr DDS_DynamicDataMemberId kId = 7;

template <typename Op>
void run(benchmark::State &state, Op op) {
    TenLongs ten;
    if (ten.sample() == nullptr) {
        state.SkipWithError("no sample");
        return;
    }
    DDS_Long value = 1;
    if (!op(ten.sample(), value)) {
        state.SkipWithError("operation failed");
        return;
    }
    uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(ten.sample(), value));
        ++value;
    }
    uint64_t allocations = qolvtest::allocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    if (allocations != 0) state.SkipWithError("heap allocation on the access path");
}

void BM_DynamicData_GetById(benchmark::State &state) {
    run(state, [](DDS_DynamicData *d, DDS_Long &v) {
        return DDS_DynamicData_get_long(d, &v, nullptr, kId) == DDS_RETCODE_OK;
    });
}

void BM_DynamicData_GetByName(benchmark::State &state) {
    run(state,
        [](DDS_DynamicData *d, DDS_Long &v) { return DDS_DynamicData_get_long(d, &v, kName, 0) == DDS_RETCODE_OK; });
}

void BM_DynamicData_SetById(benchmark::State &state) {
    run(state,
        [](DDS_DynamicData *d, DDS_Long &v) { return DDS_DynamicData_set_long(d, nullptr, kId, v) == DDS_RETCODE_OK; });
}

void BM_DynamicData_SetByName(benchmark::State &state) {
    run(state,
        [](DDS_DynamicData *d, DDS_Long &v) { return DDS_DynamicData_set_long(d, kName, 0, v) == DDS_RETCODE_OK; });
}

}  // namespace

BENCHMARK(BM_DynamicData_GetById);
BENCHMARK(BM_DynamicData_GetByName);
BENCHMARK(BM_DynamicData_SetById);
BENCHMARK(BM_DynamicData_SetByName);

namespace {

// ns per operation of each case, and get by name against get by id.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const std::string name = r.benchmark_name();
            auto found = results_.find(name);
            if (found == results_.end() || ns < found->second) results_[name] = ns;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-28s %10s\n", "case", "ns per op");
        for (const auto &[name, ns] : results_) std::printf("%-28s %10.1f\n", name.c_str(), ns);
        ratio("BM_DynamicData_", "");
        ratio("BM_Peer_DynamicData_", "peer ");
    }

private:
    void ratio(const std::string &prefix, const char *label) const {
        auto byId = results_.find(prefix + "GetById");
        auto byName = results_.find(prefix + "GetByName");
        if (byId != results_.end() && byName != results_.end()) {
            std::printf("%sget by name / get by id: %.2f\n", label, byName->second / byId->second);
        }
    }

    std::map<std::string, double> results_;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

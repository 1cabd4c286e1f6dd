// The DynamicData benchmark's cases against the peer's DynamicData: set and
// get of a long member of a struct of ten longs, by member id and by member
// name (the peer resolves a name to an id, then reaches the member by id).
// Linked into dynamic_data_bench, whose summary prints them beside the
// engine's cases; allocations are counted by that program's counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <fastrtps/types/DynamicData.h>
#include <fastrtps/types/DynamicDataFactory.h>
#include <fastrtps/types/DynamicTypeBuilder.h>
#include <fastrtps/types/DynamicTypeBuilderFactory.h>
#include <fastrtps/types/DynamicTypeBuilderPtr.h>

// Every allocation of the program so far (defined beside the engine's cases).
uint64_t dynamicDataBenchAllocations();

namespace {

namespace ft = eprosima::fastrtps::types;

class PeerTenLongs {
public:
    PeerTenLongs() {
        ft::DynamicTypeBuilderFactory *factory = ft::DynamicTypeBuilderFactory::get_instance();
        ft::DynamicTypeBuilder_ptr longType(factory->create_int32_builder());
        ft::DynamicTypeBuilder_ptr ten(factory->create_struct_builder());
        ten->set_name("Ten");
        for (uint32_t i = 0; i < 10; ++i) ten->add_member(i, "m" + std::to_string(i), longType.get());
        type_ = ten->build();
        data_ = ft::DynamicDataFactory::get_instance()->create_data(type_);
    }
    ~PeerTenLongs() {
        if (data_ != nullptr) ft::DynamicDataFactory::get_instance()->delete_data(data_);
    }
    PeerTenLongs(const PeerTenLongs &) = delete;
    PeerTenLongs &operator=(const PeerTenLongs &) = delete;
    ft::DynamicData *data() const { return data_; }

private:
    ft::DynamicType_ptr type_;
    ft::DynamicData *data_ = nullptr;
};

// The same member as the engine's cases: the seventh, "m6" (id 6 here, the
// peer numbers members from 0).
const std::string kName = "m6";
constexpr ft::MemberId kId = 6;

template <typename Op>
void run(benchmark::State &state, Op op) {
    PeerTenLongs ten;
    if (ten.data() == nullptr) {
        state.SkipWithError("no sample");
        return;
    }
    int32_t value = 1;
    if (!op(ten.data(), value)) {
        state.SkipWithError("operation failed");
        return;
    }
    uint64_t before = dynamicDataBenchAllocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(ten.data(), value));
        ++value;
    }
    uint64_t allocations = dynamicDataBenchAllocations() - before;
    state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

bool ok(ft::ReturnCode_t rc) { return rc == ft::ReturnCode_t::RETCODE_OK; }

void BM_Peer_DynamicData_GetById(benchmark::State &state) {
    run(state, [](ft::DynamicData *d, int32_t &v) { return ok(d->get_int32_value(v, kId)); });
}

void BM_Peer_DynamicData_GetByName(benchmark::State &state) {
    run(state,
        [](ft::DynamicData *d, int32_t &v) { return ok(d->get_int32_value(v, d->get_member_id_by_name(kName))); });
}

void BM_Peer_DynamicData_SetById(benchmark::State &state) {
    run(state, [](ft::DynamicData *d, int32_t &v) { return ok(d->set_int32_value(v, kId)); });
}

void BM_Peer_DynamicData_SetByName(benchmark::State &state) {
    run(state,
        [](ft::DynamicData *d, int32_t &v) { return ok(d->set_int32_value(v, d->get_member_id_by_name(kName))); });
}

}  // namespace

BENCHMARK(BM_Peer_DynamicData_GetById);
BENCHMARK(BM_Peer_DynamicData_GetByName);
BENCHMARK(BM_Peer_DynamicData_SetById);
BENCHMARK(BM_Peer_DynamicData_SetByName);

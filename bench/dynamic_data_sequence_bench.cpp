// Cost of filling large DynamicData sequences: an octet sequence of N
// elements read from JSON, and the same sequence written element by
// element by index.  Beside the time, each case reports the memory the
// sample holds afterwards per octet of data ("held/data": the sample's
// memory manager, as DDS_DynamicData_get_buffer_size gives it), and what
// it still holds after clear_all_members and a second fill of the same
// size (a sample reused for equal data must not keep growing).
#include <benchmark/benchmark.h>

#include <string>

#include "dds_c/dds_c.h"

namespace {

// struct Blob { sequence<octet> o; };
class Blob {
public:
    Blob() {
        DDS_TypeCodeFactory *f = DDS_TypeCodeFactory_get_instance();
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        octets_ = DDS_TypeCodeFactory_create_sequence_tc(f, 0x7FFFFFFF, &DDS_g_tc_octet, &ex);
        DDS_StructMember member{const_cast<char *>("o"),   octets_,           DDS_BOOLEAN_FALSE,
                                DDS_TYPECODE_NOT_BITFIELD, DDS_BOOLEAN_FALSE, DDS_TYPECODE_MEMBER_ID_INVALID,
                                DDS_BOOLEAN_FALSE};
        type_ = DDS_TypeCodeFactory_create_struct_tc_arrayI(f, "Blob", DDS_EXTENSIBILITY_FINAL, &member, 1, &ex);
    }
    ~Blob() {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), type_, &ex);
        DDS_TypeCodeFactory_delete_tc(DDS_TypeCodeFactory_get_instance(), octets_, &ex);
    }
    Blob(const Blob &) = delete;
    Blob &operator=(const Blob &) = delete;
    const DDS_TypeCode *type() const { return type_; }

private:
    DDS_TypeCode *octets_ = nullptr;
    DDS_TypeCode *type_ = nullptr;
};

std::string jsonOfOctets(int64_t n) {
    std::string text = "{\"o\":[";
    for (int64_t i = 0; i < n; ++i) {
        if (i != 0) text += ',';
        text += std::to_string(i % 256);
    }
    return text + "]}";
}

bool fillFromJson(DDS_DynamicData *d, const std::string &json) {
    return DDS_DynamicDataFormatter_from_json(d, json.c_str()) == DDS_RETCODE_OK;
}

// Element by element through a member view of the sequence: ids are
// one-based, each write past the length grows the sequence.
bool fillByIndex(DDS_DynamicData *d, int64_t n) {
    DDS_DynamicData *seq = DDS_DynamicData_new(nullptr, &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
    bool ok = seq != nullptr && DDS_DynamicData_bind_complex_member(d, seq, "o", 0) == DDS_RETCODE_OK;
    for (int64_t i = 0; ok && i < n; ++i) {
        ok = DDS_DynamicData_set_octet(seq, nullptr, DDS_DynamicDataMemberId(i + 1), DDS_Octet(i)) == DDS_RETCODE_OK;
    }
    if (seq != nullptr) {
        ok = DDS_DynamicData_unbind_complex_member(d, seq) == DDS_RETCODE_OK && ok;
        DDS_DynamicData_delete(seq);
    }
    return ok;
}

template <typename Fill>
void run(benchmark::State &state, Fill fill) {
    const int64_t n = state.range(0);
    Blob blob;
    double held = 0, refilled = 0;
    for (auto _ : state) {
        DDS_DynamicData *d = DDS_DynamicData_new(blob.type(), &DDS_DYNAMIC_DATA_PROPERTY_DEFAULT);
        if (d == nullptr || !fill(d, n)) {
            state.SkipWithError("fill failed");
            DDS_DynamicData_delete(d);
            return;
        }
        state.PauseTiming();
        held = double(DDS_DynamicData_get_buffer_size(d));
        bool again = DDS_DynamicData_clear_all_members(d) == DDS_RETCODE_OK && fill(d, n);
        refilled = double(DDS_DynamicData_get_buffer_size(d));
        DDS_DynamicData_delete(d);
        state.ResumeTiming();
        if (!again) {
            state.SkipWithError("second fill failed");
            return;
        }
    }
    state.counters["held/data"] = held / double(n);
    state.counters["refilled/data"] = refilled / double(n);
}

void BM_DynamicData_OctetSequenceFromJson(benchmark::State &state) {
    const std::string json = jsonOfOctets(state.range(0));
    run(state, [&json](DDS_DynamicData *d, int64_t) { return fillFromJson(d, json); });
}

void BM_DynamicData_OctetSequenceByIndex(benchmark::State &state) { run(state, fillByIndex); }

}  // namespace

BENCHMARK(BM_DynamicData_OctetSequenceFromJson)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_DynamicData_OctetSequenceByIndex)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The SQL content filter on the reader's side: evaluating a compiled
// expression on a sample in memory, beside deserializing that sample
// through its type plug-in (the work a reader does for the same sample
// anyway).  The filter should cost at most half the deserialization, and
// at most one and a half times it when it rebuilds the serialized sample
// itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "dds_c/dds_c.h"
#include "qolvcore/cdr_interpreter.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_content_filter.h"

namespace {

// struct Reading { long x; string<16> name; double y; long z; }
struct Reading {
    int32_t x;
    char *name;
    double y;
    int32_t z;
};

struct ReadingType {
    DDS_TypeCodeFactory *factory = DDS_TypeCodeFactory_get_instance();
    DDS_TypeCode *name = nullptr;
    DDS_TypeCode *tc = nullptr;

    ReadingType() {
        DDS_ExceptionCode_t ex = DDS_EXCEPTION_CODE_OK;
        name = DDS_TypeCodeFactory_create_string_tc(factory, 16, &ex);
        DDS_StructMember members[] = {
            {const_cast<char *>("x"), &DDS_g_tc_long, 0, -1, 0, DDS_TYPECODE_MEMBER_ID_INVALID, 0},
            {const_cast<char *>("name"), name, 0, -1, 0, DDS_TYPECODE_MEMBER_ID_INVALID, 0},
            {const_cast<char *>("y"), &DDS_g_tc_double, 0, -1, 0, DDS_TYPECODE_MEMBER_ID_INVALID, 0},
            {const_cast<char *>("z"), &DDS_g_tc_long, 0, -1, 0, DDS_TYPECODE_MEMBER_ID_INVALID, 0}};
        tc = DDS_TypeCodeFactory_create_struct_tc_arrayI(factory, "Reading", DDS_EXTENSIBILITY_FINAL, members, 4, &ex);
    }
    ~ReadingType() {
        DDS_TypeCodeFactory_delete_tc(factory, tc, nullptr);
        DDS_TypeCodeFactory_delete_tc(factory, name, nullptr);
    }
};

char *heapString(const char *s) {
    char *p = nullptr;
    if (!ZUVOsapiHeap_allocateString(&p, std::strlen(s))) std::abort();
    std::strcpy(p, s);
    return p;
}

// The type plug-in's programs and one serialized sample.
struct PluginFixture {
    ReadingType type;
    ZUVXCdrInterpreterPrograms programs = ZUV_XCDR_INTERPRETER_PROGRAMS_INITIALIZER;
    ZUVXCdrInterpreterEndpointData ep{};
    char buffer[128];
    uint32_t length = 0;

    PluginFixture() {
        (void)ZUVXCdrInterpreterPrograms_initialize(&programs, type.tc, nullptr, ZUV_XCDR_PROGRAM_KIND_ALL);
        ep.programs = &programs;
        Reading sample{};
        initialize(&sample);
        sample.x = 11;
        ZUVOsapiHeap_freeString(sample.name);
        sample.name = heapString("apple");
        sample.y = 2.5;
        sample.z = 7;
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, buffer, sizeof buffer);
        (void)PRESTypePlugin_interpretedSerialize(&ep, &sample, &s, 1, 1, 1, nullptr);
        length = ZUVCdrStream_getCurrentPositionOffset(&s);
        finalize(&sample);
    }
    ~PluginFixture() { ZUVXCdrInterpreterPrograms_finalize(&programs); }
    void initialize(Reading *r) {
        ZUVXCdrAllocationOptions o{1, 0, 1};
        (void)ZUVXCdrSampleInterpreter_initializeSampleWInstruction(r, &programs, &o, -1, -1, nullptr);
    }
    void finalize(Reading *r) { (void)ZUVXCdrSampleInterpreter_finalizeSample(r, &programs, nullptr); }
    bool deserialize(Reading *r) {
        ZUVCdrStream s;
        ZUVCdrStream_init(&s, buffer, length);
        return PRESTypePlugin_interpretedDeserialize(&ep, r, &s, 1, 1, nullptr) != 0;
    }
};

void BM_DeserializeReading(benchmark::State &state) {
    PluginFixture f;
    Reading out{};
    f.initialize(&out);
    f.deserialize(&out);  // the string buffer is reused from here on
    for (auto _ : state) {
        if (!f.deserialize(&out)) state.SkipWithError("deserialize");
        benchmark::DoNotOptimize(out);
    }
    f.finalize(&out);
}
BENCHMARK(BM_DeserializeReading);

void BM_EvaluateReading(benchmark::State &state) {
    PluginFixture f;
    Reading sample{};
    f.initialize(&sample);
    f.deserialize(&sample);
    void *compiled = nullptr;
    if (DDS_SqlFilter_compile(nullptr, &compiled, "x > 10 AND name MATCH 'a*'", nullptr, f.type.tc, nullptr, nullptr) !=
        DDS_RETCODE_OK) {
        state.SkipWithError("compile");
    }
    for (auto _ : state) {
        DDS_Boolean passes = DDS_SqlFilter_evaluate(nullptr, compiled, &sample, &DDS_FILTERSAMPLEINFO_DEFAULT);
        if (!passes) state.SkipWithError("the sample should pass");
        benchmark::DoNotOptimize(passes);
    }
    DDS_SqlFilter_finalize(nullptr, compiled);
    f.finalize(&sample);
}
BENCHMARK(BM_EvaluateReading);

// What a reader's filter does per sample: rebuild the serialized sample in
// the filter's representation and evaluate it (at most 1.5x deserializing).
void BM_EvaluateSerializedReading(benchmark::State &state) {
    PluginFixture f;
    void *compiled = nullptr;
    if (DDS_SqlFilter_compile(nullptr, &compiled, "x > 10 AND name MATCH 'a*'", nullptr, f.type.tc, nullptr, nullptr) !=
        DDS_RETCODE_OK) {
        state.SkipWithError("compile");
    }
    const PRESSerializedSampleData data{reinterpret_cast<const unsigned char *>(f.buffer), f.length};
    for (auto _ : state) {
        DDS_Boolean passes =
            DDS_SqlFilter_evaluateOnSerialized(nullptr, compiled, &data, &DDS_FILTERSAMPLEINFO_DEFAULT);
        if (!passes) state.SkipWithError("the sample should pass");
        benchmark::DoNotOptimize(passes);
    }
    DDS_SqlFilter_finalize(nullptr, compiled);
}
BENCHMARK(BM_EvaluateSerializedReading);

}  // namespace

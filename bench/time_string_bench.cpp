// Conversions that every write and read pays: time to and from the core's
// NTP form; and the string duplication every string member goes through.
#include <benchmark/benchmark.h>

#include "dds_c/dds_c.h"
#include "qolvcore/core_types.h"

static void BM_TimeToAndFromNtp(benchmark::State &state) {
    DDS_Time_t t = {1700000000, 123456789};
    ZUVNtpTime ntp{};
    for (auto _ : state) {
        DDS_Time_to_ntp_time(&t, &ntp);
        DDS_Time_from_ntp_time(&t, &ntp);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TimeToAndFromNtp);

static void BM_DurationToNtp(benchmark::State &state) {
    DDS_Duration_t d = {3, 2500000000u};
    ZUVNtpTime ntp{};
    for (auto _ : state) {
        DDS_Duration_to_ntp_time(&d, &ntp);
        benchmark::DoNotOptimize(ntp);
    }
}
BENCHMARK(BM_DurationToNtp);

static void BM_StringDupFree(benchmark::State &state) {
    for (auto _ : state) {
        char *s = DDS_String_dup("dds.transport.UDPv4.builtin.parent.message_size_max");
        benchmark::DoNotOptimize(s);
        DDS_String_free(s);
    }
}
BENCHMARK(BM_StringDupFree);

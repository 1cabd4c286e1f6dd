// The cost of a log call of the distributed logger: ZUV_DL_DistLogger_info
// with a text of 100 characters and echo off, timed in batches of 64 calls
// while the write thread drains the queue of 128 between batches (not
// timed), and with the queue full (every call dropped).  The reference is
// what the least logger does per message: read the clock and format the
// level, the time and the text into 256 octets.  Allocations (operator new
// and the core heap, in every thread) are counted twice: per call in the
// timed part ("allocs_per_call"), and per message from the call until the
// write thread has published it ("allocs_per_message": the calls and the
// drain after them).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "counting_new.h"
#include "dds_c/dds_c.h"
#include "distlog/distlog.h"
#include "qolvcore/osapi_thread.h"

namespace {

constexpr int kBatch = 64;
constexpr DDS_Long kQueue = 128;
const std::string kText(100, 'x');

// A logger on its own participant, echo off, no middleware messages.
class LoggerCase {
public:
    LoggerCase() {
        ZUV_DL_Options *options = ZUV_DL_Options_createDefault();
        ZUV_DL_Options_setEchoToStdout(options, DDS_BOOLEAN_FALSE);
        ZUV_DL_Options_setLogInfrastructureMessages(options, DDS_BOOLEAN_FALSE);
        ZUV_DL_Options_setRemoteAdministrationEnabled(options, DDS_BOOLEAN_FALSE);
        ZUV_DL_Options_setQueueSize(options, kQueue);
        ZUV_DL_DistLogger_setOptions(options);
        ZUV_DL_Options_delete(options);
        logger_ = ZUV_DL_DistLogger_getInstance();
        queue_ = ZUV_DL_DistLogger_getMessageQueue();
    }
    ~LoggerCase() {
        ZUV_DL_DistLogger_finalizeInstance();
        ZUV_DL_DistLogger_setOptions(nullptr);
    }
    bool ready() const { return logger_ != nullptr && queue_ != nullptr; }
    ZUV_DL_DistLogger *logger() const { return logger_; }
    void drain() const {
        while (ZUV_DL_MessageQueue_getCount(queue_) > 0) std::this_thread::yield();
    }
    // Stops the write thread and fills the queue: every later call finds it
    // full.
    void fill() const {
        LogMessageWriteThread_stop(ZUV_DL_DistLogger_getLogMessageWriteThread());
        while (ZUV_DL_MessageQueue_getCount(queue_) < kQueue) ZUV_DL_DistLogger_info(logger_, kText.c_str());
    }

private:
    ZUV_DL_DistLogger *logger_ = nullptr;
    ZUV_DL_MessageQueue *queue_ = nullptr;
};

using Clock = std::chrono::steady_clock;

// Times batches of log calls; before each batch (untimed) prepare runs,
// and after it (untimed, its allocations counted with the batch's
// messages) settle.
template <typename Prepare, typename Settle>
void timeBatches(benchmark::State &state, const LoggerCase &c, Prepare prepare, Settle settle) {
    uint64_t allocations = 0;
    uint64_t messageAllocations = 0;
    for (auto _ : state) {
        prepare();
        const uint64_t before = qolvtest::allocationCount();
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) ZUV_DL_DistLogger_info(c.logger(), kText.c_str());
        const auto elapsed = Clock::now() - start;
        allocations += qolvtest::allocationCount() - before;
        settle();
        messageAllocations += qolvtest::allocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    const double calls = double(state.iterations() * kBatch);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["ns_per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] = double(allocations) / calls;
    state.counters["allocs_per_message"] = double(messageAllocations) / calls;
}

void BM_DistLog_Info(benchmark::State &state) {
    LoggerCase c;
    if (!c.ready()) {
        state.SkipWithError("could not start the logger");
        return;
    }
    for (int i = 0; i < 4; ++i) {  // warm: pools, the writer's buffers
        for (int j = 0; j < kBatch; ++j) ZUV_DL_DistLogger_info(c.logger(), kText.c_str());
        c.drain();
    }
    timeBatches(
        state, c, [&c] { c.drain(); }, [&c] { c.drain(); });
}

void BM_DistLog_InfoQueueFull(benchmark::State &state) {
    LoggerCase c;
    if (!c.ready()) {
        state.SkipWithError("could not start the logger");
        return;
    }
    c.fill();
    timeBatches(
        state, c, [] {}, [] {});
}

// The reference: a clock read and the formatted line, per call.
void BM_DistLog_ClockAndFormat(benchmark::State &state) {
    ZUVClock *clock = ZUVSystemClock_new();
    char line[256];
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = qolvtest::allocationCount();
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            ZUVNtpTime now{};
            (void)ZUVClock_getTime(clock, &now);
            std::snprintf(line, sizeof line, "%d %lld.%09u %s", 600, static_cast<long long>(now.sec), now.frac,
                          kText.c_str());
            benchmark::DoNotOptimize(line);
        }
        const auto elapsed = Clock::now() - start;
        allocations += qolvtest::allocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    ZUVSystemClock_delete(clock);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()) * kBatch,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] = double(allocations) / double(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_DistLog_ClockAndFormat)->UseManualTime();
BENCHMARK(BM_DistLog_Info)->UseManualTime();
BENCHMARK(BM_DistLog_InfoQueueFull)->UseManualTime();

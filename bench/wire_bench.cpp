// Two processes over loopback: this one and a partner it starts
// (wire_bench_partner, beside this program).  Round trips of a reliable
// ping answered by a reliable pong (16 B, 1 KiB, 64 KiB), and the
// throughput of a reliable KEEP_ALL writer to a reader of the partner
// (16 B and 1 KiB, unbatched and batched, 64 KiB and 1 MiB samples); then
// the same two processes through shared memory (16 B, 1 KiB and 64 KiB
// round trips; 16 B batched, 64 KiB and 1 MiB throughput).  Beside them, in the same run, the peer
// implementation's own tool (ddsperf, when installed) measures the same
// cases between two processes of its own; each of its figures carries the
// ratio of ours to it (latency: ours / theirs, throughput: ours / theirs).
// So does a program written against another peer implementation
// (wire_bench_fastdds, built when that library is installed), whose
// default transports carry its samples through shared memory: its rows
// carry ours over UDP and ours over shared memory, each over its figure.
// Latency is the mean time from a ping's write to the take of its pong;
// the tool prints half of that (a one-way figure), doubled here.  Each
// side's cycle (its time per ping sent, one in flight) is shown beside it.
// Both sides take their samples on an application thread woken by a wait
// set (the tool's default takes them in a listener on its receive thread,
// which is another way of working than the one measured here).  Last, the
// Processes rows run every role of a case in a process of its own, ours
// and a program of the same shape against the first peer's C API
// (wire_bench_cyclone) taking turns, and print here/Cyclone for the
// figure, the processor time per 10^6 samples of all the processes and
// the peak memory of the writing and the reading process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peer/peer_loopback.h"
#include "partner_process.h"
#include "wire_bench_common.h"

namespace {

using Clock = std::chrono::steady_clock;

// The domain tag of this run, shared with its partners only.
const std::string &runTag() {
    static const std::string tag = "qolv-wire-bench-" + std::to_string(getpid());
    return tag;
}

// Our partner process in a role (echo or sink), through shared memory or
// UDP loopback.
qolvbench::PartnerProcess ourPartner(const char *role, int domain, bool sharedMemory) {
    return qolvbench::PartnerProcess(qolvbench::besideThisProgram("wire_bench_partner"),
                                     {role, std::to_string(domain), runTag(), sharedMemory ? "shmem" : "udp"});
}

// Our figures of this run, by case: round-trip seconds, samples per second.
std::map<std::string, double> &ourFigures() {
    static std::map<std::string, double> figures;
    return figures;
}

std::string caseName(const char *what, int64_t size) { return std::string(what) + "/" + std::to_string(size); }

// The figures of shared memory are kept under their own names.
std::string caseName(const char *what, int64_t size, bool sharedMemory) {
    return caseName(what, size) + (sharedMemory ? "/shmem" : "");
}

// Shared memory's figure over UDP loopback's of this run, where both ran.
void reportOverUdp(benchmark::State &state, const char *what, int64_t size) {
    const auto udp = ourFigures().find(caseName(what, size, false));
    const auto shmem = ourFigures().find(caseName(what, size, true));
    if (udp != ourFigures().end() && shmem != ourFigures().end() && udp->second > 0) {
        state.counters["over_udp"] = shmem->second / udp->second;
    }
}

// range(1): through shared memory rather than UDP loopback.
void pingPong(benchmark::State &state) {
    const std::vector<DDS_Octet> payload(size_t(state.range(0)), 0x5a);
    const bool sharedMemory = state.range(1) != 0;
    const int domain = sharedMemory ? 62 : 60;
    const qolvbench::PartnerProcess partner = ourPartner("echo", domain, sharedMemory);
    DDS_DomainParticipant *p = qolvbench::loopbackParticipant(domain, runTag().c_str(), sharedMemory);
    auto end = std::make_unique<qolvbench::PingEnd>(p);
    const bool matched = qolvbench::waitUntil([&] { return end->matched(); }, std::chrono::seconds(20));
    auto roundTrip = [&](const DDS_Duration_t &patience, int waits) {
        return end->roundTrip(payload, patience, waits);
    };
    // The partner answers once it has matched this side too: pinged until
    // it does, before the clock starts.
    bool answered = false;
    for (int i = 0; matched && !answered && i < 40; ++i) answered = roundTrip(DDS_Duration_t{0, 250000000}, 1);
    if (!answered) {
        state.SkipWithError("the partner did not answer");
    } else {
        // Each round trip from just before the ping's write to the take
        // that brought its pong (the span the peer's tool halves), and
        // the whole loop's time per round trip (its cycle).
        Clock::duration inFlight{};
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            const Clock::time_point sent = Clock::now();
            if (!roundTrip(DDS_Duration_t{1, 0}, 10)) {
                state.SkipWithError("a pong never came");
                break;
            }
            inFlight += Clock::now() - sent;
        }
        const std::chrono::duration<double> spent = Clock::now() - start;
        const double rounds = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.SetItemsProcessed(state.iterations());
        const double roundTripSeconds = std::chrono::duration<double>(inFlight).count() / rounds;
        state.counters["round_trip_us"] = roundTripSeconds * 1e6;
        ourFigures()[caseName("latency", state.range(0), sharedMemory)] = roundTripSeconds;
        ourFigures()[caseName("cycle", state.range(0), sharedMemory)] = spent.count() / rounds;
        if (sharedMemory) reportOverUdp(state, "latency", state.range(0));
    }
    end.reset();
    qolvbench::leave(p);
}

// range(1): the writer batches (several samples a datagram); range(2):
// through shared memory rather than UDP loopback.
void throughput(benchmark::State &state) {
    const std::vector<DDS_Octet> payload(size_t(state.range(0)), 0xa5);
    const bool batch = state.range(1) != 0;
    const bool sharedMemory = state.range(2) != 0;
    const int domain = sharedMemory ? 63 : 61;
    const qolvbench::PartnerProcess partner = ourPartner("sink", domain, sharedMemory);
    DDS_DomainParticipant *p = qolvbench::loopbackParticipant(domain, runTag().c_str(), sharedMemory);
    // A window of 256 samples, 32 of the largest (a quarter of a GiB kept
    // unacknowledged would measure the heap).
    const int window = payload.size() >= (size_t(1) << 20) ? 32 : 256;
    DDS_DataWriter *w = qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchData"), window, batch);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    const bool matched = qolvbench::waitUntil(
        [&] {
            DDS_PublicationMatchedStatus pm;
            DDS_DataWriter_get_publication_matched_status(w, &pm);
            return pm.current_count == 1;
        },
        std::chrono::seconds(20));
    if (!matched) {
        state.SkipWithError("the partner did not match");
    } else {
        const DDS_Duration_t patience{30, 0};
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            if (DDS_OctetsDataWriter_write_octets(writer, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL) !=
                DDS_RETCODE_OK) {
                state.SkipWithError("a write timed out");
                break;
            }
        }
        // Counted once the partner acknowledged every sample.
        if (DDS_Publisher_wait_for_acknowledgments(DDS_DataWriter_get_publisher(w), &patience) != DDS_RETCODE_OK) {
            state.SkipWithError("samples were not acknowledged");
        }
        const std::chrono::duration<double> spent = Clock::now() - start;
        state.SetItemsProcessed(state.iterations());
        state.SetBytesProcessed(state.iterations() * int64_t(payload.size()));
        // The peer's tool batches its small samples: compared with ours batched.
        const bool compared = batch || state.range(0) > 1024;
        const char *what = compared ? "throughput" : "throughput-unbatched";
        // Counted to the last acknowledgment, as the peers' figures are.
        state.counters["samples_per_second"] = double(state.iterations()) / spent.count();
        ourFigures()[caseName(what, state.range(0), sharedMemory)] = double(state.iterations()) / spent.count();
        if (sharedMemory) reportOverUdp(state, what, state.range(0));
    }
    qolvbench::leave(p);
}

// ---- The peer implementation's tool ------------------------------------------------------------

// Runs "ddsperf -i DOMAIN -D SECONDS ARGS" with the peer configured to
// loopback; its standard output.
class Ddsperf {
public:
    Ddsperf(int domain, int seconds, const std::string &args) {
        qolvbench::keepPeerOnLoopback();
        const std::string command =
            "ddsperf -i " + std::to_string(domain) + " -D " + std::to_string(seconds) + " " + args + " 2>/dev/null";
        pipe_ = popen(command.c_str(), "r");
    }
    ~Ddsperf() {
        if (pipe_ != nullptr) pclose(pipe_);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        char buffer[1024];
        while (pipe_ != nullptr && std::fgets(buffer, sizeof buffer, pipe_) != nullptr) out.emplace_back(buffer);
        return out;
    }

private:
    FILE *pipe_ = nullptr;
};

bool ddsperfInstalled() { return std::system("command -v ddsperf >/dev/null 2>&1") == 0; }

// The number after key in a line ("mean 107.4us", "rate 123.05 kS/s").
bool numberAfter(const std::string &line, const std::string &key, double *value) {
    const size_t at = line.find(key);
    return at != std::string::npos && std::sscanf(line.c_str() + at + key.size(), "%lf", value) == 1;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void reportRatio(benchmark::State &state, const std::string &name, double theirs, bool lowerIsBetter,
                 const std::string &counter = "ours_over_theirs") {
    const auto ours = ourFigures().find(name);
    if (ours == ourFigures().end() || theirs <= 0) return;
    state.counters[counter] = ours->second / theirs;
    if (counter == "ours_over_theirs") {
        state.counters["target_met"] = (lowerIsBetter ? ours->second <= theirs : ours->second >= theirs) ? 1 : 0;
    }
}

// One reporting interval of the tool's ping: "[PID] T.TTT  HOST:PID size S
// mean Mus ... cnt N": the time it ends at, its printed mean (half a round
// trip) and the number of round trips in it.
struct PingInterval {
    double endsAt = 0;
    double meanUs = 0;
    double count = 0;
};

bool parsePingInterval(const std::string &line, PingInterval *out) {
    const size_t close = line.find("] ");
    return close != std::string::npos && line.find(" size ") != std::string::npos &&
           std::sscanf(line.c_str() + close + 2, "%lf", &out->endsAt) == 1 &&
           numberAfter(line, " mean ", &out->meanUs) && numberAfter(line, " cnt ", &out->count);
}

// The tool's time per ping it sends (its cycle): the length of each
// interval over the round trips in it; the first interval, which starts
// with the tool, is not counted.
std::vector<double> cyclesOf(const std::vector<PingInterval> &intervals) {
    std::vector<double> cycles;
    for (size_t i = 1; i < intervals.size(); ++i) {
        const double length = intervals[i].endsAt - intervals[i - 1].endsAt;
        if (length > 0 && intervals[i].count > 0) cycles.push_back(length / intervals[i].count);
    }
    return cycles;
}

void ddsperfPingPong(benchmark::State &state) {
    if (!ddsperfInstalled()) {
        state.SkipWithError("ddsperf is not installed");
        return;
    }
    const std::string size = std::to_string(state.range(0));
    for (auto _ : state) {
        Ddsperf pong(70, 8, "pong waitset");
        Ddsperf ping(70, 6, "ping size " + size + " waitset");
        std::vector<PingInterval> intervals;
        std::vector<double> means;
        for (const std::string &line : ping.lines()) {
            PingInterval interval;
            if (!parsePingInterval(line, &interval)) continue;
            intervals.push_back(interval);
            means.push_back(interval.meanUs);
        }
        // The tool prints a one-way latency, half of each round trip it
        // measures (its time per ping, below, is twice that): the round
        // trip compared with ours is twice what it prints.
        const double seconds = 2 * median(means) * 1e-6;
        if (seconds <= 0) {
            state.SkipWithError("ddsperf measured nothing");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["printed_mean_us"] = median(means);
        state.counters["round_trip_us"] = seconds * 1e6;
        reportRatio(state, caseName("latency", state.range(0)), seconds, true);
        // Each side's time per ping, one ping in flight: the same span
        // measured the same way on both sides.
        const double cycle = median(cyclesOf(intervals));
        if (cycle > 0) {
            state.counters["cycle_us"] = cycle * 1e6;
            reportRatio(state, caseName("cycle", state.range(0)), cycle, true, "cycle_ours_over_theirs");
        }
    }
}

void ddsperfThroughput(benchmark::State &state) {
    if (!ddsperfInstalled()) {
        state.SkipWithError("ddsperf is not installed");
        return;
    }
    const std::string size = std::to_string(state.range(0));
    for (auto _ : state) {
        Ddsperf sub(71, 8, "sub waitset");
        Ddsperf pub(71, 6, "pub size " + size);
        pub.lines();
        std::vector<double> rates;
        for (const std::string &line : sub.lines()) {
            double rate = 0;
            if (numberAfter(line, " rate ", &rate) && rate > 0) rates.push_back(rate * 1e3);
        }
        const double perSecond = median(rates);
        if (perSecond <= 0) {
            state.SkipWithError("ddsperf measured nothing");
            return;
        }
        state.SetIterationTime(1.0 / perSecond);
        state.counters["samples_per_second"] = perSecond;
        reportRatio(state, caseName("throughput", state.range(0)), perSecond, false);
    }
}

// ---- The other peer implementation: two processes of its own ------------------------------------

// Its program (wire_bench_fastdds, beside this one when the build found
// that implementation) measures the same cases between two processes of
// its own, with its default transports: shared memory between processes
// of one host.  Its figures are set beside ours over UDP loopback and
// over shared memory of this run.
std::string fastddsProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "wire_bench_fastdds";
}

bool fastddsBuilt() { return access(fastddsProgram().c_str(), X_OK) == 0; }

// Runs "wire_bench_fastdds ROLE DOMAIN TAG SIZE SECONDS" beside its
// partner (echo or sink) and reads the number its one line gives after key.
double fastddsMeasure(const char *role, const char *partner, int domain, int64_t size, const char *key) {
    const std::string sizeText = std::to_string(size);
    const qolvbench::PartnerProcess other(qolvbench::besideThisProgram("wire_bench_fastdds"),
                                          {partner, std::to_string(domain), runTag(), sizeText});
    const std::string command = fastddsProgram() + " " + role + " " + std::to_string(domain) + " " + runTag() + " " +
                                sizeText + " 3 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    double value = 0;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        double found = 0;
        if (numberAfter(std::string(" ") + buffer, std::string(" ") + key + " ", &found)) value = found;
    }
    pclose(pipe);
    return value;
}

// Its figure over ours (ours over UDP, ours over shared memory); the
// shared-memory ratio carries whether ours meets it.
void reportAgainstFastdds(benchmark::State &state, const char *what, double theirs, bool lowerIsBetter) {
    const auto udp = ourFigures().find(caseName(what, state.range(0), false));
    if (udp != ourFigures().end()) state.counters["udp_over_theirs"] = udp->second / theirs;
    const auto shmem = ourFigures().find(caseName(what, state.range(0), true));
    if (shmem != ourFigures().end()) {
        state.counters["shmem_over_theirs"] = shmem->second / theirs;
        state.counters["target_met"] = (lowerIsBetter ? shmem->second <= theirs : shmem->second >= theirs) ? 1 : 0;
    }
}

void fastddsPingPong(benchmark::State &state) {
    if (!fastddsBuilt()) {
        state.SkipWithError("the Fast DDS peer is not built (libfastrtps-dev is not installed)");
        return;
    }
    for (auto _ : state) {
        const double us = fastddsMeasure("ping", "echo", 72, state.range(0), "round_trip_us");
        if (us <= 0) {
            state.SkipWithError("the Fast DDS peer measured nothing");
            return;
        }
        state.SetIterationTime(us * 1e-6);
        state.counters["round_trip_us"] = us;
        reportAgainstFastdds(state, "latency", us * 1e-6, true);
    }
}

void fastddsThroughput(benchmark::State &state) {
    if (!fastddsBuilt()) {
        state.SkipWithError("the Fast DDS peer is not built (libfastrtps-dev is not installed)");
        return;
    }
    for (auto _ : state) {
        const double perSecond = fastddsMeasure("pub", "sink", 73, state.range(0), "samples_per_second");
        if (perSecond <= 0) {
            state.SkipWithError("the Fast DDS peer measured nothing");
            return;
        }
        state.SetIterationTime(1.0 / perSecond);
        state.counters["samples_per_second"] = perSecond;
        // Its writer does not batch; ours is compared batched at 16 B (as
        // beside the other tool).
        reportAgainstFastdds(state, "throughput", perSecond, false);
    }
}

// ---- Both implementations as processes of their own ------------------------------------------

// Every role of a row runs in a process started here, ours
// (wire_bench_partner) and the peer's (wire_bench_cyclone) taking turns,
// so that the operating system tells each process's processor time and
// peak memory (getrusage of the children).  Each row prints the median
// of the repetitions (QOLV_WIRE_REPS, 5 by default; each measuring for
// QOLV_WIRE_SECONDS, 2 by default) of both and here/Cyclone.

enum class Implementation { kOurs, kCyclone };

std::string programOf(Implementation which) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
           (which == Implementation::kOurs ? "wire_bench_partner" : "wire_bench_cyclone");
}

// One run of a row: its figure (round trip seconds or samples per second
// per reader), the processor seconds per 10^6 samples of all its
// processes, and the peak memory of the writing and the reading process.
struct ProcessRun {
    double figure = 0;
    double cpuPerMillion = 0;
    double writerPeak = 0;
    double readerPeak = 0;
};

double envNumber(const char *name, double fallback) {
    const char *text = std::getenv(name);
    return text != nullptr && std::atof(text) > 0 ? std::atof(text) : fallback;
}

// kind: "ping" (against one echo) or "pub" (to readers sinks).
bool runProcesses(Implementation which, const char *kind, int64_t size, int readers, int domain, ProcessRun *out) {
    const std::string program = programOf(which);
    const std::string seconds = std::to_string(envNumber("QOLV_WIRE_SECONDS", 2));
    const bool ping = std::strcmp(kind, "ping") == 0;
    auto args = [&](const char *role) {
        return std::vector<std::string>{role,    std::to_string(domain), runTag(), "udp", std::to_string(size),
                                        seconds, std::to_string(readers)};
    };
    std::vector<std::unique_ptr<qolvbench::PartnerProcess>> servers;
    for (int i = 0; i < (ping ? 1 : readers); ++i) {
        servers.push_back(std::make_unique<qolvbench::PartnerProcess>(program, args(ping ? "echo" : "sink")));
    }
    qolvbench::PartnerProcess measurer(program, args(kind), {.readOutput = true, .environment = {}});
    const std::string line = measurer.output();
    measurer.finish();
    double cpu = measurer.cpuSeconds();
    double readerPeak = 0;
    for (auto &s : servers) {
        s->finish();
        cpu += s->cpuSeconds();
        readerPeak = std::max(readerPeak, s->peakBytes());
    }
    double value = 0;
    double count = 0;
    const char *key = ping ? "round_trip_us" : "samples_per_second";
    if (!numberAfter(" " + line, std::string(" ") + key + " ", &value) ||
        !numberAfter(" " + line, ping ? " rounds " : " samples ", &count) || value <= 0 || count <= 0) {
        return false;
    }
    out->figure = ping ? value * 1e-6 : value;
    out->cpuPerMillion = cpu / count * 1e6;
    out->writerPeak = measurer.peakBytes();
    out->readerPeak = readerPeak;
    return true;
}

// range(0): 0 round trip, 1 throughput; range(1): sample size; range(2):
// reader processes.
void processes(benchmark::State &state) {
    const bool ping = state.range(0) == 0;
    const int64_t size = state.range(1);
    const int readers = int(state.range(2));
    const bool peer = access(programOf(Implementation::kCyclone).c_str(), X_OK) == 0;
    const int reps = int(envNumber("QOLV_WIRE_REPS", 5));
    std::vector<ProcessRun> ours;
    std::vector<ProcessRun> theirs;
    for (auto _ : state) {
        for (int rep = 0; rep < reps; ++rep) {
            ProcessRun run;
            if (runProcesses(Implementation::kOurs, ping ? "ping" : "pub", size, readers, 64, &run)) {
                ours.push_back(run);
            }
            if (peer && runProcesses(Implementation::kCyclone, ping ? "ping" : "pub", size, readers, 74, &run)) {
                theirs.push_back(run);
            }
        }
        if (ours.empty()) {
            state.SkipWithError("our processes measured nothing");
            return;
        }
        auto medianOf = [](const std::vector<ProcessRun> &runs, double ProcessRun::*field) {
            std::vector<double> v;
            for (const ProcessRun &r : runs) v.push_back(r.*field);
            return median(v);
        };
        const double figure = medianOf(ours, &ProcessRun::figure);
        state.SetIterationTime(ping ? figure : 1.0 / figure);
        const char *name = ping ? "round_trip_us" : "samples_per_second";
        const double scale = ping ? 1e6 : 1;
        std::vector<double> figures;
        for (const ProcessRun &r : ours) figures.push_back(r.figure);
        state.counters[name] = figure * scale;
        state.counters["spread"] =
            *std::max_element(figures.begin(), figures.end()) / *std::min_element(figures.begin(), figures.end());
        state.counters["cpu_s_per_1e6"] = medianOf(ours, &ProcessRun::cpuPerMillion);
        state.counters["rss_writer_MB"] = medianOf(ours, &ProcessRun::writerPeak) / 1e6;
        state.counters["rss_reader_MB"] = medianOf(ours, &ProcessRun::readerPeak) / 1e6;
        if (theirs.empty()) continue;
        // here / Cyclone, each figure beside its peer's.
        state.counters[std::string("cyclone_") + name] = medianOf(theirs, &ProcessRun::figure) * scale;
        state.counters["here_over_cyclone"] = figure / medianOf(theirs, &ProcessRun::figure);
        state.counters["cpu_here_over_cyclone"] =
            medianOf(ours, &ProcessRun::cpuPerMillion) / medianOf(theirs, &ProcessRun::cpuPerMillion);
        state.counters["rss_writer_here_over_cyclone"] =
            medianOf(ours, &ProcessRun::writerPeak) / medianOf(theirs, &ProcessRun::writerPeak);
        state.counters["rss_reader_here_over_cyclone"] =
            medianOf(ours, &ProcessRun::readerPeak) / medianOf(theirs, &ProcessRun::readerPeak);
    }
}

BENCHMARK(pingPong)->Name("WirePingPongReliable")->Args({16, 0})->Args({1024, 0})->Args({65536, 0})->UseRealTime();
BENCHMARK(throughput)
    ->Name("WireThroughputReliableKeepAll")
    ->Args({16, 0, 0})
    ->Args({16, 1, 0})
    ->Args({1024, 0, 0})
    ->Args({1024, 1, 0})
    ->Args({65536, 0, 0})
    ->Args({1048576, 0, 0})
    ->UseRealTime();
// The same between two processes of the host through shared memory, after
// UDP loopback: each row's over_udp is its figure over UDP's of this run
// (round trip: lower is better; throughput: higher is).
BENCHMARK(pingPong)->Name("ShmemPingPongReliable")->Args({16, 1})->Args({1024, 1})->Args({65536, 1})->UseRealTime();
BENCHMARK(throughput)
    ->Name("ShmemThroughputReliableKeepAll")
    ->Args({16, 1, 1})
    ->Args({65536, 0, 1})
    ->Args({1048576, 0, 1})
    ->UseRealTime();
// Both implementations' processes, taking turns (see processes above):
// round trips, 16 B unbatched and 64 KiB throughput, and 1 KiB to 1, 4
// and 16 reader processes.
BENCHMARK(processes)
    ->Name("ProcessesRoundTrip")
    ->Args({0, 16, 1})
    ->Args({0, 1024, 1})
    ->Args({0, 65536, 1})
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(processes)
    ->Name("ProcessesThroughput")
    ->Args({1, 16, 1})
    ->Args({1, 65536, 1})
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(processes)
    ->Name("ProcessesFanOut")
    ->Args({1, 1024, 1})
    ->Args({1, 1024, 4})
    ->Args({1, 1024, 16})
    ->Iterations(1)
    ->UseManualTime();

// Registered after ours: the ratios use what ours measured in this run.
BENCHMARK(ddsperfPingPong)
    ->Name("DdsperfPingPongReliable")
    ->Arg(16)
    ->Arg(1024)
    ->Arg(65536)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(ddsperfThroughput)
    ->Name("DdsperfThroughputReliable")
    ->Arg(16)
    ->Arg(1024)
    ->Arg(65536)
    ->Iterations(1)
    ->UseManualTime();

// Registered after ours: the ratios use what ours measured in this run.
BENCHMARK(fastddsPingPong)
    ->Name("FastddsPingPongReliable")
    ->Arg(16)
    ->Arg(1024)
    ->Arg(65536)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(fastddsThroughput)
    ->Name("FastddsThroughputReliable")
    ->Arg(16)
    ->Arg(65536)
    ->Arg(1048576)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

// What watching discovery costs the participant that is watched: one
// loopback participant creates 1,000 writers on distinct topics (and
// deletes them again, outside the timing) while a second participant of
// its domain takes its DCPSPublication samples on another thread (either
// as fast as it can, or as an application does, waking on data available).
// The target compares, within one run, that watched creation with the same
// creation nobody watches: at most 1.25 times.  The two are measured in
// alternating pairs (each pair's order swapped from the last), each case in
// a domain of its own that lives for the whole run, so that a pair sees the
// same machine (the watching participant and its reader are made before
// each watched round and deleted after it, so every round starts from an
// empty reader, as the first did); the figure is the median of the pairs' ratios, with their
// lowest and highest beside it.  Next to the wall-clock ratio stands the
// ratio of the creating thread's own CPU time, which the machine's other
// load moves less; the medians of both times per case, and the page faults
// and context switches of the process per round, are reported too.  Each
// case makes one untimed round first (the first creations of a process
// grow its heap).  Apart, the publication and topic transforms, which turn
// one discovered writer (or topic) into a built-in sample from the
// reader's pools, are timed with their allocations counted: none once the
// pools are warm.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "builtin/builtin_registry.h"
#include "counting_new.h"
#include "dds_c/dds_c.h"
#include "dds_sample_road.h"
#include "infrastructure/endpoint_access.h"
#include "qolvcore/disc_builtin.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_type_plugin.h"
#include "wire_bench_common.h"

namespace {

constexpr int kWriters = 1000;
constexpr int kDomain = 57;  // and the next one
constexpr int kPairs = 20;

DDS_DomainParticipant *participant(int domain = kDomain, const char *tag = "qolv-discovery-bench") {
    DDS_DomainParticipant *p = qolvbench::loopbackParticipant(domain, tag);
    if (p == nullptr) return nullptr;
    PRESTypePlugin *plugin = DDS_StringPlugin_new();
    const bool registered =
        DDS_DomainParticipant_register_type(p, DDS_StringTYPENAME, plugin, nullptr) == DDS_RETCODE_OK;
    DDS_StringPlugin_delete(plugin);
    return registered ? p : nullptr;
}

void remove(DDS_DomainParticipant *p) {
    if (p == nullptr) return;
    DDS_DomainParticipant_delete_contained_entities(p);
    DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
}

DDS_DataReader *publicationReader(DDS_DomainParticipant *p) {
    return DDS_Subscriber_lookup_datareader(DDS_DomainParticipant_get_builtin_subscriber(p), "DCPSPublication");
}

// Takes every sample there is; how many it took.
int takeAll(DDS_DataReader *reader) {
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    qolvtest::UntypedSelect select;
    select.take = true;
    const qolvtest::UntypedRead r = qolvtest::untypedReadOrTake(reader, &infos, select);
    int taken = 0;
    if (r.rc == DDS_RETCODE_OK) {
        taken = r.count;
        DDS_DataReader_return_loan_untypedI(reader, r.received, &infos);
    }
    DDS_SampleInfoSeq_finalize(&infos);
    return taken;
}

// The publisher's writers, one topic each (made once and kept).
class Creator {
public:
    explicit Creator(DDS_DomainParticipant *p) {
        if (p == nullptr) return;
        publisher_ = DDS_DomainParticipant_create_publisher(p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        for (int i = 0; i < kWriters && publisher_ != nullptr; ++i) {
            const std::string name = "BenchTopic" + std::to_string(i);
            DDS_Topic *t = DDS_DomainParticipant_create_topic(p, name.c_str(), DDS_StringTYPENAME,
                                                              &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
            if (t == nullptr) return;
            topics_.push_back(t);
        }
    }
    bool ready() const { return publisher_ != nullptr && topics_.size() == size_t(kWriters); }
    bool createAll() {
        for (DDS_Topic *t : topics_) {
            DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher_, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0);
            if (w == nullptr) return false;
            writers_.push_back(w);
        }
        return true;
    }
    void deleteAll() {
        for (DDS_DataWriter *w : writers_) DDS_Publisher_delete_datawriter(publisher_, w);
        writers_.clear();
    }

private:
    DDS_Publisher *publisher_ = nullptr;
    std::vector<DDS_Topic *> topics_;
    std::vector<DDS_DataWriter *> writers_;
};

// One domain's announcer with its topics and, in the unwatched case, a
// second participant that never looks at discovery.  The watched case's
// second participant is made afresh for each round (`Watcher`): a built-in
// reader keeps the disposed instance of every writer it ever saw, so one
// watcher kept through the run would hold the instances of all earlier
// rounds, and each round would measure a larger reader than the last.
class Scene {
public:
    Scene(int domain, const std::string &tag, bool watched)
        : domain_(domain),
          tag_(tag),
          announcer_(participant(domain, tag.c_str())),
          other_(watched ? nullptr : participant(domain, tag.c_str())),
          creator_(announcer_),
          watched_(watched) {}
    ~Scene() {
        remove(announcer_);
        remove(other_);
    }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;
    bool ready() const { return announcer_ != nullptr && (watched_ || other_ != nullptr) && creator_.ready(); }
    Creator &creator() { return creator_; }
    int domain() const { return domain_; }
    const std::string &tag() const { return tag_; }

private:
    int domain_;
    std::string tag_;
    DDS_DomainParticipant *announcer_;
    DDS_DomainParticipant *other_;
    Creator creator_;
    bool watched_;
};

enum class Watch { kSpinning, kWaiting };

// The process's page faults and context switches (all its threads), to
// tell what the timed creations cost beyond their own work.
struct ProcessCounts {
    int64_t pageFaults = 0;
    int64_t switches = 0;
    static ProcessCounts now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return {u.ru_minflt + u.ru_majflt, u.ru_nvcsw + u.ru_nivcsw};
    }
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// What one timed round of creations cost.
struct Round {
    bool created = false;
    double wallMs = 0;
    double cpuMs = 0;  // the creating thread's own
    ProcessCounts counts;
};

// The creations of either case, apart in profiles (never folded into one
// function; a callgrind run can collect one alone with --toggle-collect).
[[gnu::noipa]] bool createWhileWatched(Creator &creator) {
    const bool created = creator.createAll();
    asm volatile("" ::: "memory");  // a frame of its own: not left by a tail call
    return created;
}
[[gnu::noipa]] bool createWithNobodyWatching(Creator &creator) {
    const bool created = creator.createAll();
    asm volatile("" ::: "memory");
    return created;
}

// Creates every writer (timed), then deletes them again.
Round timedRound(Creator &creator, bool watched) {
    Round r;
    const ProcessCounts before = ProcessCounts::now();
    const double cpuBefore = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    r.created = watched ? createWhileWatched(creator) : createWithNobodyWatching(creator);
    const auto end = std::chrono::steady_clock::now();
    r.cpuMs = threadCpuMs() - cpuBefore;
    const ProcessCounts after = ProcessCounts::now();
    r.wallMs = std::chrono::duration<double, std::milli>(end - start).count();
    r.counts = {after.pageFaults - before.pageFaults, after.switches - before.switches};
    creator.deleteAll();
    return r;
}

// Takes on data available until told to stop (a wait wakes every few
// milliseconds to look).
class WaitingTake {
public:
    explicit WaitingTake(DDS_DataReader *reader)
        : reader_(reader),
          waitSet_(DDS_WaitSet_new()),
          condition_(DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(reader))) {
        if (waitSet_ == nullptr || condition_ == nullptr) return;
        DDS_StatusCondition_set_enabled_statuses(condition_, DDS_DATA_AVAILABLE_STATUS);
        DDS_WaitSet_attach_condition(waitSet_, condition_);
    }
    ~WaitingTake() {
        DDS_ConditionSeq_finalize(&active_);
        if (waitSet_ == nullptr) return;
        if (condition_ != nullptr) DDS_WaitSet_detach_condition(waitSet_, condition_);
        DDS_WaitSet_delete(waitSet_);
    }
    WaitingTake(const WaitingTake &) = delete;
    WaitingTake &operator=(const WaitingTake &) = delete;
    int once() {
        const DDS_Duration_t look{0, 5000000};
        if (waitSet_ == nullptr || condition_ == nullptr) return 0;
        return DDS_WaitSet_wait(waitSet_, &active_, &look) == DDS_RETCODE_OK ? takeAll(reader_) : 0;
    }

private:
    DDS_DataReader *reader_;
    DDS_WaitSet *waitSet_;
    DDS_StatusCondition *condition_;
    DDS_ConditionSeq active_ = DDS_SEQUENCE_INITIALIZER;
};

// Takes the watched case's DCPSPublication samples on a thread of its own
// while let (through the watched rounds); in between it rests, blocked, so
// that the unwatched rounds run beside no busy thread.
class Taker {
public:
    Taker(DDS_DataReader *reader, Watch watch) : reader_(reader), watch_(watch), thread_([this] { run(); }) {}
    ~Taker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Taker(const Taker &) = delete;
    Taker &operator=(const Taker &) = delete;
    void start() {
        std::lock_guard<std::mutex> lock(mutex_);
        let_ = true;
        taking_.store(true, std::memory_order_relaxed);
        changed_.notify_all();
    }
    // Returns once the thread rests.
    void stop() {
        std::unique_lock<std::mutex> lock(mutex_);
        let_ = false;
        taking_.store(false, std::memory_order_relaxed);
        changed_.wait(lock, [this] { return resting_; });
    }
    int64_t taken() const { return taken_.load(); }

private:
    void run() {
        pthread_setname_np(pthread_self(), "taker");  // apart from the creator in profiles
        WaitingTake waiting(reader_);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                resting_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return let_ || ended_; });
                if (ended_) return;
                resting_ = false;
            }
            while (taking_.load(std::memory_order_relaxed))
                taken_ += watch_ == Watch::kWaiting ? waiting.once() : takeAll(reader_);
        }
    }

    DDS_DataReader *reader_;
    const Watch watch_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool let_ = false;
    bool ended_ = false;
    bool resting_ = false;
    std::atomic<bool> taking_{false};
    std::atomic<int64_t> taken_{0};
    std::thread thread_;  // last: it starts once the rest is made
};

// The watched case's second participant for one round: its
// DCPSPublication reader, looked up before the round, and the thread that
// takes from it (made untimed, deleted after the round).
class Watcher {
public:
    Watcher(const Scene &scene, Watch watch)
        : participant_(participant(scene.domain(), scene.tag().c_str())),
          reader_(participant_ != nullptr ? publicationReader(participant_) : nullptr) {
        if (reader_ != nullptr) taker_ = std::make_unique<Taker>(reader_, watch);
    }
    ~Watcher() {
        taker_.reset();
        remove(participant_);
    }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;
    bool ready() const { return taker_ != nullptr; }
    Taker &taker() { return *taker_; }

private:
    DDS_DomainParticipant *participant_;
    DDS_DataReader *reader_;
    std::unique_ptr<Taker> taker_;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The rounds of both cases, pair by pair.
struct PairFigures {
    std::vector<double> unwatchedMs, watchedMs, unwatchedCpuMs, watchedCpuMs, ratios, cpuRatios;
    ProcessCounts unwatchedCounts, watchedCounts;

    void add(const Round &unwatched, const Round &watched) {
        unwatchedMs.push_back(unwatched.wallMs);
        watchedMs.push_back(watched.wallMs);
        unwatchedCpuMs.push_back(unwatched.cpuMs);
        watchedCpuMs.push_back(watched.cpuMs);
        ratios.push_back(watched.wallMs / unwatched.wallMs);
        cpuRatios.push_back(watched.cpuMs / unwatched.cpuMs);
        unwatchedCounts.pageFaults += unwatched.counts.pageFaults;
        unwatchedCounts.switches += unwatched.counts.switches;
        watchedCounts.pageFaults += watched.counts.pageFaults;
        watchedCounts.switches += watched.counts.switches;
    }
    void report(benchmark::State &state) const {
        if (ratios.empty()) return;
        const double pairs = double(ratios.size());
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["cpu_ratio"] = median(cpuRatios);
        state.counters["cpu_ratio_min"] = *std::min_element(cpuRatios.begin(), cpuRatios.end());
        state.counters["cpu_ratio_max"] = *std::max_element(cpuRatios.begin(), cpuRatios.end());
        state.counters["unwatched_ms"] = median(unwatchedMs);
        state.counters["watched_ms"] = median(watchedMs);
        state.counters["unwatched_cpu_ms"] = median(unwatchedCpuMs);
        state.counters["watched_cpu_ms"] = median(watchedCpuMs);
        state.counters["unwatched_faults"] = double(unwatchedCounts.pageFaults) / pairs;
        state.counters["watched_faults"] = double(watchedCounts.pageFaults) / pairs;
        state.counters["unwatched_switches"] = double(unwatchedCounts.switches) / pairs;
        state.counters["watched_switches"] = double(watchedCounts.switches) / pairs;
    }
};

// A domain tag of this run's own: two runs at once never see each other.
std::string runTag() { return "qolv-discovery-bench-" + std::to_string(getpid()); }

// Pairs of rounds, one unwatched and one watched each, in alternating
// order; the time reported per iteration is the watched round's.
void runPairs(benchmark::State &state, Watch watch) {
    const std::string tag = runTag();
    Scene unwatched(kDomain, tag, false);
    Scene watched(kDomain + 1, tag, true);
    if (!unwatched.ready() || !watched.ready()) {
        state.SkipWithError("could not set up the participants");
        return;
    }
    int64_t taken = 0;
    auto watchedRound = [&] {
        Watcher watcher(watched, watch);
        if (!watcher.ready()) return Round{};
        watcher.taker().start();
        const Round r = timedRound(watched.creator(), true);
        watcher.taker().stop();
        taken += watcher.taker().taken();
        return r;
    };
    // One untimed round of each first: the first creations in a process
    // grow its heap (thousands of page faults).
    if (!watchedRound().created || !timedRound(unwatched.creator(), false).created) {
        state.SkipWithError("a writer could not be created");
        return;
    }
    PairFigures figures;
    bool unwatchedFirst = true;
    for (auto _ : state) {
        Round u;
        Round w;
        if (unwatchedFirst) {
            u = timedRound(unwatched.creator(), false);
            w = watchedRound();
        } else {
            w = watchedRound();
            u = timedRound(unwatched.creator(), false);
        }
        unwatchedFirst = !unwatchedFirst;
        if (!u.created || !w.created) {
            state.SkipWithError("a writer could not be created");
            break;
        }
        state.SetIterationTime(w.wallMs / 1e3);
        figures.add(u, w);
    }
    figures.report(state);
    state.counters["samples_taken"] = double(taken);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWriters);
}

void BM_CreateWriters_SpinningTakerPairs(benchmark::State &state) { runPairs(state, Watch::kSpinning); }
void BM_CreateWriters_WaitingTakerPairs(benchmark::State &state) { runPairs(state, Watch::kWaiting); }

// One discovered writer as the publication transform reads it.
struct Described {
    DISCPublicationParameters parameters{};
    DISCPublicationDiscoveryData data{};
    char topic[16] = "Orders";
    char type[16] = "Order";
    char name[16] = "w";
    uint8_t userData[4] = {1, 2, 3, 4};
    Described() {
        parameters.topicName = topic;
        parameters.typeName = type;
        parameters.name = name;
        parameters.userData = userData;
        parameters.userDataLength = 4;
        std::snprintf(parameters.partition, sizeof parameters.partition, "P1,P2");
        parameters.partitionLength = 5;
        parameters.reliability.kind = 2;
        data.guid = PRESGuid{1, 2, 3, 0x102};
        data.participantGuid = PRESGuid{1, 2, 3, 0x1c1};
        data.parameters = &parameters;
    }
};

// One topic of another participant as the topic transform reads it.
struct DescribedTopic {
    uint8_t topicData[4] = {1, 2, 3, 4};
    DISCTopicDiscoveryData data{};
    DescribedTopic() {
        data.guid = PRESGuid{1, 2, 3, 0x10a};
        data.participantGuid = PRESGuid{1, 2, 3, 0x1c1};
        data.topicName = "Orders";
        data.typeName = "Order";
        data.property.reliability.kind = 2;
        data.property.topicData = PRESSequenceOctet{4, 4, topicData};
    }
};

// What a transform bench needs: the built-in reader's name, the transform's
// kind and the plug-in whose sample functions the reader registered.
struct TransformRoad {
    const char *readerName;
    int kind;
    PRESTypePlugin *(*newPlugin)();
    void (*deletePlugin)(PRESTypePlugin *);
};

// Transforms one described record per iteration into a sample of the
// reader's own pools, counting the allocations once the pools are warm.
void benchTransform(benchmark::State &state, const TransformRoad &road, const void *described) {
    DDS_DomainParticipant *p = participant();
    DDS_DataReader *reader = p != nullptr ? DDS_Subscriber_lookup_datareader(
                                                DDS_DomainParticipant_get_builtin_subscriber(p), road.readerName)
                                          : nullptr;
    PRESPsReader *core = reader != nullptr ? DDS_DataReader_get_presentation_readerI(reader) : nullptr;
    void *pools = core != nullptr ? PRESPsReader_getEndpointData(core, nullptr) : nullptr;
    DISCBuiltinTopicTransform transform = DDS_Builtin_get_transform_functionI(road.kind);
    PRESTypePlugin *plugin = road.newPlugin();
    if (pools == nullptr || transform == nullptr || plugin == nullptr) {
        state.SkipWithError("could not reach the built-in reader's pools");
        if (plugin != nullptr) road.deletePlugin(plugin);
        remove(p);
        return;
    }
    auto once = [&] {
        void *sample = plugin->getSample(pools, nullptr);
        const bool ok = sample != nullptr && transform(sample, described, pools, nullptr) != 0;
        if (sample != nullptr) plugin->returnSample(pools, sample, nullptr);
        return ok;
    };
    for (int i = 0; i < 16; ++i) once();  // every sample of the pool has been used once
    const uint64_t before = qolvtest::allocationCount();
    for (auto _ : state) {
        if (!once()) {
            state.SkipWithError("the transform failed");
            break;
        }
    }
    state.counters["allocs_per_transform"] =
        double(qolvtest::allocationCount() - before) / double(std::max<int64_t>(1, int64_t(state.iterations())));
    road.deletePlugin(plugin);
    remove(p);
}

void BM_PublicationTransform(benchmark::State &state) {
    const Described described;
    benchTransform(
        state,
        {"DCPSPublication", 1, DDS_PublicationBuiltinTopicDataPlugin_new, DDS_PublicationBuiltinTopicDataPlugin_delete},
        &described.data);
}

void BM_TopicTransform(benchmark::State &state) {
    const DescribedTopic described;
    benchTransform(state, {"DCPSTopic", 3, DDS_TopicBuiltinTopicDataPlugin_new, DDS_TopicBuiltinTopicDataPlugin_delete},
                   &described.data);
}

}  // namespace

BENCHMARK(BM_CreateWriters_SpinningTakerPairs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_CreateWriters_WaitingTakerPairs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kPairs);
BENCHMARK(BM_PublicationTransform);
BENCHMARK(BM_TopicTransform);

// What watching discovery costs: one loopback participant creates 1,000
// writers on distinct topics (and deletes them again, outside the timing)
// while a second participant of its domain takes its DCPSPublication
// samples on another thread (either as fast as it can, or as an
// application does, waking on data available), beside the same creation
// with nobody watching.  The watched creation should cost at most 1.25
// times the unwatched one.  Each case makes one untimed round first (the
// first creations of a process grow its heap), and counts the page faults
// and context switches of its timed creations.  Apart, the publication and
// topic transforms, which turn one discovered writer (or topic) into a
// built-in sample from the reader's pools, are timed with their
// allocations counted: none once the pools are warm.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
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
constexpr int kDomain = 57;

DDS_DomainParticipant *participant() {
    DDS_DomainParticipant *p = qolvbench::loopbackParticipant(kDomain);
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
    explicit Creator(DDS_DomainParticipant *p) : p_(p) {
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
    DDS_DomainParticipant *p_;
    DDS_Publisher *publisher_ = nullptr;
    std::vector<DDS_Topic *> topics_;
    std::vector<DDS_DataWriter *> writers_;
};

enum class Watch { kNobody, kSpinning, kWaiting };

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

// Takes on data available until told to stop (a wait wakes every few
// milliseconds to look).
int64_t takeWhenAvailable(DDS_DataReader *reader, const std::atomic<bool> &stop) {
    DDS_WaitSet *waitSet = DDS_WaitSet_new();
    DDS_StatusCondition *condition = DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(reader));
    if (waitSet == nullptr || condition == nullptr) return 0;
    DDS_StatusCondition_set_enabled_statuses(condition, DDS_DATA_AVAILABLE_STATUS);
    DDS_WaitSet_attach_condition(waitSet, condition);
    DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
    const DDS_Duration_t look{0, 5000000};
    int64_t taken = 0;
    while (!stop.load(std::memory_order_relaxed)) {
        if (DDS_WaitSet_wait(waitSet, &active, &look) == DDS_RETCODE_OK) taken += takeAll(reader);
    }
    DDS_ConditionSeq_finalize(&active);
    DDS_WaitSet_detach_condition(waitSet, condition);
    DDS_WaitSet_delete(waitSet);
    return taken;
}

void runCreation(benchmark::State &state, Watch watch) {
    const bool watched = watch != Watch::kNobody;
    DDS_DomainParticipant *announcer = participant();
    DDS_DomainParticipant *watcher = participant();
    DDS_DataReader *reader = watcher != nullptr && watched ? publicationReader(watcher) : nullptr;
    Creator creator(announcer);
    if (announcer == nullptr || watcher == nullptr || !creator.ready() || (watched && reader == nullptr)) {
        state.SkipWithError("could not set up the two participants");
        remove(announcer);
        remove(watcher);
        return;
    }
    std::atomic<bool> stop{false};
    std::atomic<int64_t> taken{0};
    std::thread taker;
    if (watched) {
        taker = std::thread([&] {
            pthread_setname_np(pthread_self(), "taker");  // apart from the creator in profiles
            if (watch == Watch::kWaiting) {
                taken += takeWhenAvailable(reader, stop);
                return;
            }
            while (!stop.load(std::memory_order_relaxed)) taken += takeAll(reader);
        });
    }
    // One untimed round first: the first creations in a process grow its
    // heap (thousands of page faults), which would be charged to whichever
    // case runs first.
    const bool warm = creator.createAll();
    creator.deleteAll();
    if (!warm) state.SkipWithError("a writer could not be created");
    ProcessCounts timed;
    for (auto _ : state) {
        const ProcessCounts start = ProcessCounts::now();
        const bool created = creator.createAll();
        const ProcessCounts end = ProcessCounts::now();
        timed.pageFaults += end.pageFaults - start.pageFaults;
        timed.switches += end.switches - start.switches;
        if (!created) {
            state.SkipWithError("a writer could not be created");
            break;
        }
        state.PauseTiming();
        creator.deleteAll();
        state.ResumeTiming();
    }
    stop = true;
    if (taker.joinable()) taker.join();
    state.counters["samples_taken"] = double(taken.load());
    const double iterations = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["page_faults"] = double(timed.pageFaults) / iterations;
    state.counters["switches"] = double(timed.switches) / iterations;
    state.SetItemsProcessed(int64_t(state.iterations()) * kWriters);
    remove(announcer);
    remove(watcher);
}

void BM_CreateWriters_Unwatched(benchmark::State &state) { runCreation(state, Watch::kNobody); }
void BM_CreateWriters_WatchedByPublicationReader(benchmark::State &state) { runCreation(state, Watch::kSpinning); }
void BM_CreateWriters_WatchedByWaitingPublicationReader(benchmark::State &state) {
    runCreation(state, Watch::kWaiting);
}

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

BENCHMARK(BM_CreateWriters_Unwatched)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreateWriters_WatchedByPublicationReader)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreateWriters_WatchedByWaitingPublicationReader)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PublicationTransform);
BENCHMARK(BM_TopicTransform);

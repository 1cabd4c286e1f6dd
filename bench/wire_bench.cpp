// Two processes over loopback: this one and a partner it starts
// (wire_bench_partner, beside this program).  Round trips of a reliable
// ping answered by a reliable pong (16 B, 1 KiB, 8 KiB), and the
// throughput of a reliable KEEP_ALL writer to a reader of the partner
// (16 B, 8 KiB samples).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "wire_bench_common.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The partner process; its standard input closing ends it.
class Partner {
public:
    Partner(const char *role, int domain) {
        const std::string path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "wire_bench_partner";
        int in[2];
        if (pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        std::string domainText = std::to_string(domain);
        std::string roleText = role;
        char *argv[] = {const_cast<char *>(path.c_str()), roleText.data(), domainText.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        stdin_ = in[1];
    }
    ~Partner() {
        close(stdin_);
        if (pid_ <= 0) return;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
};

bool waitUntil(const std::function<bool()> &done, std::chrono::seconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Takes what the reader holds; the number of valid samples.
int takeAll(DDS_OctetsDataReader *reader) {
    DDS_OctetsSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    int n = 0;
    if (DDS_OctetsDataReader_take(reader, &samples, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                  DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; i < DDS_SampleInfoSeq_get_length(&infos); ++i) {
            n += DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data ? 1 : 0;
        }
        DDS_OctetsDataReader_return_loan(reader, &samples, &infos);
    }
    DDS_OctetsSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    return n;
}

void pingPong(benchmark::State &state) {
    const std::vector<DDS_Octet> payload(size_t(state.range(0)), 0x5a);
    const int domain = 60;
    Partner partner("echo", domain);
    DDS_DomainParticipant *p = qolvbench::loopbackParticipant(domain);
    DDS_DataWriter *w = qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchPing"), 0);
    DDS_DataReader *r = qolvbench::reliableReader(p, qolvbench::octetsTopic(p, "BenchPong"), 0);
    DDS_OctetsDataWriter *ping = DDS_OctetsDataWriter_narrow(w);
    DDS_OctetsDataReader *pong = DDS_OctetsDataReader_narrow(r);
    DDS_StatusCondition *condition = DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(r));
    DDS_StatusCondition_set_enabled_statuses(condition, DDS_DATA_AVAILABLE_STATUS);
    DDS_WaitSet *waitset = DDS_WaitSet_new();
    DDS_WaitSet_attach_condition(waitset, condition);
    const bool matched = waitUntil(
        [&] {
            DDS_PublicationMatchedStatus pm;
            DDS_SubscriptionMatchedStatus sm;
            DDS_DataWriter_get_publication_matched_status(w, &pm);
            DDS_DataReader_get_subscription_matched_status(r, &sm);
            return pm.current_count == 1 && sm.current_count == 1;
        },
        std::chrono::seconds(20));
    auto roundTrip = [&](const DDS_Duration_t &patience, int waits) {
        DDS_OctetsDataWriter_write_octets(ping, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL);
        for (int tries = 0; tries < waits; ++tries) {
            if (takeAll(pong) > 0) return true;
            DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
            DDS_WaitSet_wait(waitset, &active, &patience);
            DDS_ConditionSeq_finalize(&active);
        }
        return takeAll(pong) > 0;
    };
    // The partner answers once it has matched this side too: pinged until
    // it does, before the clock starts.
    bool answered = false;
    for (int i = 0; matched && !answered && i < 40; ++i) answered = roundTrip(DDS_Duration_t{0, 250000000}, 1);
    if (!answered) {
        state.SkipWithError("the partner did not answer");
    } else {
        for (auto _ : state) {
            if (!roundTrip(DDS_Duration_t{1, 0}, 10)) {
                state.SkipWithError("a pong never came");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    }
    DDS_WaitSet_detach_condition(waitset, condition);
    DDS_WaitSet_delete(waitset);
    qolvbench::leave(p);
}

void throughput(benchmark::State &state) {
    const std::vector<DDS_Octet> payload(size_t(state.range(0)), 0xa5);
    const int domain = 61;
    Partner partner("sink", domain);
    DDS_DomainParticipant *p = qolvbench::loopbackParticipant(domain);
    DDS_DataWriter *w = qolvbench::reliableWriter(p, qolvbench::octetsTopic(p, "BenchData"), 256);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    const bool matched = waitUntil(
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
        state.SetItemsProcessed(state.iterations());
        state.SetBytesProcessed(state.iterations() * int64_t(payload.size()));
    }
    qolvbench::leave(p);
}

BENCHMARK(pingPong)->Name("WirePingPongReliable")->Arg(16)->Arg(1024)->Arg(8192)->UseRealTime();
BENCHMARK(throughput)->Name("WireThroughputReliableKeepAll")->Arg(16)->Arg(8192)->UseRealTime();

}  // namespace

// What the benchmarks of two processes share on the measuring side: the
// partner process they start (a program beside them, ended by closing its
// standard input, whose processor time and peak memory the system tells
// once it is reaped), the wait for a match, the take of every sample a
// reader holds, and the pinging end of a round trip (a reliable writer of
// pings, and a reader of pongs woken on a wait set).
#ifndef QOLV_BENCH_PARTNER_PROCESS_H
#define QOLV_BENCH_PARTNER_PROCESS_H

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "wire_bench_common.h"

extern char **environ;

namespace qolvbench {

// A program of the folder this one runs from.
inline std::string besideThisProgram(const char *name) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

// What a partner is started with besides its program and arguments.
struct PartnerOptions {
    // Its standard output is kept for output().
    bool readOutput = false;
    // Entries added to this process's environment for it ("NAME=VALUE").
    std::vector<std::string> environment;
};

// A child process started with the arguments given, its standard input a
// pipe whose closing ends a serving role, its standard output read when
// wanted.
class PartnerProcess {
public:
    PartnerProcess(const std::string &program, const std::vector<std::string> &args,
                   const PartnerOptions &options = {}) {
        int in[2];
        int out[2] = {-1, -1};
        if (pipe(in) != 0) return;
        if (options.readOutput && pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        if (options.readOutput) {
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            posix_spawn_file_actions_addclose(&actions, out[0]);
        }
        std::vector<std::string> argvText{program};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : argvText) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment;
        for (char **e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
        environment.insert(environment.end(), options.environment.begin(), options.environment.end());
        std::vector<char *> envp;
        for (std::string &e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        stdin_ = in[1];
        if (options.readOutput) {
            close(out[1]);
            output_ = fdopen(out[0], "r");
        }
    }
    ~PartnerProcess() { finish(); }
    PartnerProcess(const PartnerProcess &) = delete;
    PartnerProcess &operator=(const PartnerProcess &) = delete;

    // What it printed until it ended.
    std::string output() {
        std::string text;
        char buffer[256];
        while (output_ != nullptr && std::fgets(buffer, sizeof buffer, output_) != nullptr) text += buffer;
        return text;
    }
    // Closes its standard input and reaps it (killed after 5 s): its
    // processor seconds and peak resident octets.
    void finish() {
        if (stdin_ >= 0) close(stdin_);
        stdin_ = -1;
        if (output_ != nullptr) fclose(output_);
        output_ = nullptr;
        if (pid_ <= 0) return;
        rusage usage{};
        bool reaped = false;
        for (int i = 0; i < 500 && !reaped; ++i) {
            reaped = wait4(pid_, nullptr, WNOHANG, &usage) == pid_;
            if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!reaped) {
            kill(pid_, SIGKILL);
            wait4(pid_, nullptr, 0, &usage);
        }
        pid_ = -1;
        cpuSeconds_ = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        peakBytes_ = double(usage.ru_maxrss) * 1024;
    }
    double cpuSeconds() const { return cpuSeconds_; }
    double peakBytes() const { return peakBytes_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    FILE *output_ = nullptr;
    double cpuSeconds_ = 0;
    double peakBytes_ = 0;
};

// Whether done() came true within the limit (looked at every 5 ms).
inline bool waitUntil(const std::function<bool()> &done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Takes what the reader holds; the number of valid samples.
inline int takeAll(DDS_OctetsDataReader *reader) {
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

// The pinging end of a round trip in participant p: a reliable writer of
// "BenchPing" and a reliable reader of "BenchPong", whose data wakes a
// wait set.  The participant outlives it.
class PingEnd {
public:
    explicit PingEnd(DDS_DomainParticipant *p)
        : writer(reliableWriter(p, octetsTopic(p, "BenchPing"), 0)),
          reader(reliableReader(p, octetsTopic(p, "BenchPong"), 0)),
          ping_(DDS_OctetsDataWriter_narrow(writer)),
          pong_(DDS_OctetsDataReader_narrow(reader)),
          condition_(DDS_Entity_get_statuscondition(DDS_DataReader_as_entity(reader))),
          waitset_(DDS_WaitSet_new()) {
        DDS_StatusCondition_set_enabled_statuses(condition_, DDS_DATA_AVAILABLE_STATUS);
        DDS_WaitSet_attach_condition(waitset_, condition_);
    }
    ~PingEnd() {
        DDS_WaitSet_detach_condition(waitset_, condition_);
        DDS_WaitSet_delete(waitset_);
    }
    PingEnd(const PingEnd &) = delete;
    PingEnd &operator=(const PingEnd &) = delete;

    // Both endpoints matched the partner's.
    bool matched() const {
        DDS_PublicationMatchedStatus pm;
        DDS_SubscriptionMatchedStatus sm;
        DDS_DataWriter_get_publication_matched_status(writer, &pm);
        DDS_DataReader_get_subscription_matched_status(reader, &sm);
        return pm.current_count == 1 && sm.current_count == 1;
    }
    // Writes a ping and takes its pong, waiting at most waits times the
    // patience for it; false when none came.
    bool roundTrip(const std::vector<DDS_Octet> &payload, const DDS_Duration_t &patience, int waits) {
        DDS_OctetsDataWriter_write_octets(ping_, payload.data(), DDS_Long(payload.size()), &DDS_HANDLE_NIL);
        for (int tries = 0; tries < waits; ++tries) {
            if (takeAll(pong_) > 0) return true;
            DDS_ConditionSeq active = DDS_SEQUENCE_INITIALIZER;
            DDS_WaitSet_wait(waitset_, &active, &patience);
            DDS_ConditionSeq_finalize(&active);
        }
        return takeAll(pong_) > 0;
    }

    DDS_DataWriter *const writer;
    DDS_DataReader *const reader;

private:
    DDS_OctetsDataWriter *ping_;
    DDS_OctetsDataReader *pong_;
    DDS_StatusCondition *condition_;
    DDS_WaitSet *waitset_;
};

}  // namespace qolvbench

#endif

// A console reporter that prints, after the usual table, each case of ours
// beside its twin from the comparison peer: the benchmarks are named
// BM_<Who>_<Case>[/<arg>], and one run pairs "<Case>/<arg>" across the
// names given.  Figures are per sample delivered (a benchmark reports how
// many one iteration delivers in its "samples" counter; 1 when absent).  With
// --benchmark_repetitions=N (and --benchmark_enable_random_interleaving=true
// so the runs of ours and the peer's alternate on a shared machine) the
// summary shows each case's median.
#ifndef QOLV_BENCH_PEER_SUMMARY_H
#define QOLV_BENCH_PEER_SUMMARY_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qolvbench {

class PeerSummaryReporter : public benchmark::ConsoleReporter {
public:
    // `ours` and `peer` are the <Who> parts; `baseline`, when not empty,
    // names a third column (a bound such as two memcpy of the payload).
    PeerSummaryReporter(std::string ours, std::string peer, std::string baseline = "")
        : ConsoleReporter(OO_Tabular), ours_(std::move(ours)), peer_(std::move(peer)), baseline_(std::move(baseline)) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) note(r);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %12s %7s", "case (ns per sample)", ours_.c_str(), peer_.c_str(), "ratio");
        if (!baseline_.empty()) std::printf(" %12s", baseline_.c_str());
        std::printf("\n");
        for (auto &[what, by] : results_) printCase(what, by);
    }

private:
    using Samples = std::map<std::string, std::vector<double>>;

    void note(const Run &r) {
        if (r.error_occurred || r.run_type != Run::RT_Iteration) return;
        const std::string name = r.benchmark_name();
        const size_t a = name.find('_'), b = name.find('_', a + 1);
        if (a == std::string::npos || b == std::string::npos) return;
        auto it = r.counters.find("samples");
        const double samples = it != r.counters.end() ? double(it->second) : 1.0;
        const double ns = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit) / samples;
        results_[name.substr(b + 1)][name.substr(a + 1, b - a - 1)].push_back(ns);
    }

    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    void printCase(const std::string &what, Samples &by) {
        auto o = by.find(ours_);
        auto p = by.find(peer_);
        auto m = by.find(baseline_);
        if (o == by.end()) return;
        const double ours = median(o->second);
        std::printf("%-24s %12.1f", what.c_str(), ours);
        if (p == by.end()) {
            std::printf(" %12s %7s", "-", "-");
        } else {
            const double peer = median(p->second);
            std::printf(" %12.1f %7.2f", peer, ours / peer);
        }
        if (!baseline_.empty()) {
            if (m == by.end())
                std::printf(" %12s", "-");
            else
                std::printf(" %12.1f", median(m->second));
        }
        std::printf("\n");
    }

    std::string ours_, peer_, baseline_;
    std::map<std::string, Samples> results_;
};

// Runs the benchmarks named on the command line with the summary.
inline int runWithPeerSummary(int argc, char **argv, PeerSummaryReporter &reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace qolvbench

#endif  // QOLV_BENCH_PEER_SUMMARY_H

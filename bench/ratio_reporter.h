#pragma once
// A console reporter that also prints, after all runs, the ratio of two benchmarks' times per
// iteration: "ratio BM_A / BM_B = 1.07" (with --benchmark_repetitions, of the medians). Pairs whose
// sides were filtered out are left out.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                auto& [sum, n] = cpu_[r.run_name.str()];
                sum += r.GetAdjustedCPUTime();
                ++n;
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                median_[r.run_name.str()] = r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [top, bottom] : pairs_) {
            double t = time(top), b = time(bottom);
            if (t <= 0 || b <= 0) continue;
            std::printf("ratio %s / %s = %.2f (CPU time per iteration%s)\n", top.c_str(), bottom.c_str(), t / b,
                        median_.count(top) && median_.count(bottom) ? ", medians of the repetitions" : "");
        }
        std::fflush(stdout);
    }

  private:
    // The median of the repetitions when there were some, else the mean of the runs.
    double time(const std::string& name) const {
        if (auto m = median_.find(name); m != median_.end()) return m->second;
        auto c = cpu_.find(name);
        return c == cpu_.end() || c->second.second == 0 ? 0 : c->second.first / c->second.second;
    }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, std::pair<double, int>> cpu_;  // summed over repetitions
    std::map<std::string, double> median_;
};

/// main() for a benchmark program that reports ratios.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

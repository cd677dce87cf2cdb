#pragma once
// A console reporter that also prints, after all runs, the ratio of two benchmarks' times per
// iteration: "ratio BM_A / BM_B = 1.07" (averaged over repetitions). Pairs whose sides were filtered
// out are left out.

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
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
            {
                auto& [sum, n] = cpu_[r.benchmark_name()];
                sum += r.GetAdjustedCPUTime();
                ++n;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [top, bottom] : pairs_) {
            auto t = cpu_.find(top), b = cpu_.find(bottom);
            if (t == cpu_.end() || b == cpu_.end() || b->second.first <= 0) continue;
            double ratio = (t->second.first / t->second.second) / (b->second.first / b->second.second);
            std::printf("ratio %s / %s = %.2f (CPU time per iteration)\n", top.c_str(), bottom.c_str(), ratio);
        }
        std::fflush(stdout);
    }

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, std::pair<double, int>> cpu_;  // summed over repetitions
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

#pragma once
// A console reporter that also prints, after all runs, the ratio of two benchmarks' times per
// iteration with both times: "ratio BM_A / BM_B = 1.07 (535 / 500 ns ...)" (with
// --benchmark_repetitions, of the medians), and of two
// added costs: "ratio (BM_A - BM_B) / (BM_C - BM_D) = 1.5", what one thing adds on each side. Lines
// whose benchmarks were filtered out are left out.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    using Added = std::array<std::string, 4>;
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs, std::vector<Added> added = {})
        : pairs_(std::move(pairs)), added_(std::move(added)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // Kept in seconds: benchmarks of a pair may report in different units.
            double seconds = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            unit_[r.run_name.str()] = r.time_unit;
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                auto& [sum, n] = cpu_[r.run_name.str()];
                sum += seconds;
                ++n;
            } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                median_[r.run_name.str()] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [top, bottom] : pairs_) {
            double t = time(top), b = time(bottom);
            if (t <= 0 || b <= 0) continue;
            benchmark::TimeUnit u = unit_.at(top);
            double m = benchmark::GetTimeUnitMultiplier(u);
            std::printf("ratio %s / %s = %.2f (%.4g / %.4g %s CPU time per iteration%s)\n", top.c_str(),
                        bottom.c_str(), t / b, t * m, b * m, benchmark::GetTimeUnitString(u),
                        median_.count(top) && median_.count(bottom) ? ", medians of the repetitions" : "");
        }
        for (auto& [a, b, c, d] : added_) {
            double ta = time(a), tb = time(b), tc = time(c), td = time(d);
            if (ta <= 0 || tb <= 0 || tc <= 0 || td <= 0 || tc <= td) continue;
            benchmark::TimeUnit u = unit_.at(a);
            double m = benchmark::GetTimeUnitMultiplier(u);
            std::printf("ratio (%s - %s) / (%s - %s) = %.2f (added CPU time per iteration: %.4g / %.4g %s)\n",
                        a.c_str(), b.c_str(), c.c_str(), d.c_str(), (ta - tb) / (tc - td), (ta - tb) * m,
                        (tc - td) * m, benchmark::GetTimeUnitString(u));
        }
        std::fflush(stdout);
    }

  private:
    // In seconds: the median of the repetitions when there were some, else the mean of the runs.
    double time(const std::string& name) const {
        if (auto m = median_.find(name); m != median_.end()) return m->second;
        auto c = cpu_.find(name);
        return c == cpu_.end() || c->second.second == 0 ? 0 : c->second.first / c->second.second;
    }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::vector<Added> added_;
    std::map<std::string, std::pair<double, int>> cpu_;  // summed over repetitions
    std::map<std::string, double> median_;
    std::map<std::string, benchmark::TimeUnit> unit_;
};

/// main() for a benchmark program that reports ratios.
inline int runWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs,
                         std::vector<RatioReporter::Added> added = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(pairs), std::move(added));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

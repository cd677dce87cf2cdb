// Saving the settings store as it grows: a flush of 2,000 and of 20,000 keys. The time per key
// stays flat when saving is linear in the key count (it once grew with its square).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/scene/settings.h"

namespace {

void BM_SettingsFlush(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("ef_settings_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ef::Log log;
    ef::Settings s;
    s.open((dir / "settings.json").string(), &log);
    const int keys = static_cast<int>(state.range(0));
    for (int i = 0; i < keys; ++i) s.setInt("key" + std::to_string(i), i);
    int n = 0;
    for (auto _ : state) {
        s.setInt("key0", ++n);  // a change, so the flush writes
        benchmark::DoNotOptimize(s.flush());
    }
    state.SetItemsProcessed(state.iterations() * keys);
    state.counters["keys"] = keys;
    fs::remove_all(dir);
}
BENCHMARK(BM_SettingsFlush)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

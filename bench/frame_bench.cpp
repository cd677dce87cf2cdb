// A frame of 1,000 objects with trivial components, and tag look-up. The frame benchmark also counts
// heap allocations: a steady-state frame should make none.
#include <benchmark/benchmark.h>

#include "counting_allocator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace {
class Spinner : public ef::Component {
  public:
    float angle = 0;
    static void describe(ef::ClassBuilder<Spinner>& c) { c.field("angle", &Spinner::angle); }
    void onFrame() override { angle += world().time().deltaTime(); }
    void onPhysicsStep() override { object().setLocalRotation(angle); }
};
EF_COMPONENT(Spinner);

void BM_FrameOf1000Objects(benchmark::State& state) {
    ef::World world;
    for (int i = 0; i < 1000; ++i) world.createObject("o" + std::to_string(i)).add<Spinner>();
    for (int i = 0; i < 10; ++i) world.runFrame(1.0 / 60);  // past first ticks and start-up growth
    long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        world.runFrame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_FrameOf1000Objects);

void BM_TagLookup(benchmark::State& state) {
    ef::World world;
    for (int i = 0; i < 1000; ++i)
        world.createObject("o" + std::to_string(i)).setTag(i == 999 ? "Player" : "Ground");
    for (auto _ : state) benchmark::DoNotOptimize(world.findWithTag("Player"));
}
BENCHMARK(BM_TagLookup);
}  // namespace

BENCHMARK_MAIN();

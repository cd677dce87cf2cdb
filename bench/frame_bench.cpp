#include <benchmark/benchmark.h>

#include "platform/registry.h"
#include "platform/world.h"

namespace {
class Spinner : public ef::Component {
  public:
    float angle = 0;
    static void describe(ef::ClassBuilder<Spinner>& c) { c.field("angle", &Spinner::angle); }
    void onFrame() override { angle += world().time().deltaTime(); }
};
EF_COMPONENT(Spinner);

void BM_FrameOf1000Objects(benchmark::State& state) {
    ef::World world;
    for (int i = 0; i < 1000; ++i) world.createObject("o" + std::to_string(i)).add<Spinner>();
    world.runFrame(1.0 / 60);
    for (auto _ : state) world.runFrame(1.0 / 60);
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

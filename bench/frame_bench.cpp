// Whole frames of the first easy level and of every screen, headless, counting every heap allocation
// of the process (the malloc family): a steady frame should make none. And the cost of a bigger level: the same two
// characters with 16 copies of the level's static terrain against the level as shipped.
//
//   BM_LevelFrameIdle        frames 121 to 320 of the level standing still (no input)
//   BM_LevelFrameMoving      frames 40 to 240 of the level's solution: the ice character runs right,
//                            jumps the fire pit and climbs the hill
//   BM_LevelTerrainX1 / X16 / X64  the solution's frames 40 to 240 with the shipped terrain / with 15
//                            or 63 more copies of it (pools included) below the level
//
// Each iteration times one whole window of 200 frames on a fresh play. Counters: allocs_per_frame
// (allocations in the timed frames / timed frames), layouts_per_frame (UI rectangles laid out, kept
// layouts not counted: 0 on a steady screen), time_per_frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "platform/ads/ads_simulated.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/run/input_script.h"
#include "platform/scene/scenes.h"
#include "platform/ui/ui_rect.h"
#include "ratio_reporter.h"

namespace {

constexpr double kFrame = 1.0 / 60;
const std::string kAssets = std::string(EF_SOURCE_DIR) + "/assets";
const std::string kSolution = std::string(EF_SOURCE_DIR) + "/tests/levels/easy_01.txt";

std::string readText(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

/// A scene of the build's list loaded headless (as `--headless --build N --ads MODE` runs it), playing an
/// input script, optionally with extra copies of its terrain.
class Play {
  public:
    Play(int build, const std::string& ads, const std::string& script, int terrainCopies = 0) : player_({}) {
        std::string err;
        ads_ = ef::SimulatedAdNetwork::create(ads, err);
        ef::WorldOptions wo;
        wo.assetRoot = kAssets;
        world_ = std::make_unique<ef::World>(wo);
        world_->setAds(ads_.get());
        ads_->attach(world_.get());
        if (err.empty()) err = world_->scenes().loadNow(build);
        std::vector<ef::ScriptEvent> events;
        if (err.empty()) err = ef::parseInputScript(script, "bench script", events);
        player_ = ef::InputScriptPlayer(std::move(events));
        if (err.empty()) err = copyTerrain(terrainCopies);
        error_ = err;
    }
    ~Play() {
        if (ads_) ads_->attach(nullptr);
        if (world_) world_->setAds(nullptr);
        world_.reset();
    }

    /// Why the play could not start or a frame failed; empty while all is well.
    const std::string& error() {
        if (error_.empty()) error_ = world_->fatalError();
        return error_;
    }
    uint64_t frame() const { return frame_; }

    void runFrame() {
        player_.feed(*world_, ++frame_);
        world_->runFrame(kFrame);
    }
    void runUntil(uint64_t frame) {
        while (frame_ < frame) runFrame();
    }

  private:
    // Copies of the terrain stacked 60 units apart below the level, out of the characters' way.
    std::string copyTerrain(int copies) {
        if (copies == 0) return "";
        ef::GameObject* terrain = world_->find("Terrain");
        if (!terrain) return "the level has no Terrain object";
        ef::Vec3 at = terrain->position();
        for (int i = 1; i <= copies; ++i) world_->spawn(*terrain, {at.x, at.y - 60.0f * float(i), at.z}, 0);
        return "";
    }

    std::unique_ptr<ef::SimulatedAdNetwork> ads_;
    std::unique_ptr<ef::World> world_;
    ef::InputScriptPlayer player_;
    uint64_t frame_ = 0;
    std::string error_;
};

/// Easy level 1 (build 2), standing still or playing its solution, with extra terrain copies.
std::unique_ptr<Play> easyLevel1(bool solution, int terrainCopies) {
    return std::make_unique<Play>(2, "instant", solution ? readText(kSolution) : "", terrainCopies);
}

/// Times frames [first, last] of a level play made by `make`: each iteration builds a fresh play and
/// runs it up to `first` untimed, then times the whole window, so every iteration costs the same mix of
/// frames. Counts the allocations of the timed frames.
template <class Make>
void timeFrames(benchmark::State& state, Make make, uint64_t first, uint64_t last) {
    long allocations = 0, frames = 0;
    uint64_t layouts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Play> play = make();
        if (play->error().empty()) play->runUntil(first - 1);
        if (!play->error().empty()) {
            state.SkipWithError(play->error().c_str());
            break;
        }
        state.ResumeTiming();
        long before = gAllocations.load(std::memory_order_relaxed);
        uint64_t layoutsBefore = ef::UiRect::layoutsMade();
        while (play->frame() < last) play->runFrame();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        layouts += ef::UiRect::layoutsMade() - layoutsBefore;
        frames += static_cast<long>(last - first + 1);
        state.PauseTiming();
        play.reset();
        state.ResumeTiming();
    }
    if (frames == 0) return;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["layouts_per_frame"] = static_cast<double>(layouts) / static_cast<double>(frames);
    state.counters["time_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LevelFrameIdle(benchmark::State& state) {
    timeFrames(state, [] { return easyLevel1(false, 0); }, 121, 320);
}
BENCHMARK(BM_LevelFrameIdle);

void BM_LevelFrameMoving(benchmark::State& state) {
    timeFrames(state, [] { return easyLevel1(true, 0); }, 40, 240);
}
BENCHMARK(BM_LevelFrameMoving);

void BM_LevelTerrainX1(benchmark::State& state) {
    timeFrames(state, [] { return easyLevel1(true, 0); }, 40, 240);
}
BENCHMARK(BM_LevelTerrainX1);

void BM_LevelTerrainX16(benchmark::State& state) {
    timeFrames(state, [] { return easyLevel1(true, 15); }, 40, 240);
}
BENCHMARK(BM_LevelTerrainX16);

void BM_LevelTerrainX64(benchmark::State& state) {
    timeFrames(state, [] { return easyLevel1(true, 63); }, 40, 240);
}
BENCHMARK(BM_LevelTerrainX64);

// Every screen a player sees, each with arrow keys moving the focus (or the character) through the
// timed window: a steady screen should allocate nothing either. Each scenario is a scene, the input
// that brings it to the screen (untimed) and the window's own input.
/// Arrow presses every 20 frames through [first, last]: down, right, up, left, each held 6 frames.
std::string arrowWalk(uint64_t first, uint64_t last) {
    static const char* keys[] = {"down", "right", "up", "left"};
    std::string s;
    int k = 0;
    for (uint64_t f = first; f + 6 <= last; f += 20, ++k) {
        const char* key = keys[k % 4];
        s += std::to_string(f) + " key down " + key + "\n" + std::to_string(f + 6) + " key up " + key + "\n";
    }
    return s;
}

struct Screen {
    const char* name;
    int build;
    const char* ads;
    std::string reach;  // input that brings the screen up, before `first`
    uint64_t first, last;
};

std::vector<Screen> screens() {
    const std::string menu = "LevelRig/UI/";
    return {
        {"splash", 0, "instant", "", 90, 289},
        {"menu", 1, "instant", "", 60, 259},
        {"track_choice", 1, "instant", "20 ui click UI/Home/Play\n", 60, 259},
        {"easy_list", 1, "instant", "20 ui click UI/Home/Play\n30 ui click UI/PopSLM/Box/Easy\n", 60, 259},
        {"easy_list_page2", 1, "instant",
         "20 ui click UI/Home/Play\n30 ui click UI/PopSLM/Box/Easy\n40 ui click UI/PopUpSLEasy/Box/NextPage\n", 60,
         259},
        {"normal_list", 1, "instant", "20 ui click UI/Home/Play\n30 ui click UI/PopSLM/Box/Normal\n", 60, 259},
        {"quit_confirmation", 1, "instant", "20 key down escape\n21 key up escape\n", 60, 259},
        {"options", 1, "instant", "20 ui click UI/Home/Options\n", 60, 259},
        {"keys", 1, "instant", "20 ui click UI/Home/Options\n30 ui click OptionsPanel/Panel/Box/Keys/Change\n", 60, 259},
        {"keys_two_players", 1, "instant",
         "20 ui click UI/Home/Options\n30 ui click OptionsPanel/Panel/Box/Keys/Change\n"
         "40 ui click OptionsPanel/Keys/Box/TwoTab\n",
         60, 259},
        {"your_levels", 1, "instant", "20 ui click UI/Home/Play\n30 ui click UI/PopSLM/Box/Packs\n", 60, 259},
        {"pause", 2, "instant", "20 ui click " + menu + "Pause\n", 60, 259},
        {"revival_offer", 2, "instant", "1 key down right\n60 key up right\n", 240, 439},
        {"game_over", 2, "offline", "1 key down right\n60 key up right\n", 240, 439},
        {"victory", 2, "instant", readText(kSolution), 1400, 1599},
    };
}

void BM_Screen(benchmark::State& state, const Screen& screen) {
    std::string script = screen.reach + arrowWalk(screen.first, screen.last);
    timeFrames(state, [&] { return std::make_unique<Play>(screen.build, screen.ads, script); }, screen.first,
               screen.last);
}

[[maybe_unused]] const bool kScreensRegistered = [] {
    static const std::vector<Screen> all = screens();
    for (const Screen& s : all)
        benchmark::RegisterBenchmark((std::string("BM_Screen/") + s.name).c_str(),
                                     [&s](benchmark::State& st) { BM_Screen(st, s); });
    return true;
}();

// A frame of 1,000 objects with trivial components.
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
    for (int i = 0; i < 10; ++i) world.runFrame(kFrame);  // past first ticks and start-up growth
    long before = gAllocations.load();
    long frames = 0;
    for (auto _ : state) {
        world.runFrame(kFrame);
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

int main(int argc, char** argv) {
    // A frame with a panel up (the pause panel over the level, the options panel over the menu, the
    // focus moving) against a frame of play: goal <= 1.
    return runWithRatios(argc, argv,
                         {{"BM_LevelTerrainX16", "BM_LevelTerrainX1"},
                          {"BM_LevelTerrainX64", "BM_LevelTerrainX1"},
                          {"BM_Screen/pause", "BM_LevelFrameMoving"},
                          {"BM_Screen/options", "BM_LevelFrameMoving"}});
}

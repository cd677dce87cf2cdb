// The drawing side of the frame budget, each figure against a bare SDL2 program (500 filled rectangles
// and 50 textured 72-pixel quads a frame at 1280 x 720) measured in the same run:
//
// - BM_LevelFrame/<renderer> draws a whole frame of a shipped level (easy level 1, part-way through its
//   solution: terrain, pools, both characters with glows, diamonds, the door, the interface) and waits
//   for it; BM_BareFrame/<renderer> draws the bare program's frame. <renderer> is gl (SDL's OpenGL
//   renderer; llvmpipe under SDL_VIDEODRIVER=offscreen) and software (SDL's software renderer).
//   Goal: level / bare <= 2 on both, on process CPU time per frame.
// - Windowed start-up and peak memory: the game (the level in a window, as `emberfrost --build 2`)
//   and the bare program, each exec'd fresh as a child of this program, report the time from exec to
//   their first presented frame and their peak resident memory after 60 frames.
//   Goals: first frame <= bare + 50 ms; peak memory <= 1.2 x bare.
//
// The ratios are printed after the table. Run with SDL_VIDEODRIVER=offscreen (set by default here).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/run/input_script.h"
#include "platform/scene/scenes.h"
#include "platform/sdl/desktop_app.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/core/world.h"

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kLevelBuild = 2;
constexpr uint64_t kLevelFrames = 330;  // part-way through the solution: both characters in view

double monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A hidden window with one kind of renderer, shared by the frame benchmarks of that kind.
struct Target {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    explicit Target(bool software) {
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    }
    ~Target() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    // Waits for the frame to be finished (reading a pixel back flushes the pipeline).
    void finish() const {
        uint32_t px = 0;
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4);
        SDL_RenderPresent(renderer);
        benchmark::DoNotOptimize(px);
    }
};

Target& target(bool software) {
    static Target gl(false), sw(true);
    return software ? sw : gl;
}

// The bare program: what any SDL2 game pays per frame.
struct BareScene {
    SDL_Texture* tex;
    explicit BareScene(SDL_Renderer* r) {
        tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
        std::vector<uint32_t> px(64 * 64);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = 0xff000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        SDL_UpdateTexture(tex, nullptr, px.data(), 64 * 4);
    }
    ~BareScene() { SDL_DestroyTexture(tex); }
    void draw(SDL_Renderer* r) const {
        SDL_SetRenderDrawColor(r, 20, 20, 30, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < 500; ++i) {
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(i * 7), static_cast<Uint8>(i * 13),
                                   static_cast<Uint8>(i * 3), 255);
            SDL_Rect rect{(i * 37) % kW, (i * 53) % kH, 40, 30};
            SDL_RenderFillRect(r, &rect);
        }
        for (int i = 0; i < 50; ++i) {
            SDL_Rect dst{(i * 97) % kW, (i * 71) % kH, 72, 72};
            SDL_RenderCopy(r, tex, nullptr, &dst);
        }
    }
};

void BM_BareFrame(benchmark::State& state, bool software) {
    Target& t = target(software);
    if (!t.renderer) return state.SkipWithError("no renderer");
    BareScene bare(t.renderer);
    for (auto _ : state) {
        bare.draw(t.renderer);
        t.finish();
    }
}

// Easy level 1, loaded and played by its solution to kLevelFrames.
std::unique_ptr<ef::World> playedLevel(std::string& error) {
    ef::WorldOptions wo;
    wo.assetRoot = std::string(EF_SOURCE_DIR) + "/assets";
    auto world = std::make_unique<ef::World>(wo);
    if (error = world->scenes().loadNow(kLevelBuild); !error.empty()) return nullptr;
    std::vector<ef::ScriptEvent> events;
    if (error = ef::loadInputScript(EF_SOURCE_DIR "/tests/levels/easy_01.txt", events); !error.empty())
        return nullptr;
    ef::InputScriptPlayer player(std::move(events));
    for (uint64_t f = 1; f <= kLevelFrames; ++f) {
        player.feed(*world, f);
        world->runFrame(1.0 / 60);
    }
    return world;
}

void BM_LevelFrame(benchmark::State& state, bool software) {
    Target& t = target(software);
    if (!t.renderer) return state.SkipWithError("no renderer");
    std::string error;
    auto world = playedLevel(error);
    if (!world) return state.SkipWithError(error.c_str());
    ef::SdlRenderer renderer(t.renderer);
    renderer.draw(*world);
    t.finish();
    for (auto _ : state) {
        renderer.draw(*world);
        t.finish();
    }
    state.counters["objects"] = static_cast<double>(world->objectCount());
}

// --- Children: exec'd fresh, they report on stdout -------------------------------------------

void report(double firstPresent) {
    long kb = -1;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) kb = std::atol(line.c_str() + 6);
    std::printf("%.6f %ld\n", firstPresent, kb);
    std::fflush(stdout);
}

int bareChild() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, kW, kH, 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r) return 1;
    double first = 0;
    {
        BareScene bare(r);
        // Like the game, finish each frame: the offscreen driver otherwise queues every frame's commands.
        auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        for (int i = 0; i < 60; ++i) {
            bare.draw(r);
            SDL_RenderPresent(r);
            if (finish) finish();
            if (i == 0) first = monotonic();
        }
    }
    report(first);
    std::_Exit(0);
}

int gameChild() {
    ef::RunOptions o;
    o.assetRoot = std::string(EF_SOURCE_DIR) + "/assets";
    o.build = kLevelBuild;
    o.frames = 60;
    o.settingsPath = "/tmp/emberfrost_bench_settings.json";
    o.mute = true;
    double first = 0;
    {
        static ef::DesktopApp app;  // left for the exit: the report comes first
        if (!app.start(o).empty()) return 1;
        app.frame();
        first = monotonic();
        while (app.frame()) {
        }
    }
    report(first);
    std::_Exit(0);
}

struct ChildResult {
    double startup = -1;  // seconds from exec to the first presented frame
    long peakKb = -1;
};

ChildResult runChild(const char* self, const char* role) {
    int fds[2];
    ChildResult r;
    if (pipe(fds) != 0) return r;
    double t0 = monotonic();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self, self, role, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[128] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    double first = 0;
    if (n > 0 && std::sscanf(buf, "%lf %ld", &first, &r.peakKb) == 2) r.startup = first - t0;
    return r;
}

// Keeps each run's time per iteration by name, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> cpu, real;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")) {
                cpu[r.run_name.function_name] = r.GetAdjustedCPUTime();
                real[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc == 2 && std::strcmp(argv[1], "--bare-child") == 0) return bareChild();
    if (argc == 2 && std::strcmp(argv[1], "--game-child") == 0) return gameChild();

    for (bool software : {false, true}) {
        const char* kind = software ? "software" : "gl";
        benchmark::RegisterBenchmark((std::string("BM_BareFrame/") + kind).c_str(), BM_BareFrame, software)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_LevelFrame/") + kind).c_str(), BM_LevelFrame, software)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    // Start-up and memory first, in fresh processes, best of five.
    ChildResult bare, game;
    for (int i = 0; i < 5; ++i) {
        ChildResult b = runChild("/proc/self/exe", "--bare-child"), g = runChild("/proc/self/exe", "--game-child");
        if (bare.startup < 0 || (b.startup >= 0 && b.startup < bare.startup)) bare.startup = b.startup;
        if (game.startup < 0 || (g.startup >= 0 && g.startup < game.startup)) game.startup = g.startup;
        if (bare.peakKb < 0 || (b.peakKb > 0 && b.peakKb < bare.peakKb)) bare.peakKb = b.peakKb;
        if (game.peakKb < 0 || (g.peakKb > 0 && g.peakKb < game.peakKb)) game.peakKb = g.peakKb;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char* kind : {"gl", "software"}) {
        std::string level = std::string("BM_LevelFrame/") + kind, bareName = std::string("BM_BareFrame/") + kind;
        if (!reporter.cpu.count(level) || !reporter.cpu.count(bareName)) continue;
        std::printf("frame %-9s level / bare: %.2f x CPU (%.2f ms / %.2f ms), %.2f x wall   goal <= 2\n", kind,
                    reporter.cpu[level] / reporter.cpu[bareName], reporter.cpu[level], reporter.cpu[bareName],
                    reporter.real[level] / reporter.real[bareName]);
    }
    if (bare.startup > 0 && game.startup > 0)
        std::printf("start-up exec -> first presented frame: game %.0f ms, bare %.0f ms, +%.0f ms   goal <= +50 ms\n",
                    game.startup * 1000, bare.startup * 1000, (game.startup - bare.startup) * 1000);
    if (bare.peakKb > 0 && game.peakKb > 0)
        std::printf("peak memory (VmHWM): game %ld kB, bare %ld kB, %.2f x   goal <= 1.2 x\n", game.peakKb,
                    bare.peakKb, static_cast<double>(game.peakKb) / static_cast<double>(bare.peakKb));
    return 0;
}

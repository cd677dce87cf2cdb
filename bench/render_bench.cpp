// Drawing, start-up and memory of the desktop game, each against a bare SDL2 program (500 filled
// rectangles and 50 textured quads a frame) on the same renderer in the same run.
//
// Goals: a level-sized frame within 2x the bare frame; start-up to the first presented frame within
// 150 ms; peak memory within 1.25x the bare program's. Run with SDL_VIDEODRIVER=offscreen (set by
// default here) on a machine without a display.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/media/camera.h"
#include "platform/media/line_renderer.h"
#include "platform/sdl/desktop_app.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/media/sprite.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace {

constexpr int kW = 1280, kH = 720;

// One window and renderer shared by the frame benchmarks.
struct Target {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Target() {
        SDL_Init(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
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

Target& target() {
    static Target t;
    return t;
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

// A level-sized scene: ground, pools, both characters with glows, mechanisms, diamonds, a laser,
// and the level's interface (four buttons with icons, a pause button, a counter label).
void buildLevel(ef::World& world) {
    world.createObject("Camera").add<ef::Camera>();
    auto sprite = [&](const char* look, float x, float y, float w, float h, ef::SortingLayer layer) {
        auto& s = world.createObject(look).add<ef::Sprite>();
        s.object().setLocalPosition({x, y, 0});
        s.look = look;
        s.size = {w, h};
        s.sortingLayer = layer;
    };
    const char* props[] = {"box",       "diamond_red",   "diamond_blue", "lever_base", "button",
                           "bubble",    "snowball",      "jet_pad",      "patrol",     "spinner",
                           "door_shut", "vanishing_box", "platform",     "thrower"};
    for (int i = 0; i < 60; ++i)
        sprite("terrain", -9 + (i % 18), -4.5f + (i / 18) * 3.0f, 1, 1, ef::SortingLayer::Terrain);
    for (int i = 0; i < 70; ++i)
        sprite(props[i % 14], -8 + (i % 17), -3 + (i / 17) * 1.8f, 0.8f, 0.8f, ef::SortingLayer::Default);
    for (auto [look, x] : {std::pair{"water", -3.0f}, {"fire_pool", 0.0f}, {"black_pool", 3.0f}})
        sprite(look, x, -4.5f, 2, 0.9f, ef::SortingLayer::Terrain);
    sprite("fire_glow", -5, -3.5f, 2.4f, 2.4f, ef::SortingLayer::Characters);
    sprite("fire_run", -5, -3.5f, 1, 1, ef::SortingLayer::Characters);
    sprite("ice_glow", -3, -3.5f, 2.4f, 2.4f, ef::SortingLayer::Characters);
    sprite("ice_idle", -3, -3.5f, 1, 1, ef::SortingLayer::Characters);
    sprite("arrow", -3, -2.6f, 0.5f, 0.5f, ef::SortingLayer::Effects);
    for (int i = 0; i < 8; ++i) sprite("ledge", -7 + i * 2.0f, 1.5f, 1.8f, 0.3f, ef::SortingLayer::Terrain);
    auto& beam = world.createObject("Beam").add<ef::LineRenderer>();
    beam.points = {{-8, 0.5f, 0}, {2, 0.5f, 0}};

    auto& canvas = world.createObject("Canvas");
    canvas.setLayer(ef::kLayerUi);
    canvas.add<ef::Canvas>();
    auto widget = [&](ef::GameObject* parent, ef::Vec2 anchor, ef::Vec2 pos,
                      ef::Vec2 size) -> ef::GameObject& {
        auto& o = world.createObject("w", parent);
        o.setLayer(ef::kLayerUi);
        auto& r = o.add<ef::UiRect>();
        r.anchorMin = r.anchorMax = anchor;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return o;
    };
    const char* icons[] = {"icon_left", "icon_right", "icon_swap", "icon_jump"};
    for (int i = 0; i < 4; ++i) {
        auto& b = widget(&canvas, {i < 2 ? 0.0f : 1.0f, 0},
                         {i < 2 ? 70 + i * 120.0f : -70 - (3 - i) * 120.0f, 70}, {100, 100});
        b.add<ef::Image>().picture = "button_ui";
        b.add<ef::Button>();
        widget(&b, {0.5f, 0.5f}, {0, 0}, {60, 60}).add<ef::Image>().picture = icons[i];
    }
    auto& pause = widget(&canvas, {0, 1}, {60, -60}, {80, 80});
    pause.add<ef::Image>().picture = "button_ui";
    auto& counter = widget(&canvas, {0.5f, 1}, {0, -40}, {300, 50});
    counter.add<ef::Text>().text = "Diamonds 3 / 12";
}

void BM_BareFrame(benchmark::State& state) {
    Target& t = target();
    BareScene bare(t.renderer);
    for (auto _ : state) {
        bare.draw(t.renderer);
        t.finish();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

void BM_LevelFrame(benchmark::State& state) {
    Target& t = target();
    ef::World world;
    buildLevel(world);
    world.runFrame(1.0 / 60);
    ef::SdlRenderer renderer(t.renderer);
    renderer.draw(world);
    t.finish();
    for (auto _ : state) {
        renderer.draw(world);
        t.finish();
    }
    state.counters["sprites"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond);

double seconds(Uint64 from) {
    return static_cast<double>(SDL_GetPerformanceCounter() - from) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void BM_BareStartup(benchmark::State& state) {
    for (auto _ : state) {
        Uint64 t0 = SDL_GetPerformanceCounter();
        SDL_Init(SDL_INIT_VIDEO);
        SDL_Window* w = SDL_CreateWindow("bare", 0, 0, kW, kH, 0);
        SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
        {
            BareScene bare(r);
            bare.draw(r);
            SDL_RenderPresent(r);
        }
        state.SetIterationTime(seconds(t0));
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(w);
        SDL_Quit();
    }
}
BENCHMARK(BM_BareStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

ef::RunOptions demoOptions() {
    ef::RunOptions o;
    o.assetRoot = std::string(EF_SOURCE_DIR) + "/assets";
    o.scenePath = "scenes/dev/demo.json";
    o.frames = 1;
    o.settingsPath = "/tmp/emberfrost_bench_settings.json";
    o.mute = true;
    return o;
}

void BM_GameStartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Uint64 t0 = SDL_GetPerformanceCounter();
        auto app = std::make_unique<ef::DesktopApp>();
        std::string error = app->start(demoOptions());
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        app->frame();  // runs, draws and presents the first frame
        state.SetIterationTime(seconds(t0));
        app.reset();
    }
}
BENCHMARK(BM_GameStartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Peak resident memory (VmHWM, kB) of a child process that runs `body`.
long peakRssOf(void (*body)()) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body();
        long kb = -1;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) kb = std::atol(line.c_str() + 6);
        if (write(fds[1], &kb, sizeof kb) != sizeof kb) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long kb = -1;
    if (read(fds[0], &kb, sizeof kb) != sizeof kb) kb = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return kb;
}

void bareProgram() {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, kW, kH, 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    BareScene bare(r);
    // Like the game, finish each frame: the offscreen driver otherwise queues every frame's commands.
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    for (int i = 0; i < 60; ++i) {
        bare.draw(r);
        SDL_RenderPresent(r);
        if (finish) finish();
    }
}

void gameProgram() {
    ef::DesktopApp app;
    ef::RunOptions o = demoOptions();
    o.frames = 60;
    if (!app.start(o).empty()) _exit(1);
    while (app.frame()) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Memory first, in fresh child processes, before this process touches SDL.
    long bare = peakRssOf(bareProgram), game = peakRssOf(gameProgram);
    benchmark::AddCustomContext("peak_rss_bare_kb", std::to_string(bare));
    benchmark::AddCustomContext("peak_rss_game_kb", std::to_string(game));
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f",
                  bare > 0 ? static_cast<double>(game) / static_cast<double>(bare) : 0.0);
    benchmark::AddCustomContext("peak_rss_ratio", ratio);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The window side of the frame budget, the game against a bare SDL2 program (bench/bare_sdl.cpp,
// linked with SDL2 alone: 500 filled rectangles and 50 linearly filtered textured quads a frame at
// 1280 x 720), both as fresh processes in paired rounds (each round runs both, in alternating order):
//
// - the game: its own window loop (DesktopApp, sound on the dummy driver) on easy level 1 with the
//   level's solution script playing, frames run back to back rather than paced to the clock;
// - per renderer, gl (SDL's OpenGL renderer; llvmpipe under SDL_VIDEODRIVER=offscreen) and software
//   (SDL_RENDER_DRIVER=software): process CPU time per frame (every thread, llvmpipe's included) and
//   wall time per frame over frames 61 to the last, the time from exec to the first presented frame,
//   and the peak resident memory of the whole run.
//
// Goals: drawn frame <= 2 x bare (CPU), first presented frame <= bare + 50 ms, peak memory <= 1.2 x
// bare. Each goal line gives both sides' medians with their range and the median of the rounds'
// ratios (or differences), with the range of those.
//
//   build/default/bench/render_bench [ROUNDS]   (default 5; sets SDL_VIDEODRIVER=offscreen itself)
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fresh_process.h"
#include "platform/run/run_options.h"
#include "platform/sdl/desktop_app.h"

namespace {

constexpr int kFrames = 420;  // the first 60 warm up; the solution is running throughout
constexpr int kWarmFrames = 60;
constexpr int kLevelBuild = 2;

using bench::clockSeconds;
using bench::peakKb;

// The game's window loop with its settings at `settings`; prints the line bare_sdl --window prints.
int gameChild(int frames, const std::string& settings) {
    ef::RunOptions o;
    o.assetRoot = std::string(EF_SOURCE_DIR) + "/assets";
    o.build = kLevelBuild;
    o.frames = static_cast<uint64_t>(frames);
    o.inputScript = EF_SOURCE_DIR "/tests/levels/easy_01.txt";
    o.settingsPath = settings;
    double first = 0, cpu0 = 0, wall0 = 0;
    {
        ef::DesktopApp app;
        // Frames back to back: each call of the clock is one frame later.
        auto t = std::make_shared<double>(0);
        app.setClock({[t] { return *t += 1.0 / 60; }, [](double) {}, {}});
        app.setDisplayRate(0);
        if (std::string err = app.start(o); !err.empty()) {
            std::fprintf(stderr, "render_bench: %s\n", err.c_str());
            return 1;
        }
        for (int f = 0; app.frame(); ++f) {
            if (f == 0) first = clockSeconds(CLOCK_MONOTONIC);
            if (f + 1 == kWarmFrames) {
                cpu0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
                wall0 = clockSeconds(CLOCK_MONOTONIC);
            }
        }
        if (app.framesRun() != static_cast<uint64_t>(frames)) {
            std::fprintf(stderr, "render_bench: the game stopped after %llu frames\n",
                         static_cast<unsigned long long>(app.framesRun()));
            return 1;
        }
    }
    int measured = frames - kWarmFrames;
    double cpu = (clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / measured;
    double wall = (clockSeconds(CLOCK_MONOTONIC) - wall0) / measured;
    std::printf("%.6f %ld %.9f %.9f\n", first, peakKb(), cpu, wall);
    std::fflush(stdout);
    return 0;
}

struct Sample {
    double startup = 0, cpu = 0, wall = 0, peakKb = 0;
};

// Runs one side; false when it failed or printed no figures.
bool sample(const std::vector<std::string>& argv, const std::vector<std::string>& env, Sample& s) {
    bench::ChildRun r = bench::runFresh(argv, env);
    double first = 0, cpu = 0, wall = 0;
    long kb = 0;
    size_t last = r.out.find_last_of('\n', r.out.size() >= 2 ? r.out.size() - 2 : 0);
    std::string line = last == std::string::npos ? r.out : r.out.substr(last + 1);
    if (!r.ok || std::sscanf(line.c_str(), "%lf %ld %lf %lf", &first, &kb, &cpu, &wall) != 4) return false;
    s = {first - r.started, cpu, wall, static_cast<double>(r.peakKb)};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc == 4 && std::strcmp(argv[1], "--game-child") == 0) return gameChild(std::atoi(argv[2]), argv[3]);
    const int rounds = bench::roundsFrom(argc, argv, 5);
    const std::string frames = std::to_string(kFrames);
    // One settings file for every run, as a player's game finds the one its first start wrote.
    const std::string settings = "/tmp/emberfrost_render_bench_" + std::to_string(getpid()) + ".json";
    const std::vector<std::string> gameArgs = {"/proc/self/exe", "--game-child", frames, settings},
                                   bareArgs = {EF_BARE_SDL, "--window", frames};
    bool allMet = true;

    std::printf("fresh processes, %d paired rounds, %d frames each (the first %d warm up): median (min-max)\n\n",
                rounds, kFrames, kWarmFrames);
    for (const char* kind : {"gl", "software"}) {
        std::vector<std::string> env;
        if (std::strcmp(kind, "software") == 0) env.push_back("SDL_RENDER_DRIVER=software");
        std::vector<Sample> game, bare;
        int failed = 0;
        for (int round = -1; round < rounds; ++round) {
            Sample g, b;
            bool okG, okB;
            if (round % 2 == 0) {
                okB = sample(bareArgs, env, b);
                okG = sample(gameArgs, env, g);
            } else {
                okG = sample(gameArgs, env, g);
                okB = sample(bareArgs, env, b);
            }
            if (round < 0) continue;  // warms the page cache and writes the settings file
            if (!okG || !okB) {
                ++failed;
                continue;
            }
            game.push_back(g);
            bare.push_back(b);
        }
        if (game.empty()) {
            std::printf("%s: every round failed (run render_bench --game-child %d FILE, or bare_sdl --window %d, "
                        "to see why)\n", kind, kFrames, kFrames);
            allMet = false;
            continue;
        }
        auto pick = [](const std::vector<Sample>& v, double Sample::*m, double scale) {
            std::vector<double> out;
            for (const Sample& s : v) out.push_back(s.*m * scale);
            return out;
        };
        auto paired = [&](double Sample::*m, bool ratio, double scale) {
            std::vector<double> out;
            for (size_t i = 0; i < game.size(); ++i)
                out.push_back(ratio ? game[i].*m / bare[i].*m : (game[i].*m - bare[i].*m) * scale);
            return bench::spread(out);
        };
        auto sides = [&](double Sample::*m, double scale, int decimals) {
            return "game " + bench::show(bench::spread(pick(game, m, scale)), 1, decimals) + ", bare " +
                   bench::show(bench::spread(pick(bare, m, scale)), 1, decimals);
        };
        bench::Spread cpu = paired(&Sample::cpu, true, 1), wall = paired(&Sample::wall, true, 1);
        bench::Spread start = paired(&Sample::startup, false, 1e3), mem = paired(&Sample::peakKb, true, 1);
        std::printf("[%s]%s\n", kind, failed ? (" " + std::to_string(failed) + " rounds failed").c_str() : "");
        std::printf("  frame, CPU ms:          %s\n", sides(&Sample::cpu, 1e3, 2).c_str());
        std::printf("  frame, wall ms:         %s\n", sides(&Sample::wall, 1e3, 2).c_str());
        std::printf("  first presented, ms:    %s\n", sides(&Sample::startup, 1e3, 0).c_str());
        std::printf("  peak memory, MiB:       %s\n", sides(&Sample::peakKb, 1.0 / 1024, 1).c_str());
        std::printf("  frame %-8s game / bare: %s x CPU, %s x wall   goal <= 2 x%s\n", kind,
                    bench::show(cpu, 1, 2).c_str(), bench::show(wall, 1, 2).c_str(),
                    cpu.median <= 2 ? "" : "   NOT MET");
        std::printf("  first presented frame %-8s game - bare: %s ms   goal <= +50 ms%s\n", kind,
                    bench::show(start, 1, 0).c_str(), start.median <= 50 ? "" : "   NOT MET");
        std::printf("  peak memory %-8s game / bare: %s x   goal <= 1.2 x%s\n\n", kind, bench::show(mem, 1, 2).c_str(),
                    mem.median <= 1.2 ? "" : "   NOT MET");
        allMet = allMet && cpu.median <= 2 && start.median <= 50 && mem.median <= 1.2;
    }
    std::remove(settings.c_str());
    return allMet ? 0 : 1;
}

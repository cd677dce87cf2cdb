// Headless start-up: the game started headless for one frame of its first scene and quitting, against
// /bin/true (what any exec costs here) and a bare SDL2 program that starts SDL and quits, in paired
// rounds of fresh processes (each round runs the three in a rotating order). Prints each side's wall
// time and peak resident memory, medians with their range, and the game's difference to both.
// Goals: the game at most 15 ms and 16 MiB.
//
//   build/default/bench/startup_bench [ROUNDS]   (default 15)
#include <cstdio>
#include <string>
#include <vector>

#include "fresh_process.h"

int main(int argc, char** argv) {
    const int rounds = bench::roundsFrom(argc, argv, 15);
    struct Side {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> seconds, peakKb;
        int failed = 0;
    };
    std::vector<Side> sides = {
        {"/bin/true", {"/bin/true"}, {}, {}},
        {"bare SDL2", {EF_BARE_SDL, "--quit"}, {}, {}},
        {"game headless", {EF_GAME, "--headless", "--frames", "1", "--assets", EF_SOURCE_DIR "/assets"}, {}, {}},
    };
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (int round = 0; round < rounds + 1; ++round)
        for (size_t k = 0; k < sides.size(); ++k) {
            Side& s = sides[(k + static_cast<size_t>(round)) % sides.size()];
            bench::ChildRun r = bench::runFresh(s.argv, env);
            if (round == 0) continue;  // the first round warms the page cache
            if (!r.ok) {
                ++s.failed;
                continue;
            }
            s.seconds.push_back(r.seconds);
            s.peakKb.push_back(static_cast<double>(r.peakKb));
        }

    std::printf("start -> quit, %d paired rounds of fresh processes: median (min-max)\n", rounds);
    std::printf("%-14s %-24s %s\n", "", "wall ms", "peak memory MiB");
    for (const Side& s : sides) {
        std::printf("%-14s %-24s %s", s.name, bench::show(bench::spread(s.seconds), 1e3).c_str(),
                    bench::show(bench::spread(s.peakKb), 1.0 / 1024).c_str());
        if (s.failed) std::printf("   %d runs failed", s.failed);
        std::printf("\n");
    }
    const Side &none = sides[0], &bare = sides[1], &game = sides[2];
    if (game.seconds.empty() || bare.seconds.empty() || none.seconds.empty()) return 1;
    double g = bench::spread(game.seconds).median, b = bench::spread(bare.seconds).median,
           t = bench::spread(none.seconds).median;
    double gm = bench::spread(game.peakKb).median / 1024, bm = bench::spread(bare.peakKb).median / 1024;
    std::printf("game - /bin/true: +%.1f ms; game - bare SDL2: %+.1f ms (%.2f x); memory %.2f x bare SDL2\n",
                (g - t) * 1e3, (g - b) * 1e3, g / b, gm / bm);
    std::printf("game headless start -> quit: %.1f ms   goal <= 15 ms%s\n", g * 1e3, g * 1e3 <= 15 ? "" : "   NOT MET");
    std::printf("game headless peak memory: %.1f MiB   goal <= 16 MiB%s\n", gm, gm <= 16 ? "" : "   NOT MET");
    return game.failed ? 1 : 0;
}

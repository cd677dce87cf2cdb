#pragma once
// What the emberfrost command line asks for; filled by the argument parser, read by the headless
// runner and by the desktop (window) runner.

#include <cstdint>
#include <optional>
#include <string>

namespace ef {

struct RunOptions {
    bool headless = false;
    std::string scenePath;           // --scene PATH
    std::optional<int> build;        // --build N (absent and no scene: build 0)
    std::optional<uint64_t> frames;  // --frames N (headless: required to end; window: quit after N)
    std::string inputScript;         // --input SCRIPT
    std::string recordPath;          // --record PATH (window only)
    uint64_t seed = 1;               // --seed N
    std::string settingsPath;        // --settings PATH (absent: headless a fresh store in memory,
                                     // a window the user's data folder)
    std::string dumpPath;            // --dump PATH
    std::string screenshotPath;      // --screenshot PATH
    bool fullscreen = false;         // --fullscreen / --windowed
    bool mute = false;               // --mute
    std::string ads = "normal";      // --ads offline|instant|normal|flaky
    int players = 0;                 // --players 1|2 (0: not given)
    std::string assetRoot;           // --assets DIR (default: the build's assets folder)
    bool verbose = false;            // --verbose (window: every log line, and the sound library's)
    bool watch = false;              // --watch (window, with --scene): reload the map when it changes
    std::string packPath;            // --pack PATH: play a level pack from its folder
    std::string packRoot;            // the pack folder the app resolved from --pack (seen as levels/)
    // Level-kit commands, which run no game and exit.
    bool exportTiled = false;        // --export-tiled: write the Tiled project and templates
    std::string checkLevel;          // --check-level MAP
    std::string solution;            // --solution SCRIPT (with --check-level)
};

}  // namespace ef

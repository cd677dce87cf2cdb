/*
 * Turns the program's arguments into RunOptions and works out the default places for assets and
 * settings. Parsing runs in two stages: a left-to-right pass checks each argument by itself and
 * stores it, then a second stage rejects options that do not go together. Failures come back as
 * text, with an empty string meaning success, so callers must test the result before using the
 * options. The path helpers are separate from the parser and report file-system trouble through
 * error codes or empty strings.
 */
#include "platform/run/command_line.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ef {

namespace {

// Accepts plain decimal digits only and leaves out untouched on failure. Signs must be refused
// before std::stoull, which would wrap "-1" to a huge value. The limit of 19 digits keeps it from
// throwing: 9999999999999999999 still fits in 64 bits, while some 20-digit numbers do not. Leading
// zeros count towards the limit.
bool parseUnsigned(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(s);
    return true;
}

}  // namespace

// Nothing ties this text to parseCommandLine, so a new option or changed default has to be entered
// in both.
std::string usageText() {
    return "usage: emberfrost [options]\n"
           "  --headless          run without window or sound at exactly 60 frames per second\n"
           "  --scene PATH        scene file (relative to the asset root)\n"
           "  --build N           scene by build number (default 0)\n"
           "  --frames N          frames to run (headless: required)\n"
           "  --input SCRIPT      input script: '<frame> <event>' lines (headless or in a window)\n"
           "  --record PATH       write this window session's input as a script for --input\n"
           "  --seed N            seed of the game's random numbers (default 1)\n"
           "  --settings PATH     settings file (default: headless a fresh store in memory; a window\n"
           "                      keeps progress in the user's data folder, e.g.\n"
           "                      ~/.local/share/emberfrost/settings.json)\n"
           "  --dump PATH         write the world as JSON after the last frame (in a window: at exit)\n"
           "  --screenshot PATH   write a PNG of the last frame\n"
           "  --ads MODE          simulated ad network: offline, instant, normal (default) or flaky\n"
           "  --assets DIR        asset root (default: the installed game's, else ./assets, else the\n"
           "                      source tree's)\n"
           "  --windowed          window mode (default)\n"
           "  --fullscreen        full-screen window (F11 switches while playing)\n"
           "  --mute              no sound\n"
           "  --players 1|2       one player swapping the characters, or two at once (default: the\n"
           "                      menu's last choice)\n"
           "  --verbose           in a window, print every log line, not only warnings\n"
           "  --version           the version number\n"
           "  --watch             with --scene in a window: restart the level whenever its file changes\n"
           "  --pack PATH         play the level pack in folder PATH\n"
           "  --export-tiled      write the Tiled project and object templates into the asset root\n"
           "  --check-level MAP   check a level: it loads, has no shortcut, its solution wins; prints\n"
           "                      its rating (exit 0 only when all holds)\n"
           "  --solution SCRIPT   the solution script --check-level plays\n"
           "  --help              this text\n"
           "keys in a window:\n"
           "  arrows or WASD      run and jump; on a panel, move the focus (Tab too)\n"
           "  two players         fire: A D W or gamepad 1; ice: the arrows or gamepad 2 (a single\n"
           "                      gamepad steers the ice character)\n"
           "  Tab or Space        swap the characters; on a panel, Enter or Space presses\n"
           "  Escape              pause, and the back key on every panel\n"
           "  F11                 full screen on and off\n"
           "  gamepad             stick or d-pad run and move the focus, A jumps and presses,\n"
           "                      X or Y swaps, B is back, Start pauses\n"
           "  (the first keys: the options' Keys page binds the game's actions to others)\n";
}

std::string versionText() {
    // EF_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
    return "emberfrost " EF_VERSION "\n";
}

std::string defaultSettingsPath(const char* xdgDataHome, const char* home) {
    std::filesystem::path base;
    // The null test comes first because a path cannot be built from a null pointer. An empty or
    // relative value is not absolute and falls through to home: "" with "/home/u" gives
    // /home/u/.local/share/emberfrost/settings.json.
    if (xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
        base = xdgDataHome;
    else if (home && std::filesystem::path(home).is_absolute())
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return {};
    return (base / "emberfrost" / "settings.json").string();
}

std::string executablePath() {
    std::error_code ec;
    // The link /proc/self/exe is a Linux feature; where it cannot be read, the error code turns
    // into an empty string instead of an exception.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// Candidates are tried in a fixed order and the first match wins. The last result may be a folder
// that does not exist, so the caller has to pass it to checkAssetRoot.
std::string defaultAssetRoot(const std::string& executable) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An installed game keeps its assets beside its own folder (bin/../share/emberfrost), whatever the
    // working folder; the build list marks a real asset root rather than a stray folder of that name.
    fs::path installed;
    if (!executable.empty()) {
        // Normalised by text alone, so bin/../share/emberfrost under /opt/game becomes
        // /opt/game/share/emberfrost, which reads better in an error message.
        installed = (fs::path(executable).parent_path() / EF_ASSETS_FROM_BINDIR).lexically_normal();
        if (fs::is_regular_file(installed / "scenes" / "build.json", ec)) return installed.string();
    }
    // The result stays relative, so it holds only while the working directory is unchanged.
    if (fs::is_directory("assets", ec)) return "assets";
    // Only a game run from its build folder falls back on the source tree; an installed one names the
    // folder it is missing, which is what a player needs to hear.
    if (installed.empty()) return EF_SOURCE_DIR "/assets";
    // Both sides are resolved first, so symbolic links or ".." in either path do not spoil the
    // comparison.
    fs::path exe = fs::weakly_canonical(executable, ec), build = fs::weakly_canonical(EF_BUILD_DIR, ec);
    // Compares whole path components, not characters: /src/build is a prefix of
    // /src/build/bin/game but not of /src/build2/game. Reaching the end of build means the
    // executable lies inside it.
    auto [b, e] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
    if (!ec && b == build.end()) return EF_SOURCE_DIR "/assets";
    return installed.string();
}

std::string defaultAssetRoot() {
    return defaultAssetRoot(executablePath());
}

std::string checkAssetRoot(const std::string& root) {
    std::error_code ec;
    // Follows symbolic links, so a link to a folder counts as a folder.
    auto st = std::filesystem::status(root, ec);
    if (st.type() == std::filesystem::file_type::directory) return {};
    // A status query that fails for another reason, such as a denied permission, gets this message
    // as well.
    if (st.type() == std::filesystem::file_type::not_found || ec)
        return "--assets: the asset folder '" + root + "' does not exist";
    return "--assets: '" + root + "' is not a folder";
}

// A repeated option overwrites its earlier value, and options not given keep what the caller put
// in out. On an error, out already holds the arguments before the faulty one, so it should not be
// used.
std::string parseCommandLine(const std::vector<std::string>& args, RunOptions& out, bool& help,
                             bool& version) {
    help = false;
    version = false;
    bool sceneGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // Refers to the element, not the index, so messages still name the option after value()
        // has moved i on.
        const std::string& a = args[i];
        // Takes the following argument and advances i past it, so the loop does not read the value
        // as an option. A missing or empty value is an error and leaves v alone.
        auto value = [&](std::string& v) -> std::string {
            if (i + 1 >= args.size() || args[i + 1].empty()) return a + " needs a value";
            v = args[++i];
            return {};
        };
        std::string v, err;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            version = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--windowed") {
            // Shares one flag with --fullscreen, so the later of the two wins.
            out.fullscreen = false;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--mute") {
            out.mute = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--scene") {
            if (!(err = value(out.scenePath)).empty()) return err;
            // Remembers that the option itself was given, whatever scenePath held before parsing.
            sceneGiven = true;
        } else if (a == "--build" || a == "--frames" || a == "--seed") {
            if (!(err = value(v)).empty()) return err;
            uint64_t n = 0;
            if (!parseUnsigned(v, n)) return a + ": expected a whole number >= 0, got '" + v + "'";
            if (a == "--build") {
                // The cap also keeps the 64-bit number within int for the cast below.
                if (n > 1000000) return a + ": build number too large: " + v;
                out.build = static_cast<int>(n);
            } else if (a == "--frames") {
                out.frames = n;
            } else {
                out.seed = n;
            }
        } else if (a == "--input") {
            if (!(err = value(out.inputScript)).empty()) return err;
        } else if (a == "--record") {
            if (!(err = value(out.recordPath)).empty()) return err;
        } else if (a == "--settings") {
            if (!(err = value(out.settingsPath)).empty()) return err;
        } else if (a == "--dump") {
            if (!(err = value(out.dumpPath)).empty()) return err;
        } else if (a == "--screenshot") {
            if (!(err = value(out.screenshotPath)).empty()) return err;
        } else if (a == "--assets") {
            // Only stored here; whether the folder exists is for checkAssetRoot to say.
            if (!(err = value(out.assetRoot)).empty()) return err;
        } else if (a == "--players") {
            if (!(err = value(v)).empty()) return err;
            // Compared as text, so "01" or "2 " is refused too.
            if (v != "1" && v != "2") return "--players: expected 1 or 2, got '" + v + "'";
            out.players = v == "1" ? 1 : 2;
        } else if (a == "--watch") {
            out.watch = true;
        } else if (a == "--export-tiled") {
            out.exportTiled = true;
        } else if (a == "--pack") {
            if (!(err = value(out.packPath)).empty()) return err;
        } else if (a == "--check-level") {
            if (!(err = value(out.checkLevel)).empty()) return err;
        } else if (a == "--solution") {
            if (!(err = value(out.solution)).empty()) return err;
        } else if (a == "--ads") {
            if (!(err = value(v)).empty()) return err;
            // The mode stays a string in the options, so a misspelt one has to be stopped here.
            if (v != "offline" && v != "instant" && v != "normal" && v != "flaky")
                return "--ads: expected offline, instant, normal or flaky, got '" + v + "'";
            out.ads = v;
        } else {
            // Stray words without dashes end here as well, since option values were already
            // consumed.
            return "unknown argument '" + a + "' (see --help)";
        }
    }
    // Reached only when every argument parsed: --help together with --frames x still returns the
    // error for --frames.
    if (help || version) return {};
    // The combination checks run after the loop so that the order of arguments does not matter:
    // --headless is seen whether it comes before or after --record. Build 0 reads as no build
    // given, so --scene with --build 0 passes. When several rules are broken, the first one in
    // this sequence is reported.
    if (sceneGiven && out.build) return "--scene and --build name two scenes; give one";
    if (out.watch && (out.scenePath.empty() || out.headless))
        return "--watch reloads the map of --scene in a window: give --scene MAP and no --headless";
    if (!out.solution.empty() && out.checkLevel.empty()) return "--solution goes with --check-level MAP";
    if (!out.packPath.empty() && (sceneGiven || out.build))
        return "--pack plays a pack's own levels; it takes no --scene or --build";
    if (out.headless && !out.recordPath.empty())
        return "--record records a window session; a headless run replays one with --input";
    return {};
}

}  // namespace ef

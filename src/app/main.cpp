// The emberfrost executable: parses the command line, then runs the game headless or in a window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/window_backend.h"
#include "platform/run/command_line.h"
#include "platform/run/desktop.h"
#include "platform/run/headless.h"
#include "platform/tiled/tiled_export.h"
#include "play/level_check.h"
#include "play/level_pack.h"

// Picks the run mode through a chain of early returns, so the order of the checks is their
// precedence: an export request wins over a level check, and a level check over a pack. Exit code
// 2 means a bad command line, 1 a failed asset check, export or pack start; the other modes return
// their own codes.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ef::RunOptions options;
    bool help = false, version = false;
    std::string error = ef::parseCommandLine(args, options, help, version);
    if (!error.empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        return 2;
    }
    // Help and version are answered before the asset check, so they work even where the assets are
    // missing.
    if (help) {
        std::fputs(ef::usageText().c_str(), stdout);
        return 0;
    }
    if (version) {
        std::fputs(ef::versionText().c_str(), stdout);
        return 0;
    }
    // Recorded before the default fills the empty path, since the error text below depends on who
    // chose the folder.
    const bool assetsGiven = !options.assetRoot.empty();
    if (!assetsGiven) options.assetRoot = ef::defaultAssetRoot();
    if (error = ef::checkAssetRoot(options.assetRoot); !error.empty()) {
        if (assetsGiven)
            std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        else
            std::fprintf(stderr,
                         "emberfrost: the game's assets are missing: '%s' is not a folder (reinstall the "
                         "game or give --assets DIR)\n",
                         options.assetRoot.c_str());
        return 1;
    }
    if (options.exportTiled) {
        if (error = ef::tiled::writeTiledKit(options.assetRoot); !error.empty()) {
            std::fprintf(stderr, "emberfrost: --export-tiled: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s/emberfrost.tiled-project and %s/templates/\n", options.assetRoot.c_str(),
                    options.assetRoot.c_str());
        return 0;
    }
    if (!options.checkLevel.empty()) return levelcheck::run(options);
    if (!options.packPath.empty()) {
        // The pack's first level not yet won; its next buttons lead through the rest.
        packs::Pack pack = packs::readPack(options.packPath, options.assetRoot, true);
        std::string settings = options.settingsPath;
        // A headless run without a settings path keeps it empty, so the player's default settings
        // file does not influence which level is picked. Either environment variable may be unset,
        // which passes a null pointer on.
        if (settings.empty() && !options.headless)
            settings = ef::defaultSettingsPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        int level = pack.error.empty() ? packs::firstToPlay(settings, pack) : 0;
        // Must come before the level index is used below; an unreadable pack arrives here with
        // level 0.
        if (error = packs::begin(pack, level); !error.empty()) {
            std::fprintf(stderr, "emberfrost: --pack: %s\n", error.c_str());
            return 1;
        }
        // The pack then runs as an ordinary scene: a map named "a.json" becomes "levels/a.json",
        // replacing any scene path set earlier.
        options.packRoot = pack.folder;
        options.scenePath = "levels/" + pack.levels[static_cast<size_t>(level)].map;
    }
    if (!options.headless) return ef::runDesktop(options);
    // The screenshot writer opens the SDL backend only when a screenshot is asked for.
    auto screenshot = [](ef::World& world, const std::string& path) {
        std::string why;
        const ef::WindowBackend* backend = ef::windowBackend(why);
        return backend ? backend->renderScreenshot(world, path) : why;
    };
    int code = ef::runHeadless(options, error, screenshot);
    if (code != 0) std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
    return code;
}

/*
 * Plays one game run without a window from start to finish. The options and input script are
 * checked first, then the simulated ad network and the world are built, the scene is loaded, and
 * the frames run one by one with scripted input fed ahead of each. The screenshot and dump come
 * last, from the state the final frame left. A failing step leaves its text in the error and
 * returns 1, so the steps after it don't run.
 */
#include "platform/run/headless.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/ads/ads.h"
#include "platform/ads/ads_simulated.h"
#include "platform/media/audio.h"
#include "platform/run/command_line.h"
#include "platform/core/log.h"
#include "platform/run/dump.h"
#include "platform/run/input_script.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scenes.h"
#include "platform/core/services.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"

namespace ef {

namespace fs = std::filesystem;

// A file under the asset root wins over one of the same name in the working directory. With root
// "assets", "assets/maps/a.json" becomes "maps/a.json", with no check that it exists. A path that
// matches nothing comes back unchanged.
std::string resolveScenePath(const std::string& assetRoot, const std::string& path) {
    std::error_code ec;
    if (checkAssetPath(path).empty() && fs::is_regular_file(fs::path(assetRoot) / path, ec)) return path;
    std::string prefix = assetRoot + "/";
    if (path.compare(0, prefix.size(), prefix) == 0) return path.substr(prefix.size());
    if (fs::is_regular_file(path, ec)) return fs::absolute(path, ec).string();
    return path;
}

int runHeadless(const RunOptions& options, std::string& error, const ScreenshotWriter& screenshot) {
    if (!options.frames) {
        error = "--headless needs --frames N";
        return 1;
    }
    if (!options.screenshotPath.empty() && !screenshot) {
        error = "--screenshot: this build has no drawing backend";
        return 1;
    }
    if (error = checkAssetRoot(options.assetRoot.empty() ? defaultAssetRoot() : options.assetRoot);
        !error.empty())
        return 1;
    std::vector<ScriptEvent> events;
    if (!options.inputScript.empty()) {
        if (error = loadInputScript(options.inputScript, events); !error.empty()) return 1;
    }
    // Made before the world so that it outlives it.
    SimulatedAdConfig adConfig;
    if (!simulatedAdConfigForMode(options.ads, adConfig, error)) {
        error = "--ads: " + error;
        return 1;
    }
    adConfig.seed = options.seed;
    auto ads = std::make_unique<SimulatedAdNetwork>(adConfig);

    WorldOptions wo;
    wo.seed = options.seed;
    wo.players = options.players;
    wo.settingsPath = options.settingsPath;
    wo.assetRoot = options.assetRoot.empty() ? defaultAssetRoot() : options.assetRoot;
    wo.packRoot = options.packRoot;
    World world(wo);
    if (options.verbose) world.log().setEcho(Log::Echo::Everything);
    world.setAds(ads.get());
    // Attached, so a full-screen ad blocks the UI as it does in the window; detached on every way out,
    // before the world goes.
    ads->attach(&world);
    // Locals die in reverse order: this guard first, then the world, then the ad network. Declared
    // before the world, it would touch a destroyed one.
    struct Detach {
        SimulatedAdNetwork& ads;
        World& world;
        ~Detach() {
            ads.attach(nullptr);
            world.setAds(nullptr);
        }
    } detach{*ads, world};
    if (options.mute) world.audio().setMuted(true);
    if (!world.fatalError().empty()) {
        error = world.fatalError();
        return 1;
    }
    runStartHooks(world);
    error = options.scenePath.empty()
                ? world.scenes().loadNow(options.build.value_or(0))
                : world.scenes().loadNow(resolveScenePath(wo.assetRoot, options.scenePath));
    if (!error.empty()) return 1;

    InputScriptPlayer player(std::move(events));
    // Counts from 1 like the script, so an event marked 1 is queued before the first frame runs.
    // With zero frames the scene is still loaded and the outputs written.
    for (uint64_t f = 1; f <= *options.frames; ++f) {
        player.feed(world, f);
        world.runFrame(1.0 / 60);
        if (!world.fatalError().empty()) {
            error = "frame " + std::to_string(f) + ": " + world.fatalError();
            return 1;
        }
        // A quit still counts as a completed run: the outputs below are written, and events not
        // yet fed are reported.
        if (world.services().quitRequested()) break;
    }

    if (player.remaining() > 0)
        std::fprintf(stderr,
                     "emberfrost: warning: %zu input script events lie after the last frame; not played\n",
                     player.remaining());

    if (!options.screenshotPath.empty()) {
        if (error = screenshot(world, options.screenshotPath); !error.empty()) return 1;
    }
    if (!options.dumpPath.empty()) {
        if (error = writeDump(world, options.dumpPath); !error.empty()) return 1;
    }
    return 0;
}

}  // namespace ef

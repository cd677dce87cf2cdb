#include "platform/run/scene_watch.h"

#include <filesystem>

#include "platform/ads/ads_simulated.h"
#include "platform/core/log.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/scene/scenes.h"

namespace ef {

namespace fs = std::filesystem;

SceneWatch::SceneWatch(World& world, std::string scene)
    : world_(world), scene_(std::move(scene)), file_(world.assetPath(scene_)) {
    last_ = stamp();
}

SceneWatch::Stamp SceneWatch::stamp() const {
    Stamp s;
    std::error_code ec;
    auto st = fs::status(file_, ec);
    if (ec || !fs::is_regular_file(st)) return s;
    s.exists = true;
    s.size = fs::file_size(file_, ec);
    s.modified = fs::last_write_time(file_, ec).time_since_epoch().count();
    return s;
}

std::string SceneWatch::trial() const {
    WorldOptions wo = world_.options();
    wo.settingsPath.clear();  // a store in memory: the trial never touches the player's progress
    World scratch(wo);
    std::string error;
    std::unique_ptr<SimulatedAdNetwork> ads = SimulatedAdNetwork::create("offline", error);
    if (ads) {
        scratch.setAds(ads.get());
        ads->attach(&scratch);
    }
    scratch.audio().setMuted(true);
    runStartHooks(scratch);
    if (scratch.fatalError().empty())
        error = scratch.scenes().loadNow(scene_);
    else
        error = scratch.fatalError();
    if (ads) {
        ads->attach(nullptr);
        scratch.setAds(nullptr);
    }
    return error;
}

bool SceneWatch::poll(double now) {
    if (now < nextLook_) return false;
    nextLook_ = now + kInterval;
    Stamp s = stamp();
    if (s == last_) return false;
    last_ = s;
    if (!s.exists) {
        error_ = scene_ + ": the file is gone (the last version that loaded keeps running)";
        world_.log().write("watch: " + error_);
        return false;
    }
    if (std::string err = trial(); !err.empty()) {
        error_ = err;
        world_.log().write("watch: " + error_);
        return false;
    }
    if (std::string err = world_.scenes().replaceNow(scene_); !err.empty()) {
        // Loaded in the trial but not here: the file changed again in between. The next look retries.
        error_ = err;
        last_ = Stamp{};
        return false;
    }
    error_.clear();
    ++reloads_;
    world_.log().write("watch: reloaded " + scene_);
    return true;
}

}  // namespace ef

#include "platform/run/scene_watch.h"

#include <algorithm>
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
    last_ = stamp(file_);
    // The world has just loaded the scene: the files it read are the ones to watch.
    if (world_.scenes().currentPath() == scene_) watch(world_.scenes().lastFiles());
}

SceneWatch::Stamp SceneWatch::stamp(const std::string& file) {
    Stamp s;
    std::error_code ec;
    auto st = fs::status(file, ec);
    if (ec || !fs::is_regular_file(st)) return s;
    s.exists = true;
    s.size = fs::file_size(file, ec);
    s.modified = fs::last_write_time(file, ec).time_since_epoch().count();
    return s;
}

void SceneWatch::watch(const std::vector<std::string>& files) {
    others_.clear();
    for (const std::string& f : files)
        if (f != file_ &&
            std::none_of(others_.begin(), others_.end(), [&](const Watched& w) { return w.file == f; }))
            others_.push_back({f, stamp(f)});
}

std::string SceneWatch::trial(std::vector<std::string>& files) const {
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
    if (scratch.fatalError().empty()) {
        error = scratch.scenes().loadNow(scene_);
        files = scratch.scenes().lastFiles();
    } else {
        error = scratch.fatalError();
    }
    if (ads) {
        ads->attach(nullptr);
        scratch.setAds(nullptr);
    }
    return error;
}

bool SceneWatch::poll(double now) {
    if (now < nextLook_) return false;
    nextLook_ = now + kInterval;
    Stamp s = stamp(file_);
    bool changed = s != last_;
    for (Watched& w : others_) {
        Stamp current = stamp(w.file);
        changed = changed || current != w.last;
        w.last = current;
    }
    if (!changed) return false;
    last_ = s;
    if (!s.exists) {
        error_ = scene_ + ": the file is gone (the last version that loaded keeps running)";
        world_.log().write("watch: " + error_);
        return false;
    }
    std::vector<std::string> files;
    std::string err = trial(files);
    // The files read this time, up to a fault (a broken tileset mended is seen as well).
    watch(files);
    if (!err.empty()) {
        error_ = err;
        world_.log().write("watch: " + error_);
        return false;
    }
    if (err = world_.scenes().replaceNow(scene_); !err.empty()) {
        // Loaded in the trial but not here: the files changed again in between. The next look retries.
        error_ = err;
        last_ = Stamp{};
        return false;
    }
    watch(world_.scenes().lastFiles());
    error_.clear();
    ++reloads_;
    world_.log().write("watch: reloaded " + scene_);
    return true;
}

}  // namespace ef

#pragma once
// A world on the game's own assets for the front end's tests: a settings store filled beforehand, a
// date the test sets, the static flags a run starts with, and helpers to click and look.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "frontend/audio_control.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "play/input_manager.h"

namespace eftest {

using Store = std::map<std::string, int>;

/// Static flags as a new run of the application has them.
inline void freshRunFlags() {
    InputManager::fire = false;
    InputManager::inGame = false;
    AudioControl::enbaleSound = true;
}

struct FrontWorldOptions {
    Store settings;
    int month = 5;
    std::string assetRoot = EF_SOURCE_DIR "/assets";
    std::string settingsPath;  // empty: in memory
    std::string sceneList;     // empty: the assets' own
    uint64_t seed = 1;
};

class FrontWorld {
  public:
    explicit FrontWorld(const FrontWorldOptions& o = {}) {
        freshRunFlags();
        ef::WorldOptions wo;
        wo.assetRoot = o.assetRoot;
        wo.settingsPath = o.settingsPath;
        wo.sceneListPath = o.sceneList;
        wo.seed = o.seed;
        world = std::make_unique<ef::World>(wo);
        for (auto& [k, v] : o.settings) world->settings().setInt(k, v);
        world->services().setFixedDate({2026, o.month, 10});
    }

    /// Loads a scene by build number now and runs its first frame.
    void start(int build) {
        std::string err = world->scenes().loadNow(build);
        ASSERT_EQ(err, "");
        frames(1);
    }
    void startPath(const std::string& path) {
        std::string err = world->scenes().loadNow(path);
        ASSERT_EQ(err, "");
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->runFrame(1.0 / 60);
            ASSERT_EQ(world->fatalError(), "");
        }
    }
    /// Clicks the UI object at a path and runs two frames (the click, then the pages' follow-up).
    void click(const std::string& path) {
        ASSERT_NE(world->find(path), nullptr) << path;
        world->ui().queueClick(path);
        frames(2);
    }
    /// Presses or releases a key in the next frame.
    void key(ef::Key k, bool down) {
        world->input().queueKey(k, down);
        frames(1);
    }
    /// Shown in the hierarchy (false when there is no such object).
    bool shown(const std::string& path) const {
        ef::GameObject* o = world->find(path);
        return o && o->shown();
    }
    /// The object's own shown flag (for objects inside panels that are closed).
    bool shownSelf(const std::string& path) const {
        ef::GameObject* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->shownSelf();
    }
    int setting(const std::string& key) const { return world->settings().getInt(key, -1); }
    bool logged(const std::string& line) const {
        for (auto& l : world->log().lines())
            if (l == line) return true;
        return false;
    }

    std::unique_ptr<ef::World> world;
};

}  // namespace eftest

#pragma once
// A shipped level (easy level 1) loaded under any build number, for the level controller's tests: a
// temporary asset folder holds the real prefabs and one link to the level's map per build number, so
// that each build is its own file and the scene list decides everything else.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ads/ads_scripted.h"
#include "platform/core/world.h"
#include "play/input_manager.h"

namespace leveltest {

constexpr double kFrame = 1.0 / 60;

struct LevelStage {
    /// Builds the scene list from `builds` (build 1 is named "lv0", the menu, unless `withMenu` is
    /// false), then loads `start` and runs one frame.
    /// Every level of the list gets `par` seconds as its par (none when 0).
    LevelStage(int start, std::vector<int> builds, bool withMenu = true, int par = 0);
    ~LevelStage();

    std::filesystem::path root;
    ef::ScriptedAdNetwork ads;
    std::unique_ptr<ef::World> world;

    InputManager& controller() const;
    /// A panel of the level's interface by name ("PopPause", "PopVic", ...).
    ef::GameObject& panel(const std::string& name) const;
    bool up(const std::string& name) const { return panel(name).shown(); }
    float clock() const;
    void run(int frames = 1);
    /// Clicks a UI object by its path under LevelRig/UI, as an input script does, and runs a frame.
    void click(const std::string& path);
};

}  // namespace leveltest

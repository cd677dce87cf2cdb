/*
 * Sets up a throwaway asset folder around one real map, starts a world on it and lets a test step
 * and inspect that world. The constructor links the assets and writes the scene list before the
 * world is created, then loads the start scene and runs a frame. From there `run` and `click`
 * advance time by fixed frames, and the accessors look up live objects by path. The destructor
 * drops the world first and its folder last.
 */
#include "play/level_stage.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "characters/character_stage.h"
#include "platform/scene/scenes.h"
#include "platform/ui/ui.h"

namespace leveltest {

namespace fs = std::filesystem;

LevelStage::LevelStage(int start, std::vector<int> builds, bool withMenu, int par) {
    chartest::resetPlayFlags();
    // The process id alone would not do, as one test may create several stages in turn.
    static int serial = 0;
    root = fs::temp_directory_path() /
           ("ef_level_stage_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(root);
    fs::create_directories(root / "levels");
    fs::path assets = fs::path(EF_SOURCE_DIR) / "assets";
    fs::create_directory_symlink(assets / "prefabs", root / "prefabs");
    fs::create_directory_symlink(assets / "tilesets", root / "tilesets");
    fs::create_directory_symlink(assets / "lang", root / "lang");
    fs::create_symlink(assets / "levels" / "rig.json", root / "levels" / "rig.json");
    std::ofstream list(root / "build.json");
    list << "{\"scenes\": [";
    for (size_t i = 0; i < builds.size(); ++i) {
        int b = builds[i];
        std::string file = "levels/b" + std::to_string(b) + ".tmj";
        fs::create_symlink(assets / "levels" / "easy_01.tmj", root / file);
        std::string name = b == 1 && withMenu ? "lv0" : "b" + std::to_string(b);
        list << (i ? ", " : "") << "{\"build\": " << b << ", \"name\": \"" << name << "\", \"path\": \"" << file
             << "\"";
        // With builds {1, 5} and a par of 2, "b5" gets the par and the menu "lv0" gets none.
        if (par > 0 && name != "lv0") list << ", \"par\": " << par;
        list << "}";
    }
    list << "]}";
    // Closing flushes the list to disk before the world reads it.
    list.close();
    ef::WorldOptions wo;
    wo.assetRoot = root.string();
    wo.sceneListPath = (root / "build.json").string();
    world = std::make_unique<ef::World>(wo);
    world->setAds(&ads);
    EXPECT_EQ(world->fatalError(), "");
    EXPECT_EQ(world->scenes().loadNow(start), "");
    run();
}

LevelStage::~LevelStage() {
    world.reset();
    chartest::resetPlayFlags();
    // With an error code remove_all reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ec;
    fs::remove_all(root, ec);
}

InputManager& LevelStage::controller() const {
    InputManager* m = InputManager::manager.get();
    EXPECT_NE(m, nullptr);
    return *m;
}

ef::GameObject& LevelStage::panel(const std::string& name) const {
    ef::GameObject* o = world->find("LevelRig/UI/" + name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

float LevelStage::clock() const {
    return world->time().clockRate();
}

void LevelStage::run(int frames) {
    for (int i = 0; i < frames; ++i) world->runFrame(kFrame);
}

void LevelStage::click(const std::string& path) {
    world->ui().queueClick("LevelRig/UI/" + path);
    run();
}

}  // namespace leveltest

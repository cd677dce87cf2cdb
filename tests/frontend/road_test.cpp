// The whole road, played headless with the level solutions: splash, menu, level 1 won, next, level 2,
// home; the saved file still unlocks level 2 in the next run. Then the rating gate: the tips panel
// instead of the mode choice, easy level 10 sending the player back to the menu's second page, the
// rating prompt on level 11's button, four stars, and level 11 loading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "front_world.h"
#include "platform/ads/ads_simulated.h"
#include "platform/run/input_script.h"

namespace {

namespace fs = std::filesystem;
using eftest::FrontWorld;
using eftest::FrontWorldOptions;

// A front world with the offline ad network (nothing fills, so no overlay stands in the way) and a
// settings file of its own.
class Road : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ef_road_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        stop();
        fs::remove_all(dir_);
    }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    void begin(FrontWorldOptions o) {
        o.settingsPath = file("settings.json");
        w_ = std::make_unique<FrontWorld>(o);
        std::string err;
        ef::SimulatedAdConfig config;
        ASSERT_TRUE(ef::simulatedAdConfigForMode("offline", config, err)) << err;
        ads_ = std::make_unique<ef::SimulatedAdNetwork>(config);
        w_->world->setAds(ads_.get());
        ads_->attach(w_->world.get());
    }
    void stop() {
        if (!w_) return;
        ads_->attach(nullptr);
        w_->world->setAds(nullptr);
        w_.reset();
        ads_.reset();
    }

    // Splash page to menu: the start button is armed after one second.
    void throughSplash() {
        w_->start(0);
        w_->frames(61);
        w_->click("UI/Popup/Start");
        ASSERT_EQ(w_->world->scenes().currentName(), "lv0");
    }

    // Clicks a button that loads a level and plays the level's solution script from its first frame.
    void playLevel(const std::string& button, int build, const std::string& script, int frames) {
        w_->world->ui().queueClick(button);
        for (int f = 0; f < 5 && w_->world->scenes().currentBuild() != build; ++f) w_->frames(1);
        ASSERT_EQ(w_->world->scenes().currentBuild(), build) << button;
        std::vector<ef::ScriptEvent> events;
        ASSERT_EQ(ef::loadInputScript(EF_TEST_DATA "/levels/" + script, events), "");
        ef::InputScriptPlayer player(std::move(events));
        for (int f = 1; f <= frames; ++f) {
            player.feed(*w_->world, static_cast<uint64_t>(f));
            w_->frames(1);
        }
    }

    nlohmann::json savedFile() const {
        std::ifstream in(file("settings.json"));
        return nlohmann::json::parse(in, nullptr, false);
    }

    fs::path dir_;
    std::unique_ptr<FrontWorld> w_;
    std::unique_ptr<ef::SimulatedAdNetwork> ads_;
};

const std::string kEasyList = "UI/PopUpSLEasy/Box/";

TEST_F(Road, FromTheSplashPageThroughTwoLevelsAndHomeAndAgainInTheNextRun) {
    begin({});
    throughSplash();
    // A fresh install: the menu has made its keys; the draw for the rating gate went either way.
    w_->click("UI/Home/Play");
    if (w_->setting("rateOpenMap") == 1) {
        ASSERT_TRUE(w_->shown("UI/Tips"));
        w_->click("UI/Tips/Box/Play");
    }
    ASSERT_TRUE(w_->shown("UI/PopSLM"));
    w_->click("UI/PopSLM/Box/Easy");
    ASSERT_TRUE(w_->shown(kEasyList + "Page1"));
    EXPECT_FALSE(w_->shown(kEasyList + "Page1/Level2"));

    playLevel(kEasyList + "Page1/Level1", 2, "easy_01.txt", 1500);
    ASSERT_TRUE(w_->shown("LevelRig/UI/PopVic")) << "level 1 is won";
    EXPECT_EQ(w_->setting("saveEasyModeScence"), 2);

    w_->click("LevelRig/UI/PopVic/Box/Next");
    ASSERT_EQ(w_->world->scenes().currentBuild(), 3);
    w_->frames(60);
    w_->click("LevelRig/UI/Pause");
    ASSERT_TRUE(w_->shown("LevelRig/UI/PopPause"));
    w_->click("LevelRig/UI/PopPause/Box/Home");
    ASSERT_EQ(w_->world->scenes().currentName(), "lv0");
    EXPECT_EQ(w_->world->time().clockRate(), 1);

    EXPECT_TRUE(w_->shownSelf(kEasyList + "Page1/Level2")) << "level 2 is unlocked";
    EXPECT_FALSE(w_->shownSelf(kEasyList + "Page1/Lock2"));
    EXPECT_FALSE(w_->shownSelf(kEasyList + "Page1/Level3"));
    nlohmann::json saved = savedFile();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["saveEasyModeScence"], 2);
    EXPECT_EQ(saved["saveNormalModeScence"], 100);
    EXPECT_EQ(saved["OpenNormalMode"], 0);
    EXPECT_EQ(saved["itemSkip"], 3);
    EXPECT_TRUE(saved.contains("rateOpenMap"));

    // Quit and start again: the file still opens level 2.
    w_->click("UI/Home/Play");
    stop();
    begin({});
    throughSplash();
    EXPECT_TRUE(w_->shownSelf(kEasyList + "Page1/Level2"));
    EXPECT_EQ(w_->setting("saveEasyModeScence"), 2);
}

TEST_F(Road, TheRatingGateHoldsLevelElevenUntilAHighRating) {
    // Easy level 10 (build 11) and 11 (build 12) played on the first two levels' scenes.
    std::ofstream(file("build.json")) << R"({"scenes": [
        {"build": 0, "name": "splash", "path": "scenes/splash.json"},
        {"build": 1, "name": "lv0", "path": "scenes/lv0.json"},
        {"build": 11, "name": "easy_10", "path": "levels/easy_01.tmj"},
        {"build": 12, "name": "easy_11", "path": "levels/easy_02.tmj"}]})";
    std::ofstream(file("settings.json")) << R"({"saveEasyModeScence": 10, "saveNormalModeScence": 100,
        "OpenNormalMode": 0, "rateOpenMap": 1, "itemSkip": 3})";
    begin({.month = 7, .sceneList = file("build.json")});
    throughSplash();

    w_->click("UI/Home/Play");
    ASSERT_TRUE(w_->shown("UI/Tips")) << "the tips instead of the mode choice";
    EXPECT_FALSE(w_->shown("UI/PopSLM"));
    w_->click("UI/Tips/Box/Play");
    w_->click("UI/PopSLM/Box/Easy");

    playLevel(kEasyList + "Page1/Level10", 11, "easy_01.txt", 1500);
    ASSERT_TRUE(w_->shown("LevelRig/UI/PopVic"));
    EXPECT_EQ(w_->setting("saveEasyModeScence"), 11);
    w_->click("LevelRig/UI/PopVic/Box/Next");
    ASSERT_EQ(w_->world->scenes().currentBuild(), 1) << "the gate sends the player to the menu";
    EXPECT_TRUE(InputManager::inGame);
    EXPECT_TRUE(w_->shown(kEasyList + "Page2")) << "on the easy list's second page";
    EXPECT_TRUE(w_->shown(kEasyList + "PreviousPage"));

    w_->click(kEasyList + "Page2/Level11");
    ASSERT_TRUE(w_->shown("UI/PopRate2"));
    EXPECT_EQ(w_->world->scenes().currentBuild(), 1);
    w_->click("UI/PopRate2/Box/Frame/Star4");
    EXPECT_FALSE(w_->shown("UI/PopRate2"));
    EXPECT_EQ(w_->setting("rateOpenMap"), 0);
    ASSERT_EQ(w_->world->services().openedUrls().size(), 1u);
    EXPECT_EQ(w_->world->services().openedUrls()[0], "https://play.google.com/store/apps/details?id=" EF_PACKAGE_ID);
    EXPECT_TRUE(w_->logged("rate game"));
    EXPECT_EQ(savedFile()["rateOpenMap"], 0);

    w_->click(kEasyList + "Page2/Level11");
    EXPECT_EQ(w_->world->scenes().currentBuild(), 12);
}

}  // namespace

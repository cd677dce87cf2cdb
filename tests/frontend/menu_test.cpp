// The menu lv0 and the splash page on the game's own scenes: keys on a fresh install, unlocking from
// stored progress, pages, the back key, the play button under the rating gate, sound buttons and
// level buttons without a scene.
#include <fstream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_world.h"
#include "frontend/button_start_game.h"
#include "platform/media/audio.h"
#include "platform/ui/ui_widgets.h"

namespace {

using eftest::FrontWorld;
using eftest::Store;

// Both prefixes end in a slash because the tests append child names such as "Page2/" or "NextPage"
// straight onto them.
const std::string kEasy = "UI/PopUpSLEasy/Box/";
const std::string kNormal = "UI/PopUpSLNormal/Box/";

// Ten levels share a page, so the division works on n - 1: level 10 gives 9 / 10 + 1 = 1 and level
// 11 gives 10 / 10 + 1 = 2. Dividing n itself would put level 10 on page 2.
std::string easyPage(int n) {
    return kEasy + "Page" + std::to_string((n - 1) / 10 + 1) + "/";
}
// Same rule on the longer normal track: level 21 gives 20 / 10 + 1 = 3, and so does level 30.
std::string normalPage(int n) {
    return kNormal + "Page" + std::to_string((n - 1) / 10 + 1) + "/";
}

// Settings of a returning player, holding the same five keys a fresh install creates. Easy is the
// highest open level; normal is that level plus 100, so 103 means normal levels 1 to 3 are open.
// OpenNormalMode starts at 0 so that a test can see the menu raise it, and a rate of 0 makes Play
// go straight to the mode choice.
Store progress(int easy, int normal, int rate = 0) {
    return {{"saveEasyModeScence", easy},
            {"saveNormalModeScence", normal},
            {"OpenNormalMode", 0},
            {"rateOpenMap", rate},
            {"itemSkip", 3}};
}

TEST(Menu, FreshInstallCreatesTheKeysAndOpensOnlyTheFirstLevels) {
    FrontWorld w;
    w.start(1);
    const auto& values = w.world->settings().values();
    // The exact count also catches a sixth key that the menu might start writing.
    EXPECT_EQ(values.size(), 5u);
    // Either value is accepted here, so nothing below may depend on which one the install stored.
    EXPECT_TRUE(w.setting("rateOpenMap") == 0 || w.setting("rateOpenMap") == 1);
    EXPECT_EQ(w.setting("itemSkip"), 3);
    EXPECT_EQ(w.setting("saveEasyModeScence"), 1);
    EXPECT_EQ(w.setting("saveNormalModeScence"), 100);
    EXPECT_EQ(w.setting("OpenNormalMode"), 0);
    EXPECT_TRUE(w.logged("5")) << "the month's log line";
    // The lists are still closed, so shown() would be false for everything inside them;
    // shownSelf() reads each button's own flag.
    EXPECT_TRUE(w.shownSelf(easyPage(1) + "Level1"));
    EXPECT_TRUE(w.shownSelf(normalPage(1) + "Level1"));
    for (int n = 2; n <= 20; ++n) {
        EXPECT_FALSE(w.shownSelf(easyPage(n) + "Level" + std::to_string(n))) << n;
        EXPECT_TRUE(w.shownSelf(easyPage(n) + "Lock" + std::to_string(n))) << n;
    }
    // The normal track is closed: its button shows the notice, not the list.
    w.world->settings().setInt("rateOpenMap", 0);
    w.click("UI/Home/Play");
    w.click("UI/PopSLM/Box/Normal");
    EXPECT_TRUE(w.shown("UI/PopOpenNor"));
    EXPECT_FALSE(w.shown("UI/PopUpSLNormal"));
    EXPECT_FALSE(w.shown("UI/PopSLM"));
}

// Each row gives stored progress and a sample of levels on both sides of the boundary: easy 5
// opens level 5 and leaves 6 locked. A value of 21 is one past the last easy level, meaning the
// whole track is won.
TEST(Menu, LevelButtonsUnlockFromTheStoredProgress) {
    struct Case {
        int easy, normal;
        std::vector<int> easyOpen, easyLocked, normalOpen, normalLocked;
        // Expected OpenNormalMode after the menu's first frame. The store begins with 0, so a 1
        // here was written by the menu itself, once easy progress reached 21.
        int openNormal;
    };
    const std::vector<Case> cases = {
        {5, 100, {2, 3, 4, 5}, {6, 20}, {}, {2}, 0},
        {1, 103, {}, {2}, {2, 3}, {4, 30}, 0},
        {21, 100, {2, 20}, {}, {}, {2}, 1},
        {21, 121, {20}, {}, {2, 20, 21}, {22, 30}, 1},
    };
    for (const Case& c : cases) {
        // A new world for each row starts from its own in-memory settings and resets the static
        // flags, so one row's progress cannot reach the next.
        FrontWorld w({.settings = progress(c.easy, c.normal)});
        w.start(1);
        std::string at = "easy " + std::to_string(c.easy) + ", normal " + std::to_string(c.normal) + ": ";
        for (int n : c.easyOpen) {
            EXPECT_TRUE(w.shownSelf(easyPage(n) + "Level" + std::to_string(n))) << at << n;
            EXPECT_FALSE(w.shownSelf(easyPage(n) + "Lock" + std::to_string(n))) << at << n;
        }
        for (int n : c.easyLocked) {
            EXPECT_FALSE(w.shownSelf(easyPage(n) + "Level" + std::to_string(n))) << at << n;
            EXPECT_TRUE(w.shownSelf(easyPage(n) + "Lock" + std::to_string(n))) << at << n;
        }
        for (int n : c.normalOpen) EXPECT_TRUE(w.shownSelf(normalPage(n) + "Level" + std::to_string(n))) << at << n;
        for (int n : c.normalLocked)
            EXPECT_FALSE(w.shownSelf(normalPage(n) + "Level" + std::to_string(n))) << at << n;
        EXPECT_EQ(w.setting("OpenNormalMode"), c.openNormal) << at;
    }
}

TEST(Menu, ListsOpenOnThePageOfTheNewestUnlockedLevel) {
    struct Case {
        int easy, normal;
        int easyPage, normalPage;
    };
    // Easy level n opens once "saveEasyModeScence" reaches n; normal level n at n + 100.
    const Case cases[] = {{1, 100, 1, 1}, {10, 110, 1, 1}, {11, 111, 2, 2}, {21, 121, 2, 3}};
    for (const Case& c : cases) {
        Store s = progress(c.easy, c.normal);
        FrontWorld w({.settings = s});
        w.start(1);
        auto* menu = w.world->find("Menu")->get<buttonStartGame>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->indexEasy, c.easyPage) << c.easy;
        EXPECT_EQ(menu->index, c.normalPage) << c.normal;
    }
}

TEST(Menu, PageButtonsHideAtTheEndsOfEachList) {
    Store s = progress(21, 100);
    s["OpenNormalMode"] = 1;
    FrontWorld w({.settings = s});
    w.start(1);
    w.click("UI/Home/Play");
    w.click("UI/PopSLM/Box/Easy");
    // Expects exactly one visible page, no next button on the last page and no previous button on
    // the first. It uses shown(), so the list must be open when this is called.
    auto page = [&](const std::string& list, int shownPage, int pages) {
        for (int p = 1; p <= pages; ++p)
            EXPECT_EQ(w.shown(list + "Page" + std::to_string(p)), p == shownPage) << list << p;
        EXPECT_EQ(w.shown(list + "NextPage"), shownPage < pages) << list << shownPage;
        EXPECT_EQ(w.shown(list + "PreviousPage"), shownPage > 1) << list << shownPage;
    };
    // Every easy level is open, so the list opens on the last page, where the newest one is.
    page(kEasy, 2, 2);
    w.click(kEasy + "PreviousPage");
    page(kEasy, 1, 2);
    w.click(kEasy + "NextPage");
    page(kEasy, 2, 2);

    w.click(kEasy + "Close");
    EXPECT_FALSE(w.shown("UI/PopUpSLEasy"));
    w.click("UI/Home/Play");
    w.click("UI/PopSLM/Box/Normal");
    ASSERT_TRUE(w.shown("UI/PopUpSLNormal"));
    // Normal progress of 100 opens the list on page 1 of 3, which gives the middle page a check
    // with both buttons visible.
    page(kNormal, 1, 3);
    w.click(kNormal + "NextPage");
    page(kNormal, 2, 3);
    w.click(kNormal + "NextPage");
    page(kNormal, 3, 3);
    w.click(kNormal + "PreviousPage");
    page(kNormal, 2, 3);
}

// Each key() call runs one frame, so a press and its release land in different frames. The back
// key acts on the press, and a new step needs a release first.
TEST(Menu, BackKeyClosesTheListsThenAsksThenQuitsWithoutRepeatingWhileHeld) {
    FrontWorld w({.settings = progress(1, 100)});
    w.start(1);
    w.click("UI/Home/Play");
    w.click("UI/PopSLM/Box/Easy");
    ASSERT_TRUE(w.shown("UI/PopUpSLEasy"));
    w.key(ef::Key::Escape, true);
    EXPECT_FALSE(w.shown("UI/PopUpSLEasy"));
    EXPECT_FALSE(w.shown("UI/PopExitGame")) << "one press closes the list only";
    w.frames(30);  // held
    EXPECT_FALSE(w.shown("UI/PopExitGame")) << "holding does not repeat";
    w.key(ef::Key::Escape, false);
    w.key(ef::Key::Escape, true);
    EXPECT_TRUE(w.shown("UI/PopExitGame"));
    // The first press on the bare menu just asks; quitting takes a second press while the question
    // is open, as the end of the test shows.
    EXPECT_FALSE(w.world->services().quitRequested());
    w.key(ef::Key::Escape, false);
    w.click("UI/PopExitGame/Box/No");
    EXPECT_FALSE(w.shown("UI/PopExitGame"));
    w.key(ef::Key::Escape, true);
    w.key(ef::Key::Escape, false);
    EXPECT_TRUE(w.shown("UI/PopExitGame"));
    w.key(ef::Key::Escape, true);
    EXPECT_TRUE(w.world->services().quitRequested());
}

// The tips need both a stored rate of 1 and a month other than February; otherwise Play opens the
// mode choice directly. The rows vary one condition at a time from March with rate 1, and add
// December.
TEST(Menu, PlayShowsTheTipsUnderTheRatingGateExceptInFebruary) {
    struct Case {
        int month, rate;
        bool tips;
    };
    for (Case c : {Case{3, 1, true}, Case{2, 1, false}, Case{3, 0, false}, Case{12, 1, true}}) {
        FrontWorld w({.settings = progress(1, 100, c.rate), .month = c.month});
        w.start(1);
        w.click("UI/Home/Play");
        EXPECT_EQ(w.shown("UI/Tips"), c.tips) << c.month << " " << c.rate;
        EXPECT_EQ(w.shown("UI/PopSLM"), !c.tips) << c.month << " " << c.rate;
        if (c.tips) {
            // The tips panel goes on to the mode choice.
            w.click("UI/Tips/Box/Play");
            EXPECT_FALSE(w.shown("UI/Tips"));
            EXPECT_TRUE(w.shown("UI/PopSLM"));
        }
    }
}

TEST(Menu, MuteOutlivesTheSceneAndShowsTheOffButtonOnReturn) {
    FrontWorld w;
    w.start(1);
    EXPECT_TRUE(w.shown("UI/Home/SoundOn"));
    EXPECT_FALSE(w.shown("UI/Home/SoundOff"));
    w.click("UI/Home/SoundOn");
    EXPECT_TRUE(w.world->audio().muted());
    EXPECT_TRUE(w.shown("UI/Home/SoundOff"));
    // Reloads the menu inside the same world. A new FrontWorld would not do, since its constructor
    // turns the sound flag back on.
    w.world->scenes().load(1);
    w.frames(2);
    EXPECT_FALSE(w.shown("UI/Home/SoundOn"));
    EXPECT_TRUE(w.shown("UI/Home/SoundOff"));
    w.click("UI/Home/SoundOff");
    EXPECT_FALSE(w.world->audio().muted());
    EXPECT_TRUE(w.shown("UI/Home/SoundOn"));
}

TEST(Menu, NormalLevelsPastTheBuildsSceneListTellThatMoreIsComing) {
    // A build whose list ends before normal level 21 (build 42).
    const std::string list = ::testing::TempDir() + "menu_list_without_42.json";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // the world below reads it.
    std::ofstream(list) << R"({"scenes": [
        {"build": 0, "name": "splash", "path": "scenes/splash.json"},
        {"build": 1, "name": "lv0", "path": "scenes/lv0.json"},
        {"build": 41, "name": "normal_20", "path": "levels/normal_20.tmj"}]})";
    // Normal progress 121 unlocks level 21, whose build is the first one past the list above.
    Store s = progress(21, 121);
    FrontWorld w({.settings = s, .sceneList = list});
    w.start(1);
    w.click("UI/Home/Play");
    w.click("UI/PopSLM/Box/Normal");
    w.click(kNormal + "NextPage");
    w.click(kNormal + "NextPage");
    ASSERT_TRUE(w.shown(normalPage(21) + "Level21"));
    w.click(normalPage(21) + "Level21");
    EXPECT_TRUE(w.shown("UI/PopCommingSoon"));
    // The menu is still the current scene: the missing level was never entered.
    EXPECT_EQ(w.world->scenes().currentName(), "lv0");
    w.click("UI/PopCommingSoon/Box/Ok");
    EXPECT_FALSE(w.shown("UI/PopCommingSoon"));
}

TEST(Menu, EveryLevelButtonCarriesItsBuildNumber) {
    // Easy level n loads n + 1 (2 -> 3, 20 -> 21); normal level n loads n + 21: 2 -> 23, 20 -> 41,
    // 21 -> 42, 30 -> 51. The first level of each track has its own operation.
    struct Track {
        const char* what;
        std::string (*page)(int);
        int last, offset;
        const char* first;
    };
    const Track tracks[] = {{"easy", easyPage, 20, 1, "lv1"}, {"normal", normalPage, 30, 21, "lv1Normal"}};
    FrontWorld w;
    w.start(1);
    for (const Track& t : tracks) {
        for (int n = 1; n <= t.last; ++n) {
            SCOPED_TRACE(std::string(t.what) + " level " + std::to_string(n));
            ef::GameObject* b = w.world->find(t.page(n) + "Level" + std::to_string(n));
            ASSERT_NE(b, nullptr);
            auto* button = b->get<ef::Button>();
            ASSERT_NE(button, nullptr);
            // One handler exactly, since the checks below read just the first entry.
            ASSERT_EQ(button->onClick.size(), 1u);
            if (n == 1) {
                EXPECT_EQ(button->onClick[0].operation, t.first);
                continue;
            }
            EXPECT_EQ(button->onClick[0].operation, "selectLV");
            EXPECT_EQ(button->onClick[0].intArg, n + t.offset);
        }
    }
}

// At 60 frames a second, start() and the waits add up to 1 + 30 + 1 + 30 = 62 frames, just over a
// second. The early click falls at about half a second.
TEST(Splash, TheStartButtonIsArmedAfterOneSecond) {
    FrontWorld w;
    w.start(0);
    EXPECT_FALSE(w.shown("UI/Popup"));
    EXPECT_TRUE(w.logged("aaaaaaa"));
    w.frames(30);
    w.world->ui().queueClick("UI/Popup/Start");  // hidden: nothing to click
    w.frames(1);
    w.frames(30);
    EXPECT_TRUE(w.shown("UI/Popup"));
    // Still on the splash page, so the early click was dropped and not kept until the button
    // appeared.
    EXPECT_EQ(w.world->scenes().currentName(), "splash");
    w.click("UI/Popup/Start");
    EXPECT_EQ(w.world->scenes().currentName(), "lv0");
    EXPECT_EQ(w.world->scenes().currentBuild(), 1);
}

}  // namespace

namespace {

// Stored best times are in milliseconds: 19000 is 19 s, within the par of 20 s, for gold; 30000 is
// 30 s, over the par of 21 s, for silver. Progress 4 means levels 1 to 3 are won.
TEST(Menu, LevelButtonsShowTheMedalOfTheBestTimeOrAWonMark) {
    // Easy levels 1 to 3 won; 1 and 2 timed (pars 20 and 21 s in the build's list), 3 won before
    // times were kept; 4 open but not won.
    Store s = progress(4, 100);
    s["bestTime.easy_01"] = 19000;
    s["bestTime.easy_02"] = 30000;
    FrontWorld w({.settings = s});
    w.start(1);
    w.click("UI/Home/Play");
    w.click("UI/PopSLM/Box/Easy");
    // Returns the picture's name, or a text telling a hidden medal from a missing object, so that
    // a wrong path cannot pass for "hidden".
    auto medal = [&](int n) -> std::string {
        std::string path = easyPage(n) + "Level" + std::to_string(n) + "/Medal";
        ef::GameObject* o = w.world->find(path);
        if (!o) return "<missing " + path + ">";
        return o->shownSelf() ? o->get<ef::Image>()->picture : "hidden";
    };
    EXPECT_EQ(medal(1), "medal_gold");
    EXPECT_EQ(medal(2), "medal_silver");
    EXPECT_EQ(medal(3), "medal_won");
    EXPECT_EQ(medal(4), "hidden");
}

}  // namespace

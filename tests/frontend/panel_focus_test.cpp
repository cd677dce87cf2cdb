// The keyboard focus on the shipped panels, as a player without a mouse meets it: where each panel
// opens its focus, where the arrows take it, and a key held since before a panel opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_world.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/scene/settings.h"
#include "platform/ui/input.h"
#include "play/level_stage.h"

namespace {

using leveltest::LevelStage;

std::string focusOf(ef::World& world) {
    ef::GameObject* f = world.ui().focusTarget();
    return f ? f->name() : "";
}

// Taps a key: down for a frame, then up.
void tap(ef::World& world, ef::Key k) {
    world.input().queueKey(k, true);
    world.runFrame(leveltest::kFrame);
    world.input().queueKey(k, false);
    world.runFrame(leveltest::kFrame);
}

struct Walk {
    const char* panel;
    const char* first;                       // where the focus opens
    std::vector<std::pair<ef::Key, const char*>> steps;  // a key, and where the focus is after it
};

TEST(PanelFocus, ArrowsOnTheLevelPanels) {
    using K = ef::Key;
    const Walk walks[] = {
        {"PopPause", "Resume",
         {{K::Down, "Replay"}, {K::Right, "Home"}, {K::Left, "Replay"}, {K::Up, "Resume"}, {K::Down, "Replay"},
          {K::Down, "Players"}, {K::Right, "Options"}}},
        {"PopVic", "Next", {{K::Down, "Replay"}, {K::Right, "Home"}, {K::Up, "Next"}}},
        {"PopGO", "Replay", {{K::Right, "Home"}, {K::Left, "Replay"}, {K::Tab, "Home"}, {K::Tab, "Replay"}}},
        {"PopHS", "Yes", {{K::Right, "No"}, {K::Down, "No"}, {K::Left, "Yes"}}},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.panel);
        LevelStage s(2, {1, 2});
        const std::string panel = w.panel;
        if (panel == "PopPause") {
            s.click("Pause");
        } else if (panel == "PopVic") {
            s.world->settings().setInt("saveEasyModeScence", 1);
            s.controller().win = true;
            s.run(40);
        } else {
            s.ads.setRewardedAvailable(panel == "PopHS");
            s.controller().die();
            s.run();
        }
        ASSERT_TRUE(s.up(w.panel));
        s.run();
        EXPECT_EQ(focusOf(*s.world), w.first);
        for (auto& [key, after] : w.steps) {
            tap(*s.world, key);
            EXPECT_EQ(focusOf(*s.world), after);
        }
    }
}

// A character dying with Right held: the revival offer opens under the held key, which must not
// slide the focus to "No thanks"; once let go, Right moves it as usual.
TEST(PanelFocus, AKeyHeldWhenAPanelOpensMovesNothingUntilReleased) {
    LevelStage s(2, {1, 2});
    s.world->input().queueKey(ef::Key::Right, true);
    s.run(10);
    s.ads.setRewardedAvailable(true);
    s.controller().die();
    s.run();
    ASSERT_TRUE(s.up("PopHS"));
    s.run(120);  // long past the held key's repeat delay
    EXPECT_EQ(focusOf(*s.world), "Yes");
    s.world->input().queueKey(ef::Key::Right, false);
    s.run();
    EXPECT_EQ(focusOf(*s.world), "Yes");
    tap(*s.world, ef::Key::Right);
    EXPECT_EQ(focusOf(*s.world), "No");
}

// "How to play" opens on Play, every time it opens; the quit confirmation opens on staying.
TEST(PanelFocus, MenuPanelsOpenOnTheSafeChoice) {
    eftest::FrontWorld w({.settings = {{"rateOpenMap", 1}}});
    w.start(1);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        w.click("UI/Home/Play");
        ASSERT_TRUE(w.shown("UI/Tips"));
        EXPECT_EQ(focusOf(*w.world), "Play");
        tap(*w.world, ef::Key::Left);
        EXPECT_EQ(focusOf(*w.world), "RateUs");
        w.click("UI/Tips/Box/Close");  // closed with the focus on "Rate us"
        ASSERT_FALSE(w.shown("UI/Tips"));
    }
    tap(*w.world, ef::Key::Escape);
    ASSERT_TRUE(w.shown("UI/PopExitGame"));
    EXPECT_EQ(focusOf(*w.world), "No");
    tap(*w.world, ef::Key::Left);
    EXPECT_EQ(focusOf(*w.world), "Yes");
    EXPECT_FALSE(w.world->services().quitRequested());
}

}  // namespace

// The level controller's own rules on a shipped level: when pausing is refused, what replay, home and
// next load, declining and accepting the revival, a win on a fresh store, and a refused load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/character_stage.h"
#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "platform/core/start_hooks.h"
#include "platform/media/audio.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/input.h"
#include "play/level_stage.h"

namespace {

using leveltest::LevelStage;

// Puts an end panel up the way play does: victory by a win, the others by a death.
void raise(LevelStage& s, const std::string& panel) {
    // The stage starts without this key, as ALevelStartedOnAFreshStoreStoresItsWin asserts, so
    // progress is written by hand before the win. The 40 frames, about two thirds of a second,
    // give the victory panel time to come up.
    if (panel == "PopVic") {
        s.world->settings().setInt("saveEasyModeScence", 1);
        s.controller().win = true;
        s.run(40);
    } else {
        // Whether a rewarded video is available decides which panel a death raises: PopHS with
        // one, PopGO without. It has to be set before die() is called.
        s.ads.setRewardedAvailable(panel == "PopHS");
        s.controller().die();
        s.run();
    }
    // A failed ASSERT in a helper returns only from the helper. The failure is recorded, but the
    // calling test goes on with its own checks.
    ASSERT_TRUE(s.up(panel));
}

TEST(LevelController, PauseIsRefusedUnderTheEndPanels) {
    struct Way {
        const char* what;
        void (*pause)(LevelStage&);
    };
    const Way ways[] = {
        {"back key",
         [](LevelStage& s) {
             s.world->input().queueKey(ef::Key::Escape, true);
             s.run(2);
         }},
        {"pause button", [](LevelStage& s) { s.click("Pause"); }},
        {"focus lost",
         [](LevelStage& s) {
             s.world->input().queueFocus(false);
             s.run();
         }},
    };
    // The empty name is the control row: with no end panel up, each way must really pause. Without
    // it, a key or click that did nothing at all would pass as a refusal.
    for (const char* panel : {"", "PopVic", "PopGO", "PopHS"}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(panel) + " / " + way.what);
            LevelStage s(5, {1, 5});
            if (*panel) raise(s, panel);
            // Read after the panel is up, because raising it may already have changed the clock. A
            // refusal then means no change from this value, whatever it is.
            float before = s.clock();
            way.pause(s);
            if (*panel) {
                EXPECT_FALSE(s.up("PopPause"));
                EXPECT_EQ(s.clock(), before);
                EXPECT_TRUE(s.up(panel));
            } else {
                EXPECT_TRUE(s.up("PopPause"));
                EXPECT_EQ(s.clock(), 0);
            }
        }
    }
}

TEST(LevelController, SwapKeysRespectThePausePanel) {
    struct Case {
        const char* what;
        bool paused;
        bool pad;
        bool swaps;
    };
    const Case cases[] = {
        {"Tab in play", false, false, true},
        {"gamepad X in play", false, true, true},
        {"Tab under the pause panel", true, false, false},
        {"gamepad X under the pause panel", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStage s(5, {1, 5});
        s.run(5);
        if (c.paused) s.click("Pause");
        bool before = InputManager::fire;
        auto send = [&](bool down) {
            if (c.pad)
                s.world->input().queueGamepadButton(ef::GamepadButton::X, down);
            else
                s.world->input().queueKey(ef::Key::Tab, down);
        };
        // Press and release each get their own frames, since a swap must happen once for the pair.
        // If the release swapped as well, the flag would be back at its old value and the check
        // below would see no swap.
        send(true);
        s.run(4);
        send(false);
        s.run(4);
        EXPECT_EQ(InputManager::fire != before, c.swaps);
        EXPECT_EQ(s.up("PopPause"), c.paused);
    }
}

TEST(LevelController, BackKeyWorksThePanelsBackButton) {
    struct Case {
        const char* panel;
        int build;  // the scene after the key's release
        const char* thenUp;
    };
    const Case cases[] = {
        {"", 5, "PopPause"},  // the first press pauses; its release does not resume
        {"PopPause", 5, ""},  // a press on the pause panel resumes
        {"PopVic", 1, ""},    // victory and game over go home
        {"PopGO", 1, ""},
        {"PopHS", 5, "PopGO"},  // the revival offer is declined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.panel ? c.panel : "playing");
        LevelStage s(5, {1, 5});
        // The pause panel is opened with its button because raise() treats any name other than
        // PopVic as a death.
        if (std::string(c.panel) == "PopPause")
            s.click("Pause");
        else if (*c.panel)
            raise(s, c.panel);
        // Only the state after the release is checked, so a release that acted a second time shows
        // up. In the first row it would close the pause panel that the press had just opened.
        s.world->input().queueKey(ef::Key::Escape, true);
        s.run(3);
        s.world->input().queueKey(ef::Key::Escape, false);
        s.run(2);
        EXPECT_EQ(s.world->scenes().currentBuild(), c.build);
        if (c.build == 5) {
            for (const char* p : {"PopPause", "PopVic", "PopGO", "PopHS"})
                EXPECT_EQ(s.up(p), std::string(p) == c.thenUp) << p;
            // A panel that is still up keeps the clock at 0. Only the row that resumes from
            // PopPause expects none, and so a clock of 1.
            EXPECT_EQ(s.clock(), *c.thenUp ? 0 : 1);
        }
    }
}

TEST(LevelController, LeavingLoadsTheRightBuild) {
    struct Case {
        const char* what;
        int start;
        std::vector<int> builds;
        const char* button;
        int rateOpenMap;
        int loads;
        bool inGame;
        const char* then = nullptr;  // a second button, on the panel the first one opened
    };
    // The gaps in this list matter. Next from 6 finds no 7 and goes home to 1, while 11 is
    // followed by 12. Since 13 is absent here, the build 12 row brings its own list.
    const std::vector<int> all = {1, 5, 6, 11, 12, 21, 22, 42};
    const Case cases[] = {
        {"replay", 22, all, "PopVic/Box/Replay", 0, 22, false},
        {"home from the pause panel", 5, all, "PopPause/Box/Home", 0, 1, false},
        {"home from game over", 5, all, "PopGO/Box/Home", 0, 1, false},
        {"next", 5, all, "PopVic/Box/Next", 0, 6, false},
        {"next on the rating gate", 11, all, "PopVic/Box/Next", 1, 1, true},
        {"next on build 11 without the gate", 11, all, "PopVic/Box/Next", 0, 12, false},
        {"next on build 12 under the gate", 12, {1, 12, 13}, "PopVic/Box/Next", 1, 13, false},
        {"next from the last easy level, then the track's medals", 21, all, "PopVic/Box/Next", 0, 1, false,
         "PopTrack/Box/Menu"},
        {"next from the last level of the build, then the track's medals", 42, all, "PopVic/Box/Next", 0, 1,
         false, "PopTrack/Box/Menu"},
        {"next over a gap in the list goes home", 6, all, "PopVic/Box/Next", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStage s(c.start, c.builds);
        s.world->settings().setInt("rateOpenMap", c.rateOpenMap);
        // The panel's name is the part of the path before the first slash: for "PopVic/Box/Next"
        // find gives 6, and the first six characters are "PopVic".
        std::string panel = std::string(c.button).substr(0, std::string(c.button).find('/'));
        s.panel(panel).setShown(true);
        // The panel is shown by hand and the clock stopped here, so the clock of 1 expected at the
        // end proves that leaving started it again.
        s.world->time().setClockRate(0);
        s.click(c.button);
        // In the two track rows the first click must not load anything: it only trades PopVic for
        // PopTrack, and the second click leaves the level.
        if (c.then) {
            EXPECT_EQ(s.world->scenes().currentBuild(), c.start) << "the track panel comes first";
            EXPECT_FALSE(s.up("PopVic"));
            EXPECT_TRUE(s.up("PopTrack"));
            s.click(c.then);
        }
        EXPECT_EQ(s.world->scenes().currentBuild(), c.loads);
        EXPECT_EQ(InputManager::inGame, c.inGame);
        EXPECT_EQ(s.clock(), 1);
        EXPECT_TRUE(s.world->log().contains("show inter"));
        // One check per departure, also in the track rows, where leaving takes two clicks.
        EXPECT_EQ(s.ads.callCount("isInterstitialReady"), 1);
    }
}

TEST(LevelController, ARefusedLoadLeavesTheLevelAsItWas) {
    struct Case {
        const char* what;
        std::vector<int> builds;
        const char* button;
    };
    // Neither list holds build 1, the menu. Home from {5, 6} has nowhere to go, and next from {5}
    // finds neither 6 nor the menu to fall back on.
    const Case cases[] = {
        {"home without a menu in the build", {5, 6}, "PopPause/Box/Home"},
        {"next past the last level without a menu", {5}, "PopVic/Box/Next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStage s(5, c.builds, false);
        std::string panel = std::string(c.button).substr(0, std::string(c.button).find('/'));
        s.panel(panel).setShown(true);
        s.world->time().setClockRate(0);
        // Drops the calls made while the stage was set up, so the count of 0 below speaks for the
        // click alone.
        s.ads.clearCalls();
        s.click(c.button);
        EXPECT_EQ(s.world->scenes().currentBuild(), 5);
        EXPECT_TRUE(s.up(panel));
        EXPECT_EQ(s.clock(), 0);
        EXPECT_FALSE(s.world->log().contains("show inter"));
        EXPECT_EQ(s.ads.callCount("isInterstitialReady"), 0);
        // A refused load is an ordinary outcome: the world must not record it as a fatal error.
        EXPECT_EQ(s.world->fatalError(), "");
    }
}

TEST(LevelController, DecliningTheRevival) {
    for (bool isLoadGo : {false, true}) {
        SCOPED_TRACE(isLoadGo ? "isLoadGo" : "plain");
        LevelStage s(5, {1, 5});
        // Set before the death, so the flag is already in place when the offer is declined.
        chartest::setField(s.controller(), "isLoadGo", isLoadGo);
        raise(s, "PopHS");
        s.click("PopHS/Box/No");
        EXPECT_FALSE(s.up("PopHS"));
        // With isLoadGo no panel follows and the clock stays stopped; the flag is spent.
        EXPECT_EQ(s.up("PopGO"), !isLoadGo);
        EXPECT_EQ(s.clock(), 0);
        EXPECT_EQ(chartest::fieldOf(s.controller(), "isLoadGo"), false);
    }
}

TEST(LevelController, TheRevivalRevivesOnlyTheDead) {
    struct Case {
        const char* what;
        bool fireDead, iceDead;
    };
    const Case cases[] = {
        {"fire dead", true, false},
        {"ice dead", false, true},
        {"both dead", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStage s(5, {1, 5});
        s.run(5);
        // These flags are static, shared by every stage, so each row sets both rather than relying
        // on what the row before left.
        FireController::Die = c.fireDead;
        IceController::Die = c.iceDead;
        // Movement off for both: only a revival turns it back on.
        FireController::canMove = IceController::canMove = false;
        raise(s, "PopHS");
        s.click("PopHS/Box/Yes");
        ASSERT_TRUE(s.ads.finishVideo(true));
        s.run(2);
        EXPECT_FALSE(s.up("PopHS"));
        EXPECT_FALSE(FireController::Die);
        EXPECT_FALSE(IceController::Die);
        // Movement comes back exactly for the one that was dead. In the "fire dead" row fire can
        // move again while ice stays off, which shows that the revival left the survivor alone.
        EXPECT_EQ(FireController::canMove, c.fireDead);
        EXPECT_EQ(IceController::canMove, c.iceDead);
        EXPECT_EQ(s.clock(), 1);
        EXPECT_TRUE(s.world->log().contains(" da xem het"));
        // The offer comes once per level: the next death is game over.
        s.ads.setRewardedAvailable(true);
        // A video is available again at this point, so game over can only come from the offer
        // being used up. Without a video, a death would lead to PopGO anyway.
        s.controller().die();
        EXPECT_TRUE(s.up("PopGO"));
        EXPECT_FALSE(s.up("PopHS"));
    }
}

TEST(LevelController, ALevelStartedOnAFreshStoreStoresItsWin) {
    LevelStage s(5, {1, 5});
    ASSERT_FALSE(s.world->settings().hasKey("saveEasyModeScence"));
    // What the runners do when the game starts.
    ef::runStartHooks(*s.world);
    // The key was absent just before, so this 1 was written by the start hooks.
    EXPECT_EQ(s.world->settings().getInt("saveEasyModeScence"), 1);
    EXPECT_EQ(s.world->settings().getInt("itemSkip"), 3);
    s.controller().win = true;
    s.run(40);
    EXPECT_TRUE(s.up("PopVic"));
    // The stored value goes from 1 to 5, the build number of the level just won.
    EXPECT_EQ(s.world->settings().getInt("saveEasyModeScence"), 5);
}

// The win is handled once: its sound is asked for once and its victory runs once, however many
// frames the door goes on reporting both characters in.
TEST(LevelController, TheWinIsHandledOnce) {
    LevelStage s(5, {1, 5});
    s.world->settings().setInt("saveEasyModeScence", 1);
    // A cast to a reference throws if the backend is of another type, so the test fails here
    // instead of going on with a null pointer.
    auto& backend = dynamic_cast<ef::NullAudioBackend&>(s.world->audio().backend());
    // Held by reference so that each later count also sees lines logged after this point.
    const auto& lines = s.world->log().lines();
    auto banners = [&] { return std::count(lines.begin(), lines.end(), "show banner"); };
    // Banner lines may already be in the log before the win, so the test compares counts from
    // before and after instead of expecting a total.
    const auto before = banners();
    s.controller().win = true;
    // Ten seconds at 60 frames a second, far beyond the 40 frames in which other tests see the
    // victory panel, with the win flag never cleared by the test.
    s.run(600);
    EXPECT_TRUE(s.up("PopVic"));
    EXPECT_EQ(std::count_if(backend.requests.begin(), backend.requests.end(),
                            [](const auto& r) { return r.clip == "win"; }),
              1);
    EXPECT_EQ(banners() - before, 1) << "the victory routine ran once";
    EXPECT_EQ(s.world->settings().getInt("saveEasyModeScence"), 5);
}

}  // namespace

// Two players on easy level 1: both characters steered in the same frames from their own key sets and
// pads, no swap, both marks and the badge's two pictures, a touch half each, the pause panel's mode
// switch and device lines, and control left where it is when a character goes through the door.
#include <gtest/gtest.h>

#include <string>

#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "platform/scene/settings.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "play/level_stage.h"
#include "play/players.h"

namespace {

using leveltest::LevelStage;

// The mode for the levels a test starts, put back afterwards (it outlives a world, as in play).
struct Mode {
    explicit Mode(bool two) { players::startIn(two); }
    ~Mode() { players::startIn(false); }
};

struct Stage : LevelStage {
    Stage() : LevelStage(2, {1, 2}) {}
    ef::GameObject& fire() const { return *world->findWithTag("Player"); }
    ef::GameObject& ice() const { return *world->findWithTag("PlayerIce"); }
    float fireX() const { return fire().position().x; }
    float iceX() const { return ice().position().x; }
    bool shown(const std::string& path) const {
        ef::GameObject* o = world->find("LevelRig/UI/" + path);
        return o && o->shown();
    }
    std::string text(const std::string& path) const {
        ef::GameObject* o = world->find("LevelRig/UI/" + path);
        ef::Text* t = o ? o->get<ef::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
};

// How far each character went in `frames` frames.
struct Moved {
    float fire, ice;
};
Moved walkApart(Stage& s, int frames) {
    float f0 = s.fireX(), i0 = s.iceX();
    s.run(frames);
    return {s.fireX() - f0, s.iceX() - i0};
}

TEST(TwoPlayers, BothCharactersMoveInTheSameFramesFromTheirOwnKeys) {
    Mode two(true);
    Stage s;
    ASSERT_TRUE(s.controller().twoPlayer());
    s.run(20);  // settle on the floor
    // Both run right, the ice character ahead: frame by frame, one moves exactly when the other does
    // (frames without a physics step move neither).
    s.world->input().queueKey(ef::Key::D, true);
    s.world->input().queueKey(ef::Key::Right, true);
    int together = 0;
    for (int f = 0; f < 30; ++f) {
        Moved m = walkApart(s, 1);
        EXPECT_EQ(m.fire > 0, m.ice > 0) << "frame " << f;
        together += m.fire > 0 && m.ice > 0;
    }
    EXPECT_GE(together, 20);
    // The arrows are the ice character's alone, A D W the fire character's alone.
    s.world->input().queueKey(ef::Key::D, false);
    s.run(2);
    Moved m = walkApart(s, 10);
    EXPECT_EQ(m.fire, 0);
    EXPECT_GT(m.ice, 0);
    s.world->input().queueKey(ef::Key::Right, false);
    s.world->input().queueKey(ef::Key::D, true);
    s.run(2);
    m = walkApart(s, 10);
    EXPECT_GT(m.fire, 0);
    EXPECT_EQ(m.ice, 0);
}

TEST(TwoPlayers, PadsAreAssignedByHowManyArePlugged) {
    struct Case {
        int pads;
        int pad;  // the pad pressed (0-based)
        bool firstMovesFire, movesIce;
    };
    // One pad steers the ice character; with two, the first is the fire character's.
    const Case cases[] = {{1, 0, false, true}, {2, 0, true, false}, {2, 1, false, true}, {3, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pads " + std::to_string(c.pads) + ", pad " + std::to_string(c.pad + 1));
        Mode two(true);
        Stage s;
        s.world->input().queuePadCount(c.pads);
        s.run(20);
        // Fire runs left (away from the ice character), ice right.
        ef::GamepadButton dir = c.firstMovesFire ? ef::GamepadButton::DpadLeft : ef::GamepadButton::DpadRight;
        s.world->input().queueGamepadButton(c.pad, dir, true);
        Moved m = walkApart(s, 20);
        EXPECT_EQ(m.fire < 0, c.firstMovesFire);
        EXPECT_EQ(m.ice > 0, c.movesIce);
        s.world->input().queueGamepadButton(c.pad, dir, false);
        const ef::Catalogue& texts = s.world->catalogue();
        std::string fireLine = players::deviceLine(texts, true, c.pads), iceLine = players::deviceLine(texts, false, c.pads);
        EXPECT_EQ(fireLine.find("gamepad " + std::to_string(c.pad + 1)) != std::string::npos, c.firstMovesFire);
        EXPECT_EQ(iceLine.find("gamepad " + std::to_string(c.pad + 1)) != std::string::npos, c.movesIce);
    }
}

TEST(TwoPlayers, TwoPadsSteerBothAndStartOnEitherPauses) {
    Mode two(true);
    Stage s;
    s.world->input().queuePadCount(2);
    s.run(20);
    s.world->input().queueGamepadButton(0, ef::GamepadButton::DpadRight, true);
    s.world->input().queueGamepadButton(1, ef::GamepadButton::DpadRight, true);
    Moved m = walkApart(s, 20);
    EXPECT_GT(m.fire, 0.5f);
    EXPECT_GT(m.ice, 0.5f);
    s.world->input().queueGamepadButton(0, ef::GamepadButton::DpadRight, false);
    s.world->input().queueGamepadButton(1, ef::GamepadButton::DpadRight, false);
    s.world->input().queueGamepadButton(1, ef::GamepadButton::Start, true);
    s.run(2);
    EXPECT_TRUE(s.up("PopPause"));
    EXPECT_EQ(s.clock(), 0);
    EXPECT_EQ(s.text("PopPause/Box/DevicesFire"), "Fire: A D W and gamepad 1");
    EXPECT_EQ(s.text("PopPause/Box/DevicesIce"), "Ice: arrow keys and gamepad 2");
}

TEST(TwoPlayers, NoSwapBothMarkedAndATouchHalfEach) {
    Mode two(true);
    Stage s;
    s.run(5);
    EXPECT_FALSE(s.shown("Swap"));
    for (const char* b : {"Left", "Right", "Jump"}) EXPECT_FALSE(s.shown(b)) << b;
    for (const char* b : {"FireLeft", "FireRight", "FireJump", "IceLeft", "IceRight", "IceJump"})
        EXPECT_TRUE(s.shown(std::string("TwoPlayer/") + b)) << b;
    EXPECT_TRUE(s.shown("BadgeFire"));
    EXPECT_TRUE(s.fire().get<FireController>()->arrow->shown());
    EXPECT_TRUE(s.ice().get<IceController>()->arrow->shown());

    // The swap key changes nothing.
    bool before = InputManager::fire;
    s.world->input().queueKey(ef::Key::Tab, true);
    s.run(5);
    s.world->input().queueKey(ef::Key::Tab, false);
    s.run(3);
    EXPECT_EQ(InputManager::fire, before);

    // The fire half's run button moves the fire character only.
    s.run(15);
    s.world->ui().queuePress("LevelRig/UI/TwoPlayer/FireLeft");
    Moved m = walkApart(s, 20);
    EXPECT_LT(m.fire, -0.2f);
    EXPECT_EQ(m.ice, 0);
}

TEST(TwoPlayers, OneCharacterThroughTheDoorKeepsControlWhereItIs) {
    // The ice character goes in while the fire character is still out: the one-player game hands
    // control over, two players keep it where it is.
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "two players" : "one player");
        Mode mode(two);
        Stage s;
        InputManager::fire = false;
        s.ice().get<IceController>()->pVic();
        EXPECT_EQ(InputManager::fire, !two);
        InputManager::fire = false;
    }
}

TEST(TwoPlayers, ThePausePanelSwitchesTheModeForTheNextStart) {
    Mode one(false);
    Stage s;
    s.click("Pause");
    s.run();
    EXPECT_EQ(s.text("PopPause/Box/Players/Label"), "1 player");
    s.click("PopPause/Box/Players");
    s.run();
    EXPECT_EQ(s.text("PopPause/Box/Players/Label"), "2 players");
    EXPECT_EQ(s.world->settings().getInt(players::kKey), 2);
    EXPECT_FALSE(s.controller().twoPlayer()) << "the level keeps the mode it started in";
    EXPECT_EQ(s.text("PopPause/Box/DevicesIce"), "The mode changes when the level starts again");
    s.click("PopPause/Box/Replay");
    s.run(2);
    EXPECT_TRUE(s.controller().twoPlayer());
}

}  // namespace

// The Keys page of the options panel, walked as a player does: rebinding jump, a key another action
// holds refused with its name, Escape and the time-out leaving things as they were, the reset, and a
// level played with the new key after a restart. And the game's default keys read exactly as the keys
// have always been folded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "front_world.h"
#include "frontend/keys_panel.h"
#include "platform/core/start_hooks.h"
#include "platform/scene/settings.h"
#include "platform/ui/actions.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "play/controls.h"
#include "play/players.h"

namespace {

namespace fs = std::filesystem;
using eftest::FrontWorld;

const std::string kKeys = "OptionsPanel/Keys/Box/";
const std::string kJump = kKeys + "OnePlayer/Row3/";

std::string text(FrontWorld& w, const std::string& path) {
    ef::GameObject* o = w.world->find(path);
    auto* t = o ? o->get<ef::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

void tap(FrontWorld& w, ef::Key k) {
    w.key(k, true);
    w.key(k, false);
}

struct SettingsFile {
    fs::path path = fs::temp_directory_path() / ("ef_keys_" + std::to_string(::getpid()) + ".json");
    SettingsFile() { fs::remove(path); }
    ~SettingsFile() { fs::remove(path); }
    // What a fresh start reads.
    int onDisk(const std::string& key) const {
        ef::Settings s;
        s.open(path.string(), nullptr);
        return s.getInt(key, -100);
    }
};

void openKeys(FrontWorld& w) {
    w.start(1);
    w.click("UI/Home/Options");
    w.click("OptionsPanel/Panel/Box/Keys/Change");
    ASSERT_TRUE(w.shown("OptionsPanel/Keys"));
}

TEST(KeysPanel, RebindsJumpRefusesATakenKeyAndResets) {
    SettingsFile file;
    FrontWorld w({.settingsPath = file.path.string()});
    ef::runStartHooks(*w.world);
    openKeys(w);
    // The focus starts on the first key, so Enter never resets by accident.
    tap(w, ef::Key::Down);
    ASSERT_NE(w.world->ui().focusTarget(), nullptr);
    EXPECT_EQ(w.world->ui().focusTarget()->path(), kKeys + "OnePlayer/Row2/Slot1");
    EXPECT_EQ(text(w, kJump + "Slot1/Label"), "\u2191");
    EXPECT_EQ(text(w, kJump + "Slot2/Label"), "W");

    w.click(kJump + "Slot1");
    EXPECT_TRUE(w.shown(kKeys + "Prompt"));
    EXPECT_EQ(text(w, kKeys + "Prompt/Box/Text"), "Press a key for \u201cJump\u201d");
    tap(w, ef::Key::J);
    EXPECT_FALSE(w.shown(kKeys + "Prompt"));
    EXPECT_EQ(text(w, kJump + "Slot1/Label"), "J");
    EXPECT_EQ(text(w, kKeys + "Note"), "Done! \u201cJump\u201d is now J.");
    EXPECT_EQ(file.onDisk("keys.jump.key1"), ef::keyCode(ef::Key::J)) << "stored at once";

    // Space is the swap's: refused, and the note says so.
    w.click(kJump + "Slot2");
    tap(w, ef::Key::Space);
    EXPECT_EQ(text(w, kKeys + "Note"),
              "Space is already used for \u201cSwap heroes\u201d. Pick another one.");
    EXPECT_EQ(text(w, kJump + "Slot2/Label"), "W");

    // Escape stops the capture, not the panel; so does a wait.
    w.click(kJump + "Slot2");
    tap(w, ef::Key::Escape);
    EXPECT_EQ(text(w, kKeys + "Note"), "Nothing changed.");
    EXPECT_TRUE(w.shown("OptionsPanel/Keys"));
    EXPECT_FALSE(w.shown("UI/PopExitGame")) << "the menu's back key left it alone";
    w.click(kJump + "Slot3");
    w.frames(keysPanel::kCaptureFrames + 1);
    EXPECT_FALSE(w.shown(kKeys + "Prompt"));
    EXPECT_EQ(text(w, kKeys + "Note"), "No key came, so nothing changed.");

    // A gamepad button, on the two-player page; the focus goes with the page, never to the reset.
    w.click(kKeys + "TwoTab");
    EXPECT_TRUE(w.shown(kKeys + "TwoPlayers"));
    EXPECT_FALSE(w.shown(kKeys + "OnePlayer"));
    ASSERT_NE(w.world->ui().focusTarget(), nullptr);
    EXPECT_EQ(w.world->ui().focusTarget()->path(), kKeys + "TwoPlayers/Row1/Slot1");
    w.click(kKeys + "TwoPlayers/Row3/Slot3");  // fire: jump, first button
    w.world->input().queueGamepadButton(0, ef::GamepadButton::B, true);
    w.frames(1);
    EXPECT_EQ(text(w, kKeys + "TwoPlayers/Row3/Slot3/Label"), "B");
    EXPECT_EQ(file.onDisk("keys.fireJump.pad1"), ef::padCode(ef::GamepadButton::B));

    w.click(kKeys + "Reset");
    EXPECT_EQ(text(w, kKeys + "TwoPlayers/Row3/Slot3/Label"), "A");
    EXPECT_EQ(text(w, kJump + "Slot1/Label"), "\u2191");
    EXPECT_EQ(file.onDisk("keys.jump.key1"), -100) << "the defaults store nothing";
    EXPECT_EQ(file.onDisk("keys.fireJump.pad1"), -100);

    // Escape with no capture closes the page, back on the options.
    tap(w, ef::Key::Escape);
    EXPECT_FALSE(w.shown("OptionsPanel/Keys"));
    EXPECT_TRUE(w.shown("OptionsPanel/Panel"));
}

TEST(KeysPanel, WorksWithTheKeyboardOrAGamepadAlone) {
    FrontWorld w;
    ef::runStartHooks(*w.world);
    openKeys(w);
    auto focus = [&] {
        ef::GameObject* f = w.world->ui().focusTarget();
        return f ? f->path() : std::string("<none>");
    };
    // Keyboard: down to jump, Enter, then the new key.
    tap(w, ef::Key::Down);
    tap(w, ef::Key::Down);
    EXPECT_EQ(focus(), kJump + "Slot1");
    tap(w, ef::Key::Enter);
    ASSERT_TRUE(w.shown(kKeys + "Prompt"));
    tap(w, ef::Key::J);
    EXPECT_EQ(text(w, kJump + "Slot1/Label"), "J");
    EXPECT_EQ(focus(), kJump + "Slot1") << "the focus stays where it was";
    // Gamepad: right to its first button slot, A, then the new button.
    auto pad = [&](ef::GamepadButton b) {
        w.world->input().queueGamepadButton(0, b, true);
        w.frames(1);
        w.world->input().queueGamepadButton(0, b, false);
        w.frames(1);
    };
    w.world->input().queuePadCount(1);
    pad(ef::GamepadButton::DpadRight);
    pad(ef::GamepadButton::DpadRight);
    EXPECT_EQ(focus(), kJump + "Slot3");
    pad(ef::GamepadButton::A);
    ASSERT_TRUE(w.shown(kKeys + "Prompt"));
    pad(ef::GamepadButton::LeftShoulder);
    EXPECT_EQ(text(w, kJump + "Slot3/Label"), "LB");
    EXPECT_FALSE(w.shown(kKeys + "Prompt"));
}

float iceY(FrontWorld& w) {
    return w.world->findWithTag("PlayerIce")->position().y;
}

// How far the ice character rises in the frames `k` is held.
float rise(FrontWorld& w, ef::Key k) {
    float y0 = iceY(w), top = y0;
    w.key(k, true);
    for (int i = 0; i < 20; ++i) {
        w.frames(1);
        top = std::max(top, iceY(w));
    }
    w.key(k, false);
    w.frames(90);  // back on the floor
    return top - y0;
}

TEST(KeysPanel, ANewJumpKeySurvivesARestartAndPlays) {
    SettingsFile file;
    {
        FrontWorld w({.settingsPath = file.path.string()});
        ef::runStartHooks(*w.world);
        openKeys(w);
        w.click(kJump + "Slot1");
        tap(w, ef::Key::J);
        ASSERT_EQ(text(w, kJump + "Slot1/Label"), "J");
    }
    FrontWorld w({.settingsPath = file.path.string()});
    ef::runStartHooks(*w.world);
    w.start(2);  // easy level 1, the ice character steered
    w.frames(60);
    EXPECT_GT(rise(w, ef::Key::J), 0.5f) << "J jumps";
    EXPECT_LT(rise(w, ef::Key::Up), 0.05f) << "the up arrow gave its place to J";
    EXPECT_GT(rise(w, ef::Key::W), 0.5f) << "the other jump key stays";
    // The pause panel tells the keys as they are now.
    tap(w, ef::Key::Escape);
    ASSERT_TRUE(w.shown("LevelRig/UI/PopPause"));
    EXPECT_EQ(text(w, "LevelRig/UI/PopPause/Box/DevicesFire"), "One player: ←/A →/D J/W, or a gamepad");
    EXPECT_EQ(text(w, "LevelRig/UI/PopPause/Box/DevicesIce"), "Tab, Space, X or Y swaps the characters");
}

TEST(KeysPanel, ReboundSwapAndPauseKeysWorkInALevel) {
    struct Case {
        const char* what;
        std::string key;
        ef::Key stored, pressed;
        bool swaps, pauses;
    };
    const std::vector<Case> cases = {
        {"K swaps", "keys.swap.key1", ef::Key::K, ef::Key::K, true, false},
        {"Tab gave its place to K", "keys.swap.key1", ef::Key::K, ef::Key::Tab, false, false},
        {"Space, the other swap key, stays", "keys.swap.key1", ef::Key::K, ef::Key::Space, true, false},
        {"P pauses", "keys.pause.key1", ef::Key::P, ef::Key::P, false, true},
        {"Escape still pauses", "keys.pause.key1", ef::Key::P, ef::Key::Escape, false, true},
        {"an unbound key does nothing", "keys.pause.key1", ef::Key::P, ef::Key::K, false, false},
    };
    for (const Case& c : cases) {
        FrontWorld w({.settings = {{c.key, ef::keyCode(c.stored)}}});
        ef::runStartHooks(*w.world);
        w.start(2);
        w.frames(30);
        bool fire = InputManager::fire;
        w.key(c.pressed, true);
        w.frames(4);  // a player's tap
        w.key(c.pressed, false);
        EXPECT_EQ(InputManager::fire != fire, c.swaps) << c.what;
        EXPECT_EQ(w.shown("LevelRig/UI/PopPause"), c.pauses) << c.what;
    }
}

TEST(KeysPanel, ADamagedBindingInTheFileIsNamedAndOnlyItFallsBack) {
    SettingsFile file;
    {
        ef::Settings s;
        s.open(file.path.string(), nullptr);
        s.setInt("keys.jump.key1", 4000);
        s.setInt("keys.swap.key1", ef::keyCode(ef::Key::K));
        s.flush();
    }
    FrontWorld w({.settingsPath = file.path.string()});
    ef::runStartHooks(*w.world);
    EXPECT_TRUE(w.logged("keys: " + file.path.string() +
                         ": keys.jump.key1: 4000 is the code of no key; 'jump' keeps its default keys"));
    const ef::Actions& a = w.world->actions();
    EXPECT_EQ(a.at(controls::Jump).bound, a.at(controls::Jump).defaults);
    EXPECT_EQ(a.at(controls::Swap).bound.keys[0], ef::Key::K);
}

// Every key and button alone reads as the arrows, WASD and the pads were always folded: the one-player
// actions as the folded keys, the two-player ones as each character's keys and its own pad.
TEST(KeysPanel, TheDefaultKeysReadAsTheFoldedKeysAlwaysDid) {
    FrontWorld w;
    controls::declare(*w.world);
    const ef::Actions& a = w.world->actions();
    auto check = [&](ef::Input& in, const std::string& what) {
        using ef::Key;
        using B = ef::GamepadButton;
        EXPECT_EQ(a.held(controls::Left, in), in.held(Key::Left)) << what;
        EXPECT_EQ(a.held(controls::Right, in), in.held(Key::Right)) << what;
        EXPECT_EQ(a.held(controls::Jump, in), in.held(Key::Up)) << what;
        EXPECT_EQ(in.keyboardHeld(Key::Escape) || a.held(controls::Pause, in), in.held(Key::Escape)) << what;
        EXPECT_EQ(a.held(controls::Swap, in),
                  in.held(Key::Tab) || in.held(Key::Space) || in.held(B::X) || in.held(B::Y))
            << what;
        for (int pads = 0; pads <= 2; ++pads) {
            int fire = players::padFor(true, pads), ice = players::padFor(false, pads);
            auto padHeld = [&](int pad, B b) { return pad >= 0 && in.held(pad, b); };
            EXPECT_EQ(a.heldOn(controls::FireLeft, in, fire),
                      in.keyboardHeld(Key::A) || padHeld(fire, B::DpadLeft))
                << what;
            EXPECT_EQ(a.heldOn(controls::FireRight, in, fire),
                      in.keyboardHeld(Key::D) || padHeld(fire, B::DpadRight))
                << what;
            EXPECT_EQ(a.heldOn(controls::FireJump, in, fire),
                      in.keyboardHeld(Key::W) || padHeld(fire, B::A) || padHeld(fire, B::DpadUp))
                << what;
            EXPECT_EQ(a.heldOn(controls::IceLeft, in, ice),
                      in.keyboardHeld(Key::Left) || padHeld(ice, B::DpadLeft))
                << what;
            EXPECT_EQ(a.heldOn(controls::IceRight, in, ice),
                      in.keyboardHeld(Key::Right) || padHeld(ice, B::DpadRight))
                << what;
            EXPECT_EQ(a.heldOn(controls::IceJump, in, ice),
                      in.keyboardHeld(Key::Up) || padHeld(ice, B::A) || padHeld(ice, B::DpadUp))
                << what;
        }
    };
    for (size_t i = 0; i < static_cast<size_t>(ef::Key::Count); ++i) {
        ef::Input in;
        in.queueKey(static_cast<ef::Key>(i), true);
        in.beginFrame();
        check(in, "key " + std::string(ef::keyName(static_cast<ef::Key>(i))));
    }
    for (int pad = 0; pad < 2; ++pad)
        for (size_t i = 0; i < static_cast<size_t>(ef::GamepadButton::Count); ++i) {
            ef::Input in;
            in.queuePadCount(2);
            in.queueGamepadButton(pad, static_cast<ef::GamepadButton>(i), true);
            in.beginFrame();
            check(in, "pad " + std::to_string(pad + 1) + " " +
                          std::string(ef::gamepadButtonName(static_cast<ef::GamepadButton>(i))));
        }
}

}  // namespace

// Input scripts: the timeline's lines, its faults by line number, and events landing in their frame.
#include <gtest/gtest.h>

#include "platform/run/input_script.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace {

using ef::ScriptEvent;

// For scripts that must be valid. "run.txt" is only the name used in messages; no file is opened.
// A fault fails the test but does not stop it, so the caller still gets whatever was read.
std::vector<ScriptEvent> parse(const std::string& text) {
    std::vector<ScriptEvent> out;
    std::string err = ef::parseInputScript(text, "run.txt", out);
    EXPECT_EQ(err, "");
    return out;
}

TEST(InputScript, ReadsEveryKindOfEvent) {
    // Each row gives just what its event uses. Position, world flag and path are compared for
    // every kind, so their defaults here are also what an event without them must hold.
    struct Case {
        const char* line;
        ScriptEvent::Kind kind;
        ef::Key key = ef::Key::Left;
        ef::Vec2 position{};
        bool world = false;
        const char* path = "";
        ef::GamepadButton pad = ef::GamepadButton::A;
        int padIndex = 0;
    };
    // Pads are numbered from 1 in a script and from 0 in padIndex: "pad 2" gives 1, and no number
    // means the first pad, 0. A path runs to the end of the line, so the space in "Pause Panel"
    // stays while the spaces around the path are dropped.
    const std::vector<Case> cases = {
        {"4 key down left", ScriptEvent::KeyDown, ef::Key::Left},
        {"4 key up z", ScriptEvent::KeyUp, ef::Key::Z},
        {"4 key down escape", ScriptEvent::KeyDown, ef::Key::Escape},
        {"4 pointer down 640 360", ScriptEvent::PointerDown, {}, {640, 360}},
        {"4 pointer move -1.5 2e2", ScriptEvent::PointerMove, {}, {-1.5f, 200}},
        {"4 pointer down 1 -2 world", ScriptEvent::PointerDown, {}, {1, -2}, true},
        {"4 pointer up", ScriptEvent::PointerUp},
        {"4 ui press Canvas/Left", ScriptEvent::UiPress, {}, {}, false, "Canvas/Left"},
        {"4 ui release Canvas/Left", ScriptEvent::UiRelease, {}, {}, false, "Canvas/Left"},
        {"4   ui  click   Canvas/Pause Panel/Home  ",
         ScriptEvent::UiClick,
         {},
         {},
         false,
         "Canvas/Pause Panel/Home"},
        {.line = "4 pad down start", .kind = ScriptEvent::PadDown, .pad = ef::GamepadButton::Start},
        {.line = "4 pad up dpleft", .kind = ScriptEvent::PadUp, .pad = ef::GamepadButton::DpadLeft},
        {.line = "4 pad 2 down a", .kind = ScriptEvent::PadDown, .pad = ef::GamepadButton::A, .padIndex = 1},
        {.line = "4 pad 1 up start", .kind = ScriptEvent::PadUp, .pad = ef::GamepadButton::Start},
        {"4 focus lost", ScriptEvent::FocusLost},
        {"4 focus gained  # back again", ScriptEvent::FocusGained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto events = parse(c.line);
        ASSERT_EQ(events.size(), 1u);
        const ScriptEvent& e = events[0];
        EXPECT_EQ(e.frame, 4u);
        EXPECT_EQ(e.kind, c.kind);
        // Key and pad are compared only for their own kinds; in the other rows they are just
        // fillers.
        if (c.kind == ScriptEvent::KeyDown || c.kind == ScriptEvent::KeyUp) {
            EXPECT_EQ(e.key, c.key);
        }
        if (c.kind == ScriptEvent::PadDown || c.kind == ScriptEvent::PadUp) {
            EXPECT_EQ(e.pad, c.pad);
            EXPECT_EQ(e.padIndex, c.padIndex);
        }
        EXPECT_EQ(e.position, c.position);
        EXPECT_EQ(e.worldUnits, c.world);
        EXPECT_EQ(e.path, c.path);
        EXPECT_EQ(e.line, 1);
    }
}

TEST(InputScript, OrdersByFrameKeepingFileOrderWithinAFrame) {
    auto events =
        parse("# a replay\n\n9 key down a\n2 key down b\n9 key up a\n   \n2 key up b # same frame\n");
    ASSERT_EQ(events.size(), 4u);
    std::vector<std::pair<uint64_t, int>> order;
    for (auto& e : events) order.emplace_back(e.frame, e.line);
    EXPECT_EQ(order, (std::vector<std::pair<uint64_t, int>>{{2, 4}, {2, 7}, {9, 3}, {9, 5}}));
}

TEST(InputScript, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"1 key down left\nkey down left", "run.txt:2: expected a frame number"},
        {"0 key down left", "run.txt:1: expected a frame number from 1"},
        {"-3 key down left", "run.txt:1: expected a frame number"},
        {"# fine\n\n3", "run.txt:3: missing event"},
        {"3 jump", "run.txt:1: unknown event 'jump'"},
        {"3 key press left", "run.txt:1: expected 'key down <name>'"},
        {"3 key down shift", "run.txt:1: unknown key 'shift'"},
        {"3 key down", "run.txt:1: expected 'key down|up <name>'"},
        {"3 key down a b", "run.txt:1: expected 'key down|up <name>'"},
        {"3 pointer down 10", "run.txt:1: expected 'pointer down <x> <y> [world]'"},
        {"3 pointer down 10 abc", "run.txt:1: bad coordinates"},
        {"3 pointer down 1e39 0", "run.txt:1: bad coordinates"},
        {"3 pointer move 0 -2e6 world", "run.txt:1: bad coordinates"},
        {"3 pointer move 1 2 screen", "run.txt:1: expected 'pointer move"},
        {"3 pointer up 1 2", "run.txt:1: expected 'pointer up'"},
        {"3 pointer drag 1 2", "run.txt:1: expected 'pointer down|move"},
        {"3 ui click", "run.txt:1: missing the UI object's path"},
        {"3 ui tap Canvas/Left", "run.txt:1: expected 'ui press|release|click <path>'"},
        {"3 pad down z", "run.txt:1: unknown gamepad button 'z'"},
        {"3 pad hold a", "run.txt:1: expected 'pad down <button>'"},
        {"3 pad 0 down a", "run.txt:1: pad number '0' out of range (1 to 4)"},
        {"3 pad 5 down a", "run.txt:1: pad number '5' out of range"},
        {"3 pad 2 down", "run.txt:1: expected 'pad [N] down|up <button>'"},
        {"3 focus away", "run.txt:1: expected 'focus lost' or 'focus gained'"},
        {"3 focus lost now", "run.txt:1: expected 'focus lost|gained'"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> out;
        std::string err = ef::parseInputScript(c.text, "run.txt", out);
        EXPECT_EQ(err.rfind(c.expected, 0), 0u) << c.text << " -> " << err;
    }
    // A file that can't be opened comes back as an error text too, like a bad line.
    std::vector<ScriptEvent> out;
    EXPECT_NE(ef::loadInputScript("no/such/script.txt", out).find("no/such/script.txt: cannot open"),
              std::string::npos);
}

// Records, each frame, what the input showed.
class InputWatch : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<InputWatch>&) {}
    // Frame numbers, one entry for each frame in which the state was seen. The down and up lists
    // mark the changes, the held lists the frames between them.
    std::vector<uint64_t> spaceDown, spaceHeld, spaceUp, pointerDown, pointerHeld, pointerUp;
    // Filled only together with pointerDown, so the same index in both means the same press.
    std::vector<ef::Vec2> pointerAt;
    void onFrame() override {
        // While a frame runs, this is already that frame's own number, counted from 1 like the
        // script's, so the lists can be compared with script frames directly.
        uint64_t f = world().frameCount();
        const ef::Input& in = world().input();
        if (in.wentDown(ef::Key::Space)) spaceDown.push_back(f);
        if (in.held(ef::Key::Space)) spaceHeld.push_back(f);
        if (in.wentUp(ef::Key::Space)) spaceUp.push_back(f);
        if (in.primary().wentDown) {
            pointerDown.push_back(f);
            pointerAt.push_back(in.primary().screen);
        }
        if (in.primary().held) pointerHeld.push_back(f);
        if (in.primary().wentUp) pointerUp.push_back(f);
    }
};
EF_COMPONENT(InputWatch);

TEST(InputScript, EventsTakeEffectInTheirFrame) {
    ef::World w;
    auto& watch = w.createObject("watch").add<InputWatch>();
    // The lines are out of order here (5 before 4); parse sorts them before the player gets them.
    ef::InputScriptPlayer player(
        parse("3 key down space\n5 key up space\n4 pointer down 0 0 world\n"
              "6 pointer up\n7 pointer down 8.8888889 -5 world\n"));
    // feed must come before runFrame with the same number: the frame then sees its events. Fed
    // afterwards, they would show one frame late.
    for (uint64_t f = 1; f <= 8; ++f) {
        player.feed(w, f);
        w.runFrame(1.0 / 60);
    }
    EXPECT_EQ(watch.spaceDown, (std::vector<uint64_t>{3}));
    // Down in 3 and up in 5 is held in 3 and 4: the frame of the press counts, the frame of the
    // release does not.
    EXPECT_EQ(watch.spaceHeld, (std::vector<uint64_t>{3, 4}));
    EXPECT_EQ(watch.spaceUp, (std::vector<uint64_t>{5}));
    EXPECT_EQ(watch.pointerDown, (std::vector<uint64_t>{4, 7}));
    ASSERT_EQ(watch.pointerAt.size(), 2u);
    // No camera: the origin is the screen's centre, (8.89, -5) its bottom right corner.
    EXPECT_EQ(watch.pointerAt[0], (ef::Vec2{640, 360}));
    // Half the screen's height, 360 pixels, covers 5 units, so a unit is 72 pixels: 640 +
    // 8.8888889 * 72 is about 1280. World y points up and screen y down, so -5 gives 360 + 5 * 72
    // = 720. The tolerance takes up the rounding of 8.8888889.
    EXPECT_NEAR(watch.pointerAt[1].x, 1280, 1e-3);
    EXPECT_NEAR(watch.pointerAt[1].y, 720, 1e-3);
    // The last event is for frame 7, so nothing may be left after 8.
    EXPECT_EQ(player.remaining(), 0u);
}

TEST(InputScript, UiEventsPutThePrimaryPointerOnTheObject) {
    // A scripted press is a finger on the button: components watching the pointer see it go down
    // at the button's centre, and up again on release; a click does both in one frame.
    ef::World w;
    auto& watch = w.createObject("watch").add<InputWatch>();
    ef::GameObject& canvas = w.createObject("Canvas");
    canvas.add<ef::Canvas>();
    ef::GameObject& button = w.createObject("Button", &canvas);
    auto& rect = button.add<ef::UiRect>();
    // Moves the button off the middle of the screen, so that its centre can be told from the
    // screen's.
    rect.anchoredPosition = {300, 100};
    rect.sizeDelta = {200, 80};
    button.add<ef::PressRelease>();
    ef::InputScriptPlayer player(parse("2 ui press Canvas/Button\n4 ui release Canvas/Button\n"
                                       "6 ui click Canvas/Button\n8 ui press Canvas/Nobody\n"));
    for (uint64_t f = 1; f <= 9; ++f) {
        player.feed(w, f);
        w.runFrame(1.0 / 60);
    }
    ef::Rect r = rect.screenRect();
    ef::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // Guards the checks below: with the button at the screen's centre they would also pass for a
    // press that ignored where it is.
    EXPECT_NE(centre, (ef::Vec2{640, 360}));
    // The press on the missing object in frame 8 still counts as a pointer press; only its
    // position has nothing to go by.
    EXPECT_EQ(watch.pointerDown, (std::vector<uint64_t>{2, 6, 8}));
    ASSERT_EQ(watch.pointerAt.size(), 3u);
    EXPECT_EQ(watch.pointerAt[0], centre);
    EXPECT_EQ(watch.pointerAt[1], centre);
    EXPECT_EQ(watch.pointerAt[2], centre);  // no such object: the pointer stays where it was
    // The click in frame 6 goes down and up before the frame looks, so it shows in both change
    // lists but never as held. The press of frame 8 has no release in the script and is still held
    // in 9.
    EXPECT_EQ(watch.pointerHeld, (std::vector<uint64_t>{2, 3, 8, 9}));
    EXPECT_EQ(watch.pointerUp, (std::vector<uint64_t>{4, 6}));
    EXPECT_TRUE(w.log().contains("ui press: no object at 'Canvas/Nobody'"));
}

}  // namespace

TEST(InputScript, ScriptedPadsActAsRealOnes) {
    // A scripted pad works what a plugged-in one does: d-pad the arrows, A jump (up), Start the back
    // key; each named pad keeps its own buttons, and the pads named count as plugged in.
    ef::World w;
    // A pad event without a number belongs to pad 1, so this script uses two pads. Pad 2 never
    // lets go of A or Start, and both have to stay held to the end.
    ef::InputScriptPlayer player(
        parse("2 pad down dpleft\n2 pad 2 down a\n3 pad up dpleft\n3 pad 2 down start\n4 key down a\n"));
    struct Frame {
        bool left, up, escape, pad1Left, pad2A, keyboardLeft;
    };
    // One row for each frame. Left comes from pad 1's d-pad in frame 2, is let go in 3, and
    // returns in 4 from the keyboard alone, which is why pad1Left stays false there.
    const Frame frames[] = {
        {false, false, false, false, false, false},  // 1
        {true, true, false, true, true, false},      // 2
        {false, true, true, false, true, false},     // 3
        {true, true, true, false, true, false},      // 4: the letter a is the left arrow too
    };
    for (uint64_t f = 1; f <= 4; ++f) {
        player.feed(w, f);
        w.runFrame(1.0 / 60);
        const ef::Input& in = w.input();
        const Frame& x = frames[f - 1];
        SCOPED_TRACE(f);
        // Already 2 in frame 1, before a pad event is due: the count follows the pads the whole
        // script names, not the events played so far.
        EXPECT_EQ(in.padCount(), 2);
        EXPECT_EQ(in.held(ef::Key::Left), x.left);
        EXPECT_EQ(in.held(ef::Key::Up), x.up);
        EXPECT_EQ(in.held(ef::Key::Escape), x.escape);
        // The index counts from 0, so this is the script's pad 1 and the next line its pad 2.
        EXPECT_EQ(in.held(0, ef::GamepadButton::DpadLeft), x.pad1Left);
        EXPECT_EQ(in.held(1, ef::GamepadButton::A), x.pad2A);
        // Pad 2 holds A from frame 2 on; it must not show on pad 1.
        EXPECT_FALSE(in.held(0, ef::GamepadButton::A));
        // Stays false even in frame 4: the keyboard's own state knows the letter a, and only
        // held() turns it into the left arrow.
        EXPECT_EQ(in.keyboardHeld(ef::Key::Left), x.keyboardLeft);
    }
    EXPECT_TRUE(w.input().keyboardHeld(ef::Key::A));
    // The input still shows frame 4 here. Left was up in frame 3, so the letter a counts as a new
    // press of it.
    EXPECT_TRUE(w.input().wentDown(ef::Key::Left));
}

// Named actions and their bindings: reading the keys themselves, conflicts refused within a group and
// allowed across groups, the store's round trip and reset, damaged entries that cost only their own
// action, and the capture of the next key or button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/settings.h"
#include "platform/ui/actions.h"
#include "platform/ui/input.h"

namespace {

using ef::Actions;
using ef::BindingCapture;
using ef::GamepadButton;
using ef::Key;

// One bit for each play, so that an action in both, as "menu" is, can be given the two or-ed
// together. Two actions can conflict only where their masks share a bit.
constexpr unsigned kSolo = 1, kDuo = 2;

// Two plays: a solo one (walk, jump, swap) and a duo one whose "hop" shares W with solo "jump".
struct Table {
    Actions a;
    // The numbers add() gave back. The tests pass them to at(), bindKey() and held(), and compare
    // them with the holder that a refusal returns.
    int walk, jump, swap, hop, menu;
    Table() {
        walk = a.add("walk", kSolo, kSolo, {Key::Right, Key::D}, {GamepadButton::DpadRight});
        jump = a.add("jump", kSolo, kSolo, {Key::Up, Key::W}, {GamepadButton::A, GamepadButton::DpadUp});
        swap = a.add("swap", kSolo, kSolo, {Key::Tab, Key::Space}, {GamepadButton::X});
        hop = a.add("hop", kDuo, kDuo, {Key::W}, {GamepadButton::A});
        // With both bits set, a button for "menu" has to be free among the solo actions and the
        // duo ones alike.
        menu = a.add("menu", kSolo | kDuo, kSolo | kDuo, {}, {GamepadButton::Start});
        // From here on a bind to Escape is answered with kReserved, and a stored Escape is refused
        // on load.
        a.reserve(Key::Escape);
    }
};

// A queued event counts only from the next beginFrame(), so the two go together. The key is never
// let go here: it stays down in later frames until a test queues its release.
void press(ef::Input& in, Key k) {
    in.queueKey(k, true);
    in.beginFrame();
}

TEST(Actions, ReadTheKeysThemselvesAndAnyPad) {
    Table t;
    ef::Input in;
    in.queuePadCount(2);
    press(in, Key::A);  // the left arrow's stand-in for the engine, but no key of "walk"
    EXPECT_TRUE(in.held(Key::Left));
    EXPECT_FALSE(t.a.held(t.walk, in));
    press(in, Key::D);
    EXPECT_TRUE(t.a.held(t.walk, in));
    EXPECT_TRUE(t.a.wentDown(t.walk, in));
    // A frame without new events: D is still down, but wentDown() holds for the frame of the press
    // alone.
    in.beginFrame();
    EXPECT_FALSE(t.a.wentDown(t.walk, in));
    // The release of D and the press on pad 1 arrive in the same frame, so "walk" ends as "jump"
    // begins. Pad 0 stays untouched, which lets the checks below tell the two pads apart.
    in.queueKey(Key::D, false);
    in.queueGamepadButton(1, GamepadButton::A, true);
    in.beginFrame();
    EXPECT_FALSE(t.a.held(t.walk, in));
    EXPECT_TRUE(t.a.held(t.jump, in)) << "any pad";
    EXPECT_TRUE(t.a.heldOn(t.jump, in, 1));
    EXPECT_FALSE(t.a.heldOn(t.jump, in, 0)) << "only the pad asked for";
    // A pad number of -1 means no pad to heldOn(), not any pad; held() is the call that looks at
    // them all.
    EXPECT_FALSE(t.a.heldOn(t.jump, in, -1));
}

TEST(Actions, AKeyAnotherActionOfTheSamePlayHoldsIsRefusedAndNamed) {
    Table t;
    struct Case {
        const char* what;
        int action, slot;
        Key key;
        int holder;  // -1: bound
    };
    // The cases run in this order on one table, so each sees what the earlier ones bound. Jump's
    // slot 0 goes from Up to J while W stays in its slot 1, and hop's W moves from slot 0 to slot
    // 1.
    const std::vector<Case> cases = {
        {"swap's Space for jump", t.jump, 0, Key::Space, t.swap},
        {"W is the solo jump's (hop's W is another play's)", t.swap, 1, Key::W, t.jump},
        {"a free key", t.jump, 0, Key::J, -1},
        {"W for hop, whose play has no other W", t.hop, 1, Key::W, -1},
        {"the reserved back key", t.walk, 0, Key::Escape, Actions::kReserved},
        {"a key the action has in its other slot moves", t.walk, 0, Key::D, -1},
    };
    for (const Case& c : cases) {
        // A copy from before the call, to show that a refusal alters neither the bindings nor the
        // generation.
        Actions before = t.a;
        int holder = t.a.bindKey(c.action, c.slot, c.key);
        EXPECT_EQ(holder, c.holder) << c.what;
        // A reserved key is a refusal too, so kReserved takes this branch along with the numbers
        // of real holders.
        if (c.holder != -1) {
            EXPECT_EQ(t.a.at(c.action).bound, before.at(c.action).bound) << c.what << ": nothing changes";
            EXPECT_EQ(t.a.generation(), before.generation()) << c.what;
        } else {
            EXPECT_EQ(t.a.at(c.action).bound.keys[size_t(c.slot)], c.key) << c.what;
        }
    }
    // Moved rather than doubled: walk is D and nothing else.
    EXPECT_EQ(t.a.at(t.walk).bound.keys[0], Key::D);
    EXPECT_FALSE(t.a.at(t.walk).bound.keys[1].has_value());
    // Pads: hop's A is a duo button, jump's a solo one; X is swap's.
    EXPECT_EQ(t.a.bindPad(t.jump, 1, GamepadButton::X), t.swap);
    // Hop has A as well, and "menu" overlaps both; the answer is jump, which was added before hop.
    EXPECT_EQ(t.a.bindPad(t.menu, 1, GamepadButton::A), t.jump) << "menu is in both plays";
    EXPECT_EQ(t.a.bindPad(t.hop, 1, GamepadButton::B), -1);
}

TEST(Actions, TheStoreKeepsOnlyWhatDiffersAndGivesItBackAfterARestart) {
    Table t;
    ef::Settings store;
    t.a.save(store, "keys.");
    EXPECT_TRUE(store.values().empty()) << "defaults store nothing";
    // This frees Space by putting K in its slot. Without it the next line would be refused with
    // swap as the holder.
    ASSERT_EQ(t.a.bindKey(t.swap, 1, Key::K), -1);
    ASSERT_EQ(t.a.bindKey(t.jump, 0, Key::Space), -1);  // swap let Space go
    ASSERT_EQ(t.a.bindPad(t.hop, 0, GamepadButton::B), -1);
    t.a.save(store, "keys.");
    // An action that differs from its defaults is written with all its slots, so the unchanged W
    // is stored beside the new Space.
    EXPECT_EQ(store.getInt("keys.jump.key1"), 44);  // the HID usage of the space bar
    EXPECT_EQ(store.getInt("keys.jump.key2"), 26);  // W, unchanged
    EXPECT_EQ(store.getInt("keys.hop.pad1"), 1);
    EXPECT_EQ(store.getInt("keys.hop.pad2"), -1);  // an empty slot
    EXPECT_FALSE(store.hasKey("keys.walk.key1"));

    // A fresh table still has Space on swap when loading begins, while the store gives it to jump.
    // The load must weigh jump against swap's stored keys, not its default ones, or it would
    // refuse a valid set.
    Table restarted;
    std::vector<std::string> errors;
    restarted.a.load(store, "keys.", "settings.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (int i = 0; i < t.a.size(); ++i)
        EXPECT_EQ(restarted.a.at(i).bound, t.a.at(i).bound) << t.a.at(i).name;

    t.a.resetDefaults();
    // The store still has the entries of the earlier save, so saving defaults must remove them,
    // not merely skip them.
    t.a.save(store, "keys.");
    EXPECT_TRUE(store.values().empty()) << "a reset clears the keys";
    for (int i = 0; i < t.a.size(); ++i) EXPECT_EQ(t.a.at(i).bound, t.a.at(i).defaults);
}

TEST(Actions, ADamagedEntryCostsOnlyItsOwnActionAndNamesFileAndKey) {
    struct Case {
        std::string key;
        int value;
        std::string error;  // empty: accepted
    };
    // Code 44 is Space, which swap keeps by default as the store has no entry for it, so the clash
    // shows only once the actions are compared. The unknown names differ: "jumpp" is no action,
    // and "key3" is a slot no action has.
    const std::vector<Case> cases = {
        {"keys.jump.key1", 999, "settings.json: keys.jump.key1: 999 is the code of no key"},
        {"keys.jump.pad2", 5, "settings.json: keys.jump.pad2: 5 is the code of no gamepad button"},
        {"keys.jump.key2", 41, "settings.json: keys.jump.key2: the key 'escape' cannot be bound"},
        {"keys.jump.key1", 44, "settings.json: keys.jump: a key or button that 'swap' already has"},
        {"keys.jumpp.key1", 13, "settings.json: keys.jumpp.key1: no action has this key"},
        {"keys.jump.key3", 13, "settings.json: keys.jump.key3: no action has this key"},
        {"other.jump.key1", 999, ""},  // not under the prefix: none of ours
    };
    for (const Case& c : cases) {
        ef::Settings store;
        store.setInt("keys.walk.key1", 13);  // J: a good entry beside the damaged one
        store.setInt(c.key, c.value);
        Table t;
        std::vector<std::string> errors;
        t.a.load(store, "keys.", "settings.json", errors);
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << c.key;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.key;
            // rfind() from position 0 finds the text only at the very start, so this checks a
            // prefix; the ending is checked apart below.
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
            // An entry that belongs to no action is merely ignored, while a bad one for a known
            // action sends that whole action back to its defaults.
            bool unknown = c.error.find("no action") != std::string::npos;
            EXPECT_NE(errors[0].find(unknown ? "ignored" : "keeps its default keys"), std::string::npos)
                << errors[0];
            EXPECT_EQ(t.a.at(t.jump).bound, t.a.at(t.jump).defaults) << c.key;
        }
        EXPECT_EQ(t.a.at(t.walk).bound.keys[0], Key::J) << c.key << ": the rest is kept";
    }
}

TEST(Actions, TheCaptureTakesTheNextPressOrStops) {
    struct Case {
        const char* what;
        ef::Device device;
        // Key::Count, like GamepadButton::Count below, stands for a frame without a press.
        std::vector<Key> keys;  // pressed one a frame, from the frame the capture starts
        std::vector<GamepadButton> pads;
        BindingCapture::Result result;
        // The number of update() calls, the starting frame included: a press in the second frame
        // gives 2.
        int framesToResult;
    };
    using R = BindingCapture::Result;
    // Enter goes down in the starting frame and stays down, yet only J, new in the second, is
    // taken. Escape is reserved, but here it ends the capture as Cancelled, not Refused. With the
    // limit of 9 passed to start(), a timeout comes at the tenth update.
    const std::vector<Case> cases = {
        {"the starting frame's key is skipped", ef::Device::Keyboard, {Key::Enter, Key::J}, {}, R::Bound, 2},
        {"Escape cancels", ef::Device::Keyboard, {Key::Count, Key::Escape}, {}, R::Cancelled, 2},
        {"a held key refused", ef::Device::Keyboard, {Key::Count, Key::Tab}, {}, R::Refused, 2},
        {"a pad button", ef::Device::Gamepad, {}, {GamepadButton::Count, GamepadButton::B}, R::Bound, 2},
        {"keys are not buttons", ef::Device::Gamepad, {Key::Count, Key::J}, {}, R::TimedOut, 10},
        {"nothing pressed", ef::Device::Keyboard, {}, {}, R::TimedOut, 10},
    };
    for (const Case& c : cases) {
        Table t;
        ef::Input in;
        in.queuePadCount(1);
        BindingCapture capture;
        capture.start(t.jump, c.device, 0, 9);
        R result = R::Waiting;
        int frame = 0;
        // The bound of 20 lies beyond the longest expected wait of 10, so a capture that never
        // ended would fail the checks instead of hanging the test.
        while (result == R::Waiting && frame < 20) {
            size_t f = size_t(frame);
            if (f < c.keys.size() && c.keys[f] != Key::Count) in.queueKey(c.keys[f], true);
            if (f < c.pads.size() && c.pads[f] != GamepadButton::Count)
                in.queueGamepadButton(0, c.pads[f], true);
            in.beginFrame();
            result = capture.update(in, t.a);
            ++frame;
        }
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(frame, c.framesToResult) << c.what;
        EXPECT_FALSE(capture.waiting()) << c.what;
        // A refusal ends the capture as well; the holder and the key stay readable afterwards, so
        // that a caller can name them.
        if (c.result == R::Refused) {
            EXPECT_EQ(capture.holder(), t.swap) << c.what;
            EXPECT_EQ(capture.refusedKey(), Key::Tab) << c.what;
        }
        if (c.result == R::Bound && c.device == ef::Device::Keyboard) {
            EXPECT_EQ(t.a.at(t.jump).bound.keys[0], Key::J);
        } else if (c.result == R::Bound) {
            EXPECT_EQ(t.a.at(t.jump).bound.pads[0], GamepadButton::B);
        } else {
            // Cancelled, refused and timed out all leave the action as it was.
            EXPECT_EQ(t.a.at(t.jump).bound, t.a.at(t.jump).defaults) << c.what;
        }
    }
}

}  // namespace

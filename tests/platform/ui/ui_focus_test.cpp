// Keys and gamepads on the interface: bindings that respect panels, and the focus that walks a panel's
// buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/input.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace {

constexpr double kFrame = 1.0 / 60;

std::vector<std::string> gTrace;

class FocusProbe : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<FocusProbe>& c) { c.operation("note", &FocusProbe::note); }
    void note(const std::string& s) { gTrace.push_back(s); }
};
EF_COMPONENT(FocusProbe);

// A level's interface in small (reference pixels, origin top left):
//   Swap   touch button (1100, 600, 100, 100), bound to Tab and Space, outside every panel
//   Pause  full-screen panel, hidden, holding the panel Box with
//          Resume (440, 250, 120, 60) bound to Escape and gamepad B,
//          Replay (440, 350, 120, 60), Home (640, 350, 120, 60), Locked (840, 350, 120, 60) not interactable
struct FocusScene {
    ef::World world;
    ef::GameObject& probe = world.createObject("Probe");
    ef::GameObject& canvas = world.createObject("Canvas");
    ef::GameObject* pause = nullptr;

    FocusScene() {
        probe.add<FocusProbe>();
        canvas.add<ef::Canvas>();
        auto& swap = button("Swap", 1100, 600, 100, 100, canvas);
        swap.add<ef::PressRelease>().onPress = {note("press Swap")};
        binding(swap, {"tab", "space"}, {"x"});
        pause = &widget("Pause", 0, 0, 1280, 720, canvas);
        pause->add<ef::Panel>();
        auto& box = widget("Box", 400, 200, 600, 300, *pause);
        box.add<ef::Panel>();
        binding(button("Resume", 40, 50, 120, 60, box), {"escape"}, {"b"});
        button("Replay", 40, 150, 120, 60, box);
        button("Home", 240, 150, 120, 60, box);
        button("Locked", 440, 150, 120, 60, box).get<ef::Button>()->interactable = false;
        pause->setShown(false);
        gTrace.clear();
    }

    ef::GameObject& widget(const std::string& name, float x, float y, float w, float h, ef::GameObject& parent) {
        auto& o = world.createObject(name, &parent);
        auto& r = o.add<ef::UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 1};
        r.anchoredPosition = {x, -y};
        r.sizeDelta = {w, h};
        return o;
    }
    ef::GameObject& button(const std::string& name, float x, float y, float w, float h, ef::GameObject& parent) {
        auto& o = widget(name, x, y, w, h, parent);
        o.add<ef::Button>().onClick = {note("click " + name)};
        return o;
    }
    ef::Binding note(const std::string& text) {
        ef::Binding b;
        b.target = probe;
        b.component = "FocusProbe";
        b.operation = "note";
        b.hasArg = true;
        b.textArg = text;
        return b;
    }
    void binding(ef::GameObject& o, std::vector<std::string> keys, std::vector<std::string> pads) {
        bool shown = o.shownSelf();
        o.setShown(false);
        auto& k = o.add<ef::KeyBinding>();
        k.keys = std::move(keys);
        k.gamepad = std::move(pads);
        o.setShown(shown);
    }

    ef::Input& input() { return world.input(); }
    void frame() { world.runFrame(kFrame); }
    void tapKey(ef::Key k) {
        input().queueKey(k, true);
        frame();
        input().queueKey(k, false);
        frame();
    }
    void tapPad(ef::GamepadButton b) {
        input().queueGamepadButton(b, true);
        frame();
        input().queueGamepadButton(b, false);
        frame();
    }
    std::string focus() const {
        auto* f = const_cast<ef::World&>(world).ui().focusTarget();
        return f ? f->name() : "";
    }
    std::string shownFocus() const {
        auto* f = const_cast<ef::World&>(world).ui().focused();
        return f ? f->name() : "";
    }
};

TEST(UiKeys, BindingPressesOnlyWhatAPointerCould) {
    struct Case {
        const char* what;
        std::function<void(FocusScene&)> arrange;
        std::function<void(FocusScene&)> send;
        std::vector<std::string> trace;
    };
    auto tab = [](FocusScene& s) { s.tapKey(ef::Key::Tab); };
    auto padX = [](FocusScene& s) { s.tapPad(ef::GamepadButton::X); };
    const Case cases[] = {
        {"nothing over the swap button", [](FocusScene&) {}, tab, {"press Swap", "click Swap"}},
        {"gamepad button, nothing over it", [](FocusScene&) {}, padX, {"press Swap", "click Swap"}},
        // Tab is not the swap's under the panel: it moves the focus from Resume to Replay.
        {"Tab under the pause panel",
         [](FocusScene& s) { s.pause->setShown(true); },
         [](FocusScene& s) {
             s.tapKey(ef::Key::Tab);
             s.tapKey(ef::Key::Enter);
         },
         {"click Replay"}},
        {"gamepad under the pause panel", [](FocusScene& s) { s.pause->setShown(true); }, padX, {}},
        {"swap button hidden", [](FocusScene& s) { s.world.find("Canvas/Swap")->setShown(false); }, tab, {}},
        {"Escape while the resume button is hidden",
         [](FocusScene&) {},
         [](FocusScene& s) { s.tapKey(ef::Key::Escape); },
         {}},
        {"Escape on the pause panel",
         [](FocusScene& s) { s.pause->setShown(true); },
         [](FocusScene& s) { s.tapKey(ef::Key::Escape); },
         {"click Resume"}},
        {"gamepad B on the pause panel",
         [](FocusScene& s) { s.pause->setShown(true); },
         [](FocusScene& s) { s.tapPad(ef::GamepadButton::B); },
         {"click Resume"}},
        {"panel shown between press and release",
         [](FocusScene&) {},
         [](FocusScene& s) {
             s.input().queueKey(ef::Key::Tab, true);
             s.frame();
             s.pause->setShown(true);
             s.input().queueKey(ef::Key::Tab, false);
             s.frame();
         },
         {"press Swap"}},  // pressed while it could be, but no click once covered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FocusScene s;
        c.arrange(s);
        s.frame();
        c.send(s);
        EXPECT_EQ(gTrace, c.trace);
        EXPECT_FALSE(s.world.find("Canvas/Swap")->get<ef::Button>()->pressed());
    }
}

TEST(UiKeys, FocusWalksThePanelAndPresses) {
    using K = ef::Key;
    using P = ef::GamepadButton;
    using Step = std::function<void(FocusScene&)>;
    auto k = [](K key) -> Step { return [key](FocusScene& s) { s.tapKey(key); }; };
    auto p = [](P b) -> Step { return [b](FocusScene& s) { s.tapPad(b); }; };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* focus;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"starts on the first button", {}, "Resume", {}},
        {"down", {k(K::Down)}, "Replay", {}},
        {"down then right", {k(K::Down), k(K::Right)}, "Home", {}},
        {"right skips the locked button and stops at the edge", {k(K::Down), k(K::Right), k(K::Right)}, "Home", {}},
        {"up from Home goes to the button above", {k(K::Down), k(K::Right), k(K::Up)}, "Resume", {}},
        {"left at the edge stays", {k(K::Left)}, "Resume", {}},
        {"Tab in reading order, wrapping", {k(K::Tab), k(K::Tab), k(K::Tab)}, "Resume", {}},
        {"Enter presses the focused button", {k(K::Down), k(K::Enter)}, "Replay", {"click Replay"}},
        {"Space presses when the swap binding is covered", {k(K::Space)}, "Resume", {"click Resume"}},
        {"d-pad and A", {p(P::DpadDown), p(P::DpadRight), p(P::A)}, "Home", {"click Home"}},
        // The backend makes A hold the up arrow too (jump): that press is not a move up.
        {"A with the up arrow it holds",
         {k(K::Down),
          [](FocusScene& s) {
              s.input().queueGamepadButton(P::A, true);
              s.input().queueKey(K::Up, true);
              s.frame();
              s.input().queueGamepadButton(P::A, false);
              s.input().queueKey(K::Up, false);
              s.frame();
          }},
         "Replay",
         {"click Replay"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FocusScene s;
        s.pause->setShown(true);
        s.frame();
        for (const Step& step : c.steps) step(s);
        EXPECT_EQ(s.focus(), c.focus);
        EXPECT_EQ(s.shownFocus(), c.focus);
        EXPECT_EQ(gTrace, c.trace);
    }
}

TEST(UiKeys, AHeldArrowRepeats) {
    // A column of five buttons; Down held for the delay and two repeats walks three steps.
    FocusScene s;
    auto& list = s.widget("List", 0, 0, 1280, 720, s.canvas);
    list.add<ef::Panel>();
    for (int i = 0; i < 5; ++i) s.button("Item" + std::to_string(i), 540, 50 + 120.0f * i, 200, 80, list);
    s.frame();
    EXPECT_EQ(s.focus(), "Item0");
    s.input().queueKey(ef::Key::Down, true);
    s.frame();
    EXPECT_EQ(s.focus(), "Item1");
    for (int f = 1; f < ef::UiFocus::kRepeatDelay; ++f) s.frame();
    EXPECT_EQ(s.focus(), "Item1");
    s.frame();
    EXPECT_EQ(s.focus(), "Item2");
    for (int f = 0; f < ef::UiFocus::kRepeatEvery; ++f) s.frame();
    EXPECT_EQ(s.focus(), "Item3");
    s.input().queueKey(ef::Key::Down, false);
    for (int f = 0; f < 60; ++f) s.frame();
    EXPECT_EQ(s.focus(), "Item3");
}

TEST(UiKeys, EnterHeldShowsThePressAndClicksOnRelease) {
    FocusScene s;
    s.pause->setShown(true);
    s.frame();
    s.input().queueKey(ef::Key::Enter, true);
    s.frame();
    auto* resume = s.world.find("Canvas/Pause/Box/Resume")->get<ef::Button>();
    EXPECT_TRUE(resume->pressed());
    s.frame();
    EXPECT_TRUE(gTrace.empty());
    s.input().queueKey(ef::Key::Enter, false);
    s.frame();
    EXPECT_FALSE(resume->pressed());
    EXPECT_EQ(gTrace, (std::vector<std::string>{"click Resume"}));
}

TEST(UiKeys, NoFocusOutsidePanels) {
    FocusScene s;
    s.frame();
    // The level's own buttons sit outside every panel: arrows and Enter stay the game's.
    EXPECT_EQ(s.focus(), "");
    s.tapKey(ef::Key::Enter);
    s.tapKey(ef::Key::Down);
    EXPECT_TRUE(gTrace.empty());
    // Closing the panel drops the focus it had.
    s.pause->setShown(true);
    s.frame();
    EXPECT_EQ(s.focus(), "Resume");
    s.pause->setShown(false);
    s.frame();
    EXPECT_EQ(s.focus(), "");
}

TEST(UiKeys, FocusStaysInTheTopmostPanel) {
    FocusScene s;
    s.pause->setShown(true);
    // A small dialog over the pause box that does not cover its buttons.
    auto& dialog = s.widget("Dialog", 1000, 500, 260, 200, s.canvas);
    dialog.add<ef::Panel>();
    s.button("Ok", 20, 20, 100, 60, dialog);
    s.button("Cancel", 140, 20, 100, 60, dialog);
    s.frame();
    EXPECT_EQ(s.focus(), "Ok");
    s.tapKey(ef::Key::Left);
    s.tapKey(ef::Key::Up);
    EXPECT_EQ(s.focus(), "Ok");
    s.tapKey(ef::Key::Right);
    EXPECT_EQ(s.focus(), "Cancel");
    // A button drawn over another one's centre hides it from the focus as from the pointer.
    dialog.setShown(false);
    auto& cover = s.widget("Cover", 420, 330, 200, 100, s.canvas);
    cover.add<ef::Image>();
    s.frame();
    s.tapKey(ef::Key::Down);
    EXPECT_EQ(s.focus(), "Home");
}

TEST(UiKeys, ButtonsOnABackdropTakeTheFocus) {
    // A menu screen: a full-screen backdrop panel drawn first, its buttons beside it rather than in it,
    // and a popup panel that opens over them.
    FocusScene s;
    auto& menu = s.widget("Menu", 0, 0, 1280, 720, s.canvas);
    s.widget("Backdrop", 0, 0, 1280, 720, menu).add<ef::Panel>();
    s.button("Play", 540, 300, 200, 80, menu);
    s.button("Rate", 540, 420, 200, 80, menu);
    auto& popup = s.widget("Popup", 0, 0, 1280, 720, menu);
    popup.add<ef::Panel>();
    s.button("Easy", 340, 300, 200, 80, popup);
    s.button("Normal", 740, 300, 200, 80, popup);
    popup.setShown(false);
    s.frame();
    EXPECT_EQ(s.focus(), "Play");
    s.tapKey(ef::Key::Down);
    EXPECT_EQ(s.focus(), "Rate");
    popup.setShown(true);
    s.frame();
    EXPECT_EQ(s.focus(), "Easy");
    s.tapKey(ef::Key::Right);
    s.tapKey(ef::Key::Down);
    EXPECT_EQ(s.focus(), "Normal");
    // Closing the popup gives the focus back to the button it had under it.
    popup.setShown(false);
    s.frame();
    EXPECT_EQ(s.focus(), "Rate");
    // The swap button over the game, on no panel, is still not focusable.
    menu.setShown(false);
    s.frame();
    EXPECT_EQ(s.focus(), "");
}

TEST(UiKeys, PointerHidesTheFocusUntilTheNextKey) {
    FocusScene s;
    s.pause->setShown(true);
    s.frame();
    EXPECT_EQ(s.shownFocus(), "Resume");
    s.input().queuePointerDown(0, {10, 10});
    s.input().queuePointerUp(0);
    s.frame();
    EXPECT_EQ(s.shownFocus(), "");
    // The first arrow only brings it back where it was; the next one moves it.
    s.tapKey(ef::Key::Down);
    EXPECT_EQ(s.shownFocus(), "Resume");
    s.tapKey(ef::Key::Down);
    EXPECT_EQ(s.shownFocus(), "Replay");
}

}  // namespace

// SDL events -> engine input: keys (WASD as arrows), the mouse through the letterbox, several fingers
// with SDL's touch-made mouse events dropped, gamepad buttons and stick, focus.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/input.h"
#include "platform/sdl/input_mapping.h"

namespace {

using ef::Key;

// The event starts zeroed, so a field not set here reads as 0.
SDL_Event keyEvent(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
}

// Positions are window pixels, bars included. The default device 0 stands for a real mouse;
// SDL_TOUCH_MOUSEID marks an event SDL made from a touch.
SDL_Event mouseButton(int x, int y, bool down, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x, e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, not pixels: 0.1 across a window 1280 wide
// is pixel 128.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}

// The device id stays 0, so tests using this helper speak for one pad that was never announced.
SDL_Event padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// Axis values run from -32768 to 32767, with negative meaning left or up.
SDL_Event stick(SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

SDL_Event windowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

// A mapper feeding an input, a 1280 x 800 window (40 px bars above and below the game).
struct Rig {
    ef::Input input;
    ef::InputMapper mapper;
    int w = 1280, h = 800;
    // Hands over the events in order, then begins the frame, so wentDown and wentUp tell of this
    // batch until the next feed. Only the last event's outcome is returned, so a test after an
    // outcome must feed that event last.
    ef::EventOutcome feed(std::vector<SDL_Event> events) {
        ef::EventOutcome last;
        for (auto& e : events) last = mapper.handle(e, input, ef::Letterbox::fit(w, h), w, h);
        input.beginFrame();
        return last;
    }
};

TEST(SdlInput, KeysAndWasdShareTheArrows) {
    struct Case {
        SDL_Keycode sym;
        std::vector<Key> held;
    };
    // A WASD letter holds two keys, its arrow and the letter itself; the other keys hold just one.
    for (const Case& c : std::vector<Case>{{SDLK_LEFT, {Key::Left}},
                                           {SDLK_a, {Key::Left, Key::A}},
                                           {SDLK_w, {Key::Up, Key::W}},
                                           {SDLK_s, {Key::Down, Key::S}},
                                           {SDLK_d, {Key::Right, Key::D}},
                                           {SDLK_ESCAPE, {Key::Escape}},
                                           {SDLK_SPACE, {Key::Space}},
                                           {SDLK_TAB, {Key::Tab}},
                                           {SDLK_RETURN, {Key::Enter}},
                                           {SDLK_q, {Key::Q}}}) {
        // A new rig for each key, so nothing held by one case leaks into the next.
        Rig rig;
        rig.feed({keyEvent(c.sym, true)});
        for (Key k : c.held) EXPECT_TRUE(rig.input.held(k) && rig.input.wentDown(k)) << ef::keyName(k);
        rig.feed({keyEvent(c.sym, false)});
        for (Key k : c.held) EXPECT_TRUE(!rig.input.held(k) && rig.input.wentUp(k)) << ef::keyName(k);
    }

    Rig rig;
    // Two physical keys now hold the same arrow. Letting go of one must not release it; only the
    // second release, further down, does.
    rig.feed({keyEvent(SDLK_LEFT, true), keyEvent(SDLK_a, true)});
    rig.feed({keyEvent(SDLK_a, false), keyEvent(SDLK_a, true, true)});  // a stray repeat counts for nothing
    EXPECT_TRUE(rig.input.held(Key::Left));                             // the arrow key still holds it
    EXPECT_FALSE(rig.input.wentUp(Key::Left));
    EXPECT_FALSE(rig.input.held(Key::A));
    rig.feed({keyEvent(SDLK_LEFT, false)});
    EXPECT_TRUE(rig.input.wentUp(Key::Left));

    // Full screen and quit come back in the outcome for the caller to act on, not as keys in the
    // input.
    EXPECT_TRUE(rig.feed({keyEvent(SDLK_F11, true)}).toggleFullscreen);
    EXPECT_TRUE(rig.feed({windowEvent(SDL_WINDOWEVENT_CLOSE)}).quit);
}

TEST(SdlInput, MouseIsThePrimaryPointerThroughTheLetterbox) {
    Rig rig;
    // The press carries its own position, which replaces that of the motion before it: 400 less
    // the 40 px bar is 360.
    rig.feed({mouseMotion(100, 100), mouseButton(640, 400, true)});
    const ef::Pointer& p = rig.input.primary();
    EXPECT_TRUE(p.held && p.wentDown);
    EXPECT_EQ(p.screen, (ef::Vec2{640, 360}));  // the window's middle is the reference middle
    // 760 less the bar is 720, the bottom edge of the game.
    rig.feed({mouseMotion(1280, 760)});
    EXPECT_EQ(rig.input.primary().screen, (ef::Vec2{1280, 720}));
    // The release moves the pointer too, with no motion event before it: window row 40 is the
    // first row under the bar, so y is 0.
    rig.feed({mouseButton(0, 40, false)});
    EXPECT_TRUE(rig.input.primary().wentUp);
    EXPECT_EQ(rig.input.primary().screen, (ef::Vec2{0, 0}));

    // A half-size window: pixels count double.
    Rig small;
    // 640 x 360 has the game's own shape, so there are no bars and the scale is 2: row 90 becomes
    // 180.
    small.w = 640, small.h = 360;
    small.feed({mouseButton(320, 90, true)});
    EXPECT_EQ(small.input.primary().screen, (ef::Vec2{640, 180}));
}

TEST(SdlInput, FingersTakeSlotsInOrderAndTouchMadeMouseEventsAreDropped) {
    Rig rig;
    // Left and jump held together; SDL's copies of the first touch as mouse events follow each.
    rig.feed({finger(SDL_FINGERDOWN, 77, 0.1f, 0.5f), mouseButton(128, 400, true, SDL_TOUCH_MOUSEID),
              finger(SDL_FINGERDOWN, 12, 0.9f, 0.5f), mouseMotion(1152, 400, SDL_TOUCH_MOUSEID)});
    // This reference is kept and read again after later feeds, so it shows the current state of
    // the slots each time.
    auto& ps = rig.input.pointers();
    // Slots go by order of landing, not by finger id: 77 came first and has slot 0, 12 has slot 1.
    EXPECT_TRUE(ps[0].held && ps[1].held);
    EXPECT_FALSE(ps[2].held);
    EXPECT_EQ(ps[0].screen, (ef::Vec2{128, 360}));
    EXPECT_EQ(ps[1].screen, (ef::Vec2{1152, 360}));

    rig.feed({finger(SDL_FINGERUP, 77, 0.1f, 0.5f), mouseButton(128, 400, false, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(ps[0].wentUp);
    EXPECT_TRUE(ps[1].held);  // the other finger is untouched
    // The finger is found by its id and keeps slot 1, although slot 0 is empty by now.
    rig.feed({finger(SDL_FINGERMOTION, 12, 0.8f, 0.25f)});
    EXPECT_EQ(ps[1].screen, (ef::Vec2{1024, 160}));  // 200 window pixels down, less the 40 px bar
    // A new finger takes the freed first slot.
    rig.feed({finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
    EXPECT_TRUE(ps[0].held && ps[0].wentDown);
    EXPECT_EQ(ps[0].screen, (ef::Vec2{640, 360}));
}

TEST(SdlInput, GamepadButtonsAndStick) {
    Rig rig;
    // One button can work both as a pad button and as a key, so A is checked in both roles.
    rig.feed({padButton(SDL_CONTROLLER_BUTTON_A, true), padButton(SDL_CONTROLLER_BUTTON_X, true)});
    EXPECT_TRUE(rig.input.held(Key::Up));  // A jumps
    EXPECT_TRUE(rig.input.wentDown(ef::GamepadButton::A));
    EXPECT_TRUE(rig.input.wentDown(ef::GamepadButton::X));
    rig.feed({padButton(SDL_CONTROLLER_BUTTON_A, false), padButton(SDL_CONTROLLER_BUTTON_START, true)});
    EXPECT_TRUE(rig.input.wentUp(Key::Up));
    EXPECT_TRUE(rig.input.held(Key::Escape));
    EXPECT_TRUE(rig.input.held(ef::GamepadButton::Start));

    // The stick needs a firm push to engage and lets go only well back towards the middle.
    struct Step {
        int x;
        bool left, right;
    };
    // One rig serves all the steps, because the answer depends on what came before: -10000 does
    // nothing from rest but keeps left held after -20000. Lifting to -7000 lets go.
    Rig pad;
    for (Step s : {Step{-10000, false, false}, Step{-20000, true, false}, Step{-10000, true, false},
                   Step{-7000, false, false}, Step{30000, false, true}, Step{0, false, false}}) {
        pad.feed({stick(SDL_CONTROLLER_AXIS_LEFTX, s.x)});
        EXPECT_EQ(pad.input.held(Key::Left), s.left) << s.x;
        EXPECT_EQ(pad.input.held(Key::Right), s.right) << s.x;
    }
    // Stick and d-pad on the same arrow: it stays held until both let go.
    pad.feed({stick(SDL_CONTROLLER_AXIS_LEFTY, -32000), padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true)});
    // The stick is back in the middle, but the d-pad still holds Up.
    pad.feed({stick(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    EXPECT_TRUE(pad.input.held(Key::Up));
    pad.feed({padButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false)});
    EXPECT_FALSE(pad.input.held(Key::Up));
}

// The same button event, but from a chosen device, for tests with several pads.
SDL_Event padOf(SDL_JoystickID id, SDL_GameControllerButton b, bool down) {
    SDL_Event e = padButton(b, down);
    e.cbutton.which = id;
    return e;
}

TEST(SdlInput, PadsAreNumberedByDeviceAndRenumberedWhenOneGoes) {
    Rig rig;
    using B = ef::GamepadButton;
    // Pad numbers follow the order of arrival, not the device id: 40 becomes pad 0 and 7 becomes
    // pad 1.
    rig.mapper.padAdded(rig.input, 40, true);
    rig.mapper.padAdded(rig.input, 7, true);
    rig.feed({padOf(7, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), padOf(40, SDL_CONTROLLER_BUTTON_A, true)});
    EXPECT_EQ(rig.input.padCount(), 2);
    EXPECT_TRUE(rig.input.held(0, B::A));
    EXPECT_TRUE(rig.input.held(1, B::DpadLeft));
    EXPECT_FALSE(rig.input.held(0, B::DpadLeft));
    EXPECT_TRUE(rig.input.held(Key::Left) && rig.input.held(Key::Up));  // every pad works the arrows
    // Arrows worked by a pad are kept apart from the keyboard's, so code can still ask for the
    // keyboard alone.
    EXPECT_FALSE(rig.input.keyboardHeld(Key::Left));

    // The first pad is pulled out: its button lets go, and the other becomes pad 0 still held.
    rig.mapper.padRemoved(rig.input, 40);
    // The removal does not go through feed, so the frame has to be begun by hand before the input
    // is checked.
    rig.input.beginFrame();
    EXPECT_EQ(rig.input.padCount(), 1);
    EXPECT_TRUE(rig.input.held(0, B::DpadLeft));
    EXPECT_FALSE(rig.input.held(1, B::DpadLeft));
    // Without a pad number the question covers the pads together, and none holds A any more.
    EXPECT_FALSE(rig.input.held(B::A));
    EXPECT_TRUE(rig.input.held(Key::Left));
    EXPECT_FALSE(rig.input.wentUp(Key::Left));  // renumbering is not a release
    // The event still names device 7, which must now reach pad 0; sent to the old number, the
    // button would stay held.
    rig.feed({padOf(7, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false)});
    EXPECT_FALSE(rig.input.held(0, B::DpadLeft));

    // A pad heard from before it was announced is taken in.
    rig.feed({padOf(99, SDL_CONTROLLER_BUTTON_START, true)});
    EXPECT_EQ(rig.input.padCount(), 2);
    EXPECT_TRUE(rig.input.held(1, B::Start));
    EXPECT_TRUE(rig.input.held(Key::Escape));
}

TEST(SdlInput, AJoystickWithoutMappingPlaysByItsFirstAxesAndButtons) {
    Rig rig;
    using B = ef::GamepadButton;
    // The false marks a device without a controller mapping, so its raw joystick events are the
    // ones that count.
    rig.mapper.padAdded(rig.input, 5, false);
    auto joyButton = [](Uint8 b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        e.jbutton.which = 5;
        e.jbutton.button = b;
        return e;
    };
    auto joyAxis = [](Uint8 axis, int v) {
        SDL_Event e{};
        e.type = SDL_JOYAXISMOTION;
        e.jaxis.which = 5;
        e.jaxis.axis = axis;
        e.jaxis.value = static_cast<Sint16>(v);
        return e;
    };
    SDL_Event hat{};
    hat.type = SDL_JOYHATMOTION;
    hat.jhat.which = 5;
    // A hat reports its directions as bits in one value; this one has right and up set together,
    // so two d-pad buttons must be held.
    hat.jhat.value = SDL_HAT_RIGHTUP;
    struct Case {
        const char* what;
        SDL_Event press, release;
        B button;
    };
    const Case cases[] = {
        {"button 0", joyButton(0, true), joyButton(0, false), B::A},
        {"button 7", joyButton(7, true), joyButton(7, false), B::Start},
        {"axis 0 left", joyAxis(0, -30000), joyAxis(0, 0), B::DpadLeft},
        {"axis 1 down", joyAxis(1, 30000), joyAxis(1, 0), B::DpadDown},
    };
    // Each case lets go before the next begins, so they can share one rig.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.feed({c.press});
        EXPECT_TRUE(rig.input.held(0, c.button));
        rig.feed({c.release});
        EXPECT_FALSE(rig.input.held(0, c.button));
    }
    rig.feed({hat});
    EXPECT_TRUE(rig.input.held(0, B::DpadRight) && rig.input.held(0, B::DpadUp));
    EXPECT_FALSE(rig.input.held(0, B::DpadLeft));
    // A controller's own joystick events are left to its controller events.
    rig.mapper.padAdded(rig.input, 6, true);
    // Device 6 is pad 1. SDL reports a controller's press as a joystick event as well, so taking
    // both would handle one press twice.
    SDL_Event fromController = joyButton(0, true);
    fromController.jbutton.which = 6;
    rig.feed({fromController});
    EXPECT_FALSE(rig.input.held(1, B::A));
}

TEST(SdlInput, FocusLossReleasesEverythingHeld) {
    Rig rig;
    // One of each source is held: key, mouse, finger and pad.
    rig.feed({keyEvent(SDLK_RIGHT, true), mouseButton(640, 400, true), finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f),
              padButton(SDL_CONTROLLER_BUTTON_X, true)});
    // No release events follow, as they may never arrive once the window loses focus; the loss
    // itself must let go of everything, and the key still reports wentUp.
    rig.feed({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(rig.input.focused());
    EXPECT_TRUE(rig.input.wentUp(Key::Right));
    EXPECT_FALSE(rig.input.primary().held);
    EXPECT_FALSE(rig.input.held(ef::GamepadButton::X));
    rig.feed({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    EXPECT_TRUE(rig.input.focused());
}

TEST(SdlInput, PointerFilterSwallowsPressAndItsRelease) {
    Rig rig;
    // The filter is given reference coordinates, and true means the press is kept from the game.
    rig.mapper.pointerFilter = [](ef::Vec2 p, bool) { return p.x > 1000; };  // an overlay's corner
    rig.feed({mouseButton(1100, 400, true)});
    EXPECT_FALSE(rig.input.primary().held);
    rig.feed({mouseButton(1100, 400, false)});
    // The game never saw the press, so it must not see a release without one.
    EXPECT_FALSE(rig.input.primary().wentUp);
    // The fingers land at 0.9 x 1280 = 1152, past the limit of 1000, and at 128. The swallowed one
    // must not use up slot 0.
    rig.feed({finger(SDL_FINGERDOWN, 1, 0.9f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.1f, 0.5f)});
    EXPECT_TRUE(rig.input.pointers()[0].held);  // the unswallowed finger is the first
    EXPECT_EQ(rig.input.pointers()[0].screen.x, 128);
}

}  // namespace

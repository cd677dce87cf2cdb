/*
 * Each SDL event enters through handle, which queues what it means on Input and returns only what
 * the window loop must act on. Keys and pad buttons pass through hold and holdPad, which keep a
 * bit mask of the sources holding each one and queue a change only when the mask becomes zero or
 * stops being zero. Pads live in three parallel vectors indexed by pad number, so an entry must be
 * added to or removed from all of them together. Pointer presses are offered to the filter first,
 * and the state kept at the press decides who gets the release.
 */
#include "platform/sdl/input_mapping.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace ef {

namespace {

// Escape and the system's back key give the same Key, so the game sees one way back. Letters are
// not listed here, as handle maps them by range.
std::optional<Key> arrowKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_F11:
            return Key::F11;
        default:
            break;
    }
    return std::nullopt;
}

// A button without a counterpart gives nullopt, and handle then drops the event before padOf, so
// such a button alone never announces a pad.
std::optional<GamepadButton> padButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

void InputMapper::hold(Input& input, Key k, Source s, bool down) {
    uint8_t& h = holders_[static_cast<size_t>(k)];
    uint8_t before = h;
    h = down ? (h | s) : (h & ~s);
    // Only the change between no holder and some holder is queued, so a second press from a source
    // already holding the key does nothing.
    if ((before == 0) != (h == 0)) input.queueKey(k, h != 0);
}

// Same rule as hold, kept per pad. With the stick left (mask 4, down queued) and then the hat left
// (12, nothing), letting the stick go leaves 8 and queues nothing; the up comes when the hat lets
// go too.
void InputMapper::holdPad(Input& input, int pad, GamepadButton b, Source s, bool down) {
    // padOf and padAdded answer -1 for a device that has no number, and its input ends here.
    if (pad < 0 || pad >= static_cast<int>(padHolders_.size())) return;
    uint8_t& h = padHolders_[static_cast<size_t>(pad)][static_cast<size_t>(b)];
    uint8_t before = h;
    h = down ? (h | s) : (h & ~s);
    if ((before == 0) != (h == 0)) input.queueGamepadButton(pad, b, h != 0);
}

void InputMapper::stickAxis(Input& input, int pad, int value, GamepadButton negative, GamepadButton positive) {
    if (pad < 0 || pad >= static_cast<int>(padHolders_.size())) return;
    const PadHolders& h = padHolders_[static_cast<size_t>(pad)];
    // The limit depends on whether the stick itself already holds the direction, so a value
    // trembling around one limit does not flicker. At -16001 left goes down, at -9000 it stays
    // down, at -8000 it is let go. Testing only the Stick bit keeps a held d-pad from lowering the
    // limit.
    bool negOn = (h[static_cast<size_t>(negative)] & Stick) ? value < -kStickOff : value < -kStickOn;
    bool posOn = (h[static_cast<size_t>(positive)] & Stick) ? value > kStickOff : value > kStickOn;
    // Both directions are reported each time, so a jump from -20000 to 20000 in one event lets
    // left go before right goes down.
    holdPad(input, pad, negative, Stick, negOn);
    holdPad(input, pad, positive, Stick, posOn);
}

int InputMapper::padOf(Input& input, SDL_JoystickID id, bool controller) {
    // A known device answers only to the kind it was added as; an event of the other kind gets -1,
    // so one device cannot feed its pad along both paths.
    for (size_t i = 0; i < padIds_.size(); ++i)
        if (padIds_[i] == id) return padIsController_[i] == controller ? static_cast<int>(i) : -1;
    return padAdded(input, id, controller);
}

// Adding an id twice is harmless: it returns the number the pad already has and queues nothing.
// This matters because both the window loop and padOf may announce the same device.
int InputMapper::padAdded(Input& input, SDL_JoystickID id, bool controller) {
    for (size_t i = 0; i < padIds_.size(); ++i)
        if (padIds_[i] == id) return static_cast<int>(i);
    if (static_cast<int>(padIds_.size()) >= kMaxPads) return -1;
    padIds_.push_back(id);
    padIsController_.push_back(controller);
    padHolders_.push_back({});
    input.queuePadCount(padCount());
    return padCount() - 1;
}

// The shortened lists are built as copies because renumberPads must compare them with the old
// state still in the members. An unknown id changes nothing, and the loop can stop at the first
// match since padAdded keeps ids unique.
void InputMapper::padRemoved(Input& input, SDL_JoystickID id) {
    for (size_t i = 0; i < padIds_.size(); ++i) {
        if (padIds_[i] != id) continue;
        std::vector<SDL_JoystickID> ids = padIds_;
        std::vector<PadHolders> held = padHolders_;
        ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        padIsController_.erase(padIsController_.begin() + static_cast<std::ptrdiff_t>(i));
        renumberPads(input, ids, held);
        return;
    }
}

// If pad 0 holds A and pad 1 holds A and B, removing pad 0 queues B down on 0, then A and B up on
// 1; A on 0 is held before and after, so nothing is queued for it.
void InputMapper::renumberPads(Input& input, const std::vector<SDL_JoystickID>& ids,
                               const std::vector<PadHolders>& held) {
    // Each pad's buttons move to its new number at once: what changes under a number goes down or up
    // there, presses first, so that a button held throughout never reads as let go.
    size_t slots = std::max(padHolders_.size(), held.size());
    // A number past the end of a list counts as holding nothing, which is what gives the number
    // that disappears its releases.
    auto isHeld = [](const std::vector<PadHolders>& v, size_t p, size_t b) { return p < v.size() && v[p][b] != 0; };
    for (bool down : {true, false})
        for (size_t p = 0; p < slots; ++p)
            for (size_t b = 0; b < static_cast<size_t>(GamepadButton::Count); ++b)
                if (isHeld(held, p, b) == down && isHeld(padHolders_, p, b) != down)
                    input.queueGamepadButton(static_cast<int>(p), static_cast<GamepadButton>(b), down);
    // The members are replaced only after the comparison, and the new count is queued after the
    // releases of the number that goes.
    padIds_ = ids;
    padHolders_ = held;
    input.queuePadCount(padCount());
}

// Clearing each mask as its release is queued means that the real key-up or button-up, should it
// still arrive, finds zero and queues nothing more.
void InputMapper::releaseAll(Input& input) {
    for (size_t i = 0; i < holders_.size(); ++i)
        if (holders_[i]) {
            holders_[i] = 0;
            input.queueKey(static_cast<Key>(i), false);
        }
    for (size_t p = 0; p < padHolders_.size(); ++p)
        for (size_t b = 0; b < padHolders_[p].size(); ++b)
            if (padHolders_[p][b]) {
                padHolders_[p][b] = 0;
                input.queueGamepadButton(static_cast<int>(p), static_cast<GamepadButton>(b), false);
            }
    for (int i = 0; i < 10; ++i)
        if (fingerUsed_[static_cast<size_t>(i)]) {
            fingerUsed_[static_cast<size_t>(i)] = false;
            input.queuePointerUp(i);
        }
    if (mouseHeld_) {
        mouseHeld_ = false;
        input.queuePointerUp(0);
    }
}

// SDL also sends joystick events for devices it treats as controllers. Without this test one press
// would be handled twice, once under the controller's mapping and once under the default one.
bool InputMapper::isJoystickOnly(SDL_JoystickID id) const {
    for (size_t i = 0; i < padIds_.size(); ++i)
        if (padIds_[i] == id) return !padIsController_[i];
    // Unannounced: a joystick event is the device's own only when SDL has no controller for it.
    return SDL_GameControllerFromInstanceID(id) == nullptr && SDL_JoystickFromInstanceID(id) != nullptr;
}

// Without a filter nothing is swallowed; the first test is needed because calling an empty
// std::function throws.
bool InputMapper::filtered(Vec2 screen, bool down) {
    return pointerFilter && pointerFilter(screen, down);
}

// A finger keeps its slot until it lifts, and the lowest free slot is reused: with fingers in 0
// and 1, lifting the first lets the next touch take 0 while the other stays 1. An eleventh finger
// gets -1.
int InputMapper::fingerSlot(SDL_FingerID id, bool claim) {
    for (size_t i = 0; i < 10; ++i)
        if (fingerUsed_[i] && fingers_[i] == id) return static_cast<int>(i);
    if (!claim) return -1;
    for (size_t i = 0; i < 10; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = id;
            return static_cast<int>(i);
        }
    return -1;
}

EventOutcome InputMapper::handle(const SDL_Event& e, Input& input, const Letterbox& box, int windowW,
                                 int windowH) {
    EventOutcome out;
    auto mousePoint = [&](int x, int y) {
        return box.toReference({static_cast<float>(x), static_cast<float>(y)});
    };
    // Touch positions are fractions of the window, so 0.5 across a window 1280 wide is pixel 640
    // before the letterbox is taken off.
    auto touchPoint = [&](float x, float y) { return box.toReference({x * windowW, y * windowH}); };
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The masks would absorb repeats anyway, but a held F11 would switch fullscreen again
            // on each one.
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            if (auto key = arrowKey(k)) {
                hold(input, *key, Keyboard, down);
                if (*key == Key::F11 && down) out.toggleFullscreen = true;
            }
            // SDL's letter codes are consecutive, so 'd' is Key::A + 3; the letters in Key must
            // stay consecutive and in the same order.
            if (k >= SDLK_a && k <= SDLK_z)
                hold(input, static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a)), Letters, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A swallowed press leaves mouseHeld_ false, which later sends its release to the
            // filter as well.
            if (filtered(mousePoint(e.button.x, e.button.y), true)) break;
            mouseHeld_ = true;
            input.queuePointerDown(0, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (!mouseHeld_) {
                // The game never got this press, or focus loss already let it go, so only the
                // filter hears of the release and its answer does not matter.
                filtered(mousePoint(e.button.x, e.button.y), false);
                break;
            }
            mouseHeld_ = false;
            // The release carries no position, so the pointer is first moved to where the button
            // came up.
            input.queuePointerMove(0, mousePoint(e.button.x, e.button.y));
            input.queuePointerUp(0);
            break;
        case SDL_MOUSEMOTION:
            // The mouse and finger slot 0 share pointer 0; while that finger is down the mouse
            // must not drag it away.
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerUsed_[0]) break;
            input.queuePointerMove(0, mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN: {
            // Noted before the filter, so a touch that the filter swallows still counts as touch
            // use.
            input.noteTouch();
            if (filtered(touchPoint(e.tfinger.x, e.tfinger.y), true)) break;
            int slot = fingerSlot(e.tfinger.fingerId, true);
            if (slot >= 0) input.queuePointerDown(slot, touchPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
            // Without a claim, moving a finger whose press was swallowed cannot turn it into a
            // pointer the game never saw go down.
            int slot = fingerSlot(e.tfinger.fingerId, false);
            if (slot >= 0) input.queuePointerMove(slot, touchPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            int slot = fingerSlot(e.tfinger.fingerId, false);
            if (slot < 0) {
                filtered(touchPoint(e.tfinger.x, e.tfinger.y), false);
                break;
            }
            input.queuePointerMove(slot, touchPoint(e.tfinger.x, e.tfinger.y));
            input.queuePointerUp(slot);
            fingerUsed_[static_cast<size_t>(slot)] = false;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto b = padButton(e.cbutton.button);
            if (b) holdPad(input, padOf(input, e.cbutton.which, true), *b, PadButton, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        // SDL's vertical axis is negative upwards, hence DpadUp as the negative side. Other axes
        // move nothing, though their events still announce the pad.
        case SDL_CONTROLLERAXISMOTION: {
            int pad = padOf(input, e.caxis.which, true);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stickAxis(input, pad, e.caxis.value, GamepadButton::DpadLeft, GamepadButton::DpadRight);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stickAxis(input, pad, e.caxis.value, GamepadButton::DpadUp, GamepadButton::DpadDown);
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            // Only for devices without a controller mapping; controllers send their own events.
            static constexpr GamepadButton kJoyButtons[] = {
                GamepadButton::A,    GamepadButton::B,           GamepadButton::X,
                GamepadButton::Y,    GamepadButton::LeftShoulder, GamepadButton::RightShoulder,
                GamepadButton::Back, GamepadButton::Start};
            // Buttons past the table are dropped before padOf, so they neither index outside it
            // nor announce a pad.
            if (!isJoystickOnly(e.jbutton.which) || e.jbutton.button >= std::size(kJoyButtons)) break;
            holdPad(input, padOf(input, e.jbutton.which, false), kJoyButtons[e.jbutton.button], PadButton,
                    e.type == SDL_JOYBUTTONDOWN);
            break;
        }
        case SDL_JOYAXISMOTION: {
            if (!isJoystickOnly(e.jaxis.which)) break;
            int pad = padOf(input, e.jaxis.which, false);
            if (e.jaxis.axis == 0)
                stickAxis(input, pad, e.jaxis.value, GamepadButton::DpadLeft, GamepadButton::DpadRight);
            else if (e.jaxis.axis == 1)
                stickAxis(input, pad, e.jaxis.value, GamepadButton::DpadUp, GamepadButton::DpadDown);
            break;
        }
        // The hat value is a bit mask of what is held now, so a diagonal sets two directions, and
        // reporting all four each time also releases those no longer set.
        case SDL_JOYHATMOTION: {
            if (!isJoystickOnly(e.jhat.which) || e.jhat.hat != 0) break;
            int pad = padOf(input, e.jhat.which, false);
            Uint8 v = e.jhat.value;
            holdPad(input, pad, GamepadButton::DpadUp, Dpad, (v & SDL_HAT_UP) != 0);
            holdPad(input, pad, GamepadButton::DpadDown, Dpad, (v & SDL_HAT_DOWN) != 0);
            holdPad(input, pad, GamepadButton::DpadLeft, Dpad, (v & SDL_HAT_LEFT) != 0);
            holdPad(input, pad, GamepadButton::DpadRight, Dpad, (v & SDL_HAT_RIGHT) != 0);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Nothing stays held while the game is away.
                releaseAll(input);
                // Queued after the releases, so Input receives them ahead of the loss of focus.
                input.queueFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                input.queueFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.quit = true;
            }
            break;
        default:
            break;
    }
    return out;
}

}  // namespace ef

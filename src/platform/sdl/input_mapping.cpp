#include "platform/sdl/input_mapping.h"

#include <optional>

namespace ef {

namespace {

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

std::optional<Key> wasdArrow(SDL_Keycode k) {
    switch (k) {
        case SDLK_w:
            return Key::Up;
        case SDLK_a:
            return Key::Left;
        case SDLK_s:
            return Key::Down;
        case SDLK_d:
            return Key::Right;
        default:
            return std::nullopt;
    }
}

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
    if ((before == 0) != (h == 0)) input.queueKey(k, h != 0);
}

void InputMapper::stickAxis(Input& input, int value, Key negative, Key positive) {
    auto& neg = holders_[static_cast<size_t>(negative)];
    auto& pos = holders_[static_cast<size_t>(positive)];
    bool negOn = (neg & Stick) ? value < -kStickOff : value < -kStickOn;
    bool posOn = (pos & Stick) ? value > kStickOff : value > kStickOn;
    hold(input, negative, Stick, negOn);
    hold(input, positive, Stick, posOn);
}

void InputMapper::releaseAll(Input& input) {
    for (size_t i = 0; i < holders_.size(); ++i)
        if (holders_[i]) {
            holders_[i] = 0;
            input.queueKey(static_cast<Key>(i), false);
        }
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i]) {
            pads_[i] = false;
            input.queueGamepadButton(static_cast<GamepadButton>(i), false);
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

bool InputMapper::filtered(Vec2 screen, bool down) {
    return pointerFilter && pointerFilter(screen, down);
}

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
    auto touchPoint = [&](float x, float y) { return box.toReference({x * windowW, y * windowH}); };
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            if (auto key = arrowKey(k)) {
                hold(input, *key, Keyboard, down);
                if (*key == Key::F11 && down) out.toggleFullscreen = true;
            }
            if (k >= SDLK_a && k <= SDLK_z)
                hold(input, static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a)), Letters, down);
            if (auto arrow = wasdArrow(k)) hold(input, *arrow, Letters, down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (filtered(mousePoint(e.button.x, e.button.y), true)) break;
            mouseHeld_ = true;
            input.queuePointerDown(0, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (!mouseHeld_) {
                filtered(mousePoint(e.button.x, e.button.y), false);
                break;
            }
            mouseHeld_ = false;
            input.queuePointerMove(0, mousePoint(e.button.x, e.button.y));
            input.queuePointerUp(0);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerUsed_[0]) break;
            input.queuePointerMove(0, mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN: {
            input.noteTouch();
            if (filtered(touchPoint(e.tfinger.x, e.tfinger.y), true)) break;
            int slot = fingerSlot(e.tfinger.fingerId, true);
            if (slot >= 0) input.queuePointerDown(slot, touchPoint(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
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
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            auto b = padButton(e.cbutton.button);
            if (!b) break;
            bool& held = pads_[static_cast<size_t>(*b)];
            if (held != down) {
                held = down;
                input.queueGamepadButton(*b, down);
            }
            switch (*b) {
                case GamepadButton::A:
                    hold(input, Key::Up, PadButton, down);
                    break;
                case GamepadButton::Start:
                    hold(input, Key::Escape, PadButton, down);
                    break;
                case GamepadButton::DpadUp:
                    hold(input, Key::Up, Dpad, down);
                    break;
                case GamepadButton::DpadDown:
                    hold(input, Key::Down, Dpad, down);
                    break;
                case GamepadButton::DpadLeft:
                    hold(input, Key::Left, Dpad, down);
                    break;
                case GamepadButton::DpadRight:
                    hold(input, Key::Right, Dpad, down);
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stickAxis(input, e.caxis.value, Key::Left, Key::Right);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stickAxis(input, e.caxis.value, Key::Up, Key::Down);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Nothing stays held while the game is away.
                releaseAll(input);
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

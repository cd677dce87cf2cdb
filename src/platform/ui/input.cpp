#include "platform/ui/input.h"

#include <array>

namespace ef {

namespace {
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "left", "right", "up", "down", "escape", "space", "tab", "enter", "a", "b", "c",  "d",
    "e",    "f",     "g",  "h",    "i",      "j",     "k",   "l",     "m", "n", "o",  "p",
    "q",    "r",     "s",  "t",    "u",      "v",     "w",   "x",     "y", "z", "f11"};
constexpr std::array<std::string_view, static_cast<size_t>(GamepadButton::Count)> kPadNames = {
    "a",    "b",      "x",      "y",      "start", "back", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright"};

void apply(bool down, bool& held, bool& wentDown, bool& wentUp) {
    if (down && !held) wentDown = true;
    if (!down && held) wentUp = true;
    held = down;
}
}  // namespace

std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
    for (size_t i = 0; i < kPadNames.size(); ++i)
        if (kPadNames[i] == name) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

std::string_view gamepadButtonName(GamepadButton b) {
    return kPadNames[static_cast<size_t>(b)];
}

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view keyName(Key k) {
    return kNames[static_cast<size_t>(k)];
}

void Input::setDeviceIgnored(bool ignored) {
    if (ignored == deviceIgnored_) return;
    deviceIgnored_ = ignored;
    deviceBack_ = false;
    // Nothing held on one side of the switch stays held on the other.
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i].held) queue_.push_back({Queued::KeyEv, static_cast<Key>(i), false, 0, {}});
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].held) queue_.push_back({Queued::PadEv, Key::Count, false, static_cast<int>(i), {}});
    for (const Pointer& p : pointers_)
        if (p.held) queue_.push_back({Queued::PUp, Key::Count, false, p.id, {}});
}

bool Input::takeDeviceBack() {
    bool back = deviceBack_;
    deviceBack_ = false;
    return back;
}

void Input::queueKey(Key k, bool down) {
    if (dropped()) {
        if (down && k == Key::Escape) deviceBack_ = true;
        return;
    }
    queue_.push_back({Queued::KeyEv, k, down, 0, {}});
}
void Input::queueGamepadButton(GamepadButton b, bool down) {
    if (dropped()) {
        if (down && (b == GamepadButton::B || b == GamepadButton::Back)) deviceBack_ = true;
        return;
    }
    queue_.push_back({Queued::PadEv, Key::Count, down, static_cast<int>(b), {}});
}
void Input::queuePointerDown(int id, Vec2 screen) {
    if (dropped()) return;
    queue_.push_back({Queued::PDown, Key::Count, true, id, screen});
}
void Input::queuePointerMove(int id, Vec2 screen) {
    if (dropped()) return;
    queue_.push_back({Queued::PMove, Key::Count, true, id, screen});
}
void Input::queuePointerUp(int id) {
    if (dropped()) return;
    queue_.push_back({Queued::PUp, Key::Count, false, id, {}});
}
void Input::queueScriptedPointer(Vec2 screen, bool down) {
    if (dropped()) return;
    queue_.push_back({Queued::PScripted, Key::Count, down, 0, screen});
}
void Input::queueFocus(bool gained) {
    if (dropped()) return;
    queue_.push_back({Queued::Focus, Key::Count, gained, 0, {}});
}

void Input::beginFrame() {
    for (auto& k : keys_) k.down = k.up = false;
    for (auto& b : pads_) b.down = b.up = false;
    for (auto& p : pointers_) p.wentDown = p.wentUp = false;
    frameEvents_.clear();
    frameFocus_.clear();
    for (auto& q : queue_) {
        switch (q.kind) {
            case Queued::KeyEv: {
                auto& k = keys_[idx(q.key)];
                apply(q.flag, k.held, k.down, k.up);
                break;
            }
            case Queued::PadEv: {
                auto& b = pads_[static_cast<size_t>(q.id)];
                apply(q.flag, b.held, b.down, b.up);
                break;
            }
            case Queued::PDown:
            case Queued::PMove:
            case Queued::PUp: {
                if (q.id < 0 || q.id >= static_cast<int>(pointers_.size())) break;
                Pointer& p = pointers_[q.id];
                p.id = q.id;
                if (q.kind == Queued::PDown) {
                    p.screen = q.screen;
                    if (!p.held) p.wentDown = true;
                    p.held = true;
                    frameEvents_.push_back({PointerEvent::Down, q.id, q.screen});
                } else if (q.kind == Queued::PMove) {
                    p.screen = q.screen;
                    frameEvents_.push_back({PointerEvent::Move, q.id, q.screen});
                } else {
                    if (p.held) p.wentUp = true;
                    p.held = false;
                    frameEvents_.push_back({PointerEvent::Up, q.id, p.screen});
                }
                break;
            }
            case Queued::PScripted: {
                Pointer& p = pointers_[0];
                p.screen = q.screen;
                if (q.flag && !p.held) p.wentDown = true;
                if (!q.flag && p.held) p.wentUp = true;
                p.held = q.flag;
                break;
            }
            case Queued::Focus:
                if (q.flag != focused_) {
                    focused_ = q.flag;
                    frameFocus_.push_back(q.flag);
                    if (!q.flag) {
                        // Nothing stays held through a loss of focus.
                        for (auto& k : keys_) k.held = false;
                        for (auto& b : pads_) b.held = false;
                        for (auto& p : pointers_) p.held = false;
                    }
                }
                break;
        }
    }
    queue_.clear();
}

}  // namespace ef

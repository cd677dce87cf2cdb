/*
 * Turns queued key, pad, pointer and focus events into one stable state per frame. The queue
 * methods only store events; beginFrame clears the last frame's went-down and went-up marks and
 * applies the queue in order. Key and pad events change the raw states, from which refold derives
 * the any-pad buttons and then the keys that others stand in for. While device input is ignored,
 * events outside a recorded feed are discarded before they reach the queue, apart from changes of
 * the pad count.
 */
#include "platform/ui/input.h"

#include <array>

namespace ef {

namespace {
// Indexed by the enum's value, so the order must match Key. A name left out would still compile:
// those after it would shift and the last entry would be empty.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kNames = {
    "left", "right", "up", "down", "escape", "space", "tab", "enter", "a", "b", "c",  "d",
    "e",    "f",     "g",  "h",    "i",      "j",     "k",   "l",     "m", "n", "o",  "p",
    "q",    "r",     "s",  "t",    "u",      "v",     "w",   "x",     "y", "z", "f11"};
constexpr std::array<std::string_view, static_cast<size_t>(GamepadButton::Count)> kPadNames = {
    "a",    "b",      "x",      "y",      "start", "back", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright"};

// Marks only real changes, so a repeated down while held gives no second went-down. The marks are
// set here but not cleared, so a press and release within one frame leaves both set with held
// false.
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

// `b` must be a real button: Count would index past the table. The same goes for keyName.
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
    // The releases below go straight into the queue, since the queue methods would drop them once
    // this flag is set. They take effect at the next beginFrame.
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
        // Only the press is noted; the release that follows is dropped without a trace.
        if (down && k == Key::Escape) deviceBack_ = true;
        return;
    }
    queue_.push_back({Queued::KeyEv, k, down, 0, {}});
}
void Input::queueGamepadButton(int pad, GamepadButton b, bool down) {
    if (dropped()) {
        if (down && (b == GamepadButton::B || b == GamepadButton::Back)) deviceBack_ = true;
        return;
    }
    if (!validPad(pad)) return;
    // Pad and button travel as one index into perPad_: DpadLeft (10) on pad 1 is 1 * 12 + 10 = 22.
    queue_.push_back({Queued::PadEv, Key::Count, down, static_cast<int>(padIdx(pad, b)), {}});
}
// Does not ask dropped(), so the count stays current while device input is ignored. It is clamped
// to 0 .. kMaxPads.
void Input::queuePadCount(int count) {
    queue_.push_back({Queued::PadCount, Key::Count, false, count < 0 ? 0 : count > kMaxPads ? kMaxPads : count, {}});
}

// Runs after each key or pad event rather than once a frame, so that a tap that starts and ends in
// the same frame still marks the folded key down and up.
void Input::refold() {
    using B = GamepadButton;
    auto anyPad = [&](B b) {
        for (int p = 0; p < kMaxPads; ++p)
            if (perPad_[padIdx(p, b)].held) return true;
        return false;
    };
    // Must come before the keys, which read pads_ below.
    for (size_t i = 0; i < pads_.size(); ++i) {
        auto& b = pads_[i];
        apply(anyPad(static_cast<B>(i)), b.held, b.down, b.up);
    }
    // A folded key is held while any of its sources is. With Left and A both down, letting go of A
    // leaves Left held and marks no went-up. The sources are read from raw_ and pads_, not keys_,
    // so one fold can't feed another and the order of the keys doesn't matter.
    auto fold = [&](Key k, bool extra) {
        auto& s = keys_[idx(k)];
        apply(raw_[idx(k)].held || extra, s.held, s.down, s.up);
    };
    for (size_t i = 0; i < keys_.size(); ++i) {
        Key k = static_cast<Key>(i);
        switch (k) {
            case Key::Left:
                fold(k, raw_[idx(Key::A)].held || pads_[pidx(B::DpadLeft)].held);
                break;
            case Key::Right:
                fold(k, raw_[idx(Key::D)].held || pads_[pidx(B::DpadRight)].held);
                break;
            case Key::Up:
                fold(k, raw_[idx(Key::W)].held || pads_[pidx(B::DpadUp)].held || pads_[pidx(B::A)].held);
                break;
            case Key::Down:
                fold(k, raw_[idx(Key::S)].held || pads_[pidx(B::DpadDown)].held);
                break;
            case Key::Escape:
                fold(k, pads_[pidx(B::Start)].held);
                break;
            default:
                fold(k, false);
                break;
        }
    }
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

// Call once a frame, before anything reads the state: the marks and event lists last until the
// next call, while held carries over.
void Input::beginFrame() {
    for (auto& k : keys_) k.down = k.up = false;
    for (auto& b : pads_) b.down = b.up = false;
    for (auto& b : perPad_) b.down = b.up = false;
    for (auto& k : raw_) k.down = k.up = false;
    for (auto& p : pointers_) p.wentDown = p.wentUp = false;
    frameEvents_.clear();
    frameFocus_.clear();
    for (auto& q : queue_) {
        switch (q.kind) {
            case Queued::KeyEv:
                apply(q.flag, raw_[idx(q.key)].held, raw_[idx(q.key)].down, raw_[idx(q.key)].up);
                refold();
                break;
            case Queued::PadEv: {
                auto& b = perPad_[static_cast<size_t>(q.id)];
                apply(q.flag, b.held, b.down, b.up);
                refold();
                break;
            }
            case Queued::PadCount:
                padCount_ = q.id;
                break;
            case Queued::PDown:
            case Queued::PMove:
            case Queued::PUp: {
                // Ids index the pointer slots directly, so those outside 0 .. 9 are ignored.
                if (q.id < 0 || q.id >= static_cast<int>(pointers_.size())) break;
                Pointer& p = pointers_[q.id];
                p.id = q.id;
                if (q.kind == Queued::PDown) {
                    p.screen = q.screen;
                    // A second down while held still reaches the UI as an event but is no new
                    // went-down.
                    if (!p.held) p.wentDown = true;
                    p.held = true;
                    frameEvents_.push_back({PointerEvent::Down, q.id, q.screen});
                } else if (q.kind == Queued::PMove) {
                    p.screen = q.screen;
                    frameEvents_.push_back({PointerEvent::Move, q.id, q.screen});
                } else {
                    if (p.held) p.wentUp = true;
                    p.held = false;
                    // An up event carries no position, so the UI gets the pointer's last known
                    // one.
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
                // A repeated focus state is ignored, so focusChanges lists true changes only; a
                // loss and a return within one frame give false, then true.
                if (q.flag != focused_) {
                    focused_ = q.flag;
                    frameFocus_.push_back(q.flag);
                    if (!q.flag) {
                        // Nothing stays held through a loss of focus.
                        // (dropped without a went-up, as before the loss nothing was let go)
                        auto keys = keys_;
                        auto pads = pads_;
                        // Held is cleared directly rather than through apply, which would mark a
                        // went-up on the raw keys and pads.
                        for (auto& k : raw_) k.held = false;
                        for (auto& b : perPad_) b.held = false;
                        refold();
                        // refold has just marked the dropped keys as gone up. Putting back the
                        // marks saved before it removes those, yet keeps the went-up of a key
                        // truly released earlier in this frame.
                        for (size_t i = 0; i < keys_.size(); ++i) keys_[i].up = keys[i].up;
                        for (size_t i = 0; i < pads_.size(); ++i) pads_[i].up = pads[i].up;
                        for (auto& p : pointers_) p.held = false;
                    }
                }
                break;
        }
    }
    // clear keeps the vector's capacity, so the room reserved in the constructor is used again
    // next frame.
    queue_.clear();
}

}  // namespace ef

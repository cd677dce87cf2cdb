#pragma once
// This frame's key, pointer and gamepad state. Backends and input scripts feed it events; the world
// applies them in the input phase, so components see a stable state for the whole frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace ef {

enum class Key : uint8_t {
    Left,
    Right,
    Up,
    Down,
    Escape,
    Space,
    Tab,
    Enter,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    F11,
    Count
};

/// "left", "a", "escape" ... -> Key.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key k);

/// Gamepad buttons (SDL_GameController layout; the backend maps controllers onto these).
enum class GamepadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Start,
    Back,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// "a", "b", "x", "y", "start", "back", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
/// "dpright" (SDL's names) -> GamepadButton.
std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
std::string_view gamepadButtonName(GamepadButton b);

/// Reference screen space: 1280 x 720, origin top left, y down.
constexpr float kRefWidth = 1280, kRefHeight = 720;

struct Pointer {
    int id = 0;   // 0 is the primary pointer (first mouse button or first finger)
    Vec2 screen;  // reference screen space
    bool held = false;
    bool wentDown = false;
    bool wentUp = false;
};

/// Gamepads told apart (first plugged in is pad 0).
constexpr int kMaxPads = 4;

/// Keys and pads also stand for one another, as on the desktop: A, D, W, S are the arrows too, and
/// every pad's d-pad works the arrows, its A button jumps (up) and Start is the back key (Escape).
/// `held(Key)` answers with these folds; `keyboardHeld` and the per-pad readings without them.
class Input {
  public:
    // Room for a burst of events, so queueing one allocates nothing in a steady frame.
    Input() { queue_.reserve(64); }

    // --- Reading (components) ---
    bool held(Key k) const { return keys_[idx(k)].held; }
    bool wentDown(Key k) const { return keys_[idx(k)].down; }
    bool wentUp(Key k) const { return keys_[idx(k)].up; }
    /// The key itself on the keyboard (or in a script), without the folds above.
    bool keyboardHeld(Key k) const { return raw_[idx(k)].held; }
    bool keyboardWentDown(Key k) const { return raw_[idx(k)].down; }
    bool keyboardWentUp(Key k) const { return raw_[idx(k)].up; }
    /// Gamepad buttons of any pad: held, went down this frame, went up this frame.
    bool held(GamepadButton b) const { return pads_[pidx(b)].held; }
    bool wentDown(GamepadButton b) const { return pads_[pidx(b)].down; }
    bool wentUp(GamepadButton b) const { return pads_[pidx(b)].up; }
    /// One pad's buttons (a stick pushed counts as its d-pad); pads outside 0..kMaxPads-1 read unpressed.
    bool held(int pad, GamepadButton b) const { return validPad(pad) && perPad_[padIdx(pad, b)].held; }
    bool wentDown(int pad, GamepadButton b) const { return validPad(pad) && perPad_[padIdx(pad, b)].down; }
    bool wentUp(int pad, GamepadButton b) const { return validPad(pad) && perPad_[padIdx(pad, b)].up; }
    /// Gamepads plugged in (pads 0 .. padCount()-1).
    int padCount() const { return padCount_; }
    /// The primary pointer (id 0).
    const Pointer& primary() const { return pointers_[0]; }
    /// Every pointer slot (held or that went up this frame); slot 0 is the primary.
    const std::array<Pointer, 10>& pointers() const { return pointers_; }
    /// Focus state: false while the application is paused (focus lost).
    bool focused() const { return focused_; }
    /// A finger has touched the screen since the program started (the backend tells).
    bool touchSeen() const { return touchSeen_; }
    void noteTouch() { touchSeen_ = true; }

    // --- Feeding (backend, input script); applied at the next beginFrame ---
    void queueKey(Key k, bool down);
    void queueGamepadButton(GamepadButton b, bool down) { queueGamepadButton(0, b, down); }
    void queueGamepadButton(int pad, GamepadButton b, bool down);
    /// The number of pads plugged in changed (hot plug); pads are renumbered by the sender.
    void queuePadCount(int count);
    void queuePointerDown(int id, Vec2 screen);
    void queuePointerMove(int id, Vec2 screen);
    void queuePointerUp(int id);
    /// The input script's ui press / release: the primary pointer moves to `screen` and goes down
    /// (or up) without a pointer event for the UI, which gets the scripted event itself.
    void queueScriptedPointer(Vec2 screen, bool down);
    void queueFocus(bool gained);

    /// While device input is ignored (a recorded run is being watched), events queued from the
    /// backend or an input script are dropped; only those queued between beginRecordedFeed and
    /// endRecordedFeed are applied. A dropped back key (Escape, or gamepad B or Back) going down is
    /// kept for takeDeviceBack.
    void setDeviceIgnored(bool ignored);
    bool deviceIgnored() const { return deviceIgnored_; }
    void beginRecordedFeed() { feedingRecorded_ = true; }
    void endRecordedFeed() { feedingRecorded_ = false; }
    /// A dropped back key went down since the last call.
    bool takeDeviceBack();

    struct PointerEvent {
        enum Kind { Down, Move, Up } kind;
        int id;
        Vec2 screen;
    };
    /// Applies queued events (input phase); returns pointer events of this frame in order, for the
    /// UI, and the focus changes through `focusChanges`.
    void beginFrame();
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }
    const std::vector<bool>& focusChanges() const { return frameFocus_; }

  private:
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    static size_t pidx(GamepadButton b) { return static_cast<size_t>(b); }
    static bool validPad(int pad) { return pad >= 0 && pad < kMaxPads; }
    static size_t padIdx(int pad, GamepadButton b) {
        return static_cast<size_t>(pad) * static_cast<size_t>(GamepadButton::Count) + pidx(b);
    }
    /// Recomputes the folded key and any-pad states from the raw ones, marking what changed.
    void refold();
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct Queued {
        enum Kind { KeyEv, PadEv, PadCount, PDown, PMove, PUp, PScripted, Focus } kind;
        Key key;
        bool flag;
        int id;
        Vec2 screen;
    };
    std::array<KeyState, static_cast<size_t>(Key::Count)> keys_{};
    std::array<KeyState, static_cast<size_t>(GamepadButton::Count)> pads_{};
    std::array<KeyState, kMaxPads * static_cast<size_t>(GamepadButton::Count)> perPad_{};
    std::array<KeyState, static_cast<size_t>(Key::Count)> raw_{};
    int padCount_ = 0;
    std::array<Pointer, 10> pointers_{};
    std::vector<Queued> queue_;
    std::vector<PointerEvent> frameEvents_;
    std::vector<bool> frameFocus_;
    bool focused_ = true;
    bool deviceIgnored_ = false;
    bool touchSeen_ = false;
    bool feedingRecorded_ = false;
    bool deviceBack_ = false;
    // Drops a device event while device input is ignored.
    bool dropped() const { return deviceIgnored_ && !feedingRecorded_; }
};

}  // namespace ef

#pragma once
// Named actions ("jump", "pause") and the keys and gamepad buttons bound to them. The game declares
// its actions with their default bindings; a player may bind each of an action's slots (two keys, two
// pad buttons) to another key or button. Actions that share a group may not share a key (or a button):
// a binding that would is refused and names the action holding it. Bindings are kept in the settings
// store under "<prefix><action>.key1" ... ".pad2" as key codes (keyCode / padCode, -1 for an empty
// slot); absent keys are the defaults. A capture waits for the next key or button a player presses.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/input.h"

namespace ef {

class Settings;
class Log;

/// A stable number for a key (its USB HID usage: a 4 ... z 29, enter 40, escape 41, tab 43, space 44,
/// f11 68, right 79, left 80, down 81, up 82) and for a pad button (SDL's GameController numbering:
/// a 0, b 1, x 2, y 3, back 4, start 6, leftshoulder 9, rightshoulder 10, dpup 11 ... dpright 14).
int keyCode(Key k);
std::optional<Key> keyFromCode(int code);
int padCode(GamepadButton b);
std::optional<GamepadButton> padFromCode(int code);

enum class Device : uint8_t { Keyboard, Gamepad };

class Actions {
  public:
    static constexpr int kSlots = 2;
    /// The holder reported when a key is kept out of every binding (reserve()).
    static constexpr int kReserved = -2;

    struct Binding {
        std::array<std::optional<Key>, kSlots> keys{};
        std::array<std::optional<GamepadButton>, kSlots> pads{};
        bool operator==(const Binding&) const = default;
    };
    struct Action {
        std::string name;
        /// Bit masks: actions sharing a bit may not share a key (keyGroups) or a button (padGroups).
        uint32_t keyGroups = 1, padGroups = 1;
        Binding defaults, bound;
    };

    /// Declares an action (its index is returned); at most kSlots keys and buttons each.
    int add(std::string name, uint32_t keyGroups, uint32_t padGroups, std::vector<Key> keys,
            std::vector<GamepadButton> pads);
    /// A key no action may be bound to (the back key, a window shortcut).
    void reserve(Key k) { reserved_.push_back(k); }
    bool reserved(Key k) const;
    /// The action's index, or -1.
    int find(std::string_view name) const;
    int size() const { return static_cast<int>(actions_.size()); }
    const Action& at(int action) const { return actions_[static_cast<size_t>(action)]; }
    /// Changes on every change of a binding (for whoever shows or resolves them).
    unsigned generation() const { return generation_; }

    // --- Reading: the keys themselves (never the arrows WASD and the pads also stand for) ---
    /// A key of the action, or a button of it on any pad, is held.
    bool held(int action, const Input& in) const;
    bool wentDown(int action, const Input& in) const;
    /// A key of the action, or a button of it on pad `pad` (none when pad < 0), is held.
    bool heldOn(int action, const Input& in, int pad) const;

    // --- Changing ---
    /// Binds slot `slot` of `action` to `k` (or `b`). Returns -1 when done (binding a key the slot
    /// already has is done too), otherwise the index of the action holding it or kReserved, and
    /// changes nothing.
    int bindKey(int action, int slot, Key k);
    int bindPad(int action, int slot, GamepadButton b);
    /// The action of the same key group holding `k` (or of the same pad group holding `b`), other
    /// than `action` itself; kReserved for a reserved key; -1 for none.
    int keyHolder(int action, Key k) const;
    int padHolder(int action, GamepadButton b) const;
    /// Every action back to its defaults.
    void resetDefaults();
    /// Every action's bindings, in order, and back again (a run watched with the keys it was played
    /// with); a list of another length changes nothing.
    std::vector<Binding> bindings() const;
    void setBindings(const std::vector<Binding>& bindings);

    // --- The settings store ---
    /// Reads every action's bindings from the store. An action with a damaged entry (not a code of a
    /// key or button, a reserved key, or a key another action of its group already holds) keeps its
    /// defaults; each is a line in `errors` naming `file`, the key and the fault. A key under the
    /// prefix that is no action's slot is an error too, and changes nothing.
    void load(const Settings& settings, std::string_view prefix, const std::string& file,
              std::vector<std::string>& errors);
    /// Writes the bindings that differ from the defaults and deletes the keys of the others (flush
    /// is the caller's).
    void save(Settings& settings, std::string_view prefix) const;
    /// The store key of one slot: "<prefix><action>.key1" ...
    static std::string storeKey(std::string_view prefix, const Action& a, Device d, int slot);

  private:
    /// The first action before `action` that shares its group and holds `k` (or `b`), or -1.
    int holderBefore(int action, const Key* k, const GamepadButton* b) const;
    int clashesBefore(int action) const;
    std::vector<Action> actions_;
    std::vector<Key> reserved_;
    unsigned generation_ = 0;
};

/// Waits for the next key (or pad button) that goes down, to bind it to one slot of an action. The
/// frame a capture starts in is skipped (its key may be the one that started it); the cancel key
/// (Escape) or `timeoutFrames` frames without a press cancel it.
class BindingCapture {
  public:
    enum class Result { Idle, Waiting, Bound, Refused, Cancelled, TimedOut };

    void start(int action, Device device, int slot, int timeoutFrames);
    void cancel() { state_ = Result::Idle; }
    bool waiting() const { return state_ == Result::Waiting; }
    int action() const { return action_; }
    Device device() const { return device_; }
    int slot() const { return slot_; }
    /// Frames left before the capture times out.
    int framesLeft() const { return framesLeft_; }
    /// Once a frame while waiting: binds what went down. On Refused, holder() is the action holding
    /// the key (or Actions::kReserved) and refusedKey() / refusedPad() what was pressed.
    Result update(const Input& in, Actions& actions);
    int holder() const { return holder_; }
    std::optional<Key> refusedKey() const { return refusedKey_; }
    std::optional<GamepadButton> refusedPad() const { return refusedPad_; }

  private:
    Result state_ = Result::Idle;
    int action_ = -1, slot_ = 0, holder_ = -1;
    Device device_ = Device::Keyboard;
    int framesLeft_ = 0;
    bool firstFrame_ = false;
    std::optional<Key> refusedKey_;
    std::optional<GamepadButton> refusedPad_;
};

}  // namespace ef

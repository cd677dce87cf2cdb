#pragma once
// Keys and gamepad buttons that work a UI object (a swap key, a back key on a pause button): when
// one goes down the object is pressed; when the last one held comes up it is released and clicked.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/input.h"
#include "platform/core/registry.h"

namespace ef {

class KeyBinding final : public Component {
  public:
    /// Key names ("tab", "space", "left", "escape", ...; see keyFromName).
    std::vector<std::string> keys;
    /// Gamepad button names ("a", "x", "start", "dpleft", ...; see gamepadButtonFromName).
    std::vector<std::string> gamepad;
    /// An action of the world's actions (World::actions): when the game has declared it, its bound
    /// keys and buttons replace `keys` and `gamepad` (which stay for a world without it), read as
    /// the keys themselves, and follow every rebinding.
    std::string action;

    static void describe(ClassBuilder<KeyBinding>& c);
    /// Resolves the names; unknown ones are logged.
    void onCreate() override;
    void onEnable() override;
    /// Releases the object when a key was still down.
    void onDisable() override;
    /// Input phase (called by the UI): delivers press, release and click for this frame's keys.
    void update(const Input& input);
    /// One of its keys / gamepad buttons is `k` / `b`.
    bool uses(Key k) const;
    bool uses(GamepadButton b) const;
    /// Held down by one of its keys or buttons.
    bool held() const { return held_; }

  private:
    void resolve();
    void resolveAction();
    // The actions' generation the keys were taken at (0: not taken from the action).
    unsigned actionGeneration_ = 0;
    bool fromAction_ = false;
    std::vector<Key> keys_;
    std::vector<GamepadButton> pads_;
    bool held_ = false;
};

}  // namespace ef

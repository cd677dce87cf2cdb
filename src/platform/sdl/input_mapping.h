#pragma once
// SDL events -> the engine's input. Pure apart from the Input it feeds: tests push synthetic events.
//
// Keys: arrows, Escape (back), Space, Tab, Enter, letters, F11 (Input folds WASD into the arrows). The
// mouse is pointer 0; fingers take pointer slots 0..9 in the order they touch (SDL's mouse events made
// from touches are dropped). Gamepads are numbered in the order they are plugged in (renumbered when
// one goes); each one's buttons reach Input as its own, the left stick as its d-pad (Input folds the
// d-pad into the arrows, A into up and Start into Escape). A device SDL knows only as a joystick plays
// through a default mapping: axes 0 and 1 the stick, hat 0 the d-pad, buttons 0-3 A B X Y, 4 and 5
// the shoulders, 6 Back, 7 Start.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <SDL.h>

#include "platform/ui/input.h"
#include "platform/sdl/letterbox.h"

namespace ef {

/// What the window loop must do besides feeding input.
struct EventOutcome {
    bool quit = false;
    bool toggleFullscreen = false;
};

class InputMapper {
  public:
    /// Feeds one event to `input`. `box` is the game's area in window pixels, `windowW` x `windowH`
    /// the window size (touch coordinates arrive as fractions of it).
    EventOutcome handle(const SDL_Event& e, Input& input, const Letterbox& box, int windowW, int windowH);

    /// Sees pointer presses and releases (reference screen) before the game does; returning true
    /// swallows them (an ad overlay over the game).
    std::function<bool(Vec2 screen, bool down)> pointerFilter;

    /// A gamepad (true) or a joystick without a controller mapping (false) was opened / closed by
    /// the window loop; `id` is SDL's instance id. Returns the pad's number, -1 when none is free.
    int padAdded(Input& input, SDL_JoystickID id, bool controller);
    void padRemoved(Input& input, SDL_JoystickID id);
    /// Pads plugged in, in their numbering.
    int padCount() const { return static_cast<int>(padIds_.size()); }

    /// Stick deflection (of 32767) that counts as an arrow; it lets go below half of it.
    static constexpr int kStickOn = 16000, kStickOff = 8000;

  private:
    // Several sources may hold one key (Left arrow and A, stick and d-pad); the key is up only when
    // all have let go.
    enum Source : uint8_t { Keyboard = 1, Letters = 2, Stick = 4, Dpad = 8, PadButton = 16 };
    void hold(Input& input, Key k, Source s, bool down);
    using PadHolders = std::array<uint8_t, static_cast<size_t>(GamepadButton::Count)>;
    void holdPad(Input& input, int pad, GamepadButton b, Source s, bool down);
    void stickAxis(Input& input, int pad, int value, GamepadButton negative, GamepadButton positive);
    /// The pad number of an instance id; a pad not yet announced is taken in.
    int padOf(Input& input, SDL_JoystickID id, bool controller);
    void renumberPads(Input& input, const std::vector<SDL_JoystickID>& ids, const std::vector<PadHolders>& held);
    void releaseAll(Input& input);
    int fingerSlot(SDL_FingerID id, bool claim);
    bool filtered(Vec2 screen, bool down);
    bool isJoystickOnly(SDL_JoystickID id) const;

    std::array<uint8_t, static_cast<size_t>(Key::Count)> holders_{};
    std::vector<SDL_JoystickID> padIds_;
    std::vector<bool> padIsController_;
    std::vector<PadHolders> padHolders_;
    std::array<SDL_FingerID, 10> fingers_{};
    std::array<bool, 10> fingerUsed_{};
    bool mouseHeld_ = false;
};

}  // namespace ef

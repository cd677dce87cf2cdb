#pragma once
// SDL events -> the engine's input. Pure apart from the Input it feeds: tests push synthetic events.
//
// Keys: arrows, WASD (also as arrows), Escape (back), Space, Tab, Enter, letters, F11. The mouse is
// pointer 0; fingers take pointer slots 0..9 in the order they touch (SDL's mouse events made from
// touches are dropped). Gamepads: left stick and d-pad work the arrows, A jumps (up), Start is back
// (Escape); every button also reaches Input as a gamepad button for key bindings.

#include <array>
#include <cstdint>
#include <functional>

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

    /// Stick deflection (of 32767) that counts as an arrow; it lets go below half of it.
    static constexpr int kStickOn = 16000, kStickOff = 8000;

  private:
    // Several sources may hold one key (Left arrow and A, stick and d-pad); the key is up only when
    // all have let go.
    enum Source : uint8_t { Keyboard = 1, Letters = 2, Stick = 4, Dpad = 8, PadButton = 16 };
    void hold(Input& input, Key k, Source s, bool down);
    void stickAxis(Input& input, int value, Key negative, Key positive);
    void releaseAll(Input& input);
    int fingerSlot(SDL_FingerID id, bool claim);
    bool filtered(Vec2 screen, bool down);

    std::array<uint8_t, static_cast<size_t>(Key::Count)> holders_{};
    std::array<bool, static_cast<size_t>(GamepadButton::Count)> pads_{};
    std::array<SDL_FingerID, 10> fingers_{};
    std::array<bool, 10> fingerUsed_{};
    bool mouseHeld_ = false;
};

}  // namespace ef

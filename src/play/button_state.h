#pragma once
// What an on-screen button did this frame, compared with the previous frame.

/// Numbered from 0 in this order; scenes and the dump see the numbers.
enum class ButtonState : int {
    /// Not pressed this frame nor the previous one.
    None = 0,
    /// Pressed this frame, not in the previous one.
    PressedDown = 1,
    /// Not pressed this frame, pressed in the previous one.
    Released = 2,
    /// Pressed this frame and in the previous one.
    Held = 3,
};

/*
 * Turns press and release calls, whenever they come, into one button state per frame. PressDown
 * and Release only set a flag; onFrame compares it with the copy from the frame before, which
 * onAfterFrame then refreshes.
 */
#include "play/touch_button.h"

EF_COMPONENT(touchButton);

void touchButton::describe(ef::ClassBuilder<touchButton>& c) {
    c.field("pressedDown", &touchButton::pressedDown);
    c.field("pressedLastFrame", &touchButton::pressedLastFrame);
    c.field("CurrentState", &touchButton::CurrentState);
    c.operation("PressDown", &touchButton::PressDown);
    c.operation("Release", &touchButton::Release);
}

void touchButton::PressDown() {
    pressedDown = true;
}

void touchButton::Release() {
    pressedDown = false;
}

void touchButton::onFrame() {
    if (pressedDown && pressedLastFrame)
        CurrentState = ButtonState::Held;
    else if (pressedDown)
        CurrentState = ButtonState::PressedDown;
    else if (pressedLastFrame)
        CurrentState = ButtonState::Released;
    else
        CurrentState = ButtonState::None;
}

// Copied only after onFrame has run; copied earlier, both flags would agree and PressedDown and
// Released would not appear.
void touchButton::onAfterFrame() {
    pressedLastFrame = pressedDown;
}

void touchButton::onAppPause(bool paused) {
    // A finger that was down when focus was lost must not stay pressed.
    if (paused) pressedDown = false;
}

#pragma once
// The component behind each on-screen button of a level (left, right, jump, swap): turns the UI's
// press and release into one button state per frame, read by the characters and the level controller.

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "play/button_state.h"

class touchButton : public ef::Component {
  public:
    /// The state computed in this frame's frame tick; read by other components in their frame ticks.
    ButtonState CurrentState = ButtonState::None;

    /// The on-screen button went down (bound in the scene to the UI's press event).
    void PressDown();
    /// The on-screen button came up (bound in the scene to the UI's release event).
    void Release();

    void onFrame() override;
    void onAfterFrame() override;
    void onAppPause(bool paused) override;

    static void describe(ef::ClassBuilder<touchButton>& c);

  private:
    bool pressedDown = false;
    bool pressedLastFrame = false;
};

#pragma once
// A pressure button with flags of its own: it drives only its own platform. In timed mode (`deNut`
// set) the platform stays at `pos2` for `timeOpen` seconds after the button is freed, the time left
// shown on `timeSlider`, and only then returns.

#include "mechanisms/pressure_button.h"
#include "platform/core/routine.h"
#include "platform/ui/ui_widgets.h"

class controllerRope2 : public PressureButton {
  public:
    /// Shows the seconds left before the platform returns (timed mode).
    ef::Ref<ef::Slider> timeSlider;
    /// Seconds of game time the platform stays at `pos2` after the button is freed.
    float timeOpen = 0;
    /// Only its presence matters: set selects the timed mode, empty the plain mode.
    ef::ObjectRef deNut;

    controllerRope2();
    static void describe(ef::ClassBuilder<controllerRope2>& c);

    void onFrame() override;

  private:
    /// One step of the countdown, a frame after it is started (one is started each released frame).
    ef::Routine stopTime();
    void showTime();

    // This button's own flags (see PressFlags).
    bool down = false;
    bool down1 = false;
    bool down2 = false;
    bool down3 = false;
    /// Seconds left in timed mode.
    float t = 0;
};

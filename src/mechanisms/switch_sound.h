#pragma once
// Plays the sound source on its object when the device on the same object switches: a pressure button
// going down, or a lever tipping over to its other side. The devices themselves play nothing.

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/media/audio_source.h"

class PressureButton;
class gatCan;

class SwitchSound : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<SwitchSound>& c);

    void onFirstTick() override;
    void onAfterFrame() override;

  private:
    /// The device's state now: a button down, a lever leaning counter-clockwise.
    bool state() const;

    ef::Ref<ef::AudioSource> sound;
    // The device on the same object, taken on the first tick.
    ef::Ref<PressureButton> button;
    ef::Ref<gatCan> lever;
    /// The state seen in the last frame.
    bool last = false;
};

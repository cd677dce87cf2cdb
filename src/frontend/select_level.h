#pragma once
// A level button that loads the build number it carries (no rating gate).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class AudioSource;
class Button;
}  // namespace ef

class selectLevel : public ef::Component {
  public:
    /// The build number this button loads (scene).
    int level = 0;
    /// Click sound (scene).
    ef::Ref<ef::AudioSource> audioClick;

    static void describe(ef::ClassBuilder<selectLevel>& c);

    /// Takes the button on the same object and makes its clicks call selectLV.
    void onFirstTick() override;
    /// Plays the click and loads build number `level`.
    void selectLV();

  private:
    /// The button on the same object, taken on the first tick.
    ef::Ref<ef::Button> btn;
};

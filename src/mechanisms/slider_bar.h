#pragma once
// Shows a slider's value in the world rather than on the screen's canvas: the fill object (a sprite
// `width` world units wide at full value, centred on this object) is shrunk towards its left end in
// proportion to value / maximum. The timed button's countdown bar floats over the button this way.

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_widgets.h"

class SliderBar : public ef::Component {
  public:
    /// The slider whose value is shown.
    ef::Ref<ef::Slider> slider;
    /// The fill, a child of this object whose sprite spans `width` at full value.
    ef::ObjectRef fill;
    /// The fill's length at full value, world units.
    float width = 1;

    static void describe(ef::ClassBuilder<SliderBar>& c);
    void onAfterFrame() override;
};

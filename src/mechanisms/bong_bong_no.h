#pragma once
// A bubble: drifts by a fixed step every frame and bursts, leaving its effect, when it touches a
// character, a box or a burst point tagged "pos" (`bongBongNo`).

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class bongBongNo : public ef::Component {
  public:
    /// Step per frame, subtracted from the position: (0, -0.02, 0) rises 0.02 units a frame (template).
    ef::Vec3 V3;
    /// Burst effect spawned where the bubble bursts (template). A hidden object works as a template.
    ef::ObjectRef Effect;

    static void describe(ef::ClassBuilder<bongBongNo>& c);

    void onFrame() override;
    void onTriggerEnter(const ef::TriggerContact& t) override;

  private:
    /// Burst already: two touches in one step leave one effect.
    bool burst_ = false;
};

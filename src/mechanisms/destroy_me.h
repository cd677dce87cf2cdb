#pragma once
// An object linked to a bubble: it bursts, leaving its effect, when a character or a burst point
// touches it (or a box, while the bubble lives), and expires a set time after the bubble is gone
// (`DestroyMe`).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class DestroyMe : public ef::Component {
  public:
    /// The linked object, a bubble as a rule; may be empty (scene).
    ef::ObjectRef bongBong;
    /// Seconds of game time this object survives once bongBong is gone (scene).
    float aliveTime = 0;
    /// Burst effect spawned where the object bursts (scene). A hidden object works as a template.
    ef::ObjectRef Effect;

    static void describe(ef::ClassBuilder<DestroyMe>& c);

    void onFrame() override;
    void onTriggerEnter(const ef::TriggerContact& t) override;
    /// Removes this object (animation event).
    void PDesTroy();

  private:
    void burst();

    /// The removal after aliveTime has been requested: only the first request counts.
    bool expiring_ = false;
    /// Burst already: two touches in one step leave one effect.
    bool burst_ = false;
};

#pragma once
// A snowball: held still in the thrower's hand until released, then flies in a straight horizontal
// line and is removed at its first touch of anything not tagged "Ground" (`snowBall`).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class snowBall : public ef::Component {
  public:
    /// The snowball created most recently in the level; the thrower releases this one.
    static ef::Ref<snowBall> SB;

    /// Horizontal speed in world units per second; negative flies to the left (template).
    float index = 0;

    static void describe(ef::ClassBuilder<snowBall>& c);

    void onCreate() override;
    void onFirstTick() override;
    void onFrame() override;
    void onTriggerEnter(const ef::TriggerContact& t) override;
};

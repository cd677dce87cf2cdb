#pragma once
// An object that removes itself after a set time, leaving an effect where it was (`DestroyLv`).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class DestroyLv : public ef::Component {
  public:
    /// Seconds of game time before the object removes itself (scene).
    int aliveTime = 0;
    /// Effect spawned where the object was; none when empty (scene).
    ef::ObjectRef Effect;

    void onFirstTick() override;
    /// Spawns the effect at the object's position with its rotation, then removes the object.
    void call();

    static void describe(ef::ClassBuilder<DestroyLv>& c);
};

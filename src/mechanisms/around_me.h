#pragma once
// A patrolling or spinning object: shuttles between two markers, mirrored at each end, or, without
// markers, turns about itself a fixed angle every frame (`aroundMe`).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class aroundMe : public ef::Component {
  public:
    /// First end of the patrol; empty selects spin mode (scene).
    ef::ObjectRef pos1;
    /// Second end of the patrol; needed whenever pos1 is set (scene).
    ef::ObjectRef pos2;
    /// Patrol speed in world units per second.
    float speed = 1.0f;
    /// Mirror the object at each end of the patrol.
    bool enemy = true;
    /// Spin mode: degrees turned counter-clockwise each frame.
    int z = 0;

    static void describe(ef::ClassBuilder<aroundMe>& c);

    void onFirstTick() override;
    void onFrame() override;

  private:
    void patrol();
    bool at(const ef::ObjectRef& marker) const;
    void flip();

    /// The end currently headed for.
    ef::ObjectRef pos;
};

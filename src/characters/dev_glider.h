#pragma once
// Development only: glides its object back and forth between two world points at a steady speed, so
// the playground has a moving platform to ride before the level mechanisms exist.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

class DevGlider : public ef::Component {
  public:
    /// The two turning points, world units.
    ef::Vec3 pointA;
    ef::Vec3 pointB;
    /// World units per second.
    float speed = 1.0f;

    static void describe(ef::ClassBuilder<DevGlider>& c);
    void onFirstTick() override;
    void onPhysicsStep() override;

  private:
    /// Heading for pointB (else pointA).
    bool towardsB = true;
};

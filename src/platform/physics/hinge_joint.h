#pragma once
// A hinge: pins this object's body to another body, or to a fixed point in the world, letting it turn
// about the pin, optionally between two angles (levers).

#include "platform/core/component.h"
#include "platform/physics/physics.h"
#include "platform/core/ref.h"

class b2RevoluteJoint;

namespace ef {

template <class T>
class ClassBuilder;

class RigidBody;

/// Needs a RigidBody on the same object.
class HingeJoint : public Component {
  public:
    static void describe(ClassBuilder<HingeJoint>& c);
    ~HingeJoint() override;

    /// The other body; empty pins this body to a fixed point in the world.
    Ref<RigidBody> connectedBody;
    /// The pin, in this object's local coordinates.
    Vec2 anchor;
    /// The pin on the connected body, in its object's local coordinates. Unused without a connected
    /// body: the fixed world point is then where `anchor` is when the joint is made.
    Vec2 connectedAnchor;
    /// Keep angle() between lowerAngle and upperAngle.
    bool useLimits = false;
    /// Degrees, counter-clockwise; lowerAngle ≤ upperAngle.
    float lowerAngle = 0;
    float upperAngle = 0;

    /// Rotation of this body relative to the connected body (or the world) since the joint was made,
    /// degrees, counter-clockwise. 0 while the joint is not in the world.
    float angle() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct Physics::Impl;
    b2RevoluteJoint* joint_ = nullptr;
    bool joined_ = false;
};

}  // namespace ef

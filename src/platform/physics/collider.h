#pragma once
// Colliders: the shapes an object has in the physics world. The concrete kinds (box, circle, capsule,
// polygon, chain) are in shape_colliders.h; this is what they share.
//
// A collider belongs to the nearest RigidBody on its object or an ancestor; with none it is static,
// though code may still move its object. It is scaled by its object's world scale (absolute values; a
// negative x scale mirrors the offset and the points). Field changes made after the collider joined
// the world take effect after refresh().

#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace ef {

class RigidBody;

namespace detail {
struct ColliderNode;
}

/// Receives a collider's geometry, in the collider object's local units (before scaling).
class ShapeSink {
  public:
    virtual ~ShapeSink() = default;
    /// A box of half extents `half` centred on `center`, not rotated in the object's frame.
    virtual void box(Vec2 center, Vec2 half) = 0;
    virtual void circle(Vec2 center, float radius) = 0;
    /// A convex polygon of 3..8 points.
    virtual void polygon(const Vec2* points, int count) = 0;
    /// An outline of line segments, solid from both sides; `loop` closes it.
    virtual void chain(const Vec2* points, int count, bool loop) = 0;
    /// Reports a geometry fault (logged with the object's path); the collider then takes no part.
    virtual void fault(const char* what) = 0;
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    /// Shift of the shape from the object's origin, in the object's local units.
    Vec2 offset;
    /// A trigger area: no collision response; sends trigger events instead of contacts.
    bool isTrigger = false;
    /// Solid only for objects coming from above (the object's up); passable from below and the sides.
    bool oneWay = false;
    /// Coulomb friction, usually 0..1. The pair uses the geometric mean of both colliders'.
    float friction = 0.4f;
    /// Restitution 0..1 (0: no bounce). The pair uses the larger of both colliders'.
    float bounciness = 0;

    /// The body this collider belongs to, or nullptr while it is static or not in the world.
    RigidBody* attachedBody() const;
    /// Creation order of colliders (unique in the process); contact events go in this order.
    uint32_t serial() const { return serial_; }
    /// Rebuilds the shape before the next step, taking changed fields into account. Running contacts
    /// carry on when the new shape still touches.
    void refresh();

    void onEnable() override;
    void onDisable() override;

    /// Sends this collider's shape to `sink` (override in each kind).
    virtual void emitShape(ShapeSink& sink) const = 0;

  private:
    friend struct Physics::Impl;
    uint32_t serial_;
    /// Bumped each time the collider joins or leaves the world, so stale queued events can be told apart.
    uint32_t epoch_ = 0;
    std::unique_ptr<detail::ColliderNode> node_;
};

}  // namespace ef

#pragma once
// 2D physics on Box2D 2.4: bodies, colliders, contacts, triggers, ray casts, joints.
// Colliders and bodies are components (collider.h, shape_colliders.h, rigid_body.h, hinge_joint.h);
// this is the world they live in. Components join it when they become active and leave when they
// stop being active; what joined is built at the start of the next step (or ray cast), so fields set
// just after adding a component still count.

#include <memory>
#include <optional>

#include "platform/core/math.h"

namespace ef {

class World;
class Collider;
class GameObject;

/// What a ray cast met first.
struct RayHit {
    /// The collider hit.
    Collider* collider = nullptr;
    /// The collider's object.
    GameObject* object = nullptr;
    /// World point where the ray enters the collider.
    Vec2 point;
    /// Unit surface normal there, pointing back towards the ray (exact ±1 on axis-aligned faces).
    Vec2 normal;
    /// From the ray's origin to `point`, world units.
    float distance = 0;
};

struct PhysicsSettings {
    /// World units / s²; read at each step.
    Vec2 gravity{0, -9.81f};
    /// Ray casts hit trigger areas too.
    bool queriesHitTriggers = false;
};

class Physics {
  public:
    explicit Physics(World& world);
    ~Physics();

    /// The scene's physics settings; changes take effect at the next step.
    PhysicsSettings& settings() { return settings_; }
    /// Replaces the settings (scene loading).
    void applySettings(const PhysicsSettings& s);

    /// One fixed step of Time::kStep: code-moved transforms pushed to bodies, the world steps, bodies
    /// written back to transforms, then contact and trigger events. (Frame phase 4, after the
    /// physics-step handlers.) Same inputs, same results: the step is deterministic.
    void step();
    /// First collider met by a ray from `origin` along `direction` (any length), skipping layer 2 and,
    /// unless the settings say otherwise, trigger areas. Sees objects moved by code since the last
    /// step. Empty for a zero direction or when nothing is met.
    std::optional<RayHit> rayCast(Vec2 origin, Vec2 direction) const;
    /// Whether a collider of `a` touches a collider of `b` (an object's colliders include those of its
    /// children when it has the body), as the last step found them, less the contacts ended since. In
    /// a contact-end handler: whether another pair of colliders of the two objects still touches.
    bool touching(const GameObject& a, const GameObject& b) const;

    /// Engine internals (physics_impl.h); not for game code.
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    World& world_;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ef

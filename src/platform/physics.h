#pragma once
// 2D physics on Box2D 2.4: bodies, colliders, contacts, triggers, ray casts, joints.
// Colliders and bodies are components (collider.h, rigid_body.h); this is the world they live in.

#include <memory>
#include <optional>

#include "platform/math.h"

namespace ef {

class World;
class Collider;
class GameObject;

struct RayHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
};

struct PhysicsSettings {
    Vec2 gravity{0, -9.81f};
    /// Ray casts hit trigger areas too.
    bool queriesHitTriggers = false;
};

class Physics {
  public:
    explicit Physics(World& world);
    ~Physics();

    PhysicsSettings& settings() { return settings_; }
    void applySettings(const PhysicsSettings& s);

    /// One fixed step of Time::kStep: code-moved transforms pushed to bodies, the world steps, bodies
    /// written back to transforms, then contact and trigger events. (Frame phase 4, after the
    /// physics-step handlers.)
    void step();
    /// First collider met by a ray from `origin` along `direction` (any length), skipping layer 2 and,
    /// unless the settings say otherwise, trigger areas.
    std::optional<RayHit> rayCast(Vec2 origin, Vec2 direction) const;

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    World& world_;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ef

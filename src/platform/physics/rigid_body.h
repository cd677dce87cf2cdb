#pragma once
// A rigid body: makes its object, and the colliders on it and on its children, move under physics.

#include "platform/core/component.h"
#include "platform/core/field_traits.h"
#include "platform/physics/physics.h"

namespace ef {

template <class T>
class ClassBuilder;

namespace detail {
struct BodyNode;
}

/// How a body moves: dynamic (gravity, contacts, forces) or kinematic (only by its velocity or by code).
enum class BodyType { Dynamic, Kinematic };

/// Scene text "dynamic" | "kinematic"; any other word is a load error.
template <>
struct FieldTraits<BodyType> {
    static std::string typeName() { return "\"dynamic\" | \"kinematic\""; }
    static std::string read(const nlohmann::json& j, BodyType& v, const FieldContext&);
    static nlohmann::ordered_json write(BodyType v) {
        return v == BodyType::Dynamic ? "dynamic" : "kinematic";
    }
    static void copy(BodyType& d, const BodyType& s, const CopyMap&) { d = s; }
};

class RigidBody : public Component {
  public:
    static void describe(ClassBuilder<RigidBody>& c);
    RigidBody();
    ~RigidBody() override;

    /// Dynamic or kinematic (scene field "bodyType"). Change it at run time with setKinematic.
    BodyType bodyType = BodyType::Dynamic;
    /// Total mass in kg, spread over the solid colliders by area; must be > 0. Read when the body joins.
    float mass = 1;
    /// Multiplies the world's gravity for this body (0: floats).
    float gravityScale = 1;
    /// The body never rotates (characters).
    bool fixedRotation = false;
    /// Scene field "velocity": the velocity (world units / s) the body starts with. While the body is
    /// simulated it mirrors the current velocity (for the dump); set it through setVelocity.
    Vec2 startVelocity;

    /// Current linear velocity, world units per second.
    Vec2 velocity() const;
    /// Sets the linear velocity (wakes the body).
    void setVelocity(Vec2 v);
    /// True for a kinematic body.
    bool kinematic() const { return bodyType == BodyType::Kinematic; }
    /// Switches between kinematic and dynamic, keeping the velocity.
    void setKinematic(bool k);
    /// The body is in the physics world (active and built by a step).
    bool simulated() const { return node_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct Physics::Impl;
    detail::BodyNode* node_ = nullptr;
};

}  // namespace ef

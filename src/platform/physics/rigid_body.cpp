/*
 * Connects a body component's settings and velocity to its Box2D body. While node_ is null,
 * velocity() answers from startVelocity; once it is set, the Box2D body is the source and setters
 * change it directly. Enabling and disabling hand over to addBody and removeBody.
 */
#include "platform/physics/rigid_body.h"

#include "platform/physics/physics_impl.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ef {

// On an unknown word v keeps its old value and the message is returned; an empty string means
// success.
std::string FieldTraits<BodyType>::read(const nlohmann::json& j, BodyType& v, const FieldContext&) {
    if (j == "dynamic")
        v = BodyType::Dynamic;
    else if (j == "kinematic")
        v = BodyType::Kinematic;
    else
        return "expected \"dynamic\" or \"kinematic\", got " + detail::describeJson(j);
    return {};
}

void RigidBody::describe(ClassBuilder<RigidBody>& c) {
    c.field("bodyType", &RigidBody::bodyType);
    c.field("mass", &RigidBody::mass);
    c.field("gravityScale", &RigidBody::gravityScale);
    c.field("fixedRotation", &RigidBody::fixedRotation);
    c.field("velocity", &RigidBody::startVelocity);
}

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    if (node_) object().world().physics().impl().removeBody(*this);
}

Vec2 RigidBody::velocity() const {
    return node_ ? detail::toVec(node_->body->GetLinearVelocity()) : startVelocity;
}

void RigidBody::setVelocity(Vec2 v) {
    startVelocity = v;
    if (node_) {
        node_->body->SetLinearVelocity(detail::toB2(v));
        // SetLinearVelocity wakes a body only for a non-zero velocity, so this is needed when v is
        // zero.
        node_->body->SetAwake(true);
    }
}

void RigidBody::setKinematic(bool k) {
    bodyType = k ? BodyType::Kinematic : BodyType::Dynamic;
    if (!node_) return;
    b2Body* b = node_->body;
    // SetType recomputes the mass centre, which can alter a spinning body's linear velocity, so it
    // is saved and restored.
    b2Vec2 v = b->GetLinearVelocity();
    b->SetType(k ? b2_kinematicBody : b2_dynamicBody);
    b->SetLinearVelocity(v);
    b->SetAwake(true);
    if (!k) node_->massDirty = true, object().world().physics().impl().updateMass(*node_);
}

void RigidBody::onEnable() {
    object().world().physics().impl().addBody(*this);
}

void RigidBody::onDisable() {
    object().world().physics().impl().removeBody(*this);
}

EF_COMPONENT(RigidBody);

}  // namespace ef

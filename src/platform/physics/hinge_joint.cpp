/*
 * Ties a hinge component's life to the physics world: enabling queues the joint, and disabling or
 * destruction takes it out again.
 */
#include "platform/physics/hinge_joint.h"

#include "platform/physics/physics_impl.h"
#include "platform/core/registry.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"

namespace ef {

void HingeJoint::describe(ClassBuilder<HingeJoint>& c) {
    c.field("connectedBody", &HingeJoint::connectedBody);
    c.field("anchor", &HingeJoint::anchor);
    c.field("connectedAnchor", &HingeJoint::connectedAnchor);
    c.field("useLimits", &HingeJoint::useLimits);
    c.field("lowerAngle", &HingeJoint::lowerAngle);
    c.field("upperAngle", &HingeJoint::upperAngle);
}

HingeJoint::~HingeJoint() {
    // removeJoint clears joined_, so this acts only on a joint that is still registered.
    if (joined_) object().world().physics().impl().removeJoint(*this);
}

float HingeJoint::angle() const {
    // joint_ is null until flush() builds the joint. Box2D works in radians, hence the division.
    return joint_ ? joint_->GetJointAngle() / kDegToRad : 0.0f;
}

void HingeJoint::onEnable() {
    object().world().physics().impl().addJoint(*this);
}

void HingeJoint::onDisable() {
    object().world().physics().impl().removeJoint(*this);
}

EF_COMPONENT(HingeJoint);

}  // namespace ef

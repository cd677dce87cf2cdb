#include "platform/physics/collider.h"

#include "platform/physics/physics_impl.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/world.h"

namespace ef {

namespace {
uint32_t nextColliderSerial() {
    static uint32_t serial = 0;
    return ++serial;
}
}  // namespace

Collider::Collider() : serial_(nextColliderSerial()), node_(std::make_unique<detail::ColliderNode>()) {}

Collider::~Collider() {
    // Removal runs onDisable first; this only guards a collider destroyed while still registered.
    if (node_->joined || node_->pending) object().world().physics().impl().removeCollider(*this, false);
}

RigidBody* Collider::attachedBody() const {
    return node_->joined && node_->host ? node_->host->rigid : nullptr;
}

void Collider::refresh() {
    if (!node_->joined || node_->dirty) return;
    node_->dirty = true;
    object().world().physics().impl().dirtyColliders.push_back(this);
}

void Collider::onEnable() {
    // Characters ride what they stand on by becoming its children: room for both, so that landing
    // on a solid makes no allocation in the middle of play.
    if (!isTrigger) object().reserveChildren(object().children().size() + 2);
    object().world().physics().impl().addCollider(*this);
}

void Collider::onDisable() {
    object().world().physics().impl().removeCollider(*this, true);
}

}  // namespace ef

// Placeholder until the Box2D world lands.
#include "platform/physics.h"

namespace ef {
struct Physics::Impl {};
Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;
void Physics::applySettings(const PhysicsSettings& s) {
    settings_ = s;
}
void Physics::step() {}
std::optional<RayHit> Physics::rayCast(Vec2, Vec2) const {
    return std::nullopt;
}
}  // namespace ef

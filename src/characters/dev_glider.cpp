#include "characters/dev_glider.h"

#include "platform/core/world.h"

EF_COMPONENT(DevGlider);

void DevGlider::describe(ef::ClassBuilder<DevGlider>& c) {
    c.field("pointA", &DevGlider::pointA);
    c.field("pointB", &DevGlider::pointB);
    c.field("speed", &DevGlider::speed);
    c.field("towardsB", &DevGlider::towardsB);
}

void DevGlider::onFirstTick() {
    object().setPosition(pointA);
    towardsB = true;
}

void DevGlider::onPhysicsStep() {
    // Moved in the physics step, before the world steps, so what stands on it is carried smoothly.
    ef::Vec3 target = towardsB ? pointB : pointA;
    ef::Vec3 p = ef::moveTowards(object().position(), target, speed * world().time().deltaTime());
    object().setPosition(p);
    if (p == target) towardsB = !towardsB;
}

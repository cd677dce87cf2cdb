#include "mechanisms/around_me.h"

#include "mechanisms/glide.h"
#include "platform/core/world.h"

namespace {
/// Two points closer than this (squared distance) are the same point.
constexpr float kSamePointSq = 9.9999994e-11f;
}  // namespace

void aroundMe::describe(ef::ClassBuilder<aroundMe>& c) {
    c.field("pos1", &aroundMe::pos1);
    // A patrol needs both ends; a spinner (no pos1) needs neither.
    c.field("pos2", &aroundMe::pos2).requiredIf([](const aroundMe& a) { return static_cast<bool>(a.pos1); });
    c.field("speed", &aroundMe::speed);
    c.field("enemy", &aroundMe::enemy);
    c.field("z", &aroundMe::z);
    c.field("pos", &aroundMe::pos);
}
EF_COMPONENT(aroundMe);

void aroundMe::onFirstTick() {
    if (!pos1) return;
    mech::detachMarker(pos1);
    mech::detachMarker(pos2);
    pos = pos1;
}

void aroundMe::onFrame() {
    if (!pos1) {
        // Per frame, not per second: the spin follows the frame rate and runs while the clock is frozen.
        object().setLocalRotation(object().localRotation() + static_cast<float>(z));
        return;
    }
    patrol();
}

void aroundMe::patrol() {
    if (ef::GameObject* target = pos.get())
        mech::glideTowards(object(), target->position(), world().time().deltaTime(), speed);
    if (at(pos1)) {
        pos = pos2;
        if (enemy) flip();
    }
    if (at(pos2)) {
        pos = pos1;
        if (enemy) flip();
    }
}

bool aroundMe::at(const ef::ObjectRef& marker) const {
    const ef::GameObject* m = marker.get();
    if (!m) return false;
    ef::Vec3 a = object().position(), b = m->position();
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kSamePointSq;
}

void aroundMe::flip() {
    ef::Vec3 s = object().localScale();
    s.x = -s.x;
    object().setLocalScale(s);
}

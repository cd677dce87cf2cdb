/*
 * Computes straight-line steps and applies them to objects; callers repeat the glide each frame
 * until it reports arrival.
 */
#include "mechanisms/glide.h"

#include <cmath>

namespace mech {

ef::Vec3 stepTowards(ef::Vec3 from, ef::Vec3 target, float step) {
    const float dx = target.x - from.x, dy = target.y - from.y, dz = target.z - from.z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Prevents overshoot and division by zero. Otherwise, going from x 0 to 3 with step 1 gives k
    // = 1/3 and lands on x = 1.
    if (dist <= step || dist == 0.0f) return target;
    const float k = step / dist;
    return {from.x + dx * k, from.y + dy * k, from.z + dz * k};
}

bool glideTowards(ef::GameObject& obj, ef::Vec3 target, float dt, float speed) {
    const ef::Vec3 from = obj.position();
    const ef::Vec3 to = stepTowards(from, target, speed * dt);
    if (to.x != from.x || to.y != from.y || to.z != from.z) obj.setPosition(to);
    // Exact comparison works because the last step returns the target itself.
    return to.x == target.x && to.y == target.y && to.z == target.z;
}

void detachMarker(const ef::ObjectRef& marker) {
    if (ef::GameObject* m = marker.get()) m->setParent(nullptr, true);
}

}  // namespace mech

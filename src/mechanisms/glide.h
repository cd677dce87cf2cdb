#pragma once
// Movement shared by the level's mechanisms: gliding an object towards a point in a straight line,
// and position markers that stay fixed in the world once their owner starts.

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace mech {

/// Speed of every glide unless a component says otherwise, in world units per second.
inline constexpr float kGlideSpeed = 1.0f;

/// Moves `obj` towards the world point `target` by at most speed × dt (dt in seconds), landing
/// exactly on the target when it is within that distance. Returns true once it stands on the target.
bool glideTowards(ef::GameObject& obj, ef::Vec3 target, float dt, float speed = kGlideSpeed);

/// The point `from` moved towards `target` by at most `step`, landing exactly on it when closer.
ef::Vec3 stepTowards(ef::Vec3 from, ef::Vec3 target, float step);

/// Detaches a position marker from its parent, keeping its world position, so that it stays fixed
/// while its owner moves. Empty markers are skipped. Call on the owner's first tick.
void detachMarker(const ef::ObjectRef& marker);

}  // namespace mech

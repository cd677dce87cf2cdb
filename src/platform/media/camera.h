#pragma once
// An orthographic view centred on its object's position, mapping the world to the 1280 x 720
// reference screen (16:9; the backend letterboxes other window shapes).

#include "platform/core/component.h"
#include "platform/core/field_traits.h"
#include "platform/ui/input.h"
#include "platform/core/math.h"

namespace ef {

template <class T>
class ClassBuilder;

class World;

class Camera : public Component {
  public:
    static void describe(ClassBuilder<Camera>& c);

    /// Half the visible height in world units.
    float orthographicSize = 5;
    /// Fills the view before anything is drawn.
    Color backgroundColor{0.10f, 0.11f, 0.16f, 1};

    /// The first active camera in object creation order, or nullptr.
    static Camera* main(World& world);

    /// Reference-screen point (pixels, y down) -> world point.
    Vec2 screenToWorld(Vec2 screen) const;
    /// The same with a depth: x, y in reference pixels; z is kept as the world z.
    Vec3 screenToWorld(Vec3 screen) const;
    /// World point -> reference-screen point.
    Vec2 worldToScreen(Vec2 world) const;
    /// Reference pixels per world unit.
    float pixelsPerUnit() const { return kRefHeight / (2 * orthographicSize); }
    /// Half the visible width in world units.
    float halfWidth() const { return orthographicSize * kRefWidth / kRefHeight; }
};

}  // namespace ef

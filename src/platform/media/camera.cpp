/*
 * Converts points between the reference screen and the world around the object's position, and
 * finds the camera in use. Both conversions share one scale and are inverses of each other.
 */
#include "platform/media/camera.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace ef {

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("orthographicSize", &Camera::orthographicSize);
    c.field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main(World& world) {
    // Cameras are few; a scan of the objects is cheap next to drawing them.
    for (GameObject* obj : world.objects()) {
        // Hidden objects are passed over, so a later camera can take their place.
        if (!obj->shown()) continue;
        for (auto& c : obj->components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->active()) return cam;
    }
    return nullptr;
}

Vec2 Camera::screenToWorld(Vec2 screen) const {
    Vec2 centre = object().position().xy();
    float ppu = pixelsPerUnit();
    // Screen y runs down and world y up, hence the minus. At orthographicSize 5 a unit is 720 / 10
    // = 72 pixels, so screen y 0 lies 5 units above the centre.
    return {centre.x + (screen.x - kRefWidth / 2) / ppu, centre.y - (screen.y - kRefHeight / 2) / ppu};
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    return Vec3(screenToWorld(screen.xy()), screen.z);
}

Vec2 Camera::worldToScreen(Vec2 world) const {
    Vec2 centre = object().position().xy();
    float ppu = pixelsPerUnit();
    return {kRefWidth / 2 + (world.x - centre.x) * ppu, kRefHeight / 2 - (world.y - centre.y) * ppu};
}

EF_COMPONENT(Camera);

}  // namespace ef

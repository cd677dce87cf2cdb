#pragma once
// The level camera: moves only while the screen is held. Holding an on-screen control frames both
// characters (or the one under control when they are far apart); dragging anywhere else pans. The
// target is kept within the level's bounds and the camera eases towards it. With two players it
// follows the characters' midpoint by itself, zooming out (to a limit) when they part, and keeps the
// one that moved last in view when even that is not enough; it never shows beyond the level.

#include "platform/media/camera.h"
#include "platform/core/registry.h"

class cameraFollowPlayer : public ef::Component {
  public:
    /// World point under the pointer when it went down.
    ef::Vec3 mouse1;
    /// World point under the pointer in the current physics step while dragging.
    ef::Vec3 mouse2;
    /// mouse2 - mouse1 (x, y) while dragging.
    ef::Vec2 dir;
    /// The main camera, taken on the first tick.
    ef::Ref<ef::Camera> cam;
    /// Depth of the pointer's screen-to-world conversion; 10 from the first tick.
    float camDis = 10;
    /// Follow rate per second (scene start value, eased to 2 by 0.03 per frame).
    float smoothing = 2;
    /// Where the camera is heading.
    ef::Vec3 targetCamPos;
    /// Bounds of the target (scene). The x bounds must come with the level.
    float lowX = 0, highX = 0;
    float lowY = -2, highY = 2;
    /// The characters, found by tag on the first tick.
    ef::ObjectRef Pfire;
    ef::ObjectRef Pwater;
    /// The UI event system's selected object in the current physics step, or none.
    ef::ObjectRef selBtn;

    static void describe(ef::ClassBuilder<cameraFollowPlayer>& c);

    void onFirstTick() override;
    void onFrame() override;
    void onPhysicsStep() override;

    /// Farthest zoom-out with two players: the view grows to at most this many times its size.
    static constexpr float kMaxZoomOut = 1 / 0.6f;

  private:
    /// Two-player framing: sets the target and the zoom wanted (1: the scene's own view size).
    void frameBoth();
    ef::GameObject* controlled() const;
    ef::GameObject& camObject() const;
    ef::Vec3 pointerWorld() const;

    /// A physics step saw this frame's press (frames without a step catch it in the frame tick).
    bool pressSeen_ = false;
    /// The camera's view size at the first tick; the zoom multiplies it.
    float baseSize_ = 5;
    float zoom_ = 1;
    /// Two-player framing: where each character was at the last step, and which moved last.
    ef::Vec3 lastFire_, lastIce_;
    bool fireMovedLast_ = true;
};

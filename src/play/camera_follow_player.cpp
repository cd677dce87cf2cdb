#include "play/camera_follow_player.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/core/world.h"
#include "play/controls.h"
#include "play/input_manager.h"

namespace {
constexpr float kSettledSmoothing = 2;
constexpr float kSmoothingStep = 0.03f;
// Characters at least this far apart are not framed together: the camera takes the one under control.
constexpr float kFarApartX = 16;
constexpr float kFarApartY = 5;
// Two players: room kept between a character and the edge of the view, and the follow rate, quicker
// than the touch follow so that a running character does not leave the view.
constexpr float kViewMargin = 1.5f;
constexpr float kTwoPlayerRate = 5;
}  // namespace

void cameraFollowPlayer::describe(ef::ClassBuilder<cameraFollowPlayer>& c) {
    c.field("mouse1", &cameraFollowPlayer::mouse1);
    c.field("mouse2", &cameraFollowPlayer::mouse2);
    c.field("dir", &cameraFollowPlayer::dir);
    c.field("cam", &cameraFollowPlayer::cam);
    c.field("camDis", &cameraFollowPlayer::camDis);
    c.field("smoothing", &cameraFollowPlayer::smoothing);
    c.field("targetCamPos", &cameraFollowPlayer::targetCamPos);
    c.field("lowX", &cameraFollowPlayer::lowX);
    c.field("highX", &cameraFollowPlayer::highX);
    c.field("lowY", &cameraFollowPlayer::lowY);
    c.field("highY", &cameraFollowPlayer::highY);
    c.field("Pfire", &cameraFollowPlayer::Pfire);
    c.field("Pwater", &cameraFollowPlayer::Pwater);
    c.field("selBtn", &cameraFollowPlayer::selBtn);
}
EF_COMPONENT(cameraFollowPlayer);

void cameraFollowPlayer::onFirstTick() {
    log("show banner");
    Pfire = world().findWithTag("Player");
    Pwater = world().findWithTag("PlayerIce");
    cam = ef::Camera::main(world());
    camDis = 10;
    ef::Vec3 own = camObject().position();
    ef::GameObject* c = controlled();
    targetCamPos = c ? ef::Vec3(c->position().x, c->position().y, own.z) : own;
    if (ef::Camera* camera = cam.get()) baseSize_ = camera->orthographicSize;
    zoom_ = 1;
    if (Pfire) lastFire_ = Pfire->position();
    if (Pwater) lastIce_ = Pwater->position();
}

void cameraFollowPlayer::frameBoth() {
    ef::GameObject* f = Pfire.get();
    ef::GameObject* w = Pwater.get();
    ef::Vec3 fp = f ? f->position() : lastFire_, wp = w ? w->position() : lastIce_;
    bool fireMoved = fp != lastFire_, iceMoved = wp != lastIce_;
    if (fireMoved != iceMoved) fireMovedLast_ = fireMoved;
    lastFire_ = fp;
    lastIce_ = wp;
    // A character gone through the door no longer needs framing.
    bool fireIn = f && f->shown(), iceIn = w && w->shown();
    if (!fireIn && iceIn) fp = wp;
    if (!iceIn && fireIn) wp = fp;

    // The level as the bounds give it: the view at its own size, with its centre anywhere in them.
    float hw = baseSize_ * ef::kRefWidth / ef::kRefHeight, hh = baseSize_;
    float left = lowX - hw, right = std::max(highX, lowX) + hw;
    float bottom = lowY - hh, top = std::max(highY, lowY) + hh;
    float most = std::clamp(std::min((right - left) / (2 * hw), (top - bottom) / (2 * hh)), 1.0f, kMaxZoomOut);
    float need = std::max({1.0f, (std::fabs(fp.x - wp.x) / 2 + kViewMargin) / hw,
                           (std::fabs(fp.y - wp.y) / 2 + kViewMargin) / hh});
    zoom_ = std::min(need, most);
    ef::Vec2 aim{(fp.x + wp.x) * 0.5f, (fp.y + wp.y) * 0.5f};
    if (need > most) {
        // Both cannot be shown: the one that moved last stays in view, the view as near the other as that allows.
        ef::Vec3 keep = fireMovedLast_ ? fp : wp;
        float rx = std::max(hw * zoom_ - kViewMargin, 0.0f), ry = std::max(hh * zoom_ - kViewMargin, 0.0f);
        aim = {std::clamp(aim.x, keep.x - rx, keep.x + rx), std::clamp(aim.y, keep.y - ry, keep.y + ry)};
    }
    // Never beyond the level: the zoomed view's centre keeps its half size from each edge.
    auto within = [](float v, float lo, float hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); };
    aim.x = within(aim.x, left + hw * zoom_, right - hw * zoom_);
    aim.y = within(aim.y, bottom + hh * zoom_, top - hh * zoom_);
    targetCamPos = {aim.x, aim.y, camObject().position().z};
}

void cameraFollowPlayer::onFrame() {
    // Eased per frame, not per second.
    if (std::fabs(smoothing - kSettledSmoothing) <= kSmoothingStep)
        smoothing = kSettledSmoothing;
    else
        smoothing += smoothing < kSettledSmoothing ? kSmoothingStep : -kSmoothingStep;

    // A press in a frame that ran no physics step would otherwise be missed, and the drag would
    // start from the previous press's point.
    if (world().input().primary().wentDown && !pressSeen_) mouse1 = pointerWorld();
    pressSeen_ = false;
}

void cameraFollowPlayer::onPhysicsStep() {
    if (InputManager* level = InputManager::manager.get(); level && level->twoPlayer()) {
        frameBoth();
        ef::GameObject& camObj = camObject();
        float t = std::clamp(kTwoPlayerRate * world().time().deltaTime(), 0.0f, 1.0f);
        ef::Vec3 pos = camObj.position();
        camObj.setPosition(pos + (targetCamPos - pos) * t);
        if (ef::Camera* camera = cam.get())
            camera->orthographicSize += (baseSize_ * zoom_ - camera->orthographicSize) * t;
        return;
    }
    const ef::Pointer& p = world().input().primary();
    selBtn = world().ui().selected();
    if (p.wentDown) {
        mouse1 = pointerWorld();
        pressSeen_ = true;
    }
    // Keys (and the gamepad, which arrives as keys) steer the characters as the on-screen controls
    // do, and are followed the same way: without this a map larger than the screen would lose the
    // character under control from view in keyboard play.
    bool playKey = false;
    for (controls::Action a : {controls::Left, controls::Right, controls::Jump, controls::FireLeft, controls::FireRight,
                  controls::FireJump, controls::IceLeft, controls::IceRight, controls::IceJump})
        playKey = playKey || controls::held(world(), a);
    if (p.held || playKey) {
        float camZ = camObject().position().z;
        ef::GameObject* sel = selBtn.get();
        if (p.held && (!sel || sel->layer() != ef::kLayerUi)) {
            mouse2 = pointerWorld();
            dir = {mouse2.x - mouse1.x, mouse2.y - mouse1.y};
            targetCamPos = {targetCamPos.x - dir.x, targetCamPos.y - dir.y, camZ};
        } else if (ef::GameObject* f = Pfire.get(), *w = Pwater.get(); f && w) {
            ef::Vec3 fp = f->position(), wp = w->position();
            if (std::fabs(fp.x - wp.x) >= kFarApartX || std::fabs(fp.y - wp.y) >= kFarApartY) {
                ef::Vec3 cp = InputManager::fire ? fp : wp;
                targetCamPos = {cp.x, cp.y, camZ};
            } else {
                targetCamPos = {(wp.x + fp.x) * 0.5f, (wp.y + fp.y) * 0.5f, camZ};
            }
        }
    }
    // Lower bound first: with crossed bounds the upper one wins.
    if (targetCamPos.x < lowX) targetCamPos.x = lowX;
    if (targetCamPos.x > highX) targetCamPos.x = highX;
    if (targetCamPos.y < lowY) targetCamPos.y = lowY;
    if (targetCamPos.y > highY) targetCamPos.y = highY;

    ef::GameObject& camObj = camObject();
    float t = std::clamp(smoothing * world().time().deltaTime(), 0.0f, 1.0f);
    ef::Vec3 pos = camObj.position();
    camObj.setPosition(pos + (targetCamPos - pos) * t);
}

ef::GameObject* cameraFollowPlayer::controlled() const {
    return InputManager::fire ? Pfire.get() : Pwater.get();
}

ef::GameObject& cameraFollowPlayer::camObject() const {
    ef::Camera* c = cam.get();
    return c ? c->object() : object();
}

ef::Vec3 cameraFollowPlayer::pointerWorld() const {
    ef::Vec2 s = world().input().primary().screen;
    ef::Vec3 at{s.x, s.y, camDis};
    if (ef::Camera* c = cam.get()) return c->screenToWorld(at);
    return at;
}

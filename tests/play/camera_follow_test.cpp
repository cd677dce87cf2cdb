// The level camera: follow while a control is held, pan while dragging elsewhere, the bounds and the
// smoothing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/camera.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"
#include "play/camera_follow_player.h"
#include "play/input_manager.h"
#include "play/players.h"

namespace {

constexpr double kFrame = 1.0 / 60;
// The camera shows 5 units above and below its centre: 72 reference pixels per world unit.
constexpr float kPixelsPerUnit = 72;
const ef::Vec2 kScreenCentre{640, 360};
// The on-screen jump button's centre (a 100 x 100 button at the bottom left).
const ef::Vec2 kJumpButton{100, 620};

struct Level {
    ef::World world;
    ef::GameObject* camObj = nullptr;
    cameraFollowPlayer* follow = nullptr;
    ef::GameObject* fire = nullptr;
    ef::GameObject* ice = nullptr;
    ef::GameObject* jump = nullptr;

    Level(ef::Vec2 firePos, ef::Vec2 icePos, ef::Vec3 cameraPos = {0, 0, -10}) {
        fire = &world.createObject("Fire");
        fire->setTag("Player");
        fire->setPosition({firePos, 0});
        ice = &world.createObject("Ice");
        ice->setTag("PlayerIce");
        ice->setPosition({icePos, 0});

        auto& canvas = world.createObject("Canvas");
        canvas.setLayer(ef::kLayerUi);
        canvas.add<ef::Canvas>();
        jump = &world.createObject("Jump", &canvas);
        jump->setLayer(ef::kLayerUi);
        auto& rect = jump->add<ef::UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.anchoredPosition = {100, 100};
        rect.sizeDelta = {100, 100};
        jump->add<ef::Image>();
        jump->add<ef::Button>();

        camObj = &world.createObject("Main Camera");
        camObj->setPosition(cameraPos);
        camObj->add<ef::Camera>().orthographicSize = 5;
        follow = &camObj->add<cameraFollowPlayer>();
        follow->smoothing = 2;
        follow->lowX = follow->lowY = -100;
        follow->highX = follow->highY = 100;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    void press(ef::Vec2 at) { world.input().queuePointerDown(0, at); }
    void moveTo(ef::Vec2 at) { world.input().queuePointerMove(0, at); }
    void release() { world.input().queuePointerUp(0); }
    ef::Vec3 camera() const { return camObj->position(); }
    ef::Vec3 target() const { return follow->targetCamPos; }
};

class CameraFollow : public ::testing::Test {
  protected:
    void SetUp() override { InputManager::fire = false; }
    void TearDown() override { InputManager::fire = false; }
};

TEST_F(CameraFollow, FirstTickAimsAtTheCharacterUnderControlWithoutMoving) {
    Level level({3, 1}, {-4, 2});
    level.frames(1);  // first tick; 1/60 s runs no physics step yet
    EXPECT_EQ(level.follow->cam.get(), level.camObj->get<ef::Camera>());
    EXPECT_FLOAT_EQ(level.follow->camDis, 10);
    EXPECT_EQ(level.follow->Pfire.get(), level.fire);
    EXPECT_EQ(level.follow->Pwater.get(), level.ice);
    EXPECT_EQ(level.target(), (ef::Vec3{-4, 2, -10}));
    EXPECT_EQ(level.camera(), (ef::Vec3{0, 0, -10}));
    EXPECT_TRUE(level.world.log().contains("show banner"));
}

TEST_F(CameraFollow, WithoutTouchTheCameraOnlySettlesOnTheStartTarget) {
    Level level({3, 1}, {-4, 2});
    level.frames(1);
    float lastDistance = 1e9f;
    for (int i = 0; i < 300; ++i) {
        level.fire->setPosition({3.0f + i * 0.1f, 1, 0});  // the characters walk about
        level.ice->setPosition({-4.0f - i * 0.05f, 2, 0});
        level.frames(1);
        float d = (level.target() - level.camera()).length();
        EXPECT_LE(d, lastDistance);
        lastDistance = d;
    }
    EXPECT_EQ(level.target(), (ef::Vec3{-4, 2, -10}));
    EXPECT_NEAR(level.camera().x, -4, 0.01f);
    EXPECT_NEAR(level.camera().y, 2, 0.01f);
    EXPECT_FLOAT_EQ(level.camera().z, -10);
}

TEST_F(CameraFollow, HoldingAControlFramesBothOrTheOneUnderControl) {
    struct Case {
        ef::Vec2 fire, ice;
        bool fireControlled;
        ef::Vec2 target;
    };
    const Case cases[] = {
        {{0, 0}, {10, 3}, false, {5, 1.5f}},  // close: their midpoint
        {{0, 0}, {10, 3}, true, {5, 1.5f}},   //
        {{-2, 1}, {13.9f, 5.9f}, false, {5.95f, 3.45f}},
        {{0, 0}, {16, 0}, false, {16, 0}},  // 16 apart in x: the one under control
        {{0, 0}, {16, 0}, true, {0, 0}},    //
        {{0, 0}, {-16, 0}, true, {0, 0}},   // either side
        {{0, 0}, {1, 5}, false, {1, 5}},    // 5 apart in y
        {{0, 0}, {1, -5}, true, {0, 0}},    //
    };
    for (const Case& c : cases) {
        Level level(c.fire, c.ice);
        InputManager::fire = c.fireControlled;
        level.frames(1);
        level.press(kJumpButton);
        level.frames(2);
        ASSERT_EQ(level.follow->selBtn.get(), level.jump);
        EXPECT_NEAR(level.target().x, c.target.x, 1e-5f)
            << c.ice.x << "," << c.ice.y << " fire " << c.fireControlled;
        EXPECT_NEAR(level.target().y, c.target.y, 1e-5f)
            << c.ice.x << "," << c.ice.y << " fire " << c.fireControlled;
        EXPECT_FLOAT_EQ(level.target().z, -10);
    }
}

// Keyboard (and gamepad) play holds no pointer: a held run or jump key is followed like a held
// on-screen control, in a map wider and taller than the screen, and the bounds still hold.
TEST_F(CameraFollow, AHeldPlayKeyFollowsLikeAHeldControlWithinTheBounds) {
    struct Case {
        ef::Key key;
        bool fireControlled;
        ef::Vec2 fire, ice;
        ef::Vec2 target;
    };
    const Case cases[] = {
        {ef::Key::Right, false, {-12, -6}, {6, 4}, {6, 4}},     // far apart: the one under control
        {ef::Key::Left, true, {-12, -6}, {6, 4}, {-10, -5}},    // ... held inside the bounds
        {ef::Key::Up, false, {1, 1}, {3, 2}, {2, 1.5f}},        // close: their midpoint
        {ef::Key::Space, false, {-12, -6}, {6, 4}, {-4, -2}},   // swapping alone is not steering
    };
    for (const Case& c : cases) {
        Level level(c.fire, c.ice, {-4, -2, -10});
        level.follow->lowX = -10;
        level.follow->highX = 10;
        level.follow->lowY = -5;
        level.follow->highY = 5;
        InputManager::fire = c.fireControlled;
        level.follow->targetCamPos = {-4, -2, -10};
        level.frames(1);
        level.follow->targetCamPos = {-4, -2, -10};
        level.world.input().queueKey(c.key, true);
        level.frames(600);
        EXPECT_NEAR(level.target().x, c.target.x, 1e-4f) << static_cast<int>(c.key);
        EXPECT_NEAR(level.target().y, c.target.y, 1e-4f) << static_cast<int>(c.key);
        EXPECT_NEAR(level.camera().x, c.target.x, 0.05f) << static_cast<int>(c.key);
        EXPECT_NEAR(level.camera().y, c.target.y, 0.05f) << static_cast<int>(c.key);
        // Let go: the camera stays.
        level.world.input().queueKey(c.key, false);
        level.fire->setPosition({9, 4, 0});
        level.ice->setPosition({9, 4, 0});
        level.frames(60);
        EXPECT_NEAR(level.target().x, c.target.x, 1e-4f) << static_cast<int>(c.key);
    }
}

TEST_F(CameraFollow, SwappingWhileFarApartRetargetsAtTheNextHeldStep) {
    Level level({0, 0}, {20, 0});
    level.frames(1);
    level.press(kJumpButton);
    level.frames(2);
    EXPECT_FLOAT_EQ(level.target().x, 20);
    InputManager::fire = true;
    level.frames(2);
    EXPECT_FLOAT_EQ(level.target().x, 0);
}

TEST_F(CameraFollow, ReleasingLeavesTheTargetWhereItWas) {
    Level level({0, 0}, {6, 2});
    level.frames(1);
    level.press(kJumpButton);
    level.frames(2);
    level.release();
    level.frames(1);
    ef::Vec3 held = level.target();
    level.ice->setPosition({30, 30, 0});
    level.frames(600);
    EXPECT_EQ(level.target(), held);
    EXPECT_NEAR(level.camera().x, held.x, 1e-3f);
    EXPECT_NEAR(level.camera().y, held.y, 1e-3f);
}

TEST_F(CameraFollow, DraggingOutsideTheControlsPans) {
    // Camera resting on the ice character, which is under control.
    Level level({5, 5}, {0, 0});
    level.frames(1);
    level.press(kScreenCentre);
    level.frames(2);
    EXPECT_EQ(level.follow->selBtn.get(), nullptr);
    EXPECT_EQ(level.target(), (ef::Vec3{0, 0, -10}));  // not moved yet: no drag

    // One unit right and one unit down on the screen: the target moves the other way.
    level.moveTo({kScreenCentre.x + kPixelsPerUnit, kScreenCentre.y + kPixelsPerUnit});
    level.world.runFrame(kFrame);
    EXPECT_NEAR(level.follow->dir.x, 1, 1e-4f);
    EXPECT_NEAR(level.follow->dir.y, -1, 1e-4f);
    EXPECT_NEAR(level.target().x, -1, 1e-4f);
    EXPECT_NEAR(level.target().y, 1, 1e-4f);

    // Holding the finger there moves the target in every step by the drag from where the pointer
    // went down, measured under the camera as it is now.
    const ef::Vec3 anchor = level.follow->mouse1;
    for (int i = 0; i < 10; ++i) {
        ef::Vec3 cam = level.camera();
        ef::Vec3 before = level.target();
        level.world.runFrame(0.02);  // exactly one step
        EXPECT_EQ(level.follow->mouse1, anchor);
        EXPECT_NEAR(level.target().x, before.x - (cam.x + 1 - anchor.x), 1e-4f) << i;
        EXPECT_NEAR(level.target().y, before.y - (cam.y - 1 - anchor.y), 1e-4f) << i;
    }
    level.release();
    level.frames(1);
    ef::Vec3 left = level.target();
    level.frames(30);
    EXPECT_EQ(level.target(), left);
}

TEST_F(CameraFollow, AControlOffTheUiLayerCountsAsPanning) {
    Level level({5, 5}, {0, 0});
    level.jump->setLayer(ef::kLayerDefault);
    level.frames(1);
    level.press(kJumpButton);
    level.frames(2);
    ASSERT_EQ(level.follow->selBtn.get(), level.jump);
    EXPECT_EQ(level.target(), (ef::Vec3{0, 0, -10}));  // a drag of nothing, not the characters' midpoint
}

TEST_F(CameraFollow, APressInAFrameWithoutPhysicsStepStillAnchorsTheDrag) {
    Level level({5, 5}, {0, 0});
    level.world.runFrame(kFrame);  // first tick, no step
    level.world.runFrame(0.02);    // one step
    const ef::Vec2 at{900, 200};
    level.press(at);
    level.world.runFrame(0.001);  // too short for a step
    level.world.runFrame(0.02);   // the held pointer, not moved
    EXPECT_EQ(level.follow->dir, (ef::Vec2{0, 0}));
    EXPECT_NEAR(level.target().x, 0, 1e-5f);
    EXPECT_NEAR(level.target().y, 0, 1e-5f);
}

TEST_F(CameraFollow, TargetIsClampedLowerBoundFirst) {
    struct Case {
        ef::Vec2 ice;
        float lowX, highX, lowY, highY;
        ef::Vec2 target;
    };
    const Case cases[] = {
        {{50, 0}, -10, 10, -2, 2, {10, 0}}, {{-50, 0}, -10, 10, -2, 2, {-10, 0}},
        {{0, 7}, -10, 10, -2, 2, {0, 2}},   {{0, -7}, -10, 10, -2, 2, {0, -2}},
        {{0, 0}, 5, 3, 4, 1, {3, 1}},  // crossed bounds: the upper one wins
        {{4, 1}, -10, 10, -2, 2, {4, 1}},
    };
    for (const Case& c : cases) {
        Level level({0, 0}, c.ice);
        level.follow->lowX = c.lowX;
        level.follow->highX = c.highX;
        level.follow->lowY = c.lowY;
        level.follow->highY = c.highY;
        level.frames(3);
        EXPECT_FLOAT_EQ(level.target().x, c.target.x) << c.ice.x << "," << c.ice.y;
        EXPECT_FLOAT_EQ(level.target().y, c.target.y) << c.ice.x << "," << c.ice.y;
    }
}

TEST_F(CameraFollow, DefaultVerticalBounds) {
    cameraFollowPlayer c;
    EXPECT_FLOAT_EQ(c.lowY, -2);
    EXPECT_FLOAT_EQ(c.highY, 2);
}

TEST_F(CameraFollow, EachStepCoversSmoothingTimesStepOfTheWay) {
    struct Case {
        float smoothing;
        float fraction;  // of the remaining distance in the first step
    };
    // The first step comes after one frame of easing (+-0.03 towards 2).
    for (const Case& c : {Case{2, 0.04f}, Case{1.5f, 1.53f * 0.02f}, Case{100, 1}, Case{-5, 0}}) {
        Level level({0, 0}, {10, 0});
        level.follow->smoothing = c.smoothing;
        level.world.runFrame(kFrame);  // first tick: target (10, 0)
        level.world.runFrame(kFrame);  // one step
        EXPECT_NEAR(level.camera().x, 10 * c.fraction, 1e-4f) << c.smoothing;
        EXPECT_FLOAT_EQ(level.camera().z, -10);
    }
    Level level({0, 0}, {10, 0});
    level.frames(2);
    level.world.runFrame(kFrame);  // a second step: 4 % of the 9.6 left
    EXPECT_NEAR(level.camera().x, 0.4f + 9.6f * 0.04f, 1e-4f);
}

TEST_F(CameraFollow, SmoothingEasesToTwoByAFixedStepPerFrame) {
    struct Case {
        float start;
        int framesToTwo;
    };
    for (const Case& c : {Case{1.98f, 1}, Case{2.02f, 1}, Case{2, 1}, Case{2.5f, 17}, Case{1, 34}}) {
        Level level({0, 0}, {0, 0});
        level.follow->smoothing = c.start;
        level.world.runFrame(kFrame);
        float last = c.start;
        for (int f = 1; f < c.framesToTwo; ++f) {
            float now = level.follow->smoothing;
            EXPECT_NEAR(std::fabs(now - last), 0.03f, 1e-4f) << c.start << " frame " << f;
            EXPECT_NE(now, 2.0f) << c.start << " frame " << f;
            last = now;
            level.world.runFrame(kFrame);
        }
        EXPECT_EQ(level.follow->smoothing, 2.0f) << c.start;
        level.frames(5);
        EXPECT_EQ(level.follow->smoothing, 2.0f) << c.start;
    }
}

}  // namespace

namespace {

// Two players: the camera frames both by itself, zooms out as far as the level allows (at most
// 1 / 0.6), and keeps the one that moved last in view when both cannot be; never beyond the level.
TEST(CameraTwoPlayers, FramesBothWithinTheLevelAndKeepsTheLastMovedInView) {
    struct Case {
        const char* what;
        ef::Vec2 fire, ice;
        bool fireMovesLast;
        bool bothInView;
        float lowX = -10, highX = 10, lowY = -2, highY = 2;  // a level wider and taller than a screen
    };
    const Case cases[] = {
        {"close together", {-2, 0}, {2, 0}, false, true},
        {"apart, zoomed out", {-12, 0}, {8, 0}, false, true},
        {"one above the other", {0, -5}, {0, 5}, true, true},
        {"too far: the ice character moved last", {-17, 0}, {17, 0}, false, false},
        {"too far: the fire character moved last", {-17, 0}, {17, 0}, true, false},
        {"a one-screen level never zooms out", {-8, 0}, {8, 0}, false, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        players::startIn(true);
        Level level(c.fire - ef::Vec2{0.5f, 0}, c.ice + ef::Vec2{0.5f, 0});
        level.follow->lowX = c.lowX, level.follow->highX = c.highX;
        level.follow->lowY = c.lowY, level.follow->highY = c.highY;
        auto& rig = level.world.createObject("LevelRig").add<InputManager>();
        level.frames(2);
        ASSERT_TRUE(rig.twoPlayer());
        // Each walks to its place, the one named last arriving last.
        ef::GameObject* first = c.fireMovesLast ? level.ice : level.fire;
        ef::GameObject* last = c.fireMovesLast ? level.fire : level.ice;
        first->setPosition({c.fireMovesLast ? c.ice : c.fire, 0});
        level.frames(3);
        last->setPosition({c.fireMovesLast ? c.fire : c.ice, 0});
        level.frames(300);

        const auto* cam = level.camObj->get<ef::Camera>();
        float zoom = cam->orthographicSize / 5;
        float hw = cam->halfWidth(), hh = cam->orthographicSize;
        ef::Vec3 at = level.camera();
        EXPECT_GE(zoom, 1 - 1e-4f);
        EXPECT_LE(zoom, cameraFollowPlayer::kMaxZoomOut + 1e-4f);
        // Never beyond the level: its edges are the bounds plus the unzoomed half view.
        const float edgeX = 5 * 16.0f / 9, edgeY = 5, eps = 0.02f;
        EXPECT_GE(at.x - hw, c.lowX - edgeX - eps);
        EXPECT_LE(at.x + hw, c.highX + edgeX + eps);
        EXPECT_GE(at.y - hh, c.lowY - edgeY - eps);
        EXPECT_LE(at.y + hh, c.highY + edgeY + eps);
        auto inView = [&](const ef::GameObject* o) {
            ef::Vec3 p = o->position();
            return std::fabs(p.x - at.x) <= hw && std::fabs(p.y - at.y) <= hh;
        };
        EXPECT_TRUE(inView(last));
        EXPECT_EQ(inView(first), c.bothInView);
        players::startIn(false);
    }
}

}  // namespace

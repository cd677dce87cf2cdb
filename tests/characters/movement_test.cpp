// Running, slopes, walls, jumping and riding, through the engine's real contacts with the prefab shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "characters/character_stage.h"
#include "characters/dev_glider.h"
#include "play/input_manager.h"

namespace {

using chartest::kStandHeight;
using chartest::moveDirection;
using chartest::Stage;
using chartest::vy;

constexpr float kPi = 3.14159265f;

TEST(Running, OnAFloorAlongItsNormal) {
    Stage s;
    auto& floor = s.floor();
    auto& fire = s.fire({0, kStandHeight + 0.05f});
    InputManager::fire = true;
    s.run(30);
    ASSERT_TRUE(fire.ground);
    EXPECT_EQ(moveDirection(fire), (ef::Vec2{0, 1}));
    EXPECT_EQ(fire.object().parent(), &floor);  // attached to what it stands on
    s.key(ef::Key::Right, true);
    s.run(60);
    // 3 units/s x the smoothed frame time (1/60 s) x 50 steps a second: 2.5 units a second.
    EXPECT_NEAR(fire.object().position().x, 2.5f, 0.1f);
    EXPECT_NEAR(fire.object().position().y, kStandHeight, 0.02f);
    s.key(ef::Key::Right, false);
    s.run(30);
    EXPECT_NEAR(fire.object().position().x, 2.5f, 0.1f);  // stops when released
}

TEST(Riding, ACharacterOnARemovedObjectIsDetachedAndFalls) {
    Stage s;
    s.floor();
    auto& shelf = s.block("Shelf", {0, 2.5f}, {3, 1});
    auto& fire = s.fire({0, 3 + kStandHeight + 0.05f});
    s.run(30);
    ASSERT_EQ(fire.object().parent(), &shelf);
    s.world.remove(shelf);
    s.run(60);
    ASSERT_TRUE(fire.object().shown()) << "removed with what it stood on";
    EXPECT_EQ(fire.object().parent(), s.world.find("Floor"));  // fell and landed on the floor
    EXPECT_NEAR(fire.object().position().y, kStandHeight, 0.05f);
    EXPECT_NEAR(fire.object().position().x, 0, 0.05f);
}

TEST(Running, LeftWinsWhenBothArePressedAndFlipsTheCharacter) {
    Stage s;
    s.floor();
    auto& fire = s.fire({0, kStandHeight + 0.05f});
    InputManager::fire = true;
    s.run(30);
    s.key(ef::Key::Left, true);
    s.key(ef::Key::Right, true);
    s.run(30);
    EXPECT_LT(fire.object().position().x, -1.0f);
    EXPECT_LT(fire.object().localScale().x, 0);  // flipped to face left
    EXPECT_EQ(chartest::fieldOf(fire, "faceRight"), false);
}

TEST(Running, UpASlopeFollowsItsSurface) {
    Stage s;
    const float deg = 25;
    auto& slope = s.block("Slope", {0, -0.5f}, {20, 1}, deg);
    auto& fire = s.fire({0, kStandHeight + 0.2f});
    InputManager::fire = true;
    s.run(40);
    ASSERT_TRUE(fire.ground);
    EXPECT_EQ(fire.object().parent(), &slope);
    ef::Vec2 n = moveDirection(fire);
    EXPECT_NEAR(n.x, -std::sin(deg * kPi / 180), 1e-3);
    EXPECT_NEAR(n.y, std::cos(deg * kPi / 180), 1e-3);
    ef::Vec3 start = fire.object().position();
    s.key(ef::Key::Right, true);
    s.run(60);
    ef::Vec3 end = fire.object().position();
    EXPECT_GT(end.x - start.x, 2.0f);
    // Climbs along the surface: the rise matches the slope's gradient.
    EXPECT_NEAR((end.y - start.y) / (end.x - start.x), std::tan(deg * kPi / 180), 0.05f);
}

TEST(Walls, BlockRunningIntoThemAndReleaseRunningAway) {
    Stage s;
    s.floor();
    auto& wall = s.block("Wall", {3.5f, 1}, {1, 2});
    auto& fire = s.fire({0, kStandHeight + 0.05f});
    InputManager::fire = true;
    s.run(30);
    s.key(ef::Key::Right, true);
    s.run(90);
    // Pressed against the wall the feet touch it, are pushed off by the solver and touch again: the wall
    // is the blocking object whenever they touch, and the character gets no further.
    int blockedFrames = 0;
    float furthest = 0;
    for (int i = 0; i < 60; ++i) {
        s.run(1);
        if (fire.ObjCan.get() == &wall) ++blockedFrames;
        furthest = std::max(furthest, fire.object().position().x);
    }
    EXPECT_GT(blockedFrames, 20);
    EXPECT_NEAR(furthest, 3 - 0.3f, 0.03f);  // at the wall's face
    s.key(ef::Key::Right, false);
    s.key(ef::Key::Left, true);
    s.run(30);
    EXPECT_FALSE(fire.ObjCan);
    EXPECT_LT(fire.object().position().x, furthest - 0.8f);
}

TEST(Walls, AMovableBlockStaysTheBlockingObjectWhileAnyColliderTouchesIt) {
    // The feet's contact with the block ends before the body's: the block stays the blocking object
    // through it, so running into the block pushes it no further than the solver's contact does.
    for (bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "ice" : "fire");
        Stage s;
        s.floor();
        auto& block = s.block("Block", {1.5f, 0.5f}, {1, 1});
        block.add<ef::RigidBody>().fixedRotation = true;
        ef::Component& character = ice ? static_cast<ef::Component&>(s.ice({0, kStandHeight + 0.05f}))
                                       : static_cast<ef::Component&>(s.fire({0, kStandHeight + 0.05f}));
        auto& controller = static_cast<CharacterController&>(character);
        InputManager::fire = !ice;
        s.run(30);
        s.key(ef::Key::Right, true);
        s.run(60);  // up against the block
        float start = block.position().x;
        int blockedSteps = 0;
        for (int i = 0; i < 120; ++i) {
            s.run(1);
            if (controller.ObjCan.get() == &block) ++blockedSteps;
        }
        EXPECT_EQ(blockedSteps, 120);
        EXPECT_LT(block.position().x - start, 0.02f);
    }
}

TEST(Jumping, OnlyOnHeldAndAgainAfterEachLandingWhileHeld) {
    Stage s;
    s.floor();
    s.button("Left");
    s.button("Right");
    auto& jump = s.button("Jump");
    auto& fire = s.fire({0, kStandHeight + 0.05f});
    s.wireButtons(fire, "Left", "Right", "Jump");
    InputManager::fire = true;
    s.run(30);
    ASSERT_TRUE(fire.ground);
    jump.PressDown();
    s.run(1);
    ASSERT_EQ(jump.CurrentState, ButtonState::PressedDown);
    EXPECT_TRUE(fire.ground);  // no jump on the press's first frame
    EXPECT_NE(vy(fire), 6.5f);
    s.run(1);
    ASSERT_EQ(jump.CurrentState, ButtonState::Held);
    EXPECT_FALSE(fire.ground);
    EXPECT_EQ(vy(fire), 6.5f);
    EXPECT_EQ(fire.object().parent(), nullptr);  // a jump lets go of the floor
    // Held on: a jump sets the velocity to exactly 6.5 in a frame tick; count those frames.
    int jumps = 1;
    for (int i = 0; i < 240; ++i) {
        s.run(1);
        if (vy(fire) == 6.5f) ++jumps;
    }
    EXPECT_GE(jumps, 3);
    jump.Release();
    s.run(120);
    EXPECT_TRUE(fire.ground);
    int before = jumps;
    for (int i = 0; i < 120; ++i) {
        s.run(1);
        if (vy(fire) == 6.5f) ++jumps;
    }
    EXPECT_EQ(jumps, before);  // released: no more jumps
}

TEST(Jumping, TheUpKeyJumpsTooAndNotWhileAirborne) {
    Stage s;
    s.floor();
    auto& ice = s.ice({0, kStandHeight + 0.05f});
    InputManager::fire = false;
    s.run(30);
    s.key(ef::Key::Up, true);
    s.run(1);
    EXPECT_EQ(vy(ice), 6.5f);
    s.run(10);
    EXPECT_NE(vy(ice), 6.5f);  // no second jump in the air
    EXPECT_FALSE(ice.ground);
}

TEST(Riding, AGlidingPlatformCarriesTheCharacterUntilItJumps) {
    Stage s;
    auto& platform = s.block("Platform", {0, -0.25f}, {3, 0.5f});
    auto& glider = platform.add<DevGlider>();
    glider.pointA = {0, -0.25f, 0};
    glider.pointB = {6, -0.25f, 0};
    glider.speed = 1;
    auto& fire = s.fire({0, kStandHeight + 0.05f});
    InputManager::fire = true;
    s.run(30);
    ASSERT_EQ(fire.object().parent(), &platform);
    float offset = fire.object().position().x - platform.position().x;
    s.run(120);
    EXPECT_GT(platform.position().x, 2.0f);
    EXPECT_NEAR(fire.object().position().x - platform.position().x, offset, 0.02f);  // carried along
    EXPECT_NEAR(fire.object().position().y, kStandHeight, 0.03f);
    s.key(ef::Key::Up, true);
    s.run(1);
    EXPECT_EQ(fire.object().parent(), nullptr);
    s.key(ef::Key::Up, false);
    float xAfterJump = fire.object().position().x;
    float platformAfterJump = platform.position().x;
    s.run(20);
    EXPECT_GT(platform.position().x, platformAfterJump + 0.3f);
    EXPECT_NEAR(fire.object().position().x, xAfterJump, 1e-3);  // no longer carried while airborne
}

struct StandCase {
    const char* name;
    bool iceBelow;  // which character stands below (on the floor)
};

class StandingOnTheOtherCharacter : public ::testing::TestWithParam<StandCase> {};

TEST_P(StandingOnTheOtherCharacter, CountsAsGroundWithoutRiding) {
    Stage s;
    s.floor();
    CharacterController* below;
    CharacterController* above;
    if (GetParam().iceBelow) {
        below = &s.ice({0, kStandHeight + 0.05f});
        above = &s.fire({0, 2 + kStandHeight});
    } else {
        below = &s.fire({0, kStandHeight + 0.05f});
        above = &s.ice({0, 2 + kStandHeight});
    }
    s.run(60);
    EXPECT_TRUE(above->ground);
    // The feet touch the other's flat top 0.6 below the origin: deep enough to take its normal.
    EXPECT_EQ(moveDirection(*above), (ef::Vec2{0, 1}));
    EXPECT_EQ(above->object().parent(), nullptr);
    EXPECT_NEAR(above->object().position().y, 1.2f + kStandHeight, 0.05f);
    (void)below;
}

INSTANTIATE_TEST_SUITE_P(Table, StandingOnTheOtherCharacter,
                         ::testing::Values(StandCase{"FireOnIce", true}, StandCase{"IceOnFire", false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(Boxes, AreStoodOnWithoutRiding) {
    Stage s;
    s.floor();
    auto& box = s.pushBox("Box", {0, 0.5f}, 1);
    auto& fire = s.fire({0, 1 + kStandHeight + 0.1f});
    InputManager::fire = true;
    s.run(60);
    EXPECT_TRUE(fire.ground);
    EXPECT_EQ(moveDirection(fire), (ef::Vec2{0, 1}));
    EXPECT_NE(fire.object().parent(), &box);
    EXPECT_NEAR(fire.object().position().y, 1 + kStandHeight, 0.05f);
}

TEST(Boxes, ASideContactSetsGroundButKeepsTheDirection) {
    // A character falling past a box's side touches it with its feet 0.3 below the origin: too shallow
    // to take the box's normal as the running direction.
    Stage s;
    s.pushBox("Box", {0, 0}, 2).get<ef::RigidBody>()->gravityScale = 0;
    auto& fire = s.fire({1.3f, 3});
    s.run(1);
    fire.object().setPosition({1.29f, 0.3f, 0});  // the feet against the box's right face
    s.run(2);
    EXPECT_TRUE(fire.ground);
    EXPECT_EQ(moveDirection(fire), (ef::Vec2{0, 0}));
}

}  // namespace

// The laser beam: the line it draws to the first thing its ray meets, the hits it raises on the
// characters, what shields them, and the beam that a lever has hidden.
#include <gtest/gtest.h>

#include "characters/character_stage.h"
#include "characters/tia_laze.h"
#include "platform/media/line_renderer.h"
#include "platform/physics/shape_colliders.h"
#include "play/input_manager.h"

namespace {

using chartest::kStandHeight;
using chartest::Stage;

// A floor, a wall at x = 8 and the laser prefab at the left, its beam running right at chest height.
struct BeamStage : Stage {
    ef::GameObject* laser = nullptr;
    tiaLaze* beam = nullptr;
    ef::LineRenderer* line = nullptr;

    BeamStage() {
        floor();
        block("Wall", {8.5f, 2}, {1, 4});
        ef::GameObject* tmpl = world.prefab("prefabs/laser.json");
        EXPECT_NE(tmpl, nullptr);
        laser = &world.spawn(*tmpl, {-6, kStandHeight, 0}, 0);
        beam = laser->find("Beam")->get<tiaLaze>();
        line = laser->find("Beam")->get<ef::LineRenderer>();
    }
    /// Where the line ends, x.
    float endX() const { return line->point(1).x; }
};

TEST(LaserBeam, RunsToTheFirstColliderItsRayMeets) {
    BeamStage s;
    s.run(2);
    ef::Vec3 start = s.laser->find("Beam")->position();
    EXPECT_EQ(s.line->point(0).x, start.x);
    EXPECT_EQ(s.line->point(0).y, start.y);
    EXPECT_FLOAT_EQ(s.endX(), 8.0f);  // the wall's face
    EXPECT_FLOAT_EQ(s.line->point(1).y, kStandHeight);
    EXPECT_FALSE(FireController::dieLaze);
    EXPECT_FALSE(IceController::dieLaze);
}

// Which character's flag a beam raises when things stand in its way, nearest first.
struct ShieldCase {
    const char* name;
    const char* first;   // "fire", "ice", "box"
    const char* second;  // behind it, or ""
    bool fireHit, iceHit;
    float endX;          // the face of the first thing
};

class BeamShields : public ::testing::TestWithParam<ShieldCase> {};

TEST_P(BeamShields, OnlyTheFirstThingMetIsHit) {
    const ShieldCase& k = GetParam();
    BeamStage s;
    auto place = [&](const std::string& what, float x) {
        if (what == "fire") s.fire({x, kStandHeight});
        if (what == "ice") s.ice({x, kStandHeight});
        if (what == "box") s.pushBox("Box", {x, 0.5f}, 1);
    };
    place(k.first, 0);
    if (*k.second) place(k.second, 3);
    s.run(3);
    EXPECT_EQ(FireController::dieLaze, k.fireHit);
    EXPECT_EQ(IceController::dieLaze, k.iceHit);
    EXPECT_NEAR(s.endX(), k.endX, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BeamShields,
    ::testing::Values(ShieldCase{"FireAlone", "fire", "", true, false, -0.3f},
                      ShieldCase{"IceAlone", "ice", "", false, true, -0.3f},
                      ShieldCase{"FireShieldsIce", "fire", "ice", true, false, -0.3f},
                      ShieldCase{"IceShieldsFire", "ice", "fire", false, true, -0.3f},
                      ShieldCase{"BoxShieldsFire", "box", "fire", false, false, -0.5f},
                      ShieldCase{"BoxShieldsIce", "box", "ice", false, false, -0.5f}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(LaserBeam, KillsOnlyWhereTheLevelHasLasers) {
    for (bool lasers : {false, true}) {
        SCOPED_TRACE(lasers ? "lasers on" : "lasers off");
        BeamStage s;
        auto& fire = s.fire({0, kStandHeight});
        fire.colaze = lasers;
        s.run(4);
        EXPECT_EQ(FireController::Die, lasers);
        // Dead, its colliders are off: the beam passes on to the wall. Alive, the flag stays raised.
        EXPECT_EQ(FireController::dieLaze, !lasers);
        EXPECT_NEAR(s.endX(), lasers ? 8.0f : -0.3f, 0.01f);
    }
}

TEST(LaserBeam, AHiddenBeamNeitherDrawsOnNorHits) {
    BeamStage s;
    s.run(2);
    s.laser->find("Beam")->setShown(false);
    s.fire({0, kStandHeight});
    s.run(5);
    EXPECT_FALSE(FireController::dieLaze);
    EXPECT_FLOAT_EQ(s.endX(), 8.0f);  // as last drawn

    s.laser->find("Beam")->setShown(true);
    s.run(2);
    EXPECT_TRUE(FireController::dieLaze);
}

TEST(LaserBeam, MeetingNothingKeepsTheEndWhereItWas) {
    BeamStage s;
    s.run(2);
    s.world.find("Wall")->setShown(false);
    s.run(3);
    EXPECT_FLOAT_EQ(s.endX(), 8.0f);
    // The start still follows the emitter.
    s.laser->setPosition({-5, kStandHeight, 0});
    s.run(1);
    EXPECT_FLOAT_EQ(s.line->point(0).x, -4.6f);
}

TEST(LaserBeam, AimsFromPos2ThroughPos1) {
    BeamStage s;
    // Aim down at 45 degrees: the ray meets the floor 2 units on from its origin's foot.
    ef::GameObject* origin = s.laser->find("pos2");
    ef::GameObject* aim = s.laser->find("pos1");
    ef::Vec3 o = origin->position();
    aim->setPosition({o.x + 1, o.y - 1, 0});
    s.run(2);
    EXPECT_NEAR(s.line->point(1).x, o.x + o.y, 1e-4f);
    EXPECT_NEAR(s.line->point(1).y, 0, 1e-4f);
}

TEST(LaserBeam, TurnsWithItsEmitter) {
    BeamStage s;
    s.laser->setRotation(-90);  // the markers are children: the beam now points down
    s.run(2);
    ef::Vec3 origin = s.laser->find("pos2")->position();
    EXPECT_NEAR(s.line->point(1).x, origin.x, 1e-4f);
    EXPECT_NEAR(s.line->point(1).y, 0, 1e-4f);
}

}  // namespace

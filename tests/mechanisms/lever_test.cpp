// The lever: the way it leans picks the marker its moved object glides to, or, with no moved object,
// whether its beams are shown. The lean comes from physics: a character walking into the lever tips it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/character_stage.h"
#include "mechanisms/gat_can.h"
#include "platform/media/audio.h"
#include "platform/physics/hinge_joint.h"
#include "play/input_manager.h"

namespace {

using chartest::kStandHeight;
using chartest::Stage;

constexpr double kFrame = 1.0 / 60;

int played(ef::World& world, const std::string& clip) {
    auto& backend = dynamic_cast<ef::NullAudioBackend&>(world.audio().backend());
    return static_cast<int>(std::count_if(backend.requests.begin(), backend.requests.end(),
                                          [&](const auto& r) { return r.clip == clip; }));
}

// A lever without physics (its rotation set by the test), a moved object and two markers, or beams.
struct LeverStage {
    ef::World world;
    ef::GameObject& lever = world.createObject("Lever");
    gatCan& can = lever.add<gatCan>();
    ef::GameObject* rope = nullptr;
    ef::GameObject* beams[3] = {};

    void ropeMode(ef::Vec3 from, ef::Vec3 p1, ef::Vec3 p2) {
        rope = &world.createObject("Rope");
        rope->setPosition(from);
        // The markers ride on the moved object until the first tick detaches them.
        auto& m1 = world.createObject("pos1", rope);
        m1.setPosition(p1);
        auto& m2 = world.createObject("pos2", rope);
        m2.setPosition(p2);
        can.Rope = rope;
        can.pos1 = m1;
        can.pos2 = m2;
    }
    void beamMode() {
        for (int i = 0; i < 3; ++i) beams[i] = &world.createObject("Beam" + std::to_string(i));
        can.tia = beams[0];
        can.tia2 = beams[1];
        can.tiaMore = {beams[2]};
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.runFrame(kFrame);
    }
    bool beamsShown() const {
        bool all = beams[0]->shownSelf() && beams[1]->shownSelf() && beams[2]->shownSelf();
        bool none = !beams[0]->shownSelf() && !beams[1]->shownSelf() && !beams[2]->shownSelf();
        EXPECT_TRUE(all || none) << "the beams are switched together";
        return all;
    }
};

struct LeanCase {
    const char* name;
    float rotation;  // degrees, counter-clockwise positive
    bool towardsPos1;
};

class LeverLean : public ::testing::TestWithParam<LeanCase> {};

TEST_P(LeverLean, PicksTheMarkerInRopeMode) {
    const LeanCase& k = GetParam();
    LeverStage s;
    s.ropeMode({0, 0, 0}, {-2, 0, 0}, {2, 0, 0});
    s.lever.setRotation(k.rotation);
    s.run(30);
    EXPECT_FLOAT_EQ(s.rope->position().x, k.towardsPos1 ? -0.5f : 0.5f);
}

TEST_P(LeverLean, SwitchesTheBeamsInBeamMode) {
    const LeanCase& k = GetParam();
    LeverStage s;
    s.beamMode();
    for (auto* b : s.beams) b->setShown(!k.towardsPos1);
    s.lever.setRotation(k.rotation);
    s.run(1);
    EXPECT_EQ(s.beamsShown(), k.towardsPos1);
}

INSTANTIATE_TEST_SUITE_P(Table, LeverLean,
                         ::testing::Values(LeanCase{"Upright", 0, true}, LeanCase{"Clockwise", -25, true},
                                           LeanCase{"BarelyClockwise", -0.01f, true},
                                           LeanCase{"CounterClockwise", 25, false},
                                           LeanCase{"BarelyCounterClockwise", 0.01f, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(Lever, GlidesAtOneUnitPerSecondAndTurnsBackAtOnce) {
    LeverStage s;
    s.ropeMode({0, 0, 0}, {3, 0, 0}, {0, -4, 0});
    s.run(1);
    // The markers were children of the moved object: detached, they stay put while it moves.
    EXPECT_EQ(s.can.pos1->parent(), nullptr);
    EXPECT_EQ(s.can.pos2->parent(), nullptr);
    s.run(89);  // 1.5 s in all
    EXPECT_NEAR(s.rope->position().x, 1.5f, 1e-4f);
    EXPECT_EQ(s.can.pos1->position().x, 3.0f);

    s.lever.setRotation(10);  // tipped the other way half-way: back towards pos2 from here
    s.run(60);
    ef::Vec3 p = s.rope->position();
    EXPECT_NEAR(std::hypot(p.x - 1.5f, p.y), 1.0f, 1e-4f);

    s.lever.setRotation(0);
    s.run(6 * 60);  // far more than the way needs: it lands exactly
    EXPECT_EQ(s.rope->position().x, 3.0f);
    EXPECT_EQ(s.rope->position().y, 0.0f);
}

TEST(Lever, NothingMovesWhileTheGameIsFrozen) {
    LeverStage s;
    s.ropeMode({0, 0, 0}, {3, 0, 0}, {-3, 0, 0});
    s.run(30);
    float x = s.rope->position().x;
    s.world.time().setClockRate(0);
    s.run(60);
    EXPECT_EQ(s.rope->position().x, x);
}

TEST(Lever, BeamModeLeavesTheMarkersAndOverridesOtherSwitches) {
    LeverStage s;
    s.beamMode();
    auto& marker = s.world.createObject("Marker", s.beams[0]);
    s.can.pos1 = marker;
    s.run(1);
    EXPECT_EQ(marker.parent(), s.beams[0]);
    s.beams[1]->setShown(false);  // switched by something else
    s.run(1);
    EXPECT_TRUE(s.beamsShown());
}

TEST(Lever, AMovedObjectRemovedMeanwhileSelectsTheBeamMode) {
    LeverStage s;
    s.ropeMode({0, 0, 0}, {3, 0, 0}, {-3, 0, 0});
    s.beamMode();
    s.lever.setRotation(20);
    s.run(2);
    EXPECT_TRUE(s.beams[0]->shownSelf());  // untouched while there is a moved object
    s.world.remove(*s.rope);
    s.run(2);
    EXPECT_FALSE(s.beamsShown());
}

// The prefab on a floor: a character walking into the handle tips it through the physics contact,
// and gravity lays it on its stop; the beam mode follows.
TEST(LeverPrefab, ACharacterWalkingIntoItTipsIt) {
    Stage s;
    s.floor();
    ef::GameObject* tmpl = s.world.prefab("prefabs/lever.json");
    ASSERT_NE(tmpl, nullptr);
    ef::GameObject& lever = s.world.spawn(*tmpl, {0, 0, 0}, 0);
    ef::GameObject* handle = lever.find("Handle");
    auto* can = handle->get<gatCan>();
    auto& beam1 = s.world.createObject("Beam1");
    auto& beam2 = s.world.createObject("Beam2");
    can->tia = beam1;
    can->tia2 = beam2;
    auto& ice = s.ice({2, kStandHeight});
    auto& fire = s.fire({-2, kStandHeight});
    s.run(30);
    EXPECT_EQ(handle->rotation(), 0.0f) << "balanced upright until pushed";
    EXPECT_TRUE(beam1.shownSelf());

    InputManager::fire = false;  // the ice character walks left into it: counter-clockwise
    s.key(ef::Key::Left, true);
    s.run(60);
    s.key(ef::Key::Left, false);
    s.key(ef::Key::Right, true);  // and away again
    s.run(60);
    s.key(ef::Key::Right, false);
    s.run(150);
    EXPECT_NEAR(handle->rotation(), 30, 2.0f);
    EXPECT_FALSE(beam1.shownSelf());
    EXPECT_FALSE(beam2.shownSelf());
    EXPECT_EQ(played(s.world, "lever"), 1);

    InputManager::fire = true;  // the fire character walks right into it: back past upright
    s.key(ef::Key::Right, true);
    s.run(75);
    s.key(ef::Key::Right, false);
    s.run(150);
    EXPECT_NEAR(handle->rotation(), -30, 2.0f);
    EXPECT_TRUE(beam1.shownSelf());
    EXPECT_TRUE(beam2.shownSelf());
    EXPECT_EQ(played(s.world, "lever"), 2) << "a clunk each way it tips";
    // Pushed, not stood on: neither character rides the handle.
    EXPECT_NE(fire.object().parent(), handle);
    EXPECT_NE(ice.object().parent(), handle);
}

}  // namespace

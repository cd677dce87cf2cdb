// Deaths by trigger tag and by laser, the death animation reporting to the level controller, and the
// revival: where it puts the character, what it restores, and its grace period against lasers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/character_stage.h"
#include "platform/media/animator.h"
#include "platform/media/audio.h"
#include "platform/physics/collider.h"
#include "play/input_manager.h"

namespace {

using chartest::kStandHeight;
using chartest::Stage;

bool& dieFlag(bool ice) {
    return ice ? IceController::Die : FireController::Die;
}
bool& laserFlag(bool ice) {
    return ice ? IceController::dieLaze : FireController::dieLaze;
}

int played(ef::World& world, const std::string& clip) {
    auto& backend = dynamic_cast<ef::NullAudioBackend&>(world.audio().backend());
    return static_cast<int>(std::count_if(backend.requests.begin(), backend.requests.end(),
                                          [&](const auto& r) { return r.clip == clip; }));
}

bool anyColliderEnabled(const ef::GameObject& obj) {
    for (auto& c : obj.components())
        if (auto* col = dynamic_cast<ef::Collider*>(c.get()); col && col->enabled()) return true;
    return false;
}

CharacterController& spawn(Stage& s, bool ice, ef::Vec2 at) {
    if (ice) return s.ice(at);
    return s.fire(at);
}

// What holds after the death steps, and what the revival restores.
void expectDead(const CharacterController& c, bool ice) {
    EXPECT_TRUE(dieFlag(ice));
    EXPECT_FALSE(ice ? IceController::canMove : FireController::canMove);
    EXPECT_FALSE(ice ? IceController::canJump : FireController::canJump);
    EXPECT_FALSE(c.sang->shownSelf());
    EXPECT_FALSE(anyColliderEnabled(c.object()));
    EXPECT_TRUE(chartest::bodyOf(c).kinematic());
    EXPECT_TRUE(c.object().get<ef::Animator>()->getBool("isDie"));
}

struct HazardCase {
    const char* name;
    bool ice;
    const char* tag;
    bool dies;
};

const HazardCase kHazards[] = {
    {"FireInWater", false, "watter", true}, {"FireInFire", false, "Fire", false},
    {"FireInBlack", false, "black", true},  {"IceInWater", true, "watter", false},
    {"IceInFire", true, "Fire", true},      {"IceInBlack", true, "black", true},
};

class Hazards : public ::testing::TestWithParam<HazardCase> {};

TEST_P(Hazards, KillByTagWhenWalkedInto) {
    const HazardCase& k = GetParam();
    Stage s;
    s.floor();
    s.trigger("Pool", {2, 0.3f}, {1, 0.6f}, k.tag);
    auto& c = spawn(s, k.ice, {0, kStandHeight + 0.05f});
    InputManager::fire = !k.ice;
    s.run(20);
    s.key(ef::Key::Right, true);
    s.run(90);
    EXPECT_EQ(dieFlag(k.ice), k.dies);
    if (k.dies) {
        expectDead(c, k.ice);
        EXPECT_LT(c.object().position().x, 2.0f);  // stopped where it entered
        // Both colliders enter the pool, yet the death plays once.
        EXPECT_EQ(played(s.world, "death"), 1);
    } else {
        EXPECT_GT(c.object().position().x, 3.0f);  // walked through
        EXPECT_TRUE(c.sang->shownSelf());
        EXPECT_EQ(played(s.world, "death"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Hazards, ::testing::ValuesIn(kHazards),
                         [](const auto& c) { return std::string(c.param.name); });

struct LaserCase {
    const char* name;
    bool ice;
    bool lasersOn;
};

class LaserHits : public ::testing::TestWithParam<LaserCase> {};

TEST_P(LaserHits, KillOnlyWhereTheLevelHasLasers) {
    const LaserCase& k = GetParam();
    Stage s;
    s.floor();
    auto& c = spawn(s, k.ice, {0, kStandHeight + 0.05f});
    chartest::setField(c, k.ice ? "coLaze" : "colaze", k.lasersOn);
    s.run(20);
    laserFlag(k.ice) = true;
    s.run(1);
    EXPECT_EQ(dieFlag(k.ice), k.lasersOn);
    EXPECT_EQ(laserFlag(k.ice), !k.lasersOn);  // consumed by the death
    // Only the ice character writes "die" to the log.
    EXPECT_EQ(s.world.log().contains("die"), k.ice && k.lasersOn);
    if (k.lasersOn) expectDead(c, k.ice);
}

INSTANTIATE_TEST_SUITE_P(Table, LaserHits,
                         ::testing::Values(LaserCase{"FireOn", false, true},
                                           LaserCase{"FireOff", false, false}, LaserCase{"IceOn", true, true},
                                           LaserCase{"IceOff", true, false}),
                         [](const auto& c) { return std::string(c.param.name); });

// A level controller with a game-over panel, as the death animation's end needs one.
struct Controlled {
    InputManager* manager;
    ef::GameObject* gameOver;
    ef::GameObject* offer;

    explicit Controlled(Stage& s) {
        gameOver = &s.world.createObject("popGO");
        gameOver->setShown(false);
        offer = &s.world.createObject("popHS");
        offer->setShown(false);
        manager = &s.world.createObject("Manager").add<InputManager>();
        manager->popGO = gameOver;
        manager->popHS = offer;
    }
};

TEST(DeathAnimation, ReportsToTheLevelControllerWhenItHasPlayed) {
    for (bool ice : {false, true}) {
        Stage s;
        s.floor();
        Controlled level(s);
        auto& c = spawn(s, ice, {0, kStandHeight + 0.05f});
        s.trigger("Black", {0, 0.3f}, {1, 0.6f}, "black");
        s.run(10);
        ASSERT_TRUE(dieFlag(ice)) << ice;
        EXPECT_EQ(c.object().get<ef::Animator>()->currentState(), ice ? "IceDie" : "FireDie");
        EXPECT_EQ(s.world.time().clockRate(), 1);
        s.run(70);  // the death animation lasts a second
        EXPECT_TRUE(level.gameOver->shown()) << ice;
        EXPECT_EQ(s.world.time().clockRate(), 0);
        EXPECT_TRUE(s.world.log().contains("show banner"));
    }
}

TEST(DeathAnimation, WithoutALevelControllerCallsNothing) {
    Stage s;
    auto& c = s.fire({0, 5});
    s.run(1);
    c.pDie();
    EXPECT_EQ(s.world.time().clockRate(), 1);
}

TEST(Revival, PutsTheCharacterBackOneUnitAboveTheLastPointItStoodOn) {
    for (bool ice : {false, true}) {
        Stage s;
        s.floor();
        Controlled level(s);
        auto& c = spawn(s, ice, {0, kStandHeight + 0.05f});
        chartest::setField(c, "popHS", "popHS");
        InputManager::fire = !ice;
        s.run(20);
        s.key(ef::Key::Right, true);
        s.run(60);
        s.key(ef::Key::Right, false);
        s.run(5);
        // Something deadly falls on the character where it stands, and is gone before the revival.
        auto& black = s.trigger("Black", {c.object().position().x, 0.3f}, {1, 0.6f}, "black");
        s.run(2);
        ASSERT_TRUE(dieFlag(ice));
        s.world.remove(black);
        auto hs = chartest::fieldOf(c, "hs");
        EXPECT_GT(hs[0].get<float>(), 1.5f);
        EXPECT_NEAR(hs[1].get<float>(), 1.0f, 0.01f);  // the floor's top plus one
        s.run(70);
        ASSERT_EQ(s.world.time().clockRate(), 0);  // game over, clock stopped
        level.offer->setShown(true);

        c.hoisinh();
        EXPECT_EQ(s.world.time().clockRate(), 1);
        EXPECT_FALSE(dieFlag(ice));
        EXPECT_FALSE(level.offer->shownSelf());
        EXPECT_EQ(c.object().position(), (ef::Vec3{hs[0].get<float>(), hs[1].get<float>(), 0}));
        EXPECT_TRUE(c.sang->shownSelf());
        EXPECT_TRUE(ice ? IceController::canMove : FireController::canMove);
        EXPECT_TRUE(ice ? IceController::canJump : FireController::canJump);
        EXPECT_TRUE(anyColliderEnabled(c.object()));
        EXPECT_FALSE(chartest::bodyOf(c).kinematic());
        auto* anim = c.object().get<ef::Animator>();
        EXPECT_FALSE(anim->getBool("isDie"));
        EXPECT_EQ(anim->currentState(), ice ? "IceIdle" : "FireIdle");
        s.run(60);
        EXPECT_NEAR(c.object().position().y, kStandHeight, 0.02f);  // fell back onto the floor
        EXPECT_TRUE(c.ground);
    }
}

TEST(Revival, GoesToTheOriginWhenNoPointWasRecorded) {
    for (bool ice : {false, true}) {
        Stage s;
        s.trigger("Black", {6, 2}, {3, 1}, "black");
        auto& c = spawn(s, ice, {6, 4});
        s.run(40);
        ASSERT_TRUE(dieFlag(ice)) << ice;
        c.hoisinh();
        EXPECT_EQ(c.object().position(), (ef::Vec3{0, 0, 0}));
    }
}

// The grace period after a revival where the level has lasers: hits during its 2 seconds do not
// count, and the hit pending at its end is dropped.
TEST(Revival, LaserHitsDuringTheGracePeriodDoNotCount) {
    for (bool ice : {false, true}) {
        Stage s;
        s.floor();
        auto& c = spawn(s, ice, {0, kStandHeight + 0.05f});
        chartest::setField(c, ice ? "coLaze" : "colaze", true);
        s.run(30);
        laserFlag(ice) = true;
        s.run(1);
        ASSERT_TRUE(dieFlag(ice));
        c.hoisinh();
        // The beam keeps meeting the character for 1.9 seconds.
        for (int i = 0; i < 114; ++i) {
            laserFlag(ice) = true;
            s.run(1);
        }
        EXPECT_FALSE(dieFlag(ice)) << ice;
        s.run(10);  // the wait ends at 2 seconds
        EXPECT_FALSE(laserFlag(ice)) << ice;
        EXPECT_FALSE(dieFlag(ice));
        laserFlag(ice) = true;
        s.run(1);
        EXPECT_TRUE(dieFlag(ice)) << ice;  // a hit after the grace period kills
    }
}

TEST(Revival, WithoutLasersStartsNoGracePeriod) {
    Stage s;
    s.floor();
    auto& c = s.fire({0, kStandHeight + 0.05f});
    s.run(30);
    s.trigger("Black", {0, 0.3f}, {1, 0.6f}, "black");
    s.run(5);
    ASSERT_TRUE(FireController::Die);
    c.hoisinh();
    chartest::setField(c, "colaze", true);  // lasers switched on after the revival
    FireController::dieLaze = true;
    s.run(1);
    EXPECT_TRUE(FireController::Die);
}

}  // namespace

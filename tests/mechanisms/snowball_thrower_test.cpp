// The snowball thrower: a snowball held still in hand, thrown at the release moment of the animation,
// five seconds frozen with an empty hand, then a new snowball; snowballs fly straight and end at the
// first thing not tagged "Ground".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/character_stage.h"
#include "mechanisms/nem_tuyet.h"
#include "mechanisms/snow_ball.h"
#include "platform/core/world.h"
#include "platform/media/animator.h"
#include "platform/media/audio.h"
#include "platform/physics/shape_colliders.h"

namespace {

using chartest::kFrame;

// The real thrower prefab standing on a floor (its origin 0.6 above it), facing left.
struct Throw : chartest::Stage {
    ef::GameObject* thrower = nullptr;
    nemTuyet* component = nullptr;

    explicit Throw(ef::Vec2 at = {0, 0.6f}) {
        floor();
        ef::GameObject* prefab = world.prefab("prefabs/thrower.json");
        EXPECT_NE(prefab, nullptr);
        if (!prefab) std::abort();
        thrower = &world.spawn(*prefab, {at.x, at.y, 0}, 0);
        component = thrower->get<nemTuyet>();
    }

    /// The snowballs in hand: shown children carrying a snowBall (the template is hidden).
    std::vector<ef::GameObject*> inHand() const {
        std::vector<ef::GameObject*> out;
        for (auto* c : thrower->children())
            if (c->shown() && c->get<snowBall>()) out.push_back(c);
        return out;
    }
    /// The snowballs flying on their own.
    std::vector<ef::GameObject*> flying() const {
        std::vector<ef::GameObject*> out;
        for (auto* o : world.objects())
            if (o->get<snowBall>() && !o->parent()) out.push_back(o);
        return out;
    }
    ef::Animator& anim() const { return *thrower->get<ef::Animator>(); }

    /// Runs until the hand's count changes to `count`; returns the frames run (-1: not within `limit`).
    int runUntilInHand(size_t count, int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            world.runFrame(kFrame);
            if (inHand().size() == count) return i;
        }
        return -1;
    }

    int sounds(const std::string& clip) {
        auto& backend = static_cast<ef::NullAudioBackend&>(world.audio().backend());
        return static_cast<int>(std::count_if(backend.requests.begin(), backend.requests.end(),
                                              [&](const auto& r) { return r.clip == clip; }));
    }
};

TEST(SnowballThrower, HoldsASnowballStillInHandUntilTheThrow) {
    Throw t;
    t.run(1);
    auto held = t.inHand();
    ASSERT_EQ(held.size(), 1u);
    ef::GameObject* hand = t.thrower->child("Hand");
    EXPECT_EQ(held[0]->position(), hand->position());
    EXPECT_EQ(snowBall::SB.get(), held[0]->get<snowBall>());
    t.run(30);
    ASSERT_EQ(t.inHand().size(), 1u);
    EXPECT_EQ(held[0]->position(), hand->position());  // does not move on its own
    EXPECT_FALSE(held[0]->get<snowBall>()->enabled());
    EXPECT_FALSE(held[0]->get<ef::CircleCollider>()->enabled());  // touches nothing
    EXPECT_TRUE(t.flying().empty());
}

TEST(SnowballThrower, FreezesFiveSecondsWithAnEmptyHandThenReloads) {
    Throw t;
    ASSERT_GT(t.runUntilInHand(0), 0);  // the first throw
    EXPECT_EQ(t.flying().size(), 1u);
    EXPECT_EQ(t.sounds("throw"), 1);
    EXPECT_FALSE(t.anim().enabled());
    const std::string pose = t.anim().currentState();
    const float poseTime = t.anim().stateTime();

    // Frozen: no snowball in hand, the animation held where it stopped, for 5 s of game time.
    int frozen = t.runUntilInHand(1);
    EXPECT_GE(frozen, 300);
    EXPECT_LE(frozen, 301);
    EXPECT_TRUE(t.anim().enabled());
    EXPECT_EQ(t.anim().currentState(), pose);
    // Where it stopped, plus this frame's advance once enabled again.
    EXPECT_NEAR(t.anim().stateTime(), poseTime + kFrame, 1e-5);

    // The resumed animation throws again: the rest of the throw, the wind-up, the release moment.
    int next = t.runUntilInHand(0);
    EXPECT_GE(next, 95);
    EXPECT_LE(next, 97);
    EXPECT_EQ(t.sounds("throw"), 2);
    EXPECT_EQ(t.flying().size(), 2u);
}

TEST(SnowballThrower, TheFreezeCountsGameTime) {
    Throw t;
    ASSERT_GT(t.runUntilInHand(0), 0);
    t.world.time().setClockRate(0);
    t.run(120);
    EXPECT_TRUE(t.inHand().empty());
    t.world.time().setClockRate(1);
    int frozen = t.runUntilInHand(1);
    EXPECT_GE(frozen, 300);
    EXPECT_LE(frozen, 301);
}

TEST(SnowballThrower, AThrownSnowballFliesStraightAtItsSpeed) {
    Throw t({0, 3});  // high above the floor: it touches nothing
    ASSERT_GT(t.runUntilInHand(0), 0);
    ef::GameObject* ball = t.flying().at(0);
    EXPECT_TRUE(ball->get<snowBall>()->enabled());
    EXPECT_TRUE(ball->get<ef::CircleCollider>()->enabled());
    ef::Vec3 from = ball->position();
    t.run(60);
    ef::Vec3 to = ball->position();
    EXPECT_NEAR(to.x - from.x, -4.0f, 1e-3f);  // index -4: 4 units a second to the left
    EXPECT_EQ(to.y, from.y);
    EXPECT_EQ(to.z, from.z);
}

TEST(SnowballThrower, ASnowballPassesGroundAndEndsOnAnythingElse) {
    struct Case {
        const char* tag;
        bool passes;
    };
    for (const Case& c :
         {Case{"Ground", true}, Case{"Untagged", false}, Case{"box", false}, Case{"black", false}}) {
        Throw t;
        t.block("Wall", {-3, 1}, {0.4f, 2}, 0, c.tag);
        ASSERT_GT(t.runUntilInHand(0), 0) << c.tag;
        ef::ObjectRef ball = t.flying().at(0);
        t.run(90);
        // Checked before the ball is used: a removed ball must not be read.
        ASSERT_EQ(static_cast<bool>(ball), c.passes) << c.tag;
        if (c.passes) {
            EXPECT_LT(ball->position().x, -4.5f) << c.tag;
        }
        const auto& lines = t.world.log().lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "1"), c.passes ? 0 : 1) << c.tag;
    }
}

TEST(SnowballThrower, SnowballsPutOutTheFireCharacterAndBreakOnTheIceCharacter) {
    // Tagged "watter": deadly to the fire character; the ice character takes the hit unharmed.
    for (bool fire : {true, false}) {
        Throw t;
        ef::ObjectRef character =
            fire ? ef::ObjectRef(t.fire({-3, 0.6f}).object()) : ef::ObjectRef(t.ice({-3, 0.6f}).object());
        ASSERT_GT(t.runUntilInHand(0), 0);
        ef::ObjectRef ball = t.flying().at(0);
        t.run(60);
        EXPECT_FALSE(ball) << (fire ? "fire" : "ice");
        EXPECT_EQ(FireController::Die, fire);
        EXPECT_FALSE(IceController::Die);
        EXPECT_TRUE(character);
    }
}

}  // namespace

// The jet pad lifting what is in its area, the patrol shuttling between its markers and the spinner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/character_stage.h"
#include "mechanisms/around_me.h"
#include "mechanisms/phan_luc.h"
#include "platform/core/world.h"
#include "platform/physics/shape_colliders.h"

namespace {

using chartest::kFrame;

// A jet pad at `at` whose area rises `height` units from 0.1 above its foot, 1 unit wide.
ef::GameObject& jetPad(ef::World& world, ef::Vec2 at, float height) {
    auto& pad = world.createObject("Pad");
    pad.setPosition({at.x, at.y, 0});
    auto& area = pad.add<ef::BoxCollider>();
    area.isTrigger = true;
    area.size = {1, height};
    area.offset = {0, 0.1f + height / 2};
    pad.add<phanLuc>();
    return pad;
}

TEST(JetPad, LiftsWhatIsInItsAreaAndStopsAsItLeaves) {
    // A code-moved collider without a body: only the pad moves it.
    ef::World world;
    jetPad(world, {0, 0}, 2);
    auto& probe = world.createObject("Probe");
    probe.setPosition({0, 0.5f, 0});
    probe.add<ef::BoxCollider>().size = {0.2f, 0.2f};
    float last = 0.5f;
    int risingFrames = 0;
    for (int i = 0; i < 120; ++i) {
        world.runFrame(kFrame);
        float y = probe.position().y;
        EXPECT_GE(y, last) << i;
        if (y > last) ++risingFrames;
        last = y;
    }
    // It leaves the area (bottom above 2.1) on the step that lifts it past the top, then stays.
    const float step = 10.0f / 60;
    EXPECT_GT(last, 2.2f);
    EXPECT_LE(last, 2.2f + step + 1e-3f);
    EXPECT_LT(risingFrames, 20);
    EXPECT_EQ(probe.position().x, 0);
}

TEST(JetPad, LiftsAboutEightUnitsASecond) {
    ef::World world;
    jetPad(world, {0, 0}, 20);
    auto& probe = world.createObject("Probe");
    probe.setPosition({0, 1, 0});
    probe.add<ef::BoxCollider>().size = {0.2f, 0.2f};
    world.runFrame(kFrame);  // in the area
    world.runFrame(kFrame);
    float from = probe.position().y;
    for (int i = 0; i < 60; ++i) world.runFrame(kFrame);
    // 10 x the smoothed frame time (1/60 s) per physics step, 50 steps a second.
    EXPECT_NEAR(probe.position().y - from, 10.0f / 60 * 50, 10.0f / 60 + 1e-3f);
}

TEST(JetPad, LiftsACharacterOnceAStepLikeABox) {
    // The character has two colliders in the area; a box one. Both fall under the same gravity, so
    // lifted alike they stay level with each other.
    chartest::Stage stage;
    stage.floor();
    jetPad(stage.world, {-5, 0}, 3);
    jetPad(stage.world, {5, 0}, 3);
    ef::GameObject& box = stage.pushBox("Box", {-5, 1.2f}, 0.6f);
    ef::GameObject& fire = stage.fire({5, 1.2f}).object();
    stage.run(2);
    float boxFrom = box.position().y, fireFrom = fire.position().y;
    stage.run(15);
    float boxRise = box.position().y - boxFrom, fireRise = fire.position().y - fireFrom;
    EXPECT_GT(boxRise, 1.0f);  // boxes are lifted too
    EXPECT_NEAR(fireRise, boxRise, 1e-3f);
}

// A patrol at the origin with markers as its children at x = left and x = right.
struct Patrol {
    ef::World world;
    ef::GameObject* obj = nullptr;
    aroundMe* patrol = nullptr;

    Patrol(float left, float right, float speed, bool enemy) {
        obj = &world.createObject("Patrol");
        auto& m1 = world.createObject("Pos1", obj);
        m1.setLocalPosition({left, 0, 0});
        auto& m2 = world.createObject("Pos2", obj);
        m2.setLocalPosition({right, 0, 0});
        patrol = &obj->add<aroundMe>();
        patrol->pos1 = m1;
        patrol->pos2 = m2;
        patrol->speed = speed;
        patrol->enemy = enemy;
    }
};

TEST(Patrol, ShuttlesBetweenItsMarkersMirroredAtEachEndWhenAnEnemy) {
    for (bool enemy : {true, false}) {
        Patrol p(-3, 3, 2, enemy);  // 6 units apart at 2 units a second: 3 s a leg
        std::vector<int> arrivals;
        std::vector<float> scales;
        float lastScale = 1;
        for (int f = 1; f <= 700; ++f) {
            p.world.runFrame(kFrame);
            float x = p.obj->position().x;
            if (std::fabs(std::fabs(x) - 3) < 1e-4f) {
                if (arrivals.empty() || f - arrivals.back() > 1) arrivals.push_back(f);
            }
            float s = p.obj->localScale().x;
            if (s != lastScale) scales.push_back(s);
            lastScale = s;
            EXPECT_EQ(p.obj->position().y, 0);
        }
        ASSERT_EQ(arrivals.size(), 4u) << enemy;  // pos1 at 1.5 s, pos2 at 4.5 s, pos1, pos2
        EXPECT_NEAR(arrivals[0], 90, 1) << enemy;
        for (size_t i = 1; i < arrivals.size(); ++i)
            EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 180, 1) << enemy;
        if (enemy)
            EXPECT_EQ(scales, (std::vector<float>{-1, 1, -1, 1}));
        else
            EXPECT_TRUE(scales.empty());
    }
}

TEST(Patrol, MarkersStayWhereTheyWereInTheWorld) {
    Patrol p(-1, 1, 1, true);
    p.world.runFrame(kFrame);
    for (int i = 0; i < 30; ++i) p.world.runFrame(kFrame);
    EXPECT_EQ(p.patrol->pos1->parent(), nullptr);
    EXPECT_EQ(p.patrol->pos1->position(), (ef::Vec3{-1, 0, 0}));
    EXPECT_EQ(p.patrol->pos2->position(), (ef::Vec3{1, 0, 0}));
    EXPECT_LT(p.obj->position().x, -0.4f);
}

TEST(Spinner, TurnsItsStepEveryFrameEvenWhileTheClockIsFrozen) {
    struct Case {
        int z;
        float clock;
        float turned;
    };
    for (const Case& c : {Case{4, 1, 40}, Case{4, 0, 40}, Case{-3, 1, -30}}) {
        ef::World world;
        auto& obj = world.createObject("Blade");
        obj.setPosition({2, 1, 0});
        obj.add<aroundMe>().z = c.z;
        world.time().setClockRate(c.clock);
        for (int i = 0; i < 10; ++i) world.runFrame(kFrame);
        EXPECT_NEAR(std::remainder(obj.rotation() - c.turned, 360.0f), 0, 1e-3f) << c.z << " " << c.clock;
        EXPECT_EQ(obj.position(), (ef::Vec3{2, 1, 0}));
    }
}

TEST(Patrol, ThePatrolAndTheSpinnerKillBothCharacters) {
    // Both prefabs carry "black": deadly to either character by its own trigger rule.
    struct Case {
        const char* prefab;
        ef::Vec2 at;
    };
    for (const Case& c :
         {Case{"prefabs/patrol.json", {-3, 0.6f}}, Case{"prefabs/spinner.json", {-1.2f, 0.9f}}}) {
        for (bool fire : {true, false}) {
            chartest::Stage stage;
            stage.floor();
            ef::GameObject* prefab = stage.world.prefab(c.prefab);
            ASSERT_NE(prefab, nullptr) << c.prefab;
            stage.world.spawn(*prefab, {c.at.x, c.at.y, 0}, 0);
            if (fire)
                stage.fire({-1.5f, 0.6f});
            else
                stage.ice({-1.5f, 0.6f});
            stage.run(420);
            EXPECT_EQ(FireController::Die, fire) << c.prefab;
            EXPECT_EQ(IceController::Die, !fire) << c.prefab;
        }
    }
}

}  // namespace

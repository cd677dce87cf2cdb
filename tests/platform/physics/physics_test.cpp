// Contacts: points and normals, the begin / persist / end sequence, one-way colliders, capsules and
// chains, and the ray cast.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/physics_test_scene.h"
#include "platform/physics/physics.h"

// Builds small scenes of walls, crates and single bodies, runs the physics for a number of steps
// and checks what each object's event log heard. Contact normals are given from the listener's
// side: they point from the other object towards it, so the two sides see opposite signs. Several
// cases compare normals and points exactly, because the physics layer is expected to remove the
// float noise of the solver. The ray cast cases query the world directly and need no event log.
EF_COMPONENT_NAMED(physics_test::EventLog, "PhysicsTestEventLog");

namespace {

using namespace physics_test;
using ef::Vec2;

// One body and what it should report once it has come to rest.
struct RestingCase {
    const char* name;
    std::function<ef::GameObject&(ef::World&)> build;  // ground at y = 0 top, returns the body
    int points;
    Vec2 normal;
    bool exact;  // normal compared exactly, points level
};

// The ground is 1 thick and centred at y = -0.5, so its top is at 0. The shape is added by the
// caller's function, and the log goes on after it.
ef::GameObject& onFlatGround(ef::World& w, std::function<void(ef::GameObject&)> shape) {
    // Off-centre, so that the resting box picks up the slight tilt real scenes give it.
    wall(w, "ground", {0.1f, -0.5f}, {10, 1});
    auto& o = w.createObject("body");
    o.setPosition({0.37f, 0.7f, 0});
    o.add<ef::RigidBody>();
    shape(o);
    o.add<EventLog>();
    return o;
}

TEST(PhysicsContacts, RestingBodiesReportPointsAndNormals) {
    // The slope's upward normal is (0, 1) turned by 30 degrees: (-sin 30, cos 30), or about (-0.5,
    // 0.87).
    const float s30 = std::sin(30 * ef::kDegToRad), c30 = std::cos(30 * ef::kDegToRad);
    std::vector<RestingCase> cases = {
        {"box on flat ground",
         [](ef::World& w) -> ef::GameObject& {
             return onFlatGround(w, [](auto& o) { o.template add<ef::BoxCollider>(); });
         },
         2,
         {0, 1},
         true},
        {"circle on flat ground",
         [](ef::World& w) -> ef::GameObject& {
             return onFlatGround(w, [](auto& o) { o.template add<ef::CircleCollider>(); });
         },
         1,
         {0, 1},
         true},
        {"capsule on flat ground",
         [](ef::World& w) -> ef::GameObject& {
             auto& o = onFlatGround(w, [](auto& b) { b.template add<ef::CapsuleCollider>(); });
             // Without this the capsule could tip over and lie on its long side, which would give
             // two points instead of one.
             o.get<ef::RigidBody>()->fixedRotation = true;
             o.setPosition({0, 1.1f, 0});
             return o;
         },
         1,
         {0, 1},
         true},
        {"box on a 30 degree slope",
         [](ef::World& w) -> ef::GameObject& {
             // Friction 1 on both sides holds the box, since a 30 degree slope needs only tan 30,
             // about 0.58.
             auto& slope = wall(w, "slope", {0, 0}, {20, 1}, 30);
             slope.get<ef::BoxCollider>()->friction = 1;
             // The centre lies 1.02 from the slope's centre along its normal: 0.5 for half the
             // slope, 0.5 for half the crate and a gap of 0.02. The crate is turned by the same
             // angle, so it lands flat on two points.
             auto& o = crate(w, "body", ef::rotateDegrees({0, 1.02f}, 30));
             o.setRotation(30);
             o.get<ef::BoxCollider>()->friction = 1;
             return o;
         },
         2,
         {-s30, c30},
         false},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        auto& body = tc.build(world);
        run(world, 240);
        // The last persist is read because the first ones may still show the body settling.
        const Heard* h = logOf(body).last("persist");
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->enabled);
        ASSERT_EQ(h->count, tc.points);
        for (int i = 0; i < h->count; ++i) {
            if (tc.exact) {
                EXPECT_EQ(h->points[i].normal, tc.normal);
            } else {
                EXPECT_NEAR(h->points[i].normal.x, tc.normal.x, 1e-3f);
                EXPECT_NEAR(h->points[i].normal.y, tc.normal.y, 1e-3f);
                // Guards against cleaning up too much: a real slope must not have its normal
                // snapped to vertical.
                EXPECT_NE(h->points[i].normal.x, 0.0f);
            }
        }
        if (tc.exact) {
            EXPECT_NEAR(h->points[0].point.y, 0, 0.02f);
            if (h->count == 2) {
                // Exactly equal, not just near: the slight tilt of the resting box must not show
                // in the points.
                EXPECT_EQ(h->points[0].point.y, h->points[1].point.y);
            }
        }
    }
}

TEST(PhysicsContacts, WallsGiveExactSideNormals) {
    // Walls made by turning a tall box a quarter turn: the turn leaves float noise Box2D would pass on.
    struct Case {
        const char* name;
        float wallX, speed;
        Vec2 normal;
    };
    for (auto tc : {Case{"wall to the right", 3, 2, {-1, 0}}, Case{"wall to the left", -3, -2, {1, 0}}}) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        world.physics().settings().gravity = {0, 0};
        // Turned by 90 degrees, the 4 by 0.5 box stands 4 tall and 0.5 wide. With the wall at x =
        // 3 its near face is at 2.75, so the crate touches it once its centre reaches 2.25.
        wall(world, "wall", {tc.wallX, 0}, {4, 0.5f}, 90);
        auto& box = crate(world, "box", {0, 0.1f});
        box.get<ef::RigidBody>()->startVelocity = {tc.speed, 0};
        run(world, 90);
        const Heard* h = logOf(box).last("persist");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->other, "wall");
        ASSERT_EQ(h->count, 2);
        EXPECT_EQ(h->points[0].normal, tc.normal);
        EXPECT_EQ(h->points[1].normal, tc.normal);
        EXPECT_EQ(h->points[0].point.x, h->points[1].point.x);
        const Heard* w = logOf(*world.find("wall")).last("persist");
        ASSERT_NE(w, nullptr);
        // The wall hears the same contact with the normal reversed.
        EXPECT_EQ(w->points[0].normal, -tc.normal);
    }
}

// Both objects must hear the same sequence, each with the other's tag. The box drops 1.5 before it
// lands.
TEST(PhysicsContacts, BeginPersistEndToBothSides) {
    ef::World world;
    auto& ground = wall(world, "ground", {0, -0.5f}, {20, 1});
    ground.setTag("Ground");
    auto& box = crate(world, "box", {0, 2});
    box.setTag("box");
    run(world, 90);
    EXPECT_EQ(logOf(box).story(), "begin persist");
    EXPECT_EQ(logOf(ground).story(), "begin persist");
    EXPECT_EQ(logOf(box).heard.front().otherTag, "Ground");
    EXPECT_EQ(logOf(ground).heard.front().otherTag, "box");
    EXPECT_EQ(logOf(ground).last("persist")->points[0].normal, Vec2(0, -1));
    // Persists once per step: the counts match on both sides.
    EXPECT_EQ(logOf(box).count("persist"), logOf(ground).count("persist"));

    // Moving the box away by code must end the contact just as moving apart in the simulation
    // would. The end carries no points.
    box.setPosition({0, 5, 0});
    run(world, 2);
    EXPECT_EQ(logOf(box).story(), "begin persist end");
    EXPECT_EQ(logOf(ground).story(), "begin persist end");
    ASSERT_NE(logOf(box).last("end"), nullptr);
    EXPECT_EQ(logOf(box).last("end")->count, 0);
}

TEST(PhysicsContacts, RemovedObjectEndsContactsWithNoOther) {
    ef::World world;
    auto& ground = wall(world, "ground", {0, -0.5f}, {20, 1});
    auto& box = crate(world, "box", {0, 0.5f});
    box.setTag("box");
    run(world, 30);
    world.remove(box);
    run(world, 1);
    const Heard* h = logOf(ground).last("end");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->other, "<removed>");
    // The tag is still known after the object is gone, so a handler can tell what left even
    // without the object.
    EXPECT_EQ(h->otherTag, "box");
    // More steps must add nothing after the end.
    run(world, 5);
    EXPECT_EQ(logOf(ground).story(), "begin persist end");
}

// The platform's top is at y = 0, so a landed crate has its centre at about 0.5. From -1.5 at
// speed 9 the jump rises 81 / 19.62, about 4.1, to a peak near 2.6, clears the top and falls back.
// That gives two begins: one passing on the way up, one enabled on landing.
TEST(PhysicsOneWay, SolidFromAboveOnly) {
    struct Case {
        const char* name;
        Vec2 start, velocity;
        Vec2 gravity;
        std::string story;  // enabled flags of the begins, in order
        float minY, maxY;   // where the box ends up
    };
    std::vector<Case> cases = {
        {"falling from above lands", {0, 3}, {0, 0}, {0, -9.81f}, "enabled", 0.5f, 0.56f},
        {"jumping up from below passes, then lands",
         {0, -1.5f},
         {0, 9},
         {0, -9.81f},
         "passing enabled",
         0.5f,
         0.56f},
        {"moving in from the side passes", {-4, -0.1f}, {4, 0}, {0, 0}, "passing", -0.2f, 0.0f},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        world.physics().settings().gravity = tc.gravity;
        auto& platform = wall(world, "platform", {0, -0.1f}, {4, 0.2f});
        platform.get<ef::BoxCollider>()->oneWay = true;
        auto& box = crate(world, "box", tc.start);
        box.get<ef::RigidBody>()->fixedRotation = true;
        // In the sideways case there is no gravity, so the height must stay near -0.1 all the way;
        // being pushed up or down would leave the allowed range.
        box.get<ef::RigidBody>()->startVelocity = tc.velocity;
        run(world, 150);
        // Joins the flags of the begins only, such as "passing enabled", and ignores persists and
        // ends.
        auto begins = [](const EventLog& log) {
            std::string story;
            for (auto& h : log.heard)
                if (h.kind == "begin")
                    story += std::string(story.empty() ? "" : " ") + (h.enabled ? "enabled" : "passing");
            return story;
        };
        EXPECT_EQ(begins(logOf(box)), tc.story);
        EXPECT_EQ(begins(logOf(platform)), tc.story);  // the platform sees the same flag
        EXPECT_GE(box.position().y, tc.minY);
        EXPECT_LE(box.position().y, tc.maxY);
    }
}

TEST(PhysicsColliders, CapsuleAgainstAWallIsOnePair) {
    ef::World world;
    world.physics().settings().gravity = {0, 0};
    wall(world, "wall", {2, 0}, {1, 6});
    auto& o = world.createObject("capsule");
    auto& rb = o.add<ef::RigidBody>();
    rb.fixedRotation = true;
    rb.startVelocity = {2, 0};
    o.add<ef::CapsuleCollider>();
    o.add<EventLog>();
    run(world, 60);
    EXPECT_EQ(logOf(o).story(), "begin persist");
    // The story shows a long run of persists as one word, so begins are counted separately to rule
    // out one per part of the capsule.
    EXPECT_EQ(logOf(o).count("begin"), 1);
    const Heard* h = logOf(o).last("persist");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 2);
    EXPECT_EQ(h->points[0].normal, Vec2(-1, 0));
    // The two outermost points: the whole height of the capsule's side.
    EXPECT_GT(std::fabs(h->points[0].point.y - h->points[1].point.y), 0.9f);
    EXPECT_EQ(logOf(*world.find("wall")).count("begin"), 1);
}

// The order of the points decides which side of a segment faces up. Both orders must hold the box
// at 0.5; a chain solid from one side only would let it fall through in one of them.
TEST(PhysicsColliders, ChainIsSolidFromBothSides) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "right to left" : "left to right");
        ef::World world;
        auto& ground = world.createObject("terrain");
        auto& chain = ground.add<ef::ChainCollider>();
        chain.points = {{-10, 0}, {-2, 0}, {0, 0}, {2, 0}, {10, 0}};
        if (reversed) std::reverse(chain.points.begin(), chain.points.end());
        // The crate covers x from 1 to 2, so its right edge meets the vertex at x = 2.
        auto& box = crate(world, "box", {1.5f, 2});
        run(world, 120);
        EXPECT_NEAR(box.position().y, 0.5f, 0.03f);
        // A box across an inner vertex still reports one pair with two level points.
        const Heard* h = logOf(box).last("persist");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(logOf(box).count("begin"), 1);
        EXPECT_EQ(h->count, 2);
        EXPECT_EQ(h->points[0].normal, Vec2(0, 1));
    }
}

TEST(PhysicsRayCast, FirstHitSkipsLayerTwoAndTriggersUnlessAsked) {
    for (bool hitTriggers : {false, true}) {
        SCOPED_TRACE(hitTriggers ? "triggers hit" : "triggers skipped");
        ef::World world;
        world.physics().settings().queriesHitTriggers = hitTriggers;
        wall(world, "ignored", {2, 0}, {1, 1}).setLayer(ef::kLayerIgnoreRaycast);
        wall(world, "area", {4, 0}, {1, 1}).get<ef::BoxCollider>()->isTrigger = true;
        wall(world, "solid", {6, 0}, {1, 1});
        wall(world, "behind", {9, 0}, {1, 1});
        run(world, 1);
        auto hit = world.physics().rayCast({0, 0}, {10, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), hitTriggers ? "area" : "solid");
        // The direction has length 10, yet the distance comes in world units: 5.5, not 0.55.
        EXPECT_NEAR(hit->distance, hitTriggers ? 3.5f : 5.5f, 1e-3f);
        EXPECT_NEAR(hit->point.x, hitTriggers ? 3.5f : 5.5f, 1e-3f);
        EXPECT_EQ(hit->normal, Vec2(-1, 0));
        EXPECT_EQ(hit->collider, hit->object->get<ef::BoxCollider>());
    }
}

TEST(PhysicsRayCast, ARayStartingInsideASolidHitsItAtOnce) {
    // A crate pushed over a laser's nozzle must stop the beam, not let it through to what is behind.
    ef::World world;
    wall(world, "ignored", {0, 0}, {1, 1}).setLayer(ef::kLayerIgnoreRaycast);
    // Covers x from -0.3 to 0.7, so the ray's origin is inside it. It is also inside the ignored
    // box, which must not count.
    wall(world, "crate", {0.2f, 0}, {1, 1});
    wall(world, "behind", {5, 0}, {1, 1});
    run(world, 1);
    auto hit = world.physics().rayCast({0, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "crate");
    EXPECT_EQ(hit->distance, 0.0f);
    EXPECT_EQ(hit->point, Vec2(0, 0));
    // No surface is crossed on the way in, so the normal is the reverse of the ray's direction.
    EXPECT_EQ(hit->normal, Vec2(-1, 0));
}

TEST(PhysicsRayCast, MissesAndFarTargets) {
    ef::World world;
    wall(world, "far", {0, 4000}, {10, 1});
    EXPECT_FALSE(world.physics().rayCast({0, 0}, {0, -1}));
    // A zero direction is a miss, not an error.
    EXPECT_FALSE(world.physics().rayCast({0, 0}, {0, 0}));
    // Unlimited length, and colliders added since the last step count.
    auto hit = world.physics().rayCast({0, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3999.5f, 0.01f);
    EXPECT_EQ(hit->normal, Vec2(0, -1));
}

}  // namespace

// Bodies and colliders joining and leaving, code moving them, triggers, joints and scene fields.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/physics_test_scene.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics.h"

namespace {

using namespace physics_test;
using ef::Vec2;

// The field readers tested below need a context to look up object references. None of their inputs
// names an object, so a resolver that fails on each call is enough.
struct NullContext : ef::FieldContext {
    ef::GameObject* resolve(std::string_view, std::string& error) const override {
        error = "no objects here";
        return nullptr;
    }
};

// Adding either component first must give the same result: the collider attached to the body, and
// field values set afterwards used by the first step. The ground's top is at y = 0, so a box 3
// tall rests with its centre at 1.5.
TEST(PhysicsBodies, ColliderAndBodyInEitherOrderWithFieldsSetAfterAdding) {
    for (bool colliderFirst : {true, false}) {
        SCOPED_TRACE(colliderFirst ? "collider first" : "body first");
        ef::World world;
        wall(world, "ground", {0, -0.5f}, {20, 1});
        auto& o = world.createObject("tall");
        o.setPosition({0, 3, 0});
        ef::BoxCollider* box = nullptr;
        ef::RigidBody* rb = nullptr;
        if (colliderFirst) box = &o.add<ef::BoxCollider>();
        rb = &o.add<ef::RigidBody>();
        if (!colliderFirst) box = &o.add<ef::BoxCollider>();
        box->size = {1, 3};  // after the components were enabled, before the first step
        // Keeps the narrow box upright. If it tipped onto its side, it would rest at half its
        // width, 0.5, and the height check would fail for a reason unrelated to component order.
        rb->fixedRotation = true;
        run(world, 150);
        EXPECT_EQ(box->attachedBody(), rb);
        EXPECT_NEAR(o.position().y, 1.5f, 0.02f);
    }
}

TEST(PhysicsBodies, WorldScaleSizesAndMirrorsColliders) {
    ef::World world;
    wall(world, "ground", {0, -0.5f}, {20, 1});
    auto& o = world.createObject("scaled");
    o.setPosition({0, 3, 0});
    // The box keeps its default size, so the scale makes it 2 by 2 and its resting centre is at y
    // = 1. The negative x flips the offset as well: 1 times -2 gives -2, and the shape covers x
    // from -3 to -1.
    o.setLocalScale({-2, 2, 1});
    o.add<ef::RigidBody>().fixedRotation = true;
    auto& box = o.add<ef::BoxCollider>();
    box.offset = {1, 0};  // mirrored to x = -2 in the world
    run(world, 150);
    EXPECT_NEAR(o.position().y, 1.0f, 0.02f);
    auto hit = world.physics().rayCast({-2, 10}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &o);
    // The ground spans x from -10 to 10, so this ray still has something to hit, which the
    // dereference relies on. It must not be the box, or the offset was scaled without being
    // mirrored.
    EXPECT_FALSE(world.physics().rayCast({2, 10}, {0, -1})->object == &o);
}

TEST(PhysicsBodies, ChildCollidersBelongToTheBody) {
    ef::World world;
    wall(world, "ground", {0, -0.5f}, {20, 1});
    auto& body = world.createObject("body");
    body.setPosition({0, 2, 0});
    auto& rb = body.add<ef::RigidBody>();
    body.add<EventLog>();
    auto& foot = world.createObject("foot", &body);
    // The foot's centre is 0.5 below the body and its unit box reaches another 0.5 down, so the
    // body comes to rest 1.0 above the ground.
    foot.setLocalPosition({0, -0.5f, 0});
    auto& box = foot.add<ef::BoxCollider>();
    foot.add<EventLog>();
    run(world, 120);
    EXPECT_EQ(box.attachedBody(), &rb);
    EXPECT_NEAR(body.position().y, 1.0f, 0.03f);  // fell as one, resting on the child's box
    // A contact on a child's collider is reported both to the child that owns the shape and to the
    // object that holds the body, so both logs tell the same story.
    EXPECT_EQ(logOf(foot).story(), "begin persist");
    EXPECT_EQ(logOf(body).story(), "begin persist");
}

TEST(PhysicsBodies, CodeMovedParentCarriesChildBodyKeepingVelocity) {
    ef::World world;
    // Without gravity the only motion comes from the start velocity and from the parent's move, so
    // both coordinates can be predicted closely.
    world.physics().settings().gravity = {0, 0};
    auto& parent = world.createObject("platform");
    auto& child = world.createObject("rider", &parent);
    child.add<ef::RigidBody>().startVelocity = {1, 0};
    child.add<ef::CircleCollider>();
    run(world, 60);  // 50 steps at 1 unit/s
    EXPECT_NEAR(child.position().x, 1.0f, 1e-3f);
    // The move shifts the child by the same (10, 5), from x = 1 to 11. One more second at 1 unit/s
    // takes it to 12. Had the move reset the velocity, it would have stopped at 11.
    parent.setPosition({10, 5, 0});
    run(world, 60);
    EXPECT_NEAR(child.position().x, 12.0f, 1e-3f);
    EXPECT_NEAR(child.position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(child.get<ef::RigidBody>()->velocity().x, 1.0f, 1e-4f);
}

// A sleeping body is not simulated, so a move made by code has to wake what it affects or the new
// overlap would go unnoticed. Here the box ends up inside the wall, once by moving the box and
// once by moving the wall.
TEST(PhysicsBodies, SleepingBodiesWakeWhenCodeMovesThemOrWhatTheyTouch) {
    struct Case {
        const char* name;
        std::function<void(ef::GameObject& box, ef::GameObject& wall)> move;
    };
    std::vector<Case> cases = {
        {"resting box teleported into a wall",
         [](auto& box, auto&) {
             // The box's right edge lands at 3.3 while the wall's left edge is at 2.5, so they
             // overlap by 0.8 from the first step after the move.
             box.setPosition({2.8f, 0.5f, 0});
         }},
        {"static wall moved onto a resting box",
         [](auto&, auto& w) {
             // The wall now covers x from -1.3 to 1.7, and with it the whole box, which spans -0.5
             // to 0.5.
             w.setPosition({0.2f, 1, 0});
         }},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        wall(world, "ground", {0, -0.5f}, {20, 1});
        auto& w = wall(world, "wall", {4, 1}, {3, 2});
        auto& box = crate(world, "box", {0, 0.5f});
        run(world, 200);
        // The box started 2 units short of the wall, so a begin recorded here would mean that the
        // later count does not come from the move.
        ASSERT_EQ(logOf(w).count("begin"), 0);
        tc.move(box, w);
        run(world, 5);
        EXPECT_EQ(logOf(w).count("begin"), 1);
    }
}

// Static pieces no code has moved share one Box2D body, their shapes placed in world coordinates;
// the first move gives the moved one its own body and leaves the others as they were.
TEST(PhysicsBodies, StaticPiecesKeepTheirShapesAndOneMovedByCodeLeavesTheOthers) {
    // One piece is turned and one is scaled because shapes stored in world coordinates must have
    // rotation and scale worked into their points. The three level pieces each carry a crate,
    // which shows whether moving one disturbs the rest.
    ef::World world;
    auto& left = wall(world, "left", {-4, -0.5f}, {2, 1});
    auto& middle = wall(world, "middle", {0, -0.5f}, {2, 1});
    auto& right = wall(world, "right", {4, -0.5f}, {2, 1});
    auto& turned = wall(world, "turned", {10, 0}, {2, 2}, 45);
    auto& scaled = wall(world, "scaled", {14, 0}, {1, 1});
    scaled.setLocalScale({2, 3, 1});
    std::vector<ef::GameObject*> crates = {&crate(world, "a", {-4, 0.5f}), &crate(world, "b", {0, 0.5f}),
                                           &crate(world, "c", {4, 0.5f})};
    run(world, 60);
    struct Probe {
        float x, expectTop;
        ef::GameObject* object;
    };
    // A 2 by 2 square turned by 45 degrees has its top corner at the square root of 2, about 1.41.
    // Height 1 scaled by 3 puts the top at 1.5. The probe at x = 4.9 lands just inside the right
    // piece, which ends at 5, so a misplaced shape would be missed.
    for (auto& p : {Probe{10, std::sqrt(2.0f), &turned}, Probe{14, 1.5f, &scaled}, Probe{4.9f, 0, &right}}) {
        auto hit = world.physics().rayCast({p.x, 10}, {0, -1});
        ASSERT_TRUE(hit) << p.object->name();
        EXPECT_EQ(hit->object, p.object);
        EXPECT_NEAR(hit->point.y, p.expectTop, 1e-4f) << p.object->name();
    }
    middle.setPosition({0, -6, 0});
    run(world, 60);
    EXPECT_NEAR(crates[0]->position().y, 0.5f, 0.02f);
    // The moved piece has its top at -5.5, so a crate resting on it has its centre at -5.0. The
    // two bounds bracket that height.
    EXPECT_LT(crates[1]->position().y, -4.0f);  // fell onto the moved piece's new place
    EXPECT_GT(crates[1]->position().y, -5.6f);
    EXPECT_NEAR(crates[2]->position().y, 0.5f, 0.02f);
    // Giving the middle piece its own body must not rebuild the shapes that stay on the shared
    // one. A rebuild would show up as an end event on the neighbours, even if their crates hardly
    // moved.
    EXPECT_EQ(logOf(left).count("end"), 0);
    EXPECT_EQ(logOf(right).count("end"), 0);
    scaled.setRotation(90);  // turned in place, its scale kept: 3 wide and 2 tall now
    run(world, 1);
    auto hit = world.physics().rayCast({14, 10}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &scaled);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
}

TEST(PhysicsLeaving, HiddenObjectEndsContactsAndComesBackWhereItIs) {
    ef::World world;
    auto& ground = wall(world, "ground", {0, -0.5f}, {20, 1});
    auto& box = crate(world, "box", {0, 0.5f});
    run(world, 30);
    box.setShown(false);
    EXPECT_EQ(logOf(ground).story(), "begin persist end");  // at once, not at the next step
    EXPECT_EQ(logOf(ground).last("end")->other, "box");
    // Moved while hidden, the box must later reappear here and not where its body last was.
    box.setPosition({5, 3, 0});
    run(world, 60);
    EXPECT_EQ(box.position(), ef::Vec3(5, 3, 0));  // no physics while hidden
    EXPECT_EQ(logOf(ground).story(), "begin persist end");
    box.setShown(true);
    run(world, 90);
    EXPECT_NEAR(box.position().x, 5, 1e-3f);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
    // Showing the object again starts a new contact with its own begin; the old one is not
    // resumed.
    EXPECT_EQ(logOf(ground).story(), "begin persist end begin persist");
}

TEST(PhysicsLeaving, DisabledColliderEndsContactsOnBothSides) {
    ef::World world;
    auto& ground = wall(world, "ground", {0, -0.5f}, {20, 1});
    auto& box = crate(world, "box", {0, 0.5f});
    run(world, 30);
    // No frame runs between this call and the checks, so the end events have to be sent from
    // within the call, to both sides.
    box.get<ef::BoxCollider>()->setEnabled(false);
    EXPECT_EQ(logOf(ground).story(), "begin persist end");
    EXPECT_EQ(logOf(box).story(), "begin persist end");
    run(world, 30);
    // Disabling the collider leaves the body active: gravity still acts on it, and with no shape
    // it drops through the ground.
    EXPECT_LT(box.position().y, -0.5f);  // takes part in nothing: falls through
    EXPECT_EQ(logOf(box).story(), "begin persist end");
}

// A trigger and another collider pass each other; `mover` is moved by code across `still`.
struct TriggerCase {
    const char* name;
    // Both objects arrive as static boxes with event logs. The setup turns them into the pair to
    // test by making colliders triggers or adding kinematic bodies.
    std::function<void(ef::GameObject& mover, ef::GameObject& still)> setup;
};

// Box2D creates contacts only when at least one of the two bodies is dynamic. None of these pairs
// has one, so their trigger events have to come from a separate overlap test.
TEST(PhysicsTriggers, FireWhereBox2DMakesNoContact) {
    auto trigger = [](ef::GameObject& o) { o.get<ef::BoxCollider>()->isTrigger = true; };
    auto kinematic = [](ef::GameObject& o) { o.add<ef::RigidBody>().setKinematic(true); };
    std::vector<TriggerCase> cases = {
        {"code-moved trigger meets a static wall", [&](auto& m, auto&) { trigger(m); }},
        {"code-moved trigger meets a static trigger", [&](auto& m, auto& s) { trigger(m), trigger(s); }},
        {"code-moved object meets a kinematic trigger", [&](auto&, auto& s) { trigger(s), kinematic(s); }},
        {"code-moved kinematic trigger meets a static wall",
         [&](auto& m, auto&) { trigger(m), kinematic(m); }},
        {"code-moved object meets a static trigger", [&](auto&, auto& s) { trigger(s); }},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        auto& still = wall(world, "still", {0, 0}, {1, 1});
        auto& mover = wall(world, "mover", {-3, 0}, {1, 1});
        tc.setup(mover, still);
        // The mover goes from x = -3 to 2.9 in moves of 0.1. Two boxes 1 wide overlap while their
        // centres are less than 1 apart, so about twenty positions fall inside and no step can
        // jump over the overlap.
        for (int i = 0; i < 60; ++i) {
            mover.setPosition({-3 + 0.1f * i, 0, 0});
            run(world, 1);
        }
        for (auto* o : {&mover, &still}) {
            EXPECT_EQ(logOf(*o).story(), "enter stay exit") << o->name();
            EXPECT_EQ(logOf(*o).count("enter"), 1);
            EXPECT_EQ(logOf(*o).count("exit"), 1);
            // A pair with a trigger in it must be reported through trigger events alone, not as a
            // contact as well.
            EXPECT_EQ(logOf(*o).count("begin"), 0);
        }
        EXPECT_EQ(logOf(still).heard.front().other, "mover");
    }
}

TEST(PhysicsTriggers, BodyRestingInsideAnAreaStaysEachStepAndLeavesWhenHidden) {
    ef::World world;
    wall(world, "ground", {0, -0.5f}, {20, 1});
    auto& area = wall(world, "water", {0, 1}, {4, 2});
    area.setTag("watter");
    area.get<ef::BoxCollider>()->isTrigger = true;
    // The area covers y from 0 to 2 and the box starts with its lower half in it. The box
    // therefore hears the area before it reaches the ground, which the check on its first event
    // depends on.
    auto& box = crate(world, "box", {0, 2});
    run(world, 240);  // long enough for the box to fall asleep
    int stays = logOf(box).count("stay");
    run(world, 6);
    EXPECT_EQ(logOf(box).count("stay"), stays + 5);  // one per step (5 steps in 6 frames)
    EXPECT_EQ(logOf(box).heard.front().otherTag, "watter");
    // Hiding sends the exit at once; no frame runs before the area's log is read.
    box.setShown(false);
    EXPECT_EQ(logOf(area).story(), "enter stay exit");
}

/// Hears a trigger's enter and exit only, so an overlap that stays put is parked out of the step.
class EnterExitLog : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<EnterExitLog>&) {}
    // Each word is added with a trailing space and repeats are not folded, unlike EventLog's
    // story. A second enter or exit would therefore break the comparison.
    std::string story;
    void onTriggerEnter(const ef::TriggerContact&) override { story += "enter "; }
    void onTriggerExit(const ef::TriggerContact&) override { story += "exit "; }
};
EF_COMPONENT(EnterExitLog);

// A static block resting in a static pool: the overlap is set aside while nothing moves, and every way
// it can end still ends it once, at the step it happens.
TEST(PhysicsTriggers, AnOverlapAtRestStillEndsEveryWay) {
    struct Case {
        const char* name;
        bool poolActs;  // the pool ends it (the block listens), else the block does (the pool listens)
        std::function<void(ef::GameObject& block, ef::GameObject& pool)> end;
    };
    std::vector<Case> cases = {
        {"block moved out by code", false, [](auto& b, auto&) { b.setPosition({10, 0, 0}); }},
        {"block removed", false, [](auto& b, auto&) { b.world().remove(b); }},
        {"block's shape moved away", false,
         [](auto& b, auto&) {
             auto* box = b.template get<ef::BoxCollider>();
             // The block's centre moves to x = 6.5, well clear of the pool's edge at 2, while the
             // object itself stays where it is.
             box->offset = {6, 0};
             box->refresh();
         }},
        {"pool hidden", true, [](auto&, auto& p) { p.setShown(false); }},
        {"pool's collider disabled", true,
         [](auto&, auto& p) { p.template get<ef::BoxCollider>()->setEnabled(false); }},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        // Built by hand because wall() adds an EventLog. That log handles stay events, which would
        // keep the overlap in the step, and this test needs it parked.
        auto& pool = world.createObject("pool");
        pool.add<ef::BoxCollider>().size = {4, 2};
        pool.get<ef::BoxCollider>()->isTrigger = true;
        auto& block = world.createObject("block");
        block.setPosition({0.5f, 0, 0});
        block.add<ef::BoxCollider>().size = {1, 1};
        // The listener sits on the object that is not acted on. When the block is removed, its own
        // components go with it, and a log there could not be read afterwards.
        auto& log = (tc.poolActs ? block : pool).add<EnterExitLog>();
        run(world, 120);
        EXPECT_EQ(log.story, "enter ");
        tc.end(block, pool);
        // Steps are 0.02 s long and two frames last 0.033 s, so at least one step runs whatever
        // time was left over.
        run(world, 2);
        EXPECT_EQ(log.story, "enter exit ");
    }
    // Moved back in, it enters again: the pair was dropped, not left parked.
    ef::World world;
    auto& pool = world.createObject("pool");
    pool.add<ef::BoxCollider>().size = {4, 2};
    pool.get<ef::BoxCollider>()->isTrigger = true;
    auto& block = world.createObject("block");
    block.add<ef::BoxCollider>().size = {1, 1};
    auto& log = block.add<EnterExitLog>();
    // Each pass runs first and moves the block afterwards. The runs see it at 0, 10 and 0, giving
    // enter, exit, enter; the last move to 10 is picked up by the short run below the loop.
    for (float x : {10.0f, 0.0f, 10.0f}) {
        run(world, 120);
        block.setPosition({x, 0, 0});
    }
    run(world, 2);
    EXPECT_EQ(log.story, "enter exit enter exit ");
}

// A body gliding slowly through empty space keeps the trigger areas it last found near it from step to
// step; areas made, moved or removed meanwhile must still be met or left at the step it happens.
TEST(PhysicsTriggers, AGlidingBodyMeetsAreasThatChangeAroundIt) {
    auto area = [](ef::World& w, const char* name, Vec2 pos) -> ef::GameObject& {
        auto& o = wall(w, name, pos, {1, 1});
        o.get<ef::BoxCollider>()->isTrigger = true;
        return o;
    };
    struct Case {
        const char* name;
        std::function<void(ef::World& w, ef::GameObject& near, ef::GameObject& far)> change;
        // An empty story means that the body must hear nothing from that object after the change.
        std::vector<std::pair<const char*, const char*>> stories;  // other -> the body's events after the change
    };
    std::vector<Case> cases = {
        {"an area made where the body is", [&](ef::World& w, auto&, auto&) { area(w, "made", {0.3f, 0}); },
         {{"made", "enter stay"}, {"near", "stay"}}},
        {"a far area moved onto the body", [](auto&, auto&, auto& far) { far.setPosition({0.3f, 0, 0}); },
         {{"far", "enter stay"}, {"near", "stay"}}},
        {"the area the body is in moved away", [](auto&, auto& near, auto&) { near.setPosition({0, 9, 0}); },
         {{"near", "exit"}, {"far", ""}}},
        {"the area the body is in removed, another made in its place",
         [&](ef::World& w, auto& near, auto&) {
             // The exit comes without an object to name, so the log stores it as "<removed>" and
             // nothing more appears under "near".
             w.remove(near);
             area(w, "made", {0.3f, 0});
         },
         {{"<removed>", "exit"}, {"made", "enter stay"}, {"near", ""}}},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        auto& body = crate(world, "body", {0, 0}, {0.5f, 0.5f});
        body.get<ef::RigidBody>()->gravityScale = 0;
        // The body drifts about 0.15 in each run of 30 frames, ending near x = 0.3. That keeps it
        // inside the near area, which reaches to 0.5, so exits come from the change and not from
        // the drift.
        body.get<ef::RigidBody>()->startVelocity = {0.3f, 0};  // 6 mm a step
        auto& near = area(world, "near", {0, 0});
        auto& far = area(world, "far", {0, 20});
        run(world, 30);
        ASSERT_EQ(logOf(body).story(), "enter stay");
        // Marks where the log stands, so that the stories below are built from events heard after
        // the change.
        size_t before = logOf(body).heard.size();
        tc.change(world, near, far);
        run(world, 30);
        for (auto& [other, story] : tc.stories) {
            std::string seen;
            const auto& heard = logOf(body).heard;
            // Works like EventLog::story but for one other object, since events from several areas
            // are mixed in the log. For example, enter, stay, stay from "made" becomes "enter
            // stay".
            for (size_t i = before; i < heard.size(); ++i)
                if (heard[i].other == other && (seen.empty() || !seen.ends_with(heard[i].kind)))
                    seen += (seen.empty() ? "" : " ") + heard[i].kind;
            EXPECT_EQ(seen, story) << other;
        }
    }
}

// With nobody listening the overlap is parked. Adding a stay handler must bring it back into the
// step, without a late enter for an overlap that began earlier; hence the story starts with
// "stay".
TEST(PhysicsTriggers, AnOverlapAtRestIsHeardOnceAHandlerForStayingComes) {
    ef::World world;
    auto& pool = world.createObject("pool");
    pool.add<ef::BoxCollider>().size = {4, 2};
    pool.get<ef::BoxCollider>()->isTrigger = true;
    auto& block = world.createObject("block");
    block.add<ef::BoxCollider>().size = {1, 1};
    run(world, 120);
    auto& log = block.add<EventLog>();
    run(world, 6);
    EXPECT_EQ(log.count("stay"), 5);  // one per step from the first step it listens
    block.setPosition({10, 0, 0});
    run(world, 2);
    EXPECT_EQ(log.story(), "stay exit");
}

// A crate asleep on the floor: its contact is carried from step to step, not read again, and still
// ends the step something changes it.
TEST(PhysicsContacts, ASleepingCrateKeepsItsContactUntilSomethingChangesIt) {
    struct Case {
        const char* name;
        std::function<void(ef::GameObject& crate, ef::GameObject& floor)> change;
    };
    std::vector<Case> cases = {
        {"floor removed", [](auto&, auto& f) { f.world().remove(f); }},
        {"floor moved away by code", [](auto&, auto& f) { f.setPosition({40, -0.5f, 0}); }},
        {"floor's collider disabled", [](auto&, auto& f) { f.template get<ef::BoxCollider>()->setEnabled(false); }},
        {"crate's shape moved off the floor", [](auto& c, auto&) {
             auto* box = c.template get<ef::BoxCollider>();
             // The crate's shape now spans y from 3 to 4 with the floor's top at 0, although the
             // crate's own position has not changed.
             box->offset = {0, 3};
             box->refresh();
         }},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        auto& floor = world.createObject("floor");
        floor.setPosition({0, -0.5f, 0});
        floor.add<ef::BoxCollider>().size = {20, 1};
        auto& box = crate(world, "box", {0, 0.5f});
        run(world, 240);  // asleep by now
        auto& log = logOf(box);
        const Heard* last = log.last("persist");
        ASSERT_NE(last, nullptr);
        // Copied by value because the pointer leads into the log's vector. The next run appends
        // events, which may reallocate the vector and leave the pointer dangling.
        ef::ContactPoint before = last->points[0];
        int persists = log.count("persist");
        run(world, 6);
        EXPECT_EQ(log.count("persist"), persists + 5);  // one per step while asleep
        // Compared exactly: the contact of a sleeping pair is carried over unchanged, so not even
        // a rounding difference is expected.
        EXPECT_EQ(log.last("persist")->points[0].point.x, before.point.x);
        EXPECT_EQ(log.last("persist")->points[0].normal.y, 1);
        tc.change(box, floor);
        run(world, 2);
        EXPECT_EQ(log.story(), "begin persist end");
    }
}

/// Hears a contact's begin and end only, so a contact of bodies at rest is parked out of the step.
class BeginEndLog : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<BeginEndLog>&) {}
    // Unfolded, with a trailing space after each word, so a contact that ended twice would be
    // visible.
    std::string story;
    void onContactBegin(const ef::Contact&) override { story += "begin "; }
    void onContactEnd(const ef::Contact&) override { story += "end "; }
};
EF_COMPONENT(BeginEndLog);

// Waking the crate must take the contact back into the step without a false end or a second begin.
// The other cases must end it exactly once.
TEST(PhysicsContacts, AParkedContactEndsOnceAndWakingKeepsItGoing) {
    struct Case {
        const char* name;
        std::function<void(ef::GameObject& crate, ef::GameObject& floor)> change;
        const char* story;
    };
    std::vector<Case> cases = {
        {"crate woken, still on the floor", [](auto& c, auto&) { c.template get<ef::RigidBody>()->setVelocity({0, 0}); },
         "begin "},
        {"crate lifted by code", [](auto& c, auto&) { c.setPosition({0, 5, 0}); }, "begin end "},
        {"floor removed", [](auto&, auto& f) { f.world().remove(f); }, "begin end "},
        {"floor moved away by code", [](auto&, auto& f) { f.setPosition({40, -0.5f, 0}); }, "begin end "},
        {"crate's collider disabled", [](auto& c, auto&) { c.template get<ef::BoxCollider>()->setEnabled(false); },
         "begin end "},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        ef::World world;
        auto& floor = world.createObject("floor");
        floor.setPosition({0, -0.5f, 0});
        floor.add<ef::BoxCollider>().size = {20, 1};
        // Built without the crate() helper, whose EventLog handles persist events and would keep
        // the contact from being parked.
        auto& crate = world.createObject("crate");
        crate.setPosition({0, 0.5f, 0});
        crate.add<ef::RigidBody>();
        crate.add<ef::BoxCollider>().size = {1, 1};
        auto& log = crate.add<BeginEndLog>();
        run(world, 240);  // asleep by now
        // A parked contact is out of the step but still exists, so a query must go on reporting
        // it.
        EXPECT_TRUE(world.physics().touching(crate, floor));
        tc.change(crate, floor);
        // Three frames are enough for a step to see the change, but too short for the crate lifted
        // to y = 5 to fall back and begin a new contact.
        run(world, 3);
        EXPECT_EQ(log.story, tc.story);
    }
}

TEST(PhysicsJoints, HingeLimitsHold) {
    for (bool limits : {true, false}) {
        SCOPED_TRACE(limits ? "limited" : "free");
        ef::World world;
        auto& lever = world.createObject("lever");
        lever.setPosition({1, 0, 0});
        lever.add<ef::RigidBody>();
        lever.add<ef::BoxCollider>().size = {2, 0.2f};
        auto& hinge = lever.add<ef::HingeJoint>();
        // The lever's centre is at x = 1, so the local point -1 puts the pin at the world origin,
        // where the checks below expect it to stay.
        hinge.anchor = {-1, 0};  // pinned at its left end: gravity swings it down
        hinge.useLimits = limits;
        hinge.lowerAngle = -30;
        hinge.upperAngle = 30;
        float lowest = 0;
        for (int i = 0; i < 120; ++i) {
            run(world, 1);
            // Tracks the extreme over the whole swing and not just the final angle, so a brief
            // overshoot past the limit is caught too. Swinging down counts as negative.
            lowest = std::min(lowest, hinge.angle());
        }
        Vec2 pin = lever.transformPoint({-1, 0});
        EXPECT_NEAR(pin.x, 0, 0.02f);
        EXPECT_NEAR(pin.y, 0, 0.02f);
        if (limits) {
            EXPECT_NEAR(hinge.angle(), -30, 1.0f);
            EXPECT_GT(lowest, -31.5f);
            // The lever started unrotated, so its own rotation must match the hinge's angle.
            EXPECT_NEAR(lever.rotation(), -30, 1.0f);
        } else {
            // The free lever swings towards hanging straight down at -90, so passing -80 shows
            // that the angles set above are ignored while limits are off.
            EXPECT_LT(lowest, -80);
        }
    }
}

TEST(PhysicsFields, SceneTextIsCheckedWhenLoading) {
    NullContext ctx;
    ef::BodyType type{};
    // A reader returns its error text, so an empty string means that the value was accepted.
    EXPECT_EQ(ef::FieldTraits<ef::BodyType>::read("kinematic", type, ctx), "");
    EXPECT_EQ(type, ef::BodyType::Kinematic);
    // Static is not a body type a scene may ask for; an object becomes static by having a collider
    // and no body.
    EXPECT_NE(ef::FieldTraits<ef::BodyType>::read("static", type, ctx), "");
    ef::CapsuleDirection dir{};
    EXPECT_EQ(ef::FieldTraits<ef::CapsuleDirection>::read("horizontal", dir, ctx), "");
    EXPECT_NE(ef::FieldTraits<ef::CapsuleDirection>::read("sideways", dir, ctx), "");

    struct Case {
        const char* name;
        const char* json;
        bool ok;
    };
    // The nine points form a proper convex outline, so their number alone rules them out; Box2D
    // polygons hold at most eight. The star turns the same way at each corner but winds round
    // twice, so checking the turn direction alone would let it through.
    for (auto tc : {Case{"triangle", "[[0,0],[1,0],[0,1]]", true},
                    Case{"square, clockwise", "[[0,0],[0,1],[1,1],[1,0]]", true},
                    Case{"two points", "[[0,0],[1,0]]", false},
                    Case{"nine points",
                         "[[1,0],[0.77,0.64],[0.17,0.98],[-0.5,0.87],[-0.94,0.34],[-0.94,-0.34],"
                         "[-0.5,-0.87],[0.17,-0.98],[0.77,-0.64]]",
                         false},
                    Case{"concave", "[[0,0],[2,0],[1,0.5],[2,2],[0,2]]", false},
                    Case{"three in a line", "[[0,0],[1,0],[2,0],[1,1]]", false},
                    Case{"repeated point", "[[0,0],[1,0],[1,0],[0,1]]", false},
                    Case{"star", "[[0,3],[1,-2],[-2,1],[2,1],[-1,-2]]", false}}) {
        SCOPED_TRACE(tc.name);
        ef::ConvexPoints pts;
        std::string err = ef::FieldTraits<ef::ConvexPoints>::read(nlohmann::json::parse(tc.json), pts, ctx);
        EXPECT_EQ(err.empty(), tc.ok) << err;
    }
}

TEST(PhysicsFields, PolygonSetByCodeThatIsNotConvexIsLoggedAndTakesNoPart) {
    ef::World world;
    auto& o = world.createObject("bad");
    auto& poly = o.add<ef::PolygonCollider>();
    // Assigning the points in code bypasses the check made when scene text is read, so the shape
    // has to be checked again when the collider is built.
    poly.points = {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}};
    run(world, 2);
    // The ray at x = 1 would meet the outline at y = 2 if a shape had been made, and the world
    // holds nothing else to hit.
    EXPECT_FALSE(world.physics().rayCast({1, 5}, {0, -1}));
    auto& lines = world.log().lines();
    ASSERT_FALSE(lines.empty());
    // The message has to name both the component and its object, so that the bad polygon can be
    // found in a scene.
    EXPECT_NE(lines.back().find("PolygonCollider on 'bad'"), std::string::npos);
}

}  // namespace

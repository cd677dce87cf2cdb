// Objects that go away under the characters: vanishing boxes made for one character or both, and the
// foam block that bursts on touch and expires once its bubble is gone. A character standing on one
// when it goes falls; it never goes with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/character_stage.h"
#include "mechanisms/box_bien_mat.h"
#include "mechanisms/destroy_me.h"
#include "mechanisms/trigger_entry.h"
#include "platform/core/world.h"
#include "platform/media/animator.h"

namespace {

using chartest::kFrame;

// Spawns the box and foam prefabs into a stage with a floor and characters, runs a fixed number of
// frames, then checks what is gone and where each character ended up. The later tests leave the
// stage out and drive a bare DestroyMe in its own world through the Linked rig, so expiry,
// bursting and direct removal can be told apart. ef::ObjectRef handles carry the checks: a handle
// turns false once its object is removed, so it can be asked when a plain pointer could not. The
// place function aborts on a missing prefab because it has to return a reference.
ef::GameObject& place(chartest::Stage& stage, const std::string& prefab, ef::Vec2 at) {
    ef::GameObject* tmpl = stage.world.prefab("prefabs/" + prefab + ".json");
    EXPECT_NE(tmpl, nullptr) << prefab;
    if (!tmpl) std::abort();
    return stage.world.spawn(*tmpl, {at.x, at.y, 0}, 0);
}

TEST(VanishingBox, VanishesUnderTheCharacterItIsMadeForAndTheCharacterFalls) {
    struct Case {
        const char* prefab;
        bool fire;
        bool vanishes;
    };
    const Case cases[] = {
        {"vanishing_box_fire", true, true}, {"vanishing_box_fire", false, false},
        {"vanishing_box_ice", true, false}, {"vanishing_box_ice", false, true},
        {"vanishing_box_both", true, true}, {"vanishing_box_both", false, true},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.prefab) + (c.fire ? " under fire" : " under ice");
        chartest::Stage stage;
        ef::GameObject& floor = stage.floor();
        ef::ObjectRef box = place(stage, c.prefab, {0, 0.5f});  // its top at y = 1
        // Starts above the box top, so the character has to drop onto it; the ten frames run next
        // give it time to land.
        ef::ObjectRef character = c.fire ? ef::ObjectRef(stage.fire({0, 1.6f}).object())
                                         : ef::ObjectRef(stage.ice({0, 1.6f}).object());
        stage.run(10);
        EXPECT_EQ(character->parent(), box.get()) << what;  // riding it
        // That makes 30 frames in all with the box still there; after 90 more, two seconds in
        // total, it has to be gone if it is made for this character.
        stage.run(20);
        EXPECT_TRUE(box) << what << ": the vanishing takes its animation's length";
        stage.run(90);
        EXPECT_EQ(static_cast<bool>(box), !c.vanishes) << what;
        // The character was a child of the box when the box went, so this shows that removing a
        // parent this way does not take its rider along.
        ASSERT_TRUE(character) << what;
        if (c.vanishes) {
            EXPECT_EQ(character->parent(), &floor) << what;  // fell and rides the floor now
            EXPECT_NEAR(character->position().y, chartest::kStandHeight, 0.05f) << what;
        } else {
            // The box is one unit high, so a character still on it stands exactly one unit above
            // floor height.
            EXPECT_NEAR(character->position().y, 1 + chartest::kStandHeight, 0.05f) << what;
        }
        EXPECT_FALSE(FireController::Die || IceController::Die) << what;
    }
}

TEST(VanishingBox, OtherTouchesLeaveItSolid) {
    chartest::Stage stage;
    stage.floor();
    ef::ObjectRef box = place(stage, "vanishing_box_both", {0, 0.5f});
    stage.pushBox("Crate", {0, 1.5f}, 0.8f);
    stage.run(200);
    EXPECT_TRUE(box);
    // The vanishing plays through the animator, so an animator that is still off shows it was not
    // even started, rather than merely unfinished.
    EXPECT_FALSE(box->get<ef::Animator>()->enabled());
}

TEST(FoamBlock, ACharacterLandingOnItPopsItsBubbleAndFallsASecondLater) {
    chartest::Stage stage;
    stage.floor();
    ef::ObjectRef block = place(stage, "foam_block", {0, 2});  // its top at y = 2.25
    ef::ObjectRef bubble = block->child("Bubble");
    ef::ObjectRef fire = stage.fire({0, 2.9f}).object();
    int popped = -1;
    // Steps one frame at a time to catch the exact frame the bubble goes; -1 after 200 frames
    // means it never did.
    for (int f = 1; f <= 200 && popped < 0; ++f) {
        stage.run(1);
        if (!bubble) popped = f;
    }
    ASSERT_GT(popped, 0);
    stage.run(10);
    EXPECT_EQ(fire->parent(), block.get());  // landed and riding it
    // Counted from the pop: riding at 10 frames, still there at 55, gone at 65. This brackets the
    // 60 frames that one second takes.
    stage.run(45);
    EXPECT_TRUE(block);  // one second of aliveTime
    stage.run(10);
    EXPECT_FALSE(block);
    ASSERT_TRUE(fire);
    // No parent at this point means the block let go of the character and the floor has not picked
    // it up yet.
    EXPECT_EQ(fire->parent(), nullptr);
    stage.run(60);
    EXPECT_NEAR(fire->position().y, chartest::kStandHeight, 0.05f);
    EXPECT_FALSE(FireController::Die);
}

TEST(FoamBlock, BurstsWhenACharacterJumpsIntoItsUnderside) {
    chartest::Stage stage;
    stage.floor();
    ef::ObjectRef block = place(stage, "foam_block", {0, 2.4f});
    ef::ObjectRef ice = stage.ice({0, 0.6f}).object();
    stage.run(5);
    stage.key(ef::Key::Up, true);
    stage.run(3);
    stage.key(ef::Key::Up, false);
    stage.run(30);
    EXPECT_FALSE(block);
    // Only shown objects count, so a hidden object of the same name is not taken for an effect.
    int bursts = 0;
    for (auto* o : stage.world.objects())
        if (o->name() == "Burst" && o->shown()) ++bursts;
    EXPECT_EQ(bursts, 1);
    EXPECT_TRUE(ice);
}

// A bursting object with an effect template, linked to a bubble (or not).
struct Linked {
    ef::World world;
    ef::GameObject* obj = nullptr;
    ef::GameObject* bubble = nullptr;
    DestroyMe* d = nullptr;

    Linked(bool withBubble, float aliveTime) {
        auto& fx = world.createTemplate("Fx");
        obj = &world.createObject("Foam");
        // Away from the origin, so an effect left at the default position would not pass for one
        // placed at the object.
        obj->setPosition({1, 2, 0});
        d = &obj->add<DestroyMe>();
        d->aliveTime = aliveTime;
        d->Effect = fx;
        if (withBubble) {
            bubble = &world.createObject("Bubble");
            d->bongBong = *bubble;
        }
    }
    int effects() const {
        int n = 0;
        // Each comparison adds 0 or 1. The template is also called Fx, yet tests expect 0 here
        // before a burst, so it is not among the world's objects.
        for (auto* o : world.objects()) n += o->name() == "Fx";
        return n;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world.runFrame(kFrame);
    }
};

TEST(DestroyMe, ExpiresItsAliveTimeAfterItsBubbleIsGone) {
    // Never linked: the time counts from the first frame.
    Linked alone(false, 1);
    ef::ObjectRef a = *alone.obj;
    // One second is 60 frames: alive after 58, gone after 62.
    alone.run(58);
    EXPECT_TRUE(a);
    alone.run(4);
    EXPECT_FALSE(a);
    EXPECT_EQ(alone.effects(), 0);  // expiring leaves no effect

    // Linked: lives while the bubble does, then its time counts in game time.
    Linked linked(true, 0.5f);
    ef::ObjectRef b = *linked.obj;
    // Ten times the alive time, so only the living bubble can be keeping the object.
    linked.run(300);
    EXPECT_TRUE(b);
    linked.world.remove(*linked.bubble);
    linked.run(1);
    linked.world.time().setClockRate(0);
    linked.run(100);
    EXPECT_TRUE(b);
    linked.world.time().setClockRate(1);
    // With the frame before the freeze this makes 29 of the 30 frames that 0.5 s takes; the 100
    // frozen frames add nothing. Four more frames pass the limit.
    linked.run(28);
    EXPECT_TRUE(b);
    linked.run(4);
    EXPECT_FALSE(b);
}

TEST(DestroyMe, BurstsOnCharactersAndBurstPointsAndOnBoxesOnlyWhileLinked) {
    struct Case {
        const char* tag;
        bool linked;
        bool bursts;
    };
    const Case cases[] = {
        {"pos", true, true},       {"pos", false, true},    {"box", true, true},
        {"box", false, false},     {"Player", false, true}, {"PlayerIce", true, true},
        {"Untagged", true, false}, {"Ground", true, false}, {"black", false, false},
    };
    for (const Case& c : cases) {
        std::string what = std::string(c.tag) + (c.linked ? " linked" : " alone");
        // An alive time of 100 s cannot run out in two frames, so a removal here can only come
        // from the touch.
        Linked l(c.linked, 100);
        l.run(1);
        auto& other = l.world.createObject("Other");
        other.setTag(c.tag);
        enter(*l.d, other);
        enter(*l.d, other);  // two colliders in one step
        ef::ObjectRef obj = *l.obj;
        l.run(1);
        EXPECT_EQ(static_cast<bool>(obj), !c.bursts) << what;
        // The second touch must not leave a second effect, hence exactly one.
        EXPECT_EQ(l.effects(), c.bursts ? 1 : 0) << what;
        if (c.bursts) {
            for (auto* o : l.world.objects())
                if (o->name() == "Fx") {
                    EXPECT_EQ(o->position(), (ef::Vec3{1, 2, 0})) << what;
                }
        }
    }
}

TEST(DestroyMe, PDesTroyRemovesIt) {
    Linked l(true, 100);
    l.run(1);
    ef::ObjectRef obj = *l.obj;
    // Looked up by its name in the class information, so the test also fails if the operation is
    // no longer registered under that spelling.
    const ef::OperationInfo* op = l.d->classInfo().operation("PDesTroy");
    ASSERT_NE(op, nullptr);
    op->call(*l.d, 0, {});
    l.run(1);
    EXPECT_FALSE(obj);
    // Unlike a burst, this removal leaves no effect behind.
    EXPECT_EQ(l.effects(), 0);
}

}  // namespace

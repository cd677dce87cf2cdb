// Who hears contact and trigger events when handlers hide objects or disable colliders meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "physics_test_scene.h"

namespace {

using physics_test::crate;
using physics_test::logOf;
using physics_test::run;
using physics_test::wall;

// Hiding an object takes its body and colliders out before its later components are disabled: those
// components hear nothing of the ends (the other side does).
TEST(PhysicsDispatch, NoEventForTheComponentsOfAnObjectHiddenMeanwhile) {
    struct Case {
        const char* name;
        bool trigger;
        std::string otherStory;
    };
    for (const Case& k : {Case{"contact", false, "begin persist end"}, Case{"trigger", true, "enter stay exit"}}) {
        SCOPED_TRACE(k.name);
        ef::World world;
        // A floor for the box to rest on, or a weightless box inside an area.
        auto& other = wall(world, "other", {0, k.trigger ? 0.5f : -0.5f}, {20, k.trigger ? 2.0f : 1.0f});
        other.get<ef::BoxCollider>()->isTrigger = k.trigger;
        if (k.trigger) world.physics().settings().gravity = {0, 0};
        auto& box = crate(world, "box", {0, 0.5f});  // its log comes after its collider
        run(world, 30);
        std::string before = logOf(box).story();
        ASSERT_EQ(before, k.otherStory.substr(0, k.otherStory.rfind(' ')));
        box.setShown(false);
        EXPECT_EQ(logOf(other).story(), k.otherStory);
        EXPECT_EQ(logOf(box).story(), before) << "the hidden box's own log hears nothing";
    }
}

/// Disables a collider of another object when it first hears the given event kind.
class Disabler : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<Disabler>&) {}
    std::string when;
    ef::Collider* target = nullptr;
    void onTriggerEnter(const ef::TriggerContact&) override { hit("enter"); }
    void onTriggerExit(const ef::TriggerContact&) override { hit("exit"); }
    void onContactBegin(const ef::Contact&) override { hit("begin"); }
    void onContactEnd(const ef::Contact&) override { hit("end"); }

  private:
    void hit(const char* kind) {
        if (target && when == kind) {
            target->setEnabled(false);
            target = nullptr;
        }
    }
};
EF_COMPONENT(Disabler);

// Two boxes pass through an area (or over a floor) side by side, so their events come in one step;
// the first box's handler disables the second box's collider. The second box's pair then ends once,
// at the disabling, and nothing queued for it follows.
TEST(PhysicsDispatch, NothingQueuedForAColliderDisabledDuringTheDelivery) {
    struct Case {
        const char* name;
        bool trigger;
        const char* when;            // the first box's event that disables the second's collider
        const char* secondStory;     // what the second box and the area / floor hear of the second
        int secondEnds;
    };
    const Case cases[] = {
        {"trigger enter", true, "enter", "", 0},
        {"trigger exit", true, "exit", "enter stay exit", 1},
        {"contact begin", false, "begin", "", 0},
        {"contact end", false, "end", "begin persist end", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ef::World world;
        auto& still = wall(world, "still", {0, 0}, {1, 1});
        still.get<ef::BoxCollider>()->isTrigger = k.trigger;
        // Code-moved boxes: static ones through the area; weightless bodies across the block.
        world.physics().settings().gravity = {0, 0};
        auto& first = wall(world, "first", {-3, 0.25f}, {1, 0.4f});
        auto& second = wall(world, "second", {-3, -0.25f}, {1, 0.4f});
        if (!k.trigger)
            for (auto* o : {&first, &second}) o->add<ef::RigidBody>().fixedRotation = true;
        auto& d = first.add<Disabler>();
        d.when = k.when;
        d.target = second.get<ef::BoxCollider>();
        for (int i = 0; i < 60; ++i) {
            for (auto* o : {&first, &second}) o->setPosition({-3 + 0.1f * float(i), o->position().y, 0});
            run(world, 1);
        }
        const std::string end = k.trigger ? "exit" : "end";
        EXPECT_EQ(logOf(second).story(), k.secondStory);
        EXPECT_EQ(logOf(second).count(end), k.secondEnds);
        int stillHeardSecond = 0, stillEnds = 0;
        for (auto& h : logOf(still).heard)
            if (h.other == "second") ++stillHeardSecond, stillEnds += h.kind == end;
        EXPECT_EQ(stillEnds, k.secondEnds) << "the other side hears the end once";
        if (k.secondEnds == 0) {
            EXPECT_EQ(stillHeardSecond, 0);
        }
    }
}

}  // namespace

/*
 * Cycles between holding and throwing a snowball. Taking one spawns it as a child of the thrower;
 * the animation event switches on the ball found through `snowBall::SB` and releases it, then a
 * routine times the freeze and takes the next.
 */
#include "mechanisms/nem_tuyet.h"

#include "mechanisms/snow_ball.h"
#include "platform/core/world.h"
#include "platform/media/animator.h"
#include "platform/physics/shape_colliders.h"

namespace {
/// How long the thrower stands frozen after a throw, in seconds of game time.
constexpr float kFreezeSeconds = 5.0f;
}  // namespace

void nemTuyet::describe(ef::ClassBuilder<nemTuyet>& c) {
    c.field("snow", &nemTuyet::snow).required();
    c.field("snowBall1", &nemTuyet::snowBall1).required();
    c.field("anim", &nemTuyet::anim);
    c.operation("pNemTuyet", &nemTuyet::pNemTuyet);
}
EF_COMPONENT(nemTuyet);

void nemTuyet::onFirstTick() {
    anim = ef::Ref<ef::Animator>(object().get<ef::Animator>());
    takeSnowball();
}

void nemTuyet::pNemTuyet() {
    if (snowBall* ball = snowBall::SB.get()) {
        ball->setEnabled(true);
        if (auto* circle = ball->object().get<ef::CircleCollider>()) circle->setEnabled(true);
        // Detached with its world position kept, so the ball leaves from the hand and no longer
        // follows the thrower.
        ball->object().setParent(nullptr, true);
    }
    // Runs even when no ball was found, so the thrower still gets a new one after the freeze.
    startRoutine(changAnim());
}

ef::Routine nemTuyet::changAnim() {
    if (ef::Animator* a = anim.get()) a->setEnabled(false);
    co_await ef::wait(kFreezeSeconds);
    if (ef::Animator* a = anim.get()) a->setEnabled(true);
    // Refills the hand only after the freeze, ready for the next release event.
    takeSnowball();
}

void nemTuyet::takeSnowball() {
    ef::GameObject* tmpl = snow.get();
    ef::GameObject* hand = snowBall1.get();
    if (!tmpl || !hand) return;
    ef::GameObject& ball = world().spawn(*tmpl, hand->position(), hand->rotation(), &object());
    ball.setShown(true);
}

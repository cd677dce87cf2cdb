/*
 * Runs a snowball from creation to removal: it publishes itself in SB, switches itself and its
 * circle collider off on its first tick, and moves by its speed on each frame after being enabled
 * again.
 */
#include "mechanisms/snow_ball.h"

#include "platform/core/world.h"
#include "platform/physics/shape_colliders.h"

ef::Ref<snowBall> snowBall::SB;

void snowBall::describe(ef::ClassBuilder<snowBall>& c) {
    c.field("index", &snowBall::index);
    c.staticField("SB", &snowBall::SB);
}
EF_COMPONENT(snowBall);

void snowBall::onCreate() {
    // A later snowball overwrites this, so an earlier one can no longer be reached through SB.
    SB = this;
}

void snowBall::onFirstTick() {
    // Held in the hand: no frame ticks and no touches until the thrower lets go.
    setEnabled(false);
    if (auto* circle = object().get<ef::CircleCollider>()) circle->setEnabled(false);
}

void snowBall::onFrame() {
    ef::Vec3 p = object().position();
    p.x += index * world().time().deltaTime();
    object().setPosition(p);
}

void snowBall::onTriggerEnter(const ef::TriggerContact& t) {
    if (t.otherTag == "Ground") return;
    log("1");
    world().remove(object());
}

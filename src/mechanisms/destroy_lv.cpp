/*
 * Schedules a single delayed call on the first tick. That call, also registered as an operation,
 * spawns the effect before removing the object whose position and rotation it copies.
 */
#include "mechanisms/destroy_lv.h"

#include "platform/core/world.h"

EF_COMPONENT(DestroyLv);

void DestroyLv::describe(ef::ClassBuilder<DestroyLv>& c) {
    c.field("aliveTime", &DestroyLv::aliveTime);
    c.field("Effect", &DestroyLv::Effect);
    c.operation("call", &DestroyLv::call);
}

void DestroyLv::onFirstTick() {
    callLater(static_cast<float>(aliveTime), [this] { call(); });
}

void DestroyLv::call() {
    if (ef::GameObject* fx = Effect.get()) world().spawn(*fx, object().position(), object().rotation());
    world().remove(object());
}

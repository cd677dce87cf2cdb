#include "mechanisms/destroy_me.h"

#include "platform/core/world.h"

void DestroyMe::describe(ef::ClassBuilder<DestroyMe>& c) {
    c.field("bongBong", &DestroyMe::bongBong);
    c.field("aliveTime", &DestroyMe::aliveTime);
    c.field("Effect", &DestroyMe::Effect).required();
    c.operation("PDesTroy", &DestroyMe::PDesTroy);
}
EF_COMPONENT(DestroyMe);

void DestroyMe::onFrame() {
    // The first frame that finds the bubble gone starts the countdown; later frames would ask again
    // with a later time, which never comes first, so asking once is the same.
    if (!bongBong && !expiring_) {
        expiring_ = true;
        world().remove(object(), aliveTime);
    }
}

void DestroyMe::onTriggerEnter(const ef::TriggerContact& t) {
    if (t.otherTag == "pos" || (t.otherTag == "box" && bongBong) || t.otherTag == "Player" ||
        t.otherTag == "PlayerIce")
        burst();
}

void DestroyMe::burst() {
    if (burst_) return;
    burst_ = true;
    if (ef::GameObject* fx = Effect.get())
        world().spawn(*fx, object().position(), object().rotation()).setShown(true);
    world().remove(object());
}

void DestroyMe::PDesTroy() {
    world().remove(object());
}

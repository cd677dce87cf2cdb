#include "mechanisms/bong_bong_no.h"

#include "platform/core/world.h"

void bongBongNo::describe(ef::ClassBuilder<bongBongNo>& c) {
    c.field("V3", &bongBongNo::V3);
    c.field("Effect", &bongBongNo::Effect);
}
EF_COMPONENT(bongBongNo);

void bongBongNo::onFrame() {
    // A step per frame, not per second: it drifts on while the game clock is frozen.
    ef::Vec3 p = object().position();
    object().setPosition({p.x - V3.x, p.y - V3.y, p.z - V3.z});
}

void bongBongNo::onTriggerEnter(const ef::TriggerContact& t) {
    if (t.otherTag != "pos" && t.otherTag != "box" && t.otherTag != "Player" && t.otherTag != "PlayerIce")
        return;
    if (burst_) return;
    burst_ = true;
    if (ef::GameObject* fx = Effect.get())
        world().spawn(*fx, object().position(), object().rotation()).setShown(true);
    world().remove(object());
}

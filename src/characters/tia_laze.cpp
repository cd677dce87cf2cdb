#include "characters/tia_laze.h"

#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

void tiaLaze::describe(ef::ClassBuilder<tiaLaze>& c) {
    c.field("lr", &tiaLaze::lr);
    c.field("pos1", &tiaLaze::pos1).required();
    c.field("pos2", &tiaLaze::pos2).required();
    c.field("pos", &tiaLaze::pos);
}
EF_COMPONENT(tiaLaze);

void tiaLaze::onFirstTick() {
    lr = ef::Ref<ef::LineRenderer>(object().get<ef::LineRenderer>());
}

void tiaLaze::onFrame() {
    // The line starts at the beam object while the ray starts at pos2: where the two differ, what is
    // drawn and what is tested do not coincide.
    if (lr) lr->setPoint(0, object().position());
    ef::GameObject* aim = pos1.get();
    ef::GameObject* origin = pos2.get();
    if (!aim || !origin) return;
    ef::Vec3 a = aim->position(), o = origin->position();
    pos = {a.x - o.x, a.y - o.y};
    auto hit = world().physics().rayCast({o.x, o.y}, pos);
    if (!hit) return;  // the end keeps where it was last drawn
    if (lr) lr->setPoint(1, {hit->point.x, hit->point.y, 0});
    const std::string& tag = hit->object->tag();
    if (tag == "Player") FireController::dieLaze = true;
    if (tag == "PlayerIce") IceController::dieLaze = true;
}

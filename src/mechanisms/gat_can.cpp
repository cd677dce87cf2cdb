#include "mechanisms/gat_can.h"

#include "mechanisms/glide.h"
#include "platform/core/world.h"

void gatCan::describe(ef::ClassBuilder<gatCan>& c) {
    // A lever moving an object needs its two markers; one switching beams needs its two beams.
    auto moves = [](const gatCan& g) { return static_cast<bool>(g.Rope); };
    auto switches = [](const gatCan& g) { return !g.Rope; };
    c.field("Rope", &gatCan::Rope);
    c.field("pos1", &gatCan::pos1).requiredIf(moves);
    c.field("pos2", &gatCan::pos2).requiredIf(moves);
    c.field("tia", &gatCan::tia).requiredIf(switches);
    c.field("tia2", &gatCan::tia2).requiredIf(switches);
    c.field("tiaMore", &gatCan::tiaMore);
}
EF_COMPONENT(gatCan);

void gatCan::onFirstTick() {
    // In beam mode the markers are left where the scene put them.
    if (!Rope) return;
    mech::detachMarker(pos1);
    mech::detachMarker(pos2);
}

float gatCan::lean() const {
    return object().rotationQuat().z;
}

void gatCan::onFrame() {
    // Nothing between the two tests of the lean turns the lever, so one reading serves both.
    const float dt = world().time().deltaTime();
    const bool counterClockwise = lean() > 0;
    ef::GameObject* rope = Rope.get();
    if (!rope) {
        showBeams(!counterClockwise);
        return;
    }
    if (ef::GameObject* to = (counterClockwise ? pos2 : pos1).get())
        mech::glideTowards(*rope, to->position(), dt);
}

void gatCan::showBeams(bool shown) {
    // Repeated every frame, so beams switched by other means follow the lever again next frame.
    if (ef::GameObject* b = tia.get()) b->setShown(shown);
    if (ef::GameObject* b = tia2.get()) b->setShown(shown);
    for (const ef::ObjectRef& r : tiaMore)
        if (ef::GameObject* b = r.get()) b->setShown(shown);
}

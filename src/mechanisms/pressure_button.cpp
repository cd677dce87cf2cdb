#include "mechanisms/pressure_button.h"

#include "mechanisms/glide.h"
#include "platform/core/world.h"

void PressureButton::onFirstTick() {
    mech::detachMarker(pos1);
    mech::detachMarker(pos2);
    mech::detachMarker(pos1nut);
    mech::detachMarker(pos2nut);
    *flags_.down = *flags_.down1 = *flags_.down2 = *flags_.down3 = false;
}

bool PressureButton::updateDown() {
    *flags_.down = *flags_.down1 || *flags_.down2 || *flags_.down3;
    return *flags_.down;
}

void PressureButton::onFrame() {
    if (updateDown()) {
        glide(Rope, pos2);
        glide(nutbam, pos2nut);
    } else {
        glide(Rope, pos1);
        glide(nutbam, pos1nut);
    }
}

void PressureButton::glide(const ef::ObjectRef& what, const ef::ObjectRef& to) {
    ef::GameObject* obj = what.get();
    ef::GameObject* target = to.get();
    if (obj && target) mech::glideTowards(*obj, target->position(), world().time().deltaTime());
}

void PressureButton::record(std::string_view tag, bool on) {
    // One flag per kind of object, not a count: any one of a kind leaving clears its flag until a
    // physics step finds one of that kind still inside a button.
    if (tag == "Player") *flags_.down1 = on;
    if (tag == "PlayerIce") *flags_.down2 = on;
    if (tag == "box") *flags_.down3 = on;
}

void PressureButton::onTriggerStay(const ef::TriggerContact& t) {
    record(t.otherTag, true);
}

void PressureButton::onTriggerExit(const ef::TriggerContact& t) {
    record(t.otherTag, false);
}

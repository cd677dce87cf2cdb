/*
 * Starts a box's animation while a character it reacts to stays in contact with it: "Player" for a
 * fire box, "PlayerIce" for an ice box, either if both flags are set. Removing the box is a
 * separate operation, invoked by name.
 */
#include "mechanisms/box_bien_mat.h"

#include "platform/core/world.h"
#include "platform/media/animator.h"

void boxBienMat::describe(ef::ClassBuilder<boxBienMat>& c) {
    c.field("boxFire", &boxBienMat::boxFire);
    c.field("boxIce", &boxBienMat::boxIce);
    c.field("anim", &boxBienMat::anim);
    c.operation("pDestroy", &boxBienMat::pDestroy);
}
EF_COMPONENT(boxBienMat);

void boxBienMat::onFirstTick() {
    anim = ef::Ref<ef::Animator>(object().get<ef::Animator>());
}

// Runs again for as long as the contact lasts, setting the same two values. Without an Animator on
// the object the contact has no effect.
void boxBienMat::onContactPersist(const ef::Contact& c) {
    bool mine = (c.otherTag == "Player" && boxFire) || (c.otherTag == "PlayerIce" && boxIce);
    if (!mine) return;
    if (ef::Animator* a = anim.get()) {
        a->setEnabled(true);
        a->setBool("isBienMat", true);
    }
}

void boxBienMat::pDestroy() {
    world().remove(object());
}

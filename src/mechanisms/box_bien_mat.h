#pragma once
// A box that vanishes under the character it is made for: its vanishing animation starts while that
// character touches it and removes the box at its end (`boxBienMat`).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class Animator;
}

class boxBienMat : public ef::Component {
  public:
    /// The fire character ("Player") makes the box vanish (scene).
    bool boxFire = false;
    /// The ice character ("PlayerIce") makes the box vanish (scene).
    bool boxIce = false;

    static void describe(ef::ClassBuilder<boxBienMat>& c);

    void onFirstTick() override;
    void onContactPersist(const ef::Contact& c) override;
    /// End of the vanishing animation (animation event): removes the box.
    void pDestroy();

  private:
    /// The box's own animation controller, taken on the first tick; may start disabled.
    ef::Ref<ef::Animator> anim;
};

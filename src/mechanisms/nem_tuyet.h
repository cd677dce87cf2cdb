#pragma once
// A snowball thrower: holds a snowball in its hand, lets it fly at the release moment of its throwing
// animation, then stands frozen for 5 seconds of game time and takes a new one (`nemTuyet`).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace ef {
class Animator;
}

class nemTuyet : public ef::Component {
  public:
    /// The snowball template, carrying a `snowBall` and a circle collider (scene). A hidden object
    /// works as a template: the copies in hand are shown.
    ef::ObjectRef snow;
    /// The hand: where a new snowball is placed, with its rotation (scene).
    ef::ObjectRef snowBall1;

    static void describe(ef::ClassBuilder<nemTuyet>& c);

    void onFirstTick() override;
    /// The throw (animation event at the release moment): the snowball in hand flies off.
    void pNemTuyet();

  private:
    void takeSnowball();
    ef::Routine changAnim();

    /// The thrower's own animation controller, taken on the first tick.
    ef::Ref<ef::Animator> anim;
};

#pragma once
// The second class-wide group of pressure buttons: the same as controllerRope with a set of flags of
// its own, so a level can hold two groups of buttons and platforms that do not affect each other.

#include "mechanisms/pressure_button.h"

class ControllRope3 : public PressureButton {
  public:
    /// Pressed: set each frame from the three flags below.
    static bool down;
    /// The fire character ("Player") is on a button of this class.
    static bool down1;
    /// The ice character ("PlayerIce") is on a button of this class.
    static bool down2;
    /// A box ("box") is on a button of this class.
    static bool down3;

    ControllRope3();
    static void describe(ef::ClassBuilder<ControllRope3>& c);
};

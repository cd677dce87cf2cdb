#pragma once
// A pressure button whose flags belong to the class: every controllerRope button of a level acts as
// one, so a character on any of them sinks them all and moves every platform they drive.

#include "mechanisms/pressure_button.h"

class controllerRope : public PressureButton {
  public:
    /// Pressed: set each frame from the three flags below.
    static bool down;
    /// The fire character ("Player") is on a button of this class.
    static bool down1;
    /// The ice character ("PlayerIce") is on a button of this class.
    static bool down2;
    /// A box ("box") is on a button of this class.
    static bool down3;

    controllerRope();
    static void describe(ef::ClassBuilder<controllerRope>& c);
};

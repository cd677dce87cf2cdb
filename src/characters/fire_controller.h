#pragma once
// The fire character (tag "Player"): under control while `InputManager::fire` is true; dies in water
// ("watter"), in objects tagged "black" and in laser beams where the level has lasers.

#include "characters/character_controller.h"
#include "platform/core/registry.h"

class FireController : public CharacterController {
  public:
    // Play flags of the fire character.
    /// Accepts run input.
    static bool canMove;
    /// Accepts jump input.
    static bool canJump;
    /// Dead, waiting for revival or for the level to be left.
    static bool Die;
    /// A laser strike is pending (raised by the laser beam).
    static bool dieLaze;

    /// The level has lasers: a laser hit kills this character only while this is true.
    bool colaze = false;

    FireController();
    static void describe(ef::ClassBuilder<FireController>& c);

  protected:
    bool lasersKill() const override { return colaze; }
};

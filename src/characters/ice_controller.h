#pragma once
// The ice character (tag "PlayerIce"): under control while `InputManager::fire` is false; dies in fire
// ("Fire"), in objects tagged "black" and in laser beams where the level has lasers. Water carries it.

#include "characters/character_controller.h"
#include "platform/core/registry.h"

class IceController : public CharacterController {
  public:
    // Play flags of the ice character.
    /// Accepts run input.
    static bool canMove;
    /// Accepts jump input; also set when a contact with "snow" or "freeze" ends.
    static bool canJump;
    /// Dead, waiting for revival or for the level to be left.
    static bool Die;
    /// A laser strike is pending (raised by the laser beam).
    static bool dieLaze;

    /// The level has lasers: a laser hit kills this character only while this is true.
    bool coLaze = false;

    IceController();
    static void describe(ef::ClassBuilder<IceController>& c);

  protected:
    bool lasersKill() const override { return coLaze; }
};

#pragma once
// One player swapping the characters, or two players at one machine steering one each. The choice is
// kept in the settings store under its own key; a level takes it when it starts. In two-player mode
// the fire character has A D W and the first gamepad, the ice character the arrows and the second
// (a single gamepad goes to the ice character).

#include <string>

namespace ef {
class Catalogue;
class Input;
class Settings;
class World;
}  // namespace ef

namespace players {

/// Settings key of the choice: 1 or 2 (absent or any other value reads as 1).
inline constexpr const char* kKey = "players";

/// The mode the next level starts in.
bool twoPlayers();
/// Chooses the mode for the next level start and keeps it in the store (written and flushed).
void choose(ef::Settings& settings, bool two);
/// Sets the mode without storing it (start-up: the stored choice or the command line's).
void startIn(bool two);
/// The stored choice.
bool stored(const ef::Settings& settings);

/// What one character is asked to do this frame in two-player mode (touch buttons aside).
struct Steer {
    bool left = false, right = false, jump = false;
};
/// The pad (0-based) steering a character with `padCount` pads plugged in; -1 for none.
int padFor(bool fireCharacter, int padCount);
Steer steer(ef::World& world, bool fireCharacter);

/// "Fire: A D W and gamepad 1" ... for the pause panel, in the catalogue's language.
std::string deviceLine(const ef::Catalogue& texts, bool fireCharacter, int padCount);
/// The same with the player's own keys when they were changed ("Fire: J L I and gamepad 1").
std::string deviceLine(ef::World& world, bool fireCharacter, int padCount);
/// The pause panel's lines in one-player play: how to steer and how to swap, with the player's keys
/// when they were changed.
std::string onePlayerLine(ef::World& world);
std::string swapLine(ef::World& world);

}  // namespace players

#pragma once
// The game's actions and their default keys, on the world's actions (ef::Actions): one player runs,
// jumps, swaps the characters and pauses; two players each run and jump. The defaults are the keys
// the game has always had (arrows or A D W, Tab or Space to swap, Escape to pause; the d-pad or stick,
// A to jump, X or Y to swap, Start to pause; in two-player mode A D W and the first pad for the fire
// character, the arrows and the second pad for the ice character). A player's own bindings are kept
// in the settings store under "keys.<action>.key1" ... ".pad2" and read when the game starts, so a
// headless run plays with the bindings of its settings file (the shipped tests use a fresh one: the
// defaults). Escape is the back key of every panel: it always pauses, cancels a capture and cannot be
// bound; F11 keeps switching full screen.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ef {
class Catalogue;
class Input;
class World;
enum class Key : uint8_t;
enum class GamepadButton : uint8_t;
}  // namespace ef

namespace controls {

/// In declaration order (the index of each in the world's actions).
enum Action {
    Left,
    Right,
    Jump,
    Swap,
    Pause,
    FireLeft,
    FireRight,
    FireJump,
    IceLeft,
    IceRight,
    IceJump,
    Count
};

/// Store keys begin with this.
inline constexpr const char* kPrefix = "keys.";
/// Key groups: the one-player actions may not share a key, nor the two-player ones. Pad groups:
/// in two-player mode each character has its own pad, so only one character's actions clash.
inline constexpr unsigned kOnePlayer = 1, kTwoPlayers = 2, kFirePad = 2, kIcePad = 4;

/// Declares the actions with their defaults when the world has none yet.
void declare(ef::World& world);
/// Declares them and reads the player's bindings from the store (errors to the log).
void loadStored(ef::World& world);
/// Keeps the bindings in the store (written and flushed).
void store(ef::World& world);
/// Every action back to its default keys, in the store too.
void resetDefaults(ef::World& world);

bool held(ef::World& world, Action a);
/// Two-player reading: the action's keys, or its buttons on pad `pad` (none when pad < 0).
bool heldOn(ef::World& world, Action a, int pad);

/// What the player reads for an action ("Jump"), a key ("Space", "W", "↑") and a pad button
/// ("A", "D-pad ↑"), in the catalogue's language.
std::string actionName(const ef::Catalogue& texts, int action);
/// The action's keys as the player reads them, "J/W" (with its pad buttons after them when
/// `withPads`); "—" for none.
std::string keysOf(ef::World& world, Action a, bool withPads = false);
/// Each of these actions has its default keys and buttons.
bool atDefaults(ef::World& world, std::initializer_list<Action> actions);
std::string keyLabel(const ef::Catalogue& texts, ef::Key k);
std::string padLabel(const ef::Catalogue& texts, ef::GamepadButton b);

}  // namespace controls

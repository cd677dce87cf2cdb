#pragma once
// Game code that runs once when the game starts, after the settings are read and before the first
// scene loads (the game's own start-up rules, such as creating missing settings keys). Registered
// from static initialisers with EF_GAME_START; the desktop and headless runners run them.

namespace ef {

class World;

using StartHook = void (*)(World& world);

/// Adds a hook (static initialisation); returns true so that it can initialise a constant.
bool addStartHook(StartHook hook);
/// Runs every hook, in registration order.
void runStartHooks(World& world);

}  // namespace ef

#define EF_GAME_START(fn) [[maybe_unused]] static const bool ef_game_start_##fn = ::ef::addStartHook(&fn)

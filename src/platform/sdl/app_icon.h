#pragma once
// The game's application icon (desktop menus, the package), composed from the game's own looks.

#include "platform/sdl/paint.h"

namespace ef {

/// The icon at `size` x `size` pixels (clamped to 16 to 1024): the fire and the ice character cheering side
/// by side, each in its glow, before the menu's night sky on a rounded tile; transparent outside the tile.
/// Sizes under 256 are composed at 256 or more and averaged down, so small icons stay crisp.
paint::Image paintAppIcon(int size);

}  // namespace ef

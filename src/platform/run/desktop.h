#pragma once
// The desktop game: a window, sound and input through SDL2.

#include <string>

#include "platform/run/run_options.h"

namespace ef {

/// Runs the game in a window until the player quits (or --frames runs out). Returns the exit code.
int runDesktop(const RunOptions& options);

}  // namespace ef

#pragma once
// The desktop game: a window, sound and input through SDL2, and screenshots.

#include <string>

#include "platform/run/run_options.h"

namespace ef {

class World;

/// Runs the game in a window until the player quits (or --frames runs out). Returns the exit code.
int runDesktop(const RunOptions& options);

/// Draws the world's current frame offscreen and writes it as a PNG. Returns an error text, empty on
/// success.
std::string renderScreenshot(World& world, const std::string& path);

}  // namespace ef

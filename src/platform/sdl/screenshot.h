#pragma once
// Offscreen drawing of a world into a software surface, for screenshots and tests. Needs no window
// and no video driver.

#include <string>

#include <SDL.h>

namespace ef {

class World;

/// Draws the world's current frame into a new `width` x `height` ARGB surface (the caller frees it).
/// nullptr and an error text on failure.
SDL_Surface* renderToSurface(World& world, int width, int height, std::string& error);

/// Writes a surface as a PNG; returns an error text, empty on success.
std::string savePng(SDL_Surface* surface, const std::string& path);

/// Draws the world's current frame offscreen at 1280 x 720 and writes it as a PNG (the headless
/// runner's screenshot writer). Returns an error text, empty on success.
std::string renderScreenshot(World& world, const std::string& path);

}  // namespace ef

#pragma once
// Headless runs: a scene without window or sound at exactly 1/60 s per frame, driven by an input
// script, ending with an optional screenshot and JSON dump (docs/headless.md).

#include <functional>
#include <string>

#include "platform/run/run_options.h"

namespace ef {

class World;

/// Draws the world's current frame and writes it as a PNG; returns an error text, empty on success.
/// The drawing backend supplies it (the executable passes the SDL one), so the runner needs none.
using ScreenshotWriter = std::function<std::string(World& world, const std::string& path)>;

/// Runs options.frames frames headless. Returns 0 for a completed run; otherwise 1 with a one-line
/// `error` (bad script, unloadable scene, a fatal error during the run, unwritable output, or
/// --screenshot without a `screenshot` writer).
int runHeadless(const RunOptions& options, std::string& error, const ScreenshotWriter& screenshot = {});

/// The scene file for --scene PATH: relative to the asset root; a path that starts with the asset root,
/// or that only exists as given (from the working directory), is accepted too.
std::string resolveScenePath(const std::string& assetRoot, const std::string& path);

}  // namespace ef

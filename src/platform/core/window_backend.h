#pragma once
// The SDL side of the game (window, sound, drawing, picture decoding) as a set of entry points. A
// build that links the SDL backend installs them from a static initialiser; the desktop executable
// does not link it, and opens it as a module beside itself the first time a run needs a window, a
// screenshot or a decoded picture. So a headless run never maps SDL and the dozens of sound, display
// and codec libraries SDL is linked with, and starts in a few milliseconds.

#include <string>

namespace ef {

class World;
struct RunOptions;

struct WindowBackend {
    /// Runs the game in a window until the player quits; returns the exit code.
    int (*runDesktop)(const RunOptions& options) = nullptr;
    /// Draws the world's frame offscreen and writes it as a PNG; an error text, empty on success.
    std::string (*renderScreenshot)(World& world, const std::string& path) = nullptr;
};

/// Installs the backend (its static initialiser does); returns true.
bool setWindowBackend(WindowBackend backend);

/// The backend: the one linked in, else the module opened now (once; thread-safe). nullptr and a
/// reason naming the module when it cannot be had.
const WindowBackend* windowBackend(std::string& error);

}  // namespace ef

#pragma once
// The game's looks as painted images, before they become textures. Every look is drawn here by code
// at start-up; nothing is loaded from disk.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/paint.h"

namespace ef {

/// How a look covers a sprite's rectangle.
enum class LookFit {
    /// The frame is stretched over the rectangle.
    Stretch,
    /// One frame per world unit, repeated; `top` (when present) is used for the top row.
    Tile,
    /// A liquid: `frames[0]` stretched as the body, `top` repeated along the surface and scrolled.
    Pool,
    /// Corners of `slice` pixels kept, edges and middle stretched (UI panels and buttons).
    NineSlice,
};

struct LookSpec {
    LookFit fit = LookFit::Stretch;
    std::vector<paint::Image> frames;
    /// Frames per second of an animated look (one frame: still).
    float fps = 0;
    /// Animated looks either loop or hold their last frame.
    bool loop = true;
    std::vector<paint::Image> top;
    int slice = 0;
    /// Drawn with additive blending (glows, beams).
    bool additive = false;
};

using LookSet = std::map<std::string, LookSpec>;

void addTerrainLooks(LookSet& set);
void addMechanismLooks(LookSet& set);
/// The props' moving looks (looks_props.cpp).
void addPropLooks(LookSet& set);
/// Levers, pressure buttons and the countdown bar (looks_devices.cpp).
void addDeviceLooks(LookSet& set);
void addFireLooks(LookSet& set);
void addIceLooks(LookSet& set);
void addUiLooks(LookSet& set);
/// The menu, splash page and rating prompt pieces (looks_frontend.cpp).
void addFrontendLooks(LookSet& set);
/// Every look of the game; the groups above are painted on worker threads at once.
LookSet buildAllLooks();
/// Paints the groups above on worker threads at once, handing each painted group to `done` on its
/// worker thread (so `done` must be safe to call from several threads at a time).
void paintAllLooks(const std::function<void(LookSet&&)>& done);
/// The look shown for a name nobody painted: a magenta and black checker.
LookSpec placeholderLook();

}  // namespace ef

#pragma once
// The game's looks as painted images, before they become textures. Every look is drawn by code the
// first time it is needed; nothing is loaded from disk.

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

/// Half a turn, for the painters' angles.
inline constexpr float kPi = 3.14159265f;

/// A look of one still frame, covering its sprite as `fit` says.
inline LookSpec still(paint::Image img, LookFit fit = LookFit::Stretch) {
    LookSpec s;
    s.fit = fit;
    s.frames.push_back(std::move(img));
    return s;
}
/// A painter per look name: the list of names is known without painting, and each look is painted
/// only when asked for.
using LookPainters = std::map<std::string, std::function<LookSpec()>>;

void addTerrainPainters(LookPainters& set);
void addMechanismPainters(LookPainters& set);
/// The props' moving looks (looks_props.cpp).
void addPropPainters(LookPainters& set);
/// Levers, pressure buttons and the countdown bar (looks_devices.cpp).
void addDevicePainters(LookPainters& set);
void addFirePainters(LookPainters& set);
void addIcePainters(LookPainters& set);
void addUiPainters(LookPainters& set);
/// The menu, splash page and rating prompt pieces (looks_frontend.cpp).
void addFrontendPainters(LookPainters& set);
/// The painter of every look of the game.
LookPainters allLookPainters();

/// The groups above painted at once (for tools and tests that look at the pictures).
void addTerrainLooks(LookSet& set);
void addMechanismLooks(LookSet& set);
void addPropLooks(LookSet& set);
void addDeviceLooks(LookSet& set);
void addFireLooks(LookSet& set);
void addIceLooks(LookSet& set);
void addUiLooks(LookSet& set);
void addFrontendLooks(LookSet& set);
/// Every look of the game, painted.
LookSet buildAllLooks();
/// The look shown for a name nobody painted: a magenta and black checker.
LookSpec placeholderLook();

}  // namespace ef

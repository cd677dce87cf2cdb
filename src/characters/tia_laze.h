#pragma once
// A laser beam: draws a line from its own object to the first thing a ray from `pos2` through `pos1`
// meets, and raises the hit character's `dieLaze`. It kills nobody itself: the character's own frame
// tick acts on the flag where the level has lasers (`colaze`, `coLaze`). A hidden beam does nothing.

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/media/line_renderer.h"

class tiaLaze : public ef::Component {
  public:
    /// Aim marker: the ray runs from `pos2` through this point and beyond.
    ef::ObjectRef pos1;
    /// The ray's origin.
    ef::ObjectRef pos2;

    static void describe(ef::ClassBuilder<tiaLaze>& c);

    void onFirstTick() override;
    void onFrame() override;

  private:
    /// The beam's line, taken from its own object: point 0 the start, point 1 the end.
    ef::Ref<ef::LineRenderer> lr;
    /// The ray's direction in the last frame (pos1 - pos2, not normalised).
    ef::Vec2 pos;
};

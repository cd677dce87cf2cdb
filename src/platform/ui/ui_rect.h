#pragma once
// Interface layout: the canvas (reference resolution) and the rectangles of UI objects under it.
//
// Rectangles use the usual rect-transform rules in canvas units (y up, origin bottom left):
// anchorMin / anchorMax pick a box inside the parent's rectangle (as fractions of it); sizeDelta is
// added to that box's size; the pivot (fraction of the own size) sits at anchoredPosition from the
// point between the anchors chosen by the pivot. The object's local scale scales it about the pivot,
// children included. The result is answered in the reference screen space (1280 x 720, origin top
// left, y down) that the renderer and the hit tests share.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace ef {

/// Axis-aligned rectangle in reference screen space (origin top left, y down).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    /// True when p lies inside (edges included).
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

/// The root of an interface: UI objects live under it (layer 5).
class Canvas final : public Component {
  public:
    Canvas();
    ~Canvas() override;
    /// Canvas units that span the whole reference screen.
    Vec2 referenceResolution{1280, 720};
    /// Canvases draw and take pointers in ascending order (higher is on top); ties keep creation order.
    int sortOrder = 0;

    static void describe(ClassBuilder<Canvas>& c);
    /// Registers with the UI (and leaves it on disable).
    void onEnable() override;
    void onDisable() override;
};

/// The rectangle of a UI object. Its layout is kept between calls and laid out again only when it
/// changed: its own fields, its object's scale or parent, the rectangle or canvas it is laid out in,
/// or the UI rectangles and canvases that exist. (Moving the objects above the canvas changes
/// nothing here: the layout is in screen space.)
class UiRect final : public Component {
  public:
    UiRect();
    ~UiRect() override;
    /// Lower-left anchor, fraction of the parent's rectangle.
    Vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor, fraction of the parent's rectangle.
    Vec2 anchorMax{0.5f, 0.5f};
    /// Fixed point of the rectangle, fraction of its own size.
    Vec2 pivot{0.5f, 0.5f};
    /// Pivot offset from the anchors' reference point, canvas units.
    Vec2 anchoredPosition{0, 0};
    /// Size added to the anchor box, canvas units (the plain size when both anchors coincide).
    Vec2 sizeDelta{100, 100};

    static void describe(ClassBuilder<UiRect>& c);

    /// The rectangle in reference screen space (1280 x 720, origin top left, y down).
    Rect screenRect() const;
    /// Screen pixels per canvas unit of this rectangle's children (canvas, parent and own scales).
    Vec2 screenScale() const;
    /// Screen pixels per canvas unit of anchoredPosition (the parent's scale, without the own one).
    Vec2 positionScale() const;

    /// While one lives, nothing changes the rectangles (a pass that only reads them, as the UI's
    /// frame order does): each is checked once in the pass, not again for every child under it.
    class ReadOnlyPass {
      public:
        ReadOnlyPass() : outer_(pass_) { pass_ = ++passes_; }
        ~ReadOnlyPass() { pass_ = outer_; }
        ReadOnlyPass(const ReadOnlyPass&) = delete;
        ReadOnlyPass& operator=(const ReadOnlyPass&) = delete;

      private:
        uint64_t outer_;
    };
    /// Counts the layouts made (a rectangle laid out again counts again); for tests and benchmarks.
    static uint64_t layoutsMade() { return layoutsMade_; }

  private:
    friend class Canvas;
    // The rectangle the children are laid out in (canvas units, y up, lower-left corner at 0) and its
    // map to the screen: screen.x = ox + sx * x, screen.y = oy - sy * y.
    struct Frame {
        float w = 0, h = 0;
        float ox = 0, oy = 0, sx = 1, sy = 1;
    };
    struct Cache {
        bool valid = false;
        uint64_t checkedInPass = 0;
        // What the layout was made from.
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, scale;
        const GameObject* parent = nullptr;
        uint64_t transformVersion = 0;
        uint64_t structure = 0;              // structure_ when the frame's source was looked up
        const UiRect* parentRect = nullptr;  // the source: the nearest rectangle above,
        const Canvas* canvas = nullptr;      // else the nearest canvas above, else the reference screen
        bool direct = false;                 // the source is on the parent itself
        uint64_t parentVersion = 0;
        Vec2 canvasResolution;
        // The layout.
        uint64_t version = 0;  // unique per layout made, so children see any change above them
        Rect screen;
        Vec2 screenScale, positionScale;
        Frame children;
    };
    /// The layout, made again first when anything it was made from changed.
    const Cache& laidOut() const;

    mutable Cache cache_;
    /// Bumped whenever a UI rectangle or canvas is made or destroyed: the nearest one above an
    /// object may have changed.
    static inline uint64_t structure_ = 1;
    static inline uint64_t versions_ = 0;
    static inline uint64_t layoutsMade_ = 0;
    static inline uint64_t pass_ = 0, passes_ = 0;  // the read-only pass running (0: none)
};

}  // namespace ef

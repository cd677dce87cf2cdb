#pragma once
// Interface layout: the canvas (reference resolution) and the rectangles of UI objects under it.
//
// Rectangles use the usual rect-transform rules in canvas units (y up, origin bottom left):
// anchorMin / anchorMax pick a box inside the parent's rectangle (as fractions of it); sizeDelta is
// added to that box's size; the pivot (fraction of the own size) sits at anchoredPosition from the
// point between the anchors chosen by the pivot. The object's local scale scales it about the pivot,
// children included. The result is answered in the reference screen space (1280 x 720, origin top
// left, y down) that the renderer and the hit tests share.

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
    /// Canvas units that span the whole reference screen.
    Vec2 referenceResolution{1280, 720};
    /// Canvases draw and take pointers in ascending order (higher is on top); ties keep creation order.
    int sortOrder = 0;

    static void describe(ClassBuilder<Canvas>& c);
    /// Registers with the UI (and leaves it on disable).
    void onEnable() override;
    void onDisable() override;
};

/// The rectangle of a UI object.
class UiRect final : public Component {
  public:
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

  private:
    struct Layout;
    struct Frame;
    Layout layout() const;
    static Frame parentFrame(const GameObject* parent);
    static Rect screenOf(const Layout& l);
};

}  // namespace ef

#include "platform/ui/ui_rect.h"

#include "platform/ui/input.h"

#include "platform/ui/ui.h"
#include "platform/core/world.h"

namespace ef {

EF_COMPONENT(Canvas);
EF_COMPONENT(UiRect);

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("sortOrder", &Canvas::sortOrder);
}

void Canvas::onEnable() {
    world().ui().addCanvas(this);
}

void Canvas::onDisable() {
    world().ui().removeCanvas(this);
}

void UiRect::describe(ClassBuilder<UiRect>& c) {
    c.field("anchorMin", &UiRect::anchorMin);
    c.field("anchorMax", &UiRect::anchorMax);
    c.field("pivot", &UiRect::pivot);
    c.field("anchoredPosition", &UiRect::anchoredPosition);
    c.field("sizeDelta", &UiRect::sizeDelta);
}

// A rectangle in its parent's canvas units (y up, own scale applied), the map from those units to
// the screen (screen.x = ox + psx * x, screen.y = oy - psy * y) and the object's own scale.
struct UiRect::Layout {
    float x0, y0, w, h;
    float ox, oy, psx, psy;
    float ssx, ssy;
};

struct UiRect::Frame {
    float w, h;  // parent rectangle, canvas units, y up, lower-left corner at 0
    float ox, oy, sx, sy;
};

// The rectangle the children of `parent` are laid out in, with its map to the screen. Each rectangle
// up the chain is laid out once, so a deep panel costs its depth, not twice that per level.
UiRect::Frame UiRect::parentFrame(const GameObject* parent) {
    for (const GameObject* p = parent; p; p = p->parent()) {
        if (const UiRect* r = p->get<UiRect>()) {
            // Children live in the parent's own unscaled rectangle; its scale applies to them.
            Layout l = r->layout();
            Rect s = screenOf(l);
            Vec2 k{l.psx * l.ssx, l.psy * l.ssy};
            float w = k.x != 0 ? s.w / k.x : 0, h = k.y != 0 ? s.h / k.y : 0;
            return {w, h, s.x, s.y + s.h, k.x, k.y};
        }
        if (const Canvas* c = p->get<Canvas>()) {
            Vec2 ref = c->referenceResolution;
            float sx = ref.x != 0 ? kRefWidth / ref.x : 1, sy = ref.y != 0 ? kRefHeight / ref.y : 1;
            return {ref.x, ref.y, 0, kRefHeight, sx, sy};
        }
    }
    return {kRefWidth, kRefHeight, 0, kRefHeight, 1, 1};
}

Rect UiRect::screenOf(const Layout& l) {
    return {l.ox + l.psx * l.x0, l.oy - l.psy * (l.y0 + l.h), l.psx * l.w, l.psy * l.h};
}

UiRect::Layout UiRect::layout() const {
    Frame f = parentFrame(object().parent());
    float ax0 = anchorMin.x * f.w, ax1 = anchorMax.x * f.w;
    float ay0 = anchorMin.y * f.h, ay1 = anchorMax.y * f.h;
    float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    // Local scale about the pivot: the rectangle and everything under it.
    Vec3 s = object().localScale();
    return {
        px - w * pivot.x * s.x, py - h * pivot.y * s.y, w * s.x, h * s.y, f.ox, f.oy, f.sx, f.sy, s.x, s.y};
}

Rect UiRect::screenRect() const {
    return screenOf(layout());
}

Vec2 UiRect::screenScale() const {
    Layout l = layout();
    return {l.psx * l.ssx, l.psy * l.ssy};
}

Vec2 UiRect::positionScale() const {
    Layout l = layout();
    return {l.psx, l.psy};
}

}  // namespace ef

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

Canvas::Canvas() {
    ++UiRect::structure_;
}

Canvas::~Canvas() {
    ++UiRect::structure_;
}

UiRect::UiRect() {
    ++structure_;
}

UiRect::~UiRect() {
    ++structure_;
}

const UiRect::Cache& UiRect::laidOut() const {
    Cache& c = cache_;
    if (pass_ != 0 && c.valid && c.checkedInPass == pass_) return c;
    c.checkedInPass = pass_;
    const GameObject& obj = object();
    const GameObject* parent = obj.parent();
    auto eq = [](Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; };
    bool changed = !c.valid;

    // The source of the frame: looked up again when a rectangle or canvas came or went, when the
    // parent changed, or, where objects without either stand between, when one of those may have
    // been moved under another parent (the transform's version tells).
    if (c.structure != structure_ || c.parent != parent ||
        (!c.direct && c.transformVersion != obj.transformVersion())) {
        const UiRect* rect = nullptr;
        const Canvas* canvas = nullptr;
        bool direct = parent == nullptr;  // a root is laid out on the reference screen
        for (const GameObject* p = parent; p; p = p->parent()) {
            if ((rect = p->get<UiRect>()) || (canvas = p->get<Canvas>())) {
                direct = p == parent;
                break;
            }
        }
        changed = changed || rect != c.parentRect || canvas != c.canvas;
        c.parentRect = rect;
        c.canvas = canvas;
        c.direct = direct;
        c.structure = structure_;
        c.parent = parent;
        c.transformVersion = obj.transformVersion();
    }

    // The frame, from the top down: a parent lays itself out again first when it changed, and its
    // new version tells this one.
    Frame f{kRefWidth, kRefHeight, 0, kRefHeight, 1, 1};
    if (c.parentRect) {
        const Cache& pc = c.parentRect->laidOut();
        changed = changed || pc.version != c.parentVersion;
        c.parentVersion = pc.version;
        f = pc.children;
    } else if (c.canvas) {
        Vec2 ref = c.canvas->referenceResolution;
        changed = changed || !eq(ref, c.canvasResolution);
        c.canvasResolution = ref;
        float sx = ref.x != 0 ? kRefWidth / ref.x : 1, sy = ref.y != 0 ? kRefHeight / ref.y : 1;
        f = {ref.x, ref.y, 0, kRefHeight, sx, sy};
    }

    Vec3 s = obj.localScale();
    changed = changed || !eq(anchorMin, c.anchorMin) || !eq(anchorMax, c.anchorMax) || !eq(pivot, c.pivot) ||
              !eq(anchoredPosition, c.anchoredPosition) || !eq(sizeDelta, c.sizeDelta) || !eq({s.x, s.y}, c.scale);
    if (!changed) return c;
    c.anchorMin = anchorMin;
    c.anchorMax = anchorMax;
    c.pivot = pivot;
    c.anchoredPosition = anchoredPosition;
    c.sizeDelta = sizeDelta;
    c.scale = {s.x, s.y};

    // The rectangle in the parent's canvas units (y up, own scale applied).
    float ax0 = anchorMin.x * f.w, ax1 = anchorMax.x * f.w;
    float ay0 = anchorMin.y * f.h, ay1 = anchorMax.y * f.h;
    float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    // Local scale about the pivot: the rectangle and everything under it.
    float x0 = px - w * pivot.x * s.x, y0 = py - h * pivot.y * s.y, sw = w * s.x, sh = h * s.y;
    c.screen = {f.ox + f.sx * x0, f.oy - f.sy * (y0 + sh), f.sx * sw, f.sy * sh};
    c.screenScale = {f.sx * s.x, f.sy * s.y};
    c.positionScale = {f.sx, f.sy};
    // Children live in the own unscaled rectangle; the own scale applies to them.
    Vec2 k = c.screenScale;
    c.children = {k.x != 0 ? c.screen.w / k.x : 0, k.y != 0 ? c.screen.h / k.y : 0, c.screen.x,
                  c.screen.y + c.screen.h, k.x, k.y};
    c.version = ++versions_;
    c.valid = true;
    ++layoutsMade_;
    return c;
}

Rect UiRect::screenRect() const {
    return laidOut().screen;
}

Vec2 UiRect::screenScale() const {
    return laidOut().screenScale;
}

Vec2 UiRect::positionScale() const {
    return laidOut().positionScale;
}

}  // namespace ef

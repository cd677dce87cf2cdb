// The interface pass of SdlRenderer: every shown UI object in the UI's drawing order, scaled from the
// 1280 x 720 reference to the letterboxed area.
#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace ef {

namespace {

// Treats an inactive component like a missing one, so callers need a single null check.
template <class T>
T* activeGet(const GameObject& obj) {
    T* c = obj.get<T>();
    return c && c->active() ? c : nullptr;
}

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The picture a button's background shows in its state: "<picture>_pressed" / "_disabled" when
// painted, else the plain picture darkened or greyed.
std::string buttonPicture(const LookLibrary& looks, const std::string& picture, const Button& b,
                          Color& tint) {
    // Disabled wins over pressed. In the normal state the picture and the caller's tint stay as
    // they were.
    const char* suffix = !b.interactable ? "_disabled" : b.pressed() ? "_pressed" : nullptr;
    if (!suffix) return picture;
    std::string variant = picture + suffix;
    if (looks.has(variant)) return variant;
    // The fallback scales the tint the caller passed in: white turns into 0.75 grey at full alpha
    // when pressed, and into 0.5 grey at 0.7 alpha when disabled. A painted variant keeps the tint
    // unchanged.
    float k = b.interactable ? 0.75f : 0.5f;
    tint = {tint.r * k, tint.g * k, tint.b * k, b.interactable ? tint.a : tint.a * 0.7f};
    return picture;
}

}  // namespace

void SdlRenderer::drawUi(World& world) {
    const float scale = box_.scale();
    SDL_Rect area{static_cast<int>(std::lround(box_.x)), static_cast<int>(std::lround(box_.y)),
                  static_cast<int>(std::lround(box_.w)), static_cast<int>(std::lround(box_.h))};
    // Later objects paint over earlier ones, so the order of this list is the stacking order.
    for (GameObject* obj : world.ui().drawOrder()) {
        const UiRect* rect = activeGet<UiRect>(*obj);
        if (!rect) continue;
        Rect r = rect->screenRect();
        Vec2 p = box_.toPixels({r.x, r.y});
        float w = r.w * scale, h = r.h * scale;
        if (w <= 0 || h <= 0) continue;

        // Scroll areas clip what lies under them.
        SDL_Rect clip = area;
        // The walk starts at the parent, so a scroll area does not clip its own background. Each
        // active area further up narrows the clip again, which makes nested areas intersect.
        for (GameObject* a = obj->parent(); a; a = a->parent()) {
            if (!activeGet<ScrollArea>(*a)) continue;
            if (const UiRect* ar = a->get<UiRect>()) {
                Rect sr = ar->screenRect();
                Vec2 sp = box_.toPixels({sr.x, sr.y});
                SDL_Rect c{static_cast<int>(sp.x), static_cast<int>(sp.y),
                           static_cast<int>(std::ceil(sr.w * scale)),
                           static_cast<int>(std::ceil(sr.h * scale))};
                SDL_IntersectRect(&clip, &c, &clip);
            }
        }
        // The clip is renderer state that outlasts the draw calls, so it is set anew for each
        // object.
        SDL_RenderSetClipRect(sdl_, &clip);

        LookPlacement at;
        at.centre = {p.x + w / 2, p.y + h / 2};
        at.w = w, at.h = h;
        at.sliceScale = scale;
        // An empty name means a flat rectangle. A name the look library lacks is first tried as a
        // runtime picture, and only then goes to looks_.get() with the log. The tint is stored in
        // the shared placement, so it remains there for whatever copies it later.
        auto picture = [&](const std::string& name, Color tint) {
            if (name.empty()) {
                fillRect(p.x, p.y, w, h, tint);
                return;
            }
            if (!looks_.has(name) && drawRuntimePicture(world, name, p.x, p.y, w, h, tint)) return;
            at.tint = tint;
            drawLook(looks_.get(name, &world.log()), at, clock_);
        };

        const Button* button = activeGet<Button>(*obj);
        bool background = false;
        if (const Panel* panel = activeGet<Panel>(*obj)) {
            Color tint = panel->color;
            std::string name = button ? buttonPicture(looks_, panel->picture, *button, tint) : panel->picture;
            picture(name, tint);
            background = true;
        }
        if (const Image* image = activeGet<Image>(*obj)) {
            Color tint = image->color;
            std::string name = button ? buttonPicture(looks_, image->picture, *button, tint) : image->picture;
            picture(name, tint);
            background = true;
        }
        // A button with neither an active panel nor an active image still needs a body, so it gets
        // the stock look in its current state.
        if (button && !background) {
            Color tint;
            picture(buttonPicture(looks_, "button_ui", *button, tint), tint);
        }
        if (const Slider* slider = activeGet<Slider>(*obj)) {
            float span = slider->maxValue - slider->minValue;
            // An empty or reversed range puts the knob at the left end instead of dividing by
            // zero. With a range of 0 to 10, the value 2.5 gives 0.25.
            float t = span > 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f) : 0;
            float bar = std::min(h, 16 * scale);
            LookPlacement track = at;
            track.h = bar;
            // Clears the tint that a panel or image on the same object may have left in the
            // placement.
            track.tint = {};
            drawLook(looks_.get("slider_track"), track, 0);
            if (t > 0) {
                LookPlacement fill = track;
                // The fill is never narrower than it is tall. With w 200, bar 16 and t 0.05, the
                // width is 16 rather than 10, and the centre at p.x + 8 keeps its left edge on the
                // track's.
                fill.w = std::max(bar, w * t);
                fill.centre.x = p.x + fill.w / 2;
                drawLook(looks_.get("slider_fill"), fill, 0);
            }
            LookPlacement knob = track;
            // At scale 1, a height of 60 gives a knob of 40, and a height of 20 gives 32, twice
            // the bar.
            knob.w = knob.h = std::max(bar * 2, std::min(h, 40 * scale));
            knob.centre.x = p.x + w * t;
            drawLook(looks_.get("slider_knob"), knob, 0);
        }
        if (const Text* text = activeGet<Text>(*obj)) {
            int align = text->alignment == TextAlign::Left ? 0 : text->alignment == TextAlign::Center ? 1 : 2;
            Color shadow{0, 0, 0, 0.45f * text->color.a};
            float size = text->fontSize * rect->screenScale().y * scale;
            // The shadow shifts by a sixteenth of the text size but at least one pixel: size 32
            // shifts by 2. It is drawn first so the text covers it.
            float off = std::max(1.0f, size / 16);
            drawText(text->text, size, p.x + off, p.y + off, w, h, align, shadow);
            drawText(text->text, size, p.x, p.y, w, h, align, times(text->color, {1, 1, 1, 1}));
        }
    }
    // Drops the last object's scroll clip, which would otherwise cut the focus ring.
    SDL_RenderSetClipRect(sdl_, &area);
    if (GameObject* f = world.ui().focused())
        if (const UiRect* rect = activeGet<UiRect>(*f)) drawFocusRing(rect->screenRect());
}

void SdlRenderer::drawFocusRing(const Rect& r) {
    // A bright frame just outside the button, over everything the interface drew, pulsing gently so
    // it reads as the keyboard's place rather than as part of the picture.
    const float k = box_.scale();
    float gap = 4 * k, t = std::max(2.0f, 4 * k);
    Vec2 p = box_.toPixels({r.x, r.y});
    // The frame grows by gap and thickness on both sides: at scale 1, a button 100 wide gets a
    // ring 116 wide that starts 8 pixels to its left.
    float x = p.x - gap - t, y = p.y - gap - t, w = r.w * k + 2 * (gap + t), h = r.h * k + 2 * (gap + t);
    float a = 0.85f + 0.15f * static_cast<float>(std::sin(clock_ * 5));
    Color c{1.0f, 0.9f, 0.35f, a};
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    // The side bars fit between the top and bottom ones, since overlapping translucent corners
    // would blend twice.
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

}  // namespace ef

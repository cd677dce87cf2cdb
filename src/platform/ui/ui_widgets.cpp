/*
 * Registers the interface widgets, lists the fields that scenes can set on them, and implements
 * what they do when used. Labels refresh from the catalogue on enable and on every frame. Buttons
 * and press/release bindings run their callbacks from copied lists. Sliders and scroll areas turn
 * screen-space pointer input into a value or a new anchoredPosition, using the layout of the
 * UiRect on their object, and do nothing when it is missing.
 */
#include "platform/ui/ui_widgets.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_rect.h"

namespace ef {

EF_COMPONENT(Text);
EF_COMPONENT(Image);
EF_COMPONENT(Panel);
EF_COMPONENT(Button);
EF_COMPONENT(PressRelease);
EF_COMPONENT(Slider);
EF_COMPONENT(ScrollArea);

// Any other JSON leaves v as it was and returns the error text.
std::string FieldTraits<TextAlign>::read(const nlohmann::json& j, TextAlign& v, const FieldContext&) {
    if (j == "left")
        v = TextAlign::Left;
    else if (j == "center")
        v = TextAlign::Center;
    else if (j == "right")
        v = TextAlign::Right;
    else
        return "expected \"left\", \"center\" or \"right\", got " + detail::describeJson(j);
    return {};
}

nlohmann::ordered_json FieldTraits<TextAlign>::write(TextAlign v) {
    switch (v) {
        case TextAlign::Center:
            return "center";
        case TextAlign::Right:
            return "right";
        case TextAlign::Left:
            break;
    }
    // Left breaks out of the switch to here, so a value outside the enum is also written as
    // "left".
    return "left";
}

void Text::describe(ClassBuilder<Text>& c) {
    c.field("text", &Text::text);
    c.field("key", &Text::key);
    c.field("fontSize", &Text::fontSize);
    c.field("color", &Text::color);
    c.field("alignment", &Text::alignment);
    c.field("raycastTarget", &Text::raycastTarget);
}

void Text::onEnable() {
    translate();
}

void Text::onFrame() {
    translate();
}

void Text::translate() {
    // Without a key, text belongs to whoever set it and is never overwritten here.
    if (key.empty()) return;
    const Catalogue& catalogue = world().catalogue();
    // Runs every frame, so the lookup and string copy happen only after the key or the catalogue's
    // generation changed.
    if (translated_ && shownGeneration_ == catalogue.generation() && shownKey_ == key) return;
    text = catalogue.text(key);
    shownKey_ = key;
    shownGeneration_ = catalogue.generation();
    translated_ = true;
}

void Image::describe(ClassBuilder<Image>& c) {
    c.field("picture", &Image::picture);
    c.field("color", &Image::color);
    c.field("raycastTarget", &Image::raycastTarget);
}

void Panel::describe(ClassBuilder<Panel>& c) {
    c.field("color", &Panel::color);
    c.field("picture", &Panel::picture);
    c.field("raycastTarget", &Panel::raycastTarget);
    c.field("firstFocus", &Panel::firstFocus);
}

void Button::describe(ClassBuilder<Button>& c) {
    c.field("interactable", &Button::interactable);
    c.field("onClick", &Button::onClick);
}

bool Button::click() {
    if (!interactable || !active()) return false;
    // Copies: a listener may change the button (or load a scene that removes it at the frame's end).
    auto bindings = onClick;
    auto listeners = listeners_;
    // interactable was tested once above, so a binding that turns it off does not stop the
    // remaining callbacks of this click.
    for (auto& b : bindings) b.invoke();
    for (auto& f : listeners) f();
    return true;
}

void PressRelease::describe(ClassBuilder<PressRelease>& c) {
    c.field("onPress", &PressRelease::onPress);
    c.field("onRelease", &PressRelease::onRelease);
}

void PressRelease::press() {
    // Iterates over a copy so that a binding may edit onPress without invalidating the loop.
    auto bindings = onPress;
    for (auto& b : bindings) b.invoke();
}

void PressRelease::release() {
    auto bindings = onRelease;
    for (auto& b : bindings) b.invoke();
}

void Slider::describe(ClassBuilder<Slider>& c) {
    c.field("maxValue", &Slider::maxValue);
    c.field("value", &Slider::value);
    c.field("minValue", &Slider::minValue);
}

void Slider::setValue(float v) {
    // std::clamp needs lo <= hi, and minValue may exceed maxValue on a slider that falls from left
    // to right.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = std::clamp(v, lo, hi);
}

void Slider::dragTo(Vec2 screen) {
    const UiRect* r = object().get<UiRect>();
    if (!r) return;
    Rect s = r->screenRect();
    // With x = 100 and w = 200, a pointer at 150 gives t = 0.25: 2 on a 0 to 8 slider, 7.5 on a 10
    // to 0 one. A rectangle without width gives minValue.
    float t = s.w > 0 ? std::clamp((screen.x - s.x) / s.w, 0.0f, 1.0f) : 0.0f;
    setValue(minValue + t * (maxValue - minValue));
}

void ScrollArea::describe(ClassBuilder<ScrollArea>& c) {
    c.field("content", &ScrollArea::content);
    c.field("horizontal", &ScrollArea::horizontal);
    c.field("vertical", &ScrollArea::vertical);
}

namespace {
// The offset (screen units) that keeps [lo, lo + len] covering [vlo, vlo + vlen]; a content shorter
// than the view sticks to the view's start.
float keepCovering(float lo, float len, float vlo, float vlen) {
    if (len <= vlen) return vlo - lo;
    if (lo > vlo) return vlo - lo;
    // For a view from 0 to 100 and content 300 long, lo = 10 returns -10, while lo = -250 ends at
    // 50 and returns 50.
    if (lo + len < vlo + vlen) return vlo + vlen - (lo + len);
    return 0;
}
}  // namespace

void ScrollArea::scrollBy(Vec2 delta) {
    GameObject* c = content.get();
    UiRect* cr = c ? c->get<UiRect>() : nullptr;
    const UiRect* view = object().get<UiRect>();
    if (!cr || !view) return;
    // anchoredPosition is in the parent's units, so the content's own scale must stay out of this
    // factor. It is a divisor below, hence the zero test.
    Vec2 k = cr->positionScale();
    if (k.x == 0 || k.y == 0) return;
    // Screen y runs down, canvas y up.
    if (horizontal) cr->anchoredPosition.x += delta.x / k.x;
    if (vertical) cr->anchoredPosition.y -= delta.y / k.y;
    // Must be read after the move: screenRect lays the content out again from the new
    // anchoredPosition, and the correction is measured from there.
    Rect s = cr->screenRect(), v = view->screenRect();
    if (horizontal) cr->anchoredPosition.x += keepCovering(s.x, s.w, v.x, v.w) / k.x;
    if (vertical) cr->anchoredPosition.y -= keepCovering(s.y, s.h, v.y, v.h) / k.y;
}

}  // namespace ef

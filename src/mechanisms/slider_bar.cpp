/*
 * Copies a slider's state onto a world object once per frame, changing only the fill's x position
 * and x scale; with either reference empty it leaves everything as it was.
 */
#include "mechanisms/slider_bar.h"

#include <algorithm>

void SliderBar::describe(ef::ClassBuilder<SliderBar>& c) {
    c.field("slider", &SliderBar::slider);
    c.field("fill", &SliderBar::fill);
    c.field("width", &SliderBar::width);
}
EF_COMPONENT(SliderBar);

void SliderBar::onAfterFrame() {
    const ef::Slider* s = slider.get();
    ef::GameObject* f = fill.get();
    if (!s || !f) return;
    const float span = s->maxValue - s->minValue;
    const float k = span > 0 ? std::clamp((s->value - s->minValue) / span, 0.0f, 1.0f) : 0.0f;
    // An empty bar shows its track alone.
    f->setShown(k > 0);
    ef::Vec3 p = f->localPosition();
    // Moving the centre keeps the left end fixed: width 2 and k 0.25 give x -0.75 and a
    // half-length of 0.25, so the left end stays at -1.
    f->setLocalPosition({-width * (1 - k) / 2, p.y, p.z});
    ef::Vec3 sc = f->localScale();
    f->setLocalScale({k, sc.y, sc.z});
}

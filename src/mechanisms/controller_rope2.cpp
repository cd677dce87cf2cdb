/*
 * Runs the press logic on flags held per button and replaces the frame handler to add a countdown.
 * Holding the button refills the time; once it is freed, short routines use it up and then move
 * the platform back, while `nutbam` returns at once in both modes.
 */
#include "mechanisms/controller_rope2.h"

#include "mechanisms/glide.h"
#include "platform/core/world.h"

controllerRope2::controllerRope2() : PressureButton({&down, &down1, &down2, &down3}) {}

void controllerRope2::describe(ef::ClassBuilder<controllerRope2>& c) {
    using C = controllerRope2;
    describeShared(c);
    c.field("down", &C::down);
    c.field("down1", &C::down1);
    c.field("down2", &C::down2);
    c.field("down3", &C::down3);
    c.field("timeSlider", &C::timeSlider).requiredIf([](const C& b) { return static_cast<bool>(b.deNut); });
    c.field("timeOpen", &C::timeOpen);
    c.field("deNut", &C::deNut);
    c.field("t", &C::t);
}
EF_COMPONENT(controllerRope2);

void controllerRope2::onFrame() {
    const bool timed = static_cast<bool>(deNut);
    if (updateDown()) {
        glide(Rope, pos2);
        glide(nutbam, pos2nut);
        if (timed) {
            t = timeOpen;
            if (ef::Slider* s = timeSlider.get()) s->maxValue = timeOpen;
            showTime();
        }
        return;
    }
    glide(nutbam, pos1nut);
    // Each released frame starts one routine that takes off one frame's time: with 0.02 s frames,
    // a `timeOpen` of 2 lasts about 100 frames.
    if (timed)
        startRoutine(stopTime());
    else
        glide(Rope, pos1);
}

ef::Routine controllerRope2::stopTime() {
    co_await ef::wait(0);
    const float dt = world().time().deltaTime();
    t -= dt;
    showTime();
    if (t < 0) {
        // From 0 the next run drops below zero again, so the platform keeps stepping until a press
        // refills `t`.
        t = 0;
        showTime();
        // One step, as far as the frame time allows; the next run takes the next.
        glide(Rope, pos1);
    }
}

void controllerRope2::showTime() {
    if (ef::Slider* s = timeSlider.get()) s->value = t;
}

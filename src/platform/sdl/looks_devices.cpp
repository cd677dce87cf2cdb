// Devices a level switches: the lever's stick, the pressure buttons' base and sinking tops (one
// colour per kind of button) and the timed button's countdown bar.
#include "platform/sdl/looks.h"

namespace ef {

using namespace paint;

namespace {

// The pivot is the picture's centre; the stick rises from it to a ball knob at the top.
LookSpec leverStick() {
    // The lower half stays empty apart from the hub at (8, 40). Cropping it would move the centre,
    // and with it the pivot.
    Image img(16, 80);
    img.fill(segment({8, 40}, {8, 12}, 2.6f), vertical(rgb(0xe2e6ee), rgb(0x7a8092), 10, 40));
    img.fill(segment({6.8f, 38}, {6.8f, 14}, 0.7f), rgb(0xffffff, 0.5f));
    img.fill(circle(8, 8, 7), radial(rgb(0xffd27a), rgb(0xd0801a), 6, 5, 9));
    img.stroke(circle(8, 8, 7), 1.2f, rgb(0x5a3206));
    img.fill(circle(5.5f, 5.5f, 2), rgb(0xffffff, 0.7f));
    // The hub goes on last to cover the stick's lower end.
    img.fill(circle(8, 40, 3.2f), rgb(0x23262f));
    img.fill(circle(8, 40, 1.4f), rgb(0x9aa1b5));
    return still(std::move(img));
}

LookSpec buttonBase() {
    Image img(110, 12);
    // The slab runs to the picture's bottom row, leaving no gap beneath it.
    auto slab = roundRect(1, 1, 109, 12, 3);
    img.fill(slab, vertical(rgb(0xa3aabd), rgb(0x4c5163), 1, 12));
    img.fill(roundRect(4, 1.5f, 106, 3, 1), rgb(0xffffff, 0.35f));
    img.stroke(slab, 1.2f, rgb(0x23262f));
    for (float x : {10.0f, 100.0f}) img.fill(circle(x, 7, 1.6f), rgb(0x23262f, 0.7f));
    return still(std::move(img));
}

// Only two shades are needed per colour: the outline is derived from the dark one, so a new button
// kind is just one more entry in addDevicePainters().
LookSpec buttonTop(Rgba light, Rgba dark) {
    Image img(80, 16);
    auto pill = roundRect(2, 1, 78, 16, 6);
    img.fill(pill, vertical(light, dark, 1, 16));
    img.fill(roundRect(10, 3, 70, 6, 1.5f), rgb(0xffffff, 0.45f));
    img.stroke(pill, 1.2f, scale(dark, 0.45f));
    return still(std::move(img));
}

// Ten pixels wider and eight higher than the fill, so a fill centred at the same scale leaves 5
// pixels free at each end and 4 above and below.
LookSpec countdownTrack() {
    Image img(100, 18);
    auto frame = roundRect(1, 1, 99, 17, 8);
    img.fill(frame, vertical(rgb(0x1a1d28, 0.85f), rgb(0x2c3142, 0.85f), 1, 17));
    img.stroke(frame, 1.5f, rgb(0xd8dce6, 0.9f));
    return still(std::move(img));
}

// Painted at full length; the picture itself holds no notion of time left.
LookSpec countdownFill() {
    Image img(90, 10);
    auto bar = roundRect(0.5f, 0.5f, 89.5f, 9.5f, 4.5f);
    img.fill(bar, vertical(rgb(0xffe07a), rgb(0xe08a10), 0, 10));
    img.fill(roundRect(3, 1.5f, 87, 3.5f, 1), rgb(0xffffff, 0.5f));
    return still(std::move(img));
}

}  // namespace

// The lambdas capture nothing and paint only when called, so registering the names costs no
// painting.
void addDevicePainters(LookPainters& set) {
    set["lever_stick"] = [] { return leverStick(); };
    set["button_base"] = [] { return buttonBase(); };
    set["button_top_red"] = [] { return buttonTop(rgb(0xff8a6a), rgb(0xb8301c)); };
    set["button_top_violet"] = [] { return buttonTop(rgb(0xd2a0ff), rgb(0x6a2ab8)); };
    set["button_top_green"] = [] { return buttonTop(rgb(0x9af08a), rgb(0x2a8a30)); };
    set["button_top_amber"] = [] { return buttonTop(rgb(0xffd27a), rgb(0xc07a10)); };
    set["countdown_track"] = [] { return countdownTrack(); };
    set["countdown_fill"] = [] { return countdownFill(); };
}

}  // namespace ef

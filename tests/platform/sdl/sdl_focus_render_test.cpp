// Drawn offscreen: the keyboard focus frame around the focused button, and a picture made at run time
// (a downloaded image) on a UI image.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/core/pictures.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/sdl/screenshot.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Draws the world once, on construction, at the reference size, so one unit in at() is one
// reference pixel. It owns the surface and frees it at the end of its scope; later changes to the
// world need a new Frame.
struct Frame {
    SDL_Surface* surface = nullptr;
    explicit Frame(ef::World& world) {
        // The last argument 0 keeps a driver the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        surface = ef::renderToSurface(world, 1280, 720, error);
        EXPECT_NE(surface, nullptr) << error;
    }
    ~Frame() { SDL_FreeSurface(surface); }
    Rgb at(int x, int y) const {
        // The pitch counts bytes, not pixels, and a row may be padded, so the step down is made on
        // a byte pointer before the cast to 32-bit pixels.
        auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    }
};

// Anchors and pivot all sit at the parent's top left corner, and y is negated because UI heights
// grow upwards. So x, y, w and h read as screen pixels: 540, 300, 200, 80 covers 540 to 740 across
// and 300 to 380 down.
ef::GameObject& widget(ef::World& world, ef::GameObject& parent, const char* name, float x, float y, float w,
                       float h) {
    auto& o = world.createObject(name, &parent);
    auto& r = o.add<ef::UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 1};
    r.anchoredPosition = {x, -y};
    r.sizeDelta = {w, h};
    return o;
}

// A loose test for a yellowish colour. The black panel fails on red, and white would fail on blue.
bool ringColoured(Rgb p) {
    return p.r > 150 && p.g > 110 && p.b < 110;
}

TEST(SdlFocus, TheFocusedButtonHasAFrameThatAPointerHides) {
    ef::World world;
    auto& canvas = world.createObject("Canvas");
    canvas.add<ef::Canvas>();
    auto& panel = widget(world, canvas, "Panel", 0, 0, 1280, 720);
    panel.add<ef::Panel>().color = {0, 0, 0, 1};
    widget(world, panel, "First", 540, 300, 200, 80).add<ef::Button>();
    widget(world, panel, "Second", 540, 500, 200, 80).add<ef::Button>();
    world.runFrame(1.0 / 60);
    {
        Frame f(world);
        // Six pixels outside the button's left edge at 540, halfway down its height.
        EXPECT_TRUE(ringColoured(f.at(540 - 6, 340))) << "left of the first button";
        EXPECT_TRUE(ringColoured(f.at(640, 300 + 80 + 6))) << "below it";
        EXPECT_FALSE(ringColoured(f.at(540 - 6, 540))) << "the second button has none";
    }
    // The press at (10, 10) lands on the panel, clear of both buttons, so only the use of a
    // pointer can hide the frame. It is queued and takes effect in the next frame.
    world.input().queuePointerDown(0, {10, 10});
    world.input().queuePointerUp(0);
    world.runFrame(1.0 / 60);
    Frame hidden(world);
    EXPECT_FALSE(ringColoured(hidden.at(540 - 6, 340)));
}

TEST(SdlFocus, ARunTimePictureShowsOnAnImage) {
    ef::World world;
    ef::Picture pic;
    pic.width = 2;
    pic.height = 1;
    // One opaque red pixel on the left and one blue on the right, so a mirrored picture or swapped
    // channels would show.
    pic.argb = {0xffff0000, 0xff0000ff};
    world.services().pictures().put("web/1", pic);
    auto& canvas = world.createObject("Canvas");
    canvas.add<ef::Canvas>();
    widget(world, canvas, "Icon", 100, 100, 200, 100).add<ef::Image>().picture = "web/1";
    Frame f(world);
    // The image spans 100 to 300 and its halves meet at 200; both samples keep well away from
    // there, where scaling may blend the colours.
    Rgb left = f.at(130, 150), right = f.at(270, 150);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 60);
    EXPECT_FALSE(world.log().contains("web/1"));  // not taken for an unknown look
}

}  // namespace

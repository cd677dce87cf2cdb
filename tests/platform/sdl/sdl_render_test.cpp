// Drawing a world offscreen: camera mapping, sprite order, letterbox bars, UI widgets, lines and the
// placeholder for unknown looks, read back as pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ads/ads_simulated.h"
#include "platform/media/animator.h"
#include "platform/media/camera.h"
#include "platform/media/line_renderer.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/media/sprite.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace {

// Builds small worlds in memory, draws them without a window and checks single pixels of the
// result. The helpers set up a known scene: addCamera gives the flat background, addSolid plain
// coloured squares, addButton a UI button. A Shot then draws the world into a surface it owns, and
// near compares a pixel with the expected colour. Expected positions are worked out in the 1280 x
// 720 reference picture, where one world unit is 72 pixels, and then shifted or scaled for other
// target sizes. The last test keeps its own SDL renderers alive over several frames, because
// baking depends on what earlier frames drew.
struct Px {
    int r, g, b;
};

// Draws the world once, at construction, and keeps that picture, so later changes to the world do
// not show in an existing Shot. A failed draw only records a test failure here; callers assert
// ok() before they read pixels, since at() goes straight through the surface pointer.
class Shot {
  public:
    Shot(ef::World& world, int w, int h) {
        // The last argument 0 leaves a driver already set in the environment in place; offscreen
        // is just the fallback, so the tests run on a machine without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        surface_ = renderToSurface(world, w, h, error);
        EXPECT_NE(surface_, nullptr) << error;
    }
    // The surface returned by renderToSurface belongs to this object. SDL_FreeSurface accepts
    // null, so a failed draw needs no check.
    ~Shot() { SDL_FreeSurface(surface_); }
    Px at(int x, int y) const {
        // The pitch is the length of a row in bytes and may be more than the width times four, so
        // the row is found by bytes before it is read as 32-bit pixels.
        auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; alpha in the top byte is
        // dropped. The value 0xFF336699 gives (51, 102, 153).
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }
    bool ok() const { return surface_ != nullptr; }

  private:
    SDL_Surface* surface_ = nullptr;
};

::testing::AssertionResult near(Px got, Px want, int tol = 6) {
    // Each channel has its own tolerance, 6 steps of 255 unless the caller says otherwise, which
    // absorbs rounding in blending and scaling. Pass 0 where the colour has to be exact.
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// The camera's background of 0.2, 0.4 and 0.6 in steps of 255: 51, 102 and 153. Change it together
// with addCamera.
const Px kBackground{51, 102, 153};

// A camera at (1, 1) showing 5 units up and down, over a known background.
ef::Camera& addCamera(ef::World& world) {
    auto& obj = world.createObject("Camera");
    // The camera is off the origin on purpose: a mapping that ignored its position would put the
    // sprites 72 pixels off in both directions.
    obj.setLocalPosition({1, 1, -10});
    auto& cam = obj.add<ef::Camera>();
    cam.backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    return cam;
}

// Makes a square in one flat colour and returns its sprite, so a test can still change the look,
// the size or the object's position before drawing.
ef::Sprite& addSolid(ef::World& world, ef::Vec3 at, ef::Color c,
                     ef::SortingLayer layer = ef::SortingLayer::Default, int order = 0) {
    auto& s = world.createObject("Solid").add<ef::Sprite>();
    s.object().setLocalPosition(at);
    s.look = "solid";
    s.color = c;
    s.sortingLayer = layer;
    s.order = order;
    return s;
}

TEST(SdlRender, SpriteLandsWhereTheCameraPutsIt) {
    ef::World world;
    auto& cam = addCamera(world);
    addSolid(world, {4, 2, 0}, {1, 0, 0, 1});
    // 72 reference pixels per unit: (4, 2) is 3 right and 1 up of the camera.
    ef::Vec2 screen = cam.worldToScreen({4, 2});
    EXPECT_FLOAT_EQ(screen.x, 640 + 3 * 72);
    EXPECT_FLOAT_EQ(screen.y, 360 - 72);
    Shot shot(world, 1280, 720);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(near(shot.at(856, 288), {255, 0, 0}));
    // The square is one unit wide, so it reaches 36 pixels from its centre: 30 pixels out is still
    // red, 45 pixels out is background.
    EXPECT_TRUE(near(shot.at(856 + 30, 288 - 30), {255, 0, 0}));
    EXPECT_TRUE(near(shot.at(856 + 45, 288), kBackground));
    EXPECT_TRUE(near(shot.at(20, 20), kBackground));
}

TEST(SdlRender, SortingLayerThenOrderThenDepth) {
    ef::World world;
    addCamera(world);
    // Each column: the first sprite made should lose to the second only where the rule says so.
    addSolid(world, {-2, 1, 0}, {0, 1, 0, 1}, ef::SortingLayer::Characters);
    addSolid(world, {-2, 1, 0}, {0, 0, 1, 1}, ef::SortingLayer::Terrain);
    // Order 2 beats order 1 within one layer, even though the sprite with the lower order is made
    // later and would win a tie.
    addSolid(world, {1, 1, 0}, {1, 1, 0, 1}, ef::SortingLayer::Default, 2);
    addSolid(world, {1, 1, 0}, {0, 0, 1, 1}, ef::SortingLayer::Default, 1);
    // The camera stands at z = -10, so z = 0 is nearer to it than z = 5 and is drawn in front,
    // again against the order of creation.
    addSolid(world, {4, 1, 0}, {1, 0, 1, 1});
    addSolid(world, {4, 1, 5}, {0, 0, 1, 1});  // farther away: behind
    addSolid(world, {6, 1, 0}, {0, 0, 1, 1});
    addSolid(world, {6, 1, 0}, {0, 1, 1, 1});  // all equal: later made is in front
    Shot shot(world, 1280, 720);
    ASSERT_TRUE(shot.ok());
    // The columns are read at the camera's own height, so y is 360. Column x = -2 is 3 units left
    // of the camera at x = 1: 640 - 216 = 424.
    EXPECT_TRUE(near(shot.at(640 - 3 * 72, 360), {0, 255, 0}));
    EXPECT_TRUE(near(shot.at(640, 360), {255, 255, 0}));
    EXPECT_TRUE(near(shot.at(640 + 3 * 72, 360), {255, 0, 255}));
    EXPECT_TRUE(near(shot.at(640 + 5 * 72, 360), {0, 255, 255}));
}

TEST(SdlRender, NonWideTargetGetsBlackBarsAndScaledContent) {
    ef::World world;
    addCamera(world);
    addSolid(world, {4, 2, 0}, {1, 0, 0, 1});
    Shot shot(world, 1280, 800);  // 40 px bars above and below the 1280 x 720 picture
    ASSERT_TRUE(shot.ok());
    // Two points in each bar: the upper one covers rows 0 to 39, the lower one rows 760 to 799.
    // Tolerance 0 asks for pure black, so no background may leak into the bars.
    for (auto [x, y] : {std::pair{640, 5}, {10, 35}, {640, 795}, {1270, 765}})
        EXPECT_TRUE(near(shot.at(x, y), {0, 0, 0}, 0)) << x << "," << y;
    EXPECT_TRUE(near(shot.at(640, 45), kBackground));
    // The width still fits at full scale, so the sprite keeps x = 856 and only moves down by the
    // height of the upper bar.
    EXPECT_TRUE(near(shot.at(856, 288 + 40), {255, 0, 0}));

    // The width limits the scale here: 640 / 1280 = 0.5 makes the picture 360 high and leaves (720
    // - 360) / 2 = 180 above and below. The sprite's centre (856, 288) becomes (428, 144) within
    // the picture.
    Shot tall(world, 640, 720);  // half scale, 180 px bars
    ASSERT_TRUE(tall.ok());
    EXPECT_TRUE(near(tall.at(320, 170), {0, 0, 0}, 0));
    EXPECT_TRUE(near(tall.at(320, 190), kBackground));
    EXPECT_TRUE(near(tall.at(428, 180 + 144), {255, 0, 0}));
}

// A canvas with one button at the reference point (640, 560), 200 x 80.
ef::GameObject& addButton(ef::World& world, ef::Button*& button) {
    auto& canvas = world.createObject("Canvas");
    canvas.setLayer(ef::kLayerUi);
    canvas.add<ef::Canvas>();
    canvas.add<ef::UiRect>();
    auto& obj = world.createObject("Play", &canvas);
    obj.setLayer(ef::kLayerUi);
    auto& rect = obj.add<ef::UiRect>();
    // UI offsets count up from the canvas centre, while screen y counts down: 360 + 200 = 560.
    rect.anchoredPosition = {0, -200};
    rect.sizeDelta = {200, 80};
    obj.add<ef::Image>().picture = "button_ui";
    button = &obj.add<ef::Button>();
    return obj;
}

TEST(SdlRender, UiButtonDrawsOnTopInItsState) {
    ef::World world;
    addCamera(world);
    // The sprite is 2.78 units below the camera, about 200 pixels, which puts its centre under the
    // button's. Even the Foreground layer has to stay below the UI.
    addSolid(world, {1, -1.78f, 0}, {1, 0, 0, 1}, ef::SortingLayer::Foreground);  // under the button
    ef::Button* button = nullptr;
    addButton(world, button);
    // The rectangle is in reference pixels, given by its top left corner: 640 - 100 = 540 and 560
    // - 40 = 520. Bars of the target are not part of it.
    ASSERT_EQ(button->object().get<ef::UiRect>()->screenRect(), (ef::Rect{540, 520, 200, 80}));

    Shot normal(world, 1280, 800);
    button->pointerDown();
    Shot pressed(world, 1280, 800);
    // The press is released before the button is disabled, so the third picture shows the disabled
    // state alone.
    button->pointerUp();
    button->interactable = false;
    Shot disabled(world, 1280, 800);
    ASSERT_TRUE(normal.ok() && pressed.ok() && disabled.ok());

    // The 1280 x 800 target adds a 40 pixel bar on top. The point lies 10 pixels below the
    // button's centre, still over the red sprite, which would show through if the UI were drawn
    // first.
    Px face = normal.at(640, 560 + 40 + 10);
    EXPECT_GT(face.b, 150);  // the blue face, not the red sprite below
    EXPECT_LT(face.r, 150);
    // The button ends 100 pixels right of its centre, so 120 pixels out is background again.
    EXPECT_TRUE(near(normal.at(640 + 120, 600), kBackground));
    EXPECT_FALSE(near(pressed.at(640, 610), face, 10));
    Px grey = disabled.at(640, 610);
    // A grey has nearly equal channels, so the spread between the largest and the smallest is
    // checked rather than one exact shade.
    EXPECT_LT(std::max({grey.r, grey.g, grey.b}) - std::min({grey.r, grey.g, grey.b}), 30);
}

TEST(SdlRender, TextAndLinesShow) {
    ef::World world;
    addCamera(world);
    auto& canvas = world.createObject("Canvas");
    canvas.setLayer(ef::kLayerUi);
    canvas.add<ef::Canvas>();
    canvas.add<ef::UiRect>();
    auto& label = world.createObject("Label", &canvas);
    label.setLayer(ef::kLayerUi);
    auto& rect = label.add<ef::UiRect>();
    rect.anchoredPosition = {0, 200};  // centred on (640, 160)
    rect.sizeDelta = {400, 80};
    auto& text = label.add<ef::Text>();
    text.text = "EMBERFROST";
    text.fontSize = 48;
    text.alignment = ef::TextAlign::Center;

    auto& beam = world.createObject("Beam").add<ef::LineRenderer>();
    beam.points = {{-3, -2, 0}, {5, -2, 0}};
    beam.color = {1, 1, 1, 1};

    Shot shot(world, 1280, 720);
    ASSERT_TRUE(shot.ok());
    int bright = 0;
    // The scan covers just the label's rectangle, 440 to 840 by 120 to 200. The background's
    // strongest channel is 153, so a pixel above 200 in all three comes from the text.
    for (int y = 120; y < 200; ++y)
        for (int x = 440; x < 840; ++x)
            if (Px p = shot.at(x, y); p.r > 200 && p.g > 200 && p.b > 200) ++bright;
    EXPECT_GT(bright, 200);
    // The beam runs along y = -2 (3 units below the camera): hot in the middle, dark far off it.
    Px core = shot.at(640, 360 + 3 * 72);
    EXPECT_GT(core.r, 220);
    EXPECT_TRUE(near(shot.at(640, 360 + 3 * 72 + 30), kBackground));
    // The line starts at x = -3, 4 units left of the camera, which is pixel 352. The point at 280
    // is one unit before it.
    EXPECT_TRUE(near(shot.at(640 - 5 * 72, 360 + 3 * 72), kBackground));  // before the line starts
}

TEST(SdlRender, UnknownLookIsMagentaAndLoggedOnce) {
    ef::World world;
    addCamera(world);
    auto& s = addSolid(world, {1, 1, 0}, {1, 1, 1, 1});
    s.look = "no_such_look";
    s.size = {2, 2};
    Shot first(world, 1280, 720);
    Shot second(world, 1280, 720);
    ASSERT_TRUE(first.ok());
    int magenta = 0;
    // The 2 x 2 sprite covers 144 pixels each way around (640, 360). The scan stays inside it and
    // takes every third pixel, 40 x 40 samples, of which more than 100 have to be magenta.
    for (int y = 300; y < 420; y += 3)
        for (int x = 580; x < 700; x += 3)
            if (near(first.at(x, y), {255, 0, 255}, 10)) ++magenta;
    EXPECT_GT(magenta, 100);
    // Each screenshot draws with a fresh renderer; the world's log gets one line per renderer at most.
    auto& lines = world.log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "renderer: no look named 'no_such_look'"), 2);
}

TEST(SdlRender, AdBannerAndFullScreenOverlayCoverTheGame) {
    ef::World world;
    addCamera(world);
    std::string error;
    auto ads = ef::SimulatedAdNetwork::create("instant", error);
    ASSERT_TRUE(ads) << error;
    // The link goes both ways: the world gets the network to draw its ads, and the network gets
    // the world. Both ends are undone at the end of the test.
    world.setAds(ads.get());
    ads->attach(&world);
    ads->init(EF_AD_APP_KEY);
    ads->update(0.1f);
    ads->loadBanner(ef::BannerSize::Standard, ef::BannerPosition::Bottom, "DefaultBanner");
    ads->update(0.1f);
    ASSERT_TRUE(ads->bannerShown());
    ef::Rect banner = ads->bannerRect();
    {
        Shot shot(world, 1280, 720);
        ASSERT_TRUE(shot.ok());
        // The banner's rectangle can be used as pixel positions directly because the target has
        // the reference size. The point is 4 pixels in from the lower left corner.
        Px strip = shot.at(static_cast<int>(banner.x + 4), static_cast<int>(banner.y + banner.h - 4));
        EXPECT_GT(strip.r, 200);  // the light banner strip, not the dark background
        EXPECT_TRUE(near(shot.at(640, static_cast<int>(banner.y) - 20), kBackground));
    }
    ads->loadRewardedVideo();
    ads->update(0.1f);
    ads->showRewardedVideo("DefaultRewardedVideo");
    ads->update(0.1f);
    ASSERT_EQ(ads->overlay().kind, ef::AdOverlay::Rewarded);
    Shot shot(world, 1280, 720);
    ASSERT_TRUE(shot.ok());
    Px dim = shot.at(20, 20);
    // The bare background would add up to 51 + 102 + 153 = 306, so a sum below 40 shows that the
    // overlay reaches even the corner.
    EXPECT_LT(dim.r + dim.g + dim.b, 40);  // the game is covered
    // The network is declared after the world and so destroyed before it; clearing both pointers
    // keeps the world from holding a network that is gone.
    ads->attach(nullptr);
    world.setAds(nullptr);
}

TEST(SdlRender, AnimatorStateLookWinsOverTheSpritesOwn) {
    ef::World world;
    auto& obj = world.createObject("Fire");
    auto& sprite = obj.add<ef::Sprite>();
    sprite.look = "fire_idle";
    EXPECT_EQ(sprite.shownLook(), "fire_idle");
    auto& anim = obj.add<ef::Animator>();
    ef::AnimState run;
    run.name = "run";
    run.look = "fire_run";
    // The state has to be in the controller before play looks it up by name. From then on
    // shownLook returns the state's look, while the sprite's own look field stays as it was.
    anim.controller.states.push_back(run);
    anim.play("run");
    EXPECT_EQ(sprite.shownLook(), "fire_run");
}

}  // namespace

namespace {

void drawFrames(ef::SdlRenderer& r, SDL_Renderer* sdl, ef::World& world, int frames) {
    for (int i = 0; i < frames; ++i) {
        r.draw(world);
        // SDL may hold drawing commands back in a batch; presenting flushes them, so the surface
        // holds the finished frame when samePixels reads it.
        SDL_RenderPresent(sdl);
    }
}

// Compares row by row with exact equality, leaving out any padding at the row ends. Both surfaces
// need the same size and four bytes per pixel, since only the first one's size is used.
bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

}  // namespace

// The backdrop and terrain are baked into one picture once they stay put: what is drawn is exactly
// what drawing each piece gives, and a piece that moves shows where it went.
TEST(SdlRender, BakedStillsDrawTheSameAsThePieces) {
    ef::World world;
    addCamera(world);
    auto& back = world.createObject("Back").add<ef::Sprite>();
    back.look = "terrain";
    back.size = {18, 10};
    back.color = {0.3f, 0.32f, 0.42f, 1};
    back.sortingLayer = ef::SortingLayer::Background;
    auto& ledge = addSolid(world, {-2, 0, 0}, {0, 1, 0, 1}, ef::SortingLayer::Terrain);
    // Half transparent red lets what lies beneath show through, so the test also covers blending a
    // moving layer over the baked picture.
    addSolid(world, {3, 3, 0}, {1, 0, 0, 0.5f}, ef::SortingLayer::Characters);
    world.runFrame(1.0 / 60);

    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* baked = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* directSdl = SDL_CreateSoftwareRenderer(direct);
    SDL_Renderer* bakedSdl = SDL_CreateSoftwareRenderer(baked);
    ASSERT_NE(directSdl, nullptr);
    ASSERT_NE(bakedSdl, nullptr);
    {
        // Two renderers draw the same world: one gives the reference after a single frame, the
        // other draws long enough to bake. The block ends their lives before the SDL renderers
        // they draw with are destroyed.
        ef::SdlRenderer oneFrame(directSdl), steady(bakedSdl);
        drawFrames(oneFrame, directSdl, world, 1);
        EXPECT_FALSE(oneFrame.drewBakedStills());
        drawFrames(steady, bakedSdl, world, 4);  // baked from the second frame on
        EXPECT_TRUE(steady.drewBakedStills());
        EXPECT_TRUE(samePixels(direct, baked));

        ledge.object().setLocalPosition({2, -2, 0});
        drawFrames(oneFrame, directSdl, world, 1);
        drawFrames(steady, bakedSdl, world, 1);  // changed: drawn piece by piece this frame
        EXPECT_FALSE(steady.drewBakedStills());
        EXPECT_TRUE(samePixels(direct, baked));
        // The reference picture of the moved ledge is still in its surface, so the newly baked
        // picture is compared with the same pixels as the frame before.
        drawFrames(steady, bakedSdl, world, 2);  // baked again
        EXPECT_TRUE(steady.drewBakedStills());
        EXPECT_TRUE(samePixels(direct, baked));
    }
    // The renderers go before the surfaces they draw into.
    SDL_DestroyRenderer(directSdl);
    SDL_DestroyRenderer(bakedSdl);
    SDL_FreeSurface(direct);
    SDL_FreeSurface(baked);
}

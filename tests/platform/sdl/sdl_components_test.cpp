// The drawing components' data: camera conversions, sorting layers from scene text, line points.
#include <gtest/gtest.h>

#include "platform/media/camera.h"
#include "platform/media/line_renderer.h"
#include "platform/sdl/desktop_app.h"
#include "platform/media/sprite.h"
#include "platform/core/world.h"

namespace {

// A field context whose path lookup fails with an error and a null object. Reading a layer name
// needs some context argument, and this one gives it no object to find.
struct NoPaths : ef::FieldContext {
    ef::GameObject* resolve(std::string_view, std::string& error) const override {
        error = "no paths here";
        return nullptr;
    }
};

TEST(SdlComponents, CameraMapsTheReferenceScreen) {
    ef::World world;
    auto& obj = world.createObject("Camera");
    obj.setLocalPosition({1, 1, -10});
    auto& cam = obj.add<ef::Camera>();
    struct Case {
        ef::Vec2 screen, world;
    };
    // Size 5: 10 units tall over 720 pixels, 72 pixels per unit; y grows downwards on screen.
    for (auto c : {Case{{640, 360}, {1, 1}}, Case{{0, 0}, {1 - 640.0f / 72, 6}},
                   Case{{1280, 720}, {1 + 640.0f / 72, -4}}, Case{{712, 432}, {2, 0}}}) {
        // The last case traced: 712 is 72 pixels right of the middle, one unit, so x is 1 + 1 = 2;
        // 432 is 72 pixels below it, so y is 1 - 1 = 0.
        ef::Vec2 w = cam.screenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        // The two conversions must undo each other, so each point has to land back on the pixel it
        // came from.
        ef::Vec2 back = cam.worldToScreen(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3);
    }
    // The three-part form gives the z it was handed: 10 stays 10 although the camera itself stands
    // at z -10.
    EXPECT_FLOAT_EQ(cam.screenToWorld(ef::Vec3{640, 360, 10}).z, 10);
    // The size is a plain field read at each conversion, so the change counts at once without
    // running a frame.
    cam.orthographicSize = 10;
    EXPECT_NEAR(cam.screenToWorld(ef::Vec2{712, 360}).x, 3, 1e-4);  // 36 pixels per unit now: 2 units right
}

// A camera drops out in either of two ways, its object hidden or the component itself disabled.
// The answer follows at once, with no frame run between, and is null when no camera is left.
TEST(SdlComponents, MainCameraIsTheFirstActiveOne) {
    ef::World world;
    EXPECT_EQ(ef::Camera::main(world), nullptr);
    auto& a = world.createObject("A").add<ef::Camera>();
    auto& b = world.createObject("B").add<ef::Camera>();
    EXPECT_EQ(ef::Camera::main(world), &a);
    a.object().setShown(false);
    EXPECT_EQ(ef::Camera::main(world), &b);
    b.setEnabled(false);
    EXPECT_EQ(ef::Camera::main(world), nullptr);
}

TEST(SdlComponents, SortingLayerReadsOnlyKnownNames) {
    NoPaths ctx;
    // The variable lives on through both loops: the last name read leaves it at Foreground, which
    // the refused values below are checked against.
    ef::SortingLayer layer = ef::SortingLayer::Default;
    using Traits = ef::FieldTraits<ef::SortingLayer>;
    for (auto [name, want] : {std::pair{"background", ef::SortingLayer::Background},
                              {"terrain", ef::SortingLayer::Terrain},
                              {"characters", ef::SortingLayer::Characters},
                              {"foreground", ef::SortingLayer::Foreground}}) {
        // An empty string means the read succeeded; anything else is the error text.
        EXPECT_EQ(Traits::read(name, layer, ctx), "");
        EXPECT_EQ(layer, want);
        EXPECT_EQ(Traits::write(layer), name);
    }
    // A wrong capital, an unknown word and a number: names are matched by exact case, and the type
    // of the value is checked too.
    for (auto bad : {nlohmann::json("Characters"), nlohmann::json("middle"), nlohmann::json(3)}) {
        EXPECT_NE(Traits::read(bad, layer, ctx).find("sorting layer"), std::string::npos) << bad;
        EXPECT_EQ(layer, ef::SortingLayer::Foreground);  // unchanged by a refused value
    }
}

TEST(SdlComponents, LinePointsGrowAndFollowTheObjectInLocalSpace) {
    ef::World world;
    auto& line = world.createObject("Beam").add<ef::LineRenderer>();
    // Setting index 1 makes the line two points long, and point 0, which nobody set, reads as
    // zero.
    line.setPoint(1, {3, 4, 0});
    ASSERT_EQ(line.pointCount(), 2);
    EXPECT_EQ(line.point(0), (ef::Vec3{0, 0, 0}));
    line.setPointCount(3);
    EXPECT_EQ(line.pointCount(), 3);
    line.object().setLocalPosition({10, 0, 0});
    // Points count as world positions by default, so moving the object leaves them alone; in local
    // space the object's 10 is added and x becomes 13.
    EXPECT_EQ(line.worldPoint(1), (ef::Vec2{3, 4}));
    line.useWorldSpace = false;
    EXPECT_EQ(line.worldPoint(1), (ef::Vec2{13, 4}));
}

TEST(SdlComponents, SettingsFolderNeverAtTheRoot) {
    struct Case {
        const char *xdg, *home, *want;
    };
    // An absolute XDG folder wins; an empty, relative or unset one falls back to .local/share
    // under an absolute home. With neither, the path is empty.
    for (auto c : {Case{"/data", "/home/u", "/data/emberfrost/settings.json"},
                   Case{"", "/home/u", "/home/u/.local/share/emberfrost/settings.json"},
                   Case{"relative/dir", "/home/u", "/home/u/.local/share/emberfrost/settings.json"},
                   Case{nullptr, "/home/u", "/home/u/.local/share/emberfrost/settings.json"},
                   Case{"", "", ""}, Case{nullptr, "relative/home", ""}, Case{nullptr, nullptr, ""}})
        EXPECT_EQ(ef::defaultSettingsPath(c.xdg, c.home), c.want) << (c.xdg ? c.xdg : "(unset)");
}

}  // namespace

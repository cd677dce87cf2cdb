// The control badge shows the picture of the character under control.
#include <gtest/gtest.h>

#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"
#include "play/change_image.h"
#include "play/input_manager.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Each Badge owns a fresh world with two source images and the badge object. The badge's own image
// starts with a picture neither source has, so a test passes only if a frame has really replaced
// it.
struct Badge {
    ef::World world;
    ef::Image* image = nullptr;
    changeImage* badge = nullptr;

    Badge() {
        auto& red = world.createObject("Red").add<ef::Image>();
        red.picture = "badge_fire";
        auto& blue = world.createObject("Blue").add<ef::Image>();
        blue.picture = "badge_ice";
        auto& obj = world.createObject("Badge");
        image = &obj.add<ef::Image>();
        image->picture = "scene picture";
        badge = &obj.add<changeImage>();
        badge->ima1 = red;
        badge->ima2 = blue;
    }
};

// InputManager::fire is static and outlives each test's world. It is cleared on both sides because
// FollowsTheControlFlagEveryFrame ends with it true, which would otherwise carry into whatever
// test runs next.
class ChangeImage : public ::testing::Test {
  protected:
    void SetUp() override { InputManager::fire = false; }
    void TearDown() override { InputManager::fire = false; }
};

TEST_F(ChangeImage, ShowsTheIcePictureAtTheStartOfARun) {
    Badge b;
    b.world.runFrame(kFrame);
    // The fixture sets only ima1 and ima2, so myImage has to be filled in by the component itself
    // during the first frame.
    EXPECT_EQ(b.badge->myImage.get(), b.image);
    EXPECT_EQ(b.image->picture, "badge_ice");
}

TEST_F(ChangeImage, FollowsTheControlFlagEveryFrame) {
    Badge b;
    b.world.runFrame(kFrame);
    struct Step {
        bool fire;
        const char* picture;
    };
    for (const Step& s : {Step{true, "badge_fire"}, Step{true, "badge_fire"}, Step{false, "badge_ice"},
                          Step{true, "badge_fire"}}) {
        InputManager::fire = s.fire;
        b.image->picture = "drawn over";  // rewritten even when the flag did not change
        b.world.runFrame(kFrame);
        EXPECT_EQ(b.image->picture, s.picture) << s.fire;
    }
}

TEST_F(ChangeImage, PicksUpAChangedSourcePicture) {
    Badge b;
    b.world.runFrame(kFrame);
    // The flag stays as it was and only the source changes, so a picture name remembered from the
    // first frame would fail here.
    b.badge->ima2->picture = "badge_ice_glow";
    b.world.runFrame(kFrame);
    EXPECT_EQ(b.image->picture, "badge_ice_glow");
}

}  // namespace

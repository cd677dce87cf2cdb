// What the player sees of each shipped level at 1280 x 720: the camera's bounds keep the view inside
// the map, and in every view the camera can take no diamond and no door lies under the banner
// (bottom middle) or the on-screen buttons (bottom corners).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

#include "platform/media/camera.h"
#include "platform/media/sprite.h"
#include "platform/scene/scenes.h"
#include "platform/tiled/tiled_map.h"
#include "platform/ui/ui_rect.h"
#include "platform/core/world.h"
#include "play/camera_follow_player.h"

namespace {

const std::string kAssets = EF_SOURCE_DIR "/assets";

// The level's banner: the ad manager asks for a standard banner at the bottom, 320 points drawn at
// two reference pixels a point.
const ef::Rect kBanner{320, 620, 640, 100};

// Levels not yet reworked that still show a diamond or the door under the interface. The test
// asserts that each still does, so a mended level must leave the list; the goal is an empty list.
const std::set<std::string> kStillCovered = {};

bool overlap(const ef::Rect& a, const ef::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string str(const ef::Rect& r) {
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return s.str();
}

// Build numbers of the levels in the scene list (everything after the splash page and the menu).
std::vector<int> levelBuilds() {
    ef::World world({.assetRoot = kAssets});
    std::vector<int> out;
    for (const ef::SceneEntry& e : world.scenes().list())
        if (e.build >= 2) out.push_back(e.build);
    return out;
}

class LevelView : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_EQ(world.scenes().loadNow(GetParam()), "");
        world.runFrame(1.0 / 60);
        cam = ef::Camera::main(world);
        ASSERT_NE(cam, nullptr);
        for (ef::GameObject* o : world.roots()) collect(*o);
        ASSERT_NE(follow, nullptr);
        ef::tiled::Map map;
        ASSERT_EQ(ef::tiled::readMap(kAssets, world.scenes().currentPath(), map), "");
        float ppu = 32;
        if (const ef::tiled::Property* p = ef::tiled::findProperty(map.properties, "pixelsPerUnit"))
            ppu = p->value.get<float>();
        halfMap = {map.width * map.tileWidth / ppu / 2, map.height * map.tileHeight / ppu / 2};
    }
    void collect(ef::GameObject& o) {
        if (auto* f = o.get<cameraFollowPlayer>()) follow = f;
        if (o.shown() && (o.name() == "Door" || o.name().find("Diamond") != std::string::npos))
            if (o.get<ef::Sprite>()) goals.push_back(&o);
        for (ef::GameObject* c : o.children()) collect(*c);
    }
    // Every camera position its bounds allow, a quarter unit apart, corners included.
    void eachView(const std::function<void(ef::Vec2)>& visit) const {
        auto steps = [](float lo, float hi) {
            std::vector<float> v;
            for (float t = lo; t < hi; t += 0.25f) v.push_back(t);
            v.push_back(hi);
            return v;
        };
        for (float x : steps(follow->lowX, follow->highX))
            for (float y : steps(follow->lowY, follow->highY)) visit({x, y});
    }

    ef::World world{{.assetRoot = kAssets}};
    ef::Camera* cam = nullptr;
    cameraFollowPlayer* follow = nullptr;
    std::vector<ef::GameObject*> goals;
    ef::Vec2 halfMap;
};

TEST_P(LevelView, TheCameraKeepsTheViewInsideTheMap) {
    const float halfW = cam->halfWidth(), halfH = cam->orthographicSize;
    const float slack = 0.01f;
    // The lower bound first, as the camera clamps: crossed bounds would pin it at the upper one.
    EXPECT_LE(follow->lowX, follow->highX);
    EXPECT_LE(follow->lowY, follow->highY);
    for (float x : {follow->lowX, follow->highX}) EXPECT_LE(std::fabs(x) + halfW, halfMap.x + slack) << "x " << x;
    for (float y : {follow->lowY, follow->highY}) EXPECT_LE(std::fabs(y) + halfH, halfMap.y + slack) << "y " << y;
}

TEST_P(LevelView, NoDiamondOrDoorIsDrawnUnderTheBannerOrTheButtons) {
    std::vector<std::pair<std::string, ef::Rect>> covers{{"banner", kBanner}};
    for (const char* b : {"LevelRig/UI/Left", "LevelRig/UI/Right", "LevelRig/UI/Jump", "LevelRig/UI/Swap"}) {
        ef::GameObject* o = world.find(b);
        ASSERT_NE(o, nullptr) << b;
        covers.emplace_back(b, o->get<ef::UiRect>()->screenRect());
    }
    ASSERT_FALSE(goals.empty());
    ef::GameObject& camObj = cam->object();
    const float z = camObj.position().z;
    const std::string& level = world.scenes().currentPath();
    const bool listed = kStillCovered.count(level) > 0;
    int faults = 0;
    eachView([&](ef::Vec2 at) {
        camObj.setPosition({at, z});
        for (ef::GameObject* g : goals) {
            const ef::Sprite& s = *g->get<ef::Sprite>();
            ef::Vec2 c = g->position().xy();
            ef::Vec2 lo = cam->worldToScreen({c.x - s.size.x / 2, c.y + s.size.y / 2});
            ef::Vec2 hi = cam->worldToScreen({c.x + s.size.x / 2, c.y - s.size.y / 2});
            ef::Rect drawn{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            for (auto& [name, r] : covers)
                if (overlap(drawn, r) && faults++ < 5 && !listed)
                    ADD_FAILURE() << level << ": " << g->path() << " at " << c.x << ", "
                                  << c.y << " is drawn at " << str(drawn) << " under the " << name << " "
                                  << str(r) << " with the camera at " << at.x << ", " << at.y;
        }
    });
    if (listed) {
        EXPECT_GT(faults, 0) << level << " is clear of the interface now: take it off kStillCovered";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelView, ::testing::ValuesIn(levelBuilds()));

}  // namespace

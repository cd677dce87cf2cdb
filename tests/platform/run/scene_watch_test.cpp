// Live reload: a watched map restarts the level when it changes, and a save that does not load
// (half written, broken, deleted) keeps the last good level running with the error until fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/run/scene_watch.h"
#include "platform/scene/scenes.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int probeCount(ef::World& world) {
    ef::GameObject* b = world.find("B");
    if (!b) return -1;
    ef::Component* probe = b->getByClass("TiledProbe");
    return probe ? probe->classInfo().field("count")->write(*probe).get<int>() : -1;
}

TEST(SceneWatch, ReloadsGoodSavesAndKeepsTheLastGoodLevelThroughBadOnes) {
    fs::path root = fs::path(::testing::TempDir()) / "scene_watch";
    fs::remove_all(root);
    fs::copy(EF_TEST_DATA "/platform/data/tiled", root, fs::copy_options::recursive);
    const fs::path file = root / "maps/templated.tmj";
    json map = json::parse(std::ifstream(file));
    auto save = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };
    auto withCount = [&](int n) {
        json m = map;
        m["layers"][0]["objects"][1]["properties"] = json::array({{{"name", "TiledProbe"},
                                                                   {"type", "class"},
                                                                   {"propertytype", "TiledProbe"},
                                                                   {"value", {{"count", n}}}}});
        return m.dump(1);
    };

    ef::World world({.assetRoot = root.string()});
    ASSERT_EQ(world.scenes().loadNow("maps/templated.tmj"), "");
    ef::SceneWatch watch(world, "maps/templated.tmj");
    double t = 0;
    EXPECT_FALSE(watch.poll(t += 1)) << "nothing changed";
    ASSERT_EQ(probeCount(world), 4);

    save(withCount(11));
    EXPECT_FALSE(watch.poll(t + ef::SceneWatch::kInterval / 2)) << "looks no more often than its interval";
    EXPECT_TRUE(watch.poll(t += 1));
    EXPECT_EQ(probeCount(world), 11);
    EXPECT_EQ(watch.error(), "");

    struct Bad {
        const char* name;
        std::function<void()> write;
        std::vector<std::string> error;  // parts of the error shown
    };
    const std::vector<Bad> bad = {
        {"half written",
         [&] {
             std::string s = withCount(12);
             save(s.substr(0, s.size() / 2));
         },
         {"maps/templated.tmj"}},
        {"broken object",
         [&] {
             json m = json::parse(withCount(13));
             m["layers"][0]["objects"][0]["type"] = "nosuch";
             save(m.dump(1));
         },
         {"maps/templated.tmj", "object 'A' (id 1)", "unknown object type 'nosuch'"}},
        {"empty", [&] { save(""); }, {"maps/templated.tmj"}},
        {"deleted", [&] { fs::remove(file); }, {"maps/templated.tmj", "gone"}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        b.write();
        EXPECT_FALSE(watch.poll(t += 1));
        for (const std::string& part : b.error)
            EXPECT_NE(watch.error().find(part), std::string::npos) << watch.error();
        world.runFrame(1.0 / 60);
        EXPECT_EQ(probeCount(world), 11) << "the last good level keeps running";
        EXPECT_TRUE(world.find("B")->shown());
    }

    save(withCount(14));
    EXPECT_TRUE(watch.poll(t += 1));
    EXPECT_EQ(watch.error(), "");
    EXPECT_EQ(probeCount(world), 14);
    EXPECT_EQ(watch.reloads(), 2);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(world.find("A")->children().size(), 1u) << "the old level is gone, not doubled";
}

}  // namespace

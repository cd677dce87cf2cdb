// Live reload: a watched map restarts the level when it or a file it uses (template, tileset,
// picture) changes, and a save that does not load (half written, broken, deleted) keeps the last
// good level running with the error until fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include <SDL.h>

#include "platform/core/pictures.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/run/scene_watch.h"
#include "platform/scene/scenes.h"
#include "platform/sdl/screenshot.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Copies a Tiled map to a scratch folder, loads it into a World, puts a SceneWatch on it, rewrites
// files on disk and calls poll with a clock advanced by hand, so no real waiting is needed. poll
// returns true when it has reloaded the level. After it the tests compare error(), reloads() and
// the count on object B's TiledProbe, which tells which version of the level is running.
// probeCount reads that count through the registered field and gives -1 when B or its probe is
// missing.
int probeCount(ef::World& world) {
    ef::GameObject* b = world.find("B");
    if (!b) return -1;
    ef::Component* probe = b->getByClass("TiledProbe");
    return probe ? probe->classInfo().field("count")->write(*probe).get<int>() : -1;
}

TEST(SceneWatch, ReloadsGoodSavesAndKeepsTheLastGoodLevelThroughBadOnes) {
    fs::path root = fs::path(::testing::TempDir()) / "scene_watch";
    // Clears what an earlier run left under this fixed name: fs::copy without an overwrite option
    // fails on a file that already exists.
    fs::remove_all(root);
    fs::copy(EF_TEST_DATA "/platform/data/tiled", root, fs::copy_options::recursive);
    const fs::path file = root / "maps/templated.tmj";
    json map = json::parse(std::ifstream(file));
    // The stream is a temporary, closed at the end of the statement, so the whole text is written
    // before the next poll.
    auto save = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };
    auto withCount = [&](int n) {
        // Works on a copy of the map as first read, so one save's edits never carry over into the
        // next.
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
    // t itself is not advanced here. The file has already changed, so false must come from the
    // interval, and the next poll still has to find the change.
    EXPECT_FALSE(watch.poll(t + ef::SceneWatch::kInterval / 2)) << "looks no more often than its interval";
    EXPECT_TRUE(watch.poll(t += 1));
    EXPECT_EQ(probeCount(world), 11);
    EXPECT_EQ(watch.error(), "");

    struct Bad {
        const char* name;
        std::function<void()> write;
        std::vector<std::string> error;  // parts of the error shown
    };
    // The counts 12 and 13 differ from the running 11, so a bad save that reached the level would
    // show in probeCount. The broken object is valid JSON and fails later, while the level is
    // built. Deleting comes last; the good save after the loop creates the file anew.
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
    // Counts successful reloads: the saves with 11 and 14, not the four bad ones between them.
    EXPECT_EQ(watch.reloads(), 2);
    world.runFrame(1.0 / 60);
    EXPECT_EQ(world.find("A")->children().size(), 1u) << "the old level is gone, not doubled";
}

// A one-colour PNG of `w` x `h` pixels.
void writePng(const fs::path& p, int w, int h, uint32_t rgb) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    // SDL_FillRect takes a raw pixel in the surface's format. In ARGB8888 the top byte is alpha,
    // so 0x208040 becomes 0xff208040, an opaque colour.
    SDL_FillRect(surface, nullptr, 0xff000000u | rgb);
    EXPECT_EQ(ef::savePng(surface, p.string()), "");
    SDL_FreeSurface(surface);
}

TEST(SceneWatch, ReloadsWhenATemplateTilesetOrPictureTheMapUsesChanges) {
    fs::path root = fs::path(::testing::TempDir()) / "scene_watch_uses";
    fs::remove_all(root);
    fs::copy(EF_TEST_DATA "/platform/data/tiled", root, fs::copy_options::recursive);
    // The map draws a tile of a tileset picture and shows a picture on a collider.
    const std::string tileset = R"({"type": "tileset", "name": "pics", "tilewidth": 32, "tileheight": 32,
        "tilecount": 1, "columns": 1, "image": "tile.png", "imagewidth": 32, "imageheight": 32})";
    std::ofstream(root / "tilesets/pics.tsj") << tileset;
    writePng(root / "tilesets/tile.png", 32, 32, 0x208040);
    writePng(root / "maps/sign.png", 8, 8, 0xf0e020);
    json map = json::parse(std::ifstream(root / "maps/templated.tmj"));
    map["tilesets"].push_back(json::parse(R"({"firstgid": 1, "source": "../tilesets/pics.tsj"})"));
    json layer = json::parse(R"({"type": "tilelayer", "name": "Decor", "width": 10, "height": 6})");
    // Ten columns by six rows make 60 cells, and 0 is an empty cell. Index 12 is column 2 of row
    // 1, counted from 0, and its 1 is the firstgid of pics.tsj, hence that tileset's first tile.
    layer["data"] = std::vector<int>(60, 0);
    layer["data"][12] = 1;
    map["layers"].push_back(layer);
    map["layers"][0]["objects"].push_back(json::parse(R"({"id": 9, "name": "Sign", "type": "collider", "x": 0,
        "y": 0, "width": 32, "height": 32, "properties": [{"name": "look", "type": "file", "value": "sign.png"}]})"));
    std::ofstream(root / "maps/pictures.tmj") << map.dump(1);
    const fs::path tx = root / "templates/thing.tx";
    const std::string thing = [&] {
        std::ifstream in(tx);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    auto withCount = [&](const std::string& count) {
        std::string t = thing;
        // The 9 is the length of value="4" in the template. Were that text missing, replace would
        // throw out_of_range.
        t.replace(t.find("value=\"4\""), 9, "value=\"" + count + "\"");
        return t;
    };

    ef::World world({.assetRoot = root.string()});
    ASSERT_EQ(world.scenes().loadNow("maps/pictures.tmj"), "");
    ef::SceneWatch watch(world, "maps/pictures.tmj");
    double t = 0;
    EXPECT_FALSE(watch.poll(t += 1)) << "nothing changed";
    ASSERT_EQ(probeCount(world), 4);

    struct Step {
        const char* name;
        std::function<void()> write;
        bool reloads;
        std::vector<std::string> error;  // parts of the error shown; none when it loads
        int count;                       // B's probe count running afterwards
    };
    // The steps share one set of files and depend on this order: a break is followed by its mend,
    // and B's count stays at 21 from the first step until the last one writes 8.
    const std::vector<Step> steps = {
        {"the template changes",
         [&] { std::ofstream(tx, std::ios::trunc) << withCount("21"); },
         true,
         {},
         21},
        {"the tileset breaks",
         [&] { std::ofstream(root / "tilesets/pics.tsj", std::ios::trunc) << "{\"type\""; },
         false,
         {"maps/pictures.tmj", "pics.tsj"},
         21},
        {"the tileset is mended",
         [&] { std::ofstream(root / "tilesets/pics.tsj", std::ios::trunc) << tileset; },
         true,
         {},
         21},
        {"the tile picture is painted again",
         [&] { writePng(root / "tilesets/tile.png", 32, 32, 0x802040); },
         true,
         {},
         21},
        {"the sign's picture is deleted",
         [&] { fs::remove(root / "maps/sign.png"); },
         false,
         {"object 'Sign' (id 9)", "property 'look'", "maps/sign.png"},
         21},
        {"the sign's picture is back",
         [&] { writePng(root / "maps/sign.png", 16, 8, 0xf0e020); },
         true,
         {},
         21},
        {"the template breaks",
         [&] { std::ofstream(tx, std::ios::trunc) << "<template>"; },
         false,
         {"templates/thing.tx"},
         21},
        {"the template is mended",
         [&] { std::ofstream(tx, std::ios::trunc) << withCount("8"); },
         true,
         {},
         8},
    };
    int reloads = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        uint64_t generation = world.services().pictureLooks().generation();
        step.write();
        EXPECT_EQ(watch.poll(t += 1), step.reloads);
        // A bool adds 0 or 1, so the total ends at 5 after the eight steps.
        reloads += step.reloads;
        EXPECT_EQ(watch.reloads(), reloads);
        // A step with no expected parts gives the loop below nothing to check, so the empty error
        // is tested here.
        if (step.error.empty()) {
            EXPECT_EQ(watch.error(), "");
        }
        for (const std::string& part : step.error)
            EXPECT_NE(watch.error().find(part), std::string::npos) << watch.error();
        world.runFrame(1.0 / 60);
        EXPECT_EQ(probeCount(world), step.count);
        // Picks steps by the word "picture" in their name: the repainted tile and the restored
        // sign. The deletion has the word too but does not reload. Renaming a step can switch this
        // check off.
        if (std::string(step.name).find("picture") != std::string::npos && step.reloads) {
            EXPECT_GT(world.services().pictureLooks().generation(), generation)
                << "a changed picture is decoded again when next drawn";
        }
    }
}

}  // namespace

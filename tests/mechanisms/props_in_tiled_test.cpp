// The props placed from a Tiled map as docs/levels.md tells a designer: the bubble source's spawn points
// as numbered object properties, the patrol's markers, the thrower's direction and the spinner's step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "characters/character_stage.h"
#include "mechanisms/around_me.h"
#include "mechanisms/init_bong_bong.h"
#include "mechanisms/nem_tuyet.h"
#include "mechanisms/snow_ball.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using chartest::kFrame;

json prop(const std::string& name, const std::string& type, json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// A point object at pixel (x, y) of a 20 x 10 tile map of 32-pixel tiles at 32 pixels a unit.
// The properties come as a vector: a json parameter given a one-element brace list is that element
// itself under clang, an array of it under g++.
json point(int id, const std::string& name, const std::string& type, float x, float y,
           std::vector<json> props = {}) {
    return {{"id", id}, {"name", name}, {"type", type}, {"point", true}, {"x", x}, {"y", y},
            {"width", 0}, {"height", 0}, {"rotation", 0}, {"visible", true}, {"properties", json(std::move(props))}};
}

// An asset folder holding the game's prefabs and one map made here.
struct Placed {
    fs::path root;
    ef::World* world = nullptr;
    std::unique_ptr<ef::World> owned;
    std::string error;

    explicit Placed(const json& objects) {
        root = fs::temp_directory_path() / ("ef_props_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::create_directory_symlink(fs::path(EF_SOURCE_DIR) / "assets" / "prefabs", root / "prefabs");
        json map = {{"type", "map"}, {"version", "1.8"}, {"tiledversion", "1.8.2"},
                    {"orientation", "orthogonal"}, {"renderorder", "right-down"}, {"infinite", false},
                    {"width", 20}, {"height", 10}, {"tilewidth", 32}, {"tileheight", 32},
                    {"nextlayerid", 2}, {"nextobjectid", 20}, {"tilesets", json::array()},
                    {"layers", json::array({{{"type", "objectgroup"}, {"name", "Objects"}, {"id", 1},
                                             {"opacity", 1}, {"visible", true}, {"x", 0}, {"y", 0},
                                             {"draworder", "topdown"}, {"objects", objects}}})}};
        std::ofstream(root / "props.tmj") << map.dump(1);
        chartest::resetPlayFlags();
        owned = std::make_unique<ef::World>(ef::WorldOptions{.assetRoot = root.string()});
        world = owned.get();
        error = world->scenes().loadNow("props.tmj");
    }
    ~Placed() {
        owned.reset();
        fs::remove_all(root);
    }
    ef::GameObject& at(const std::string& path) const {
        ef::GameObject* o = world->find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) world->runFrame(kFrame);
    }
};

TEST(PropsInTiled, TheDesignersMarkersAndSettingsReachTheProps) {
    json objects = json::array({
        point(1, "Bubbles", "bubble_source", 320, 288,
              {prop("InitBongBong.pos[0]", "object", 2), prop("InitBongBong.pos[1]", "object", 3),
               prop("InitBongBong.index2", "int", 2), prop("InitBongBong.timeLienTuc", "float", 0.5)}),
        point(2, "Spout1", "marker", 96, 256),
        point(3, "Spout2", "marker", 544, 256),
        point(4, "Guard", "patrol", 320, 64,
              {prop("aroundMe.pos1", "object", 5), prop("aroundMe.pos2", "object", 6),
               prop("aroundMe.speed", "float", 2)}),
        point(5, "GuardLeft", "marker", 160, 64),
        point(6, "GuardRight", "marker", 480, 64),
        point(7, "Snowman", "thrower_right", 64, 160),
        point(9, "Snowman2", "thrower", 608, 288, {prop("Snowball/snowBall.index", "float", -6)}),
        point(8, "Blade", "spinner", 576, 160, {prop("aroundMe.z", "int", -6)}),
    });
    Placed p(objects);
    ASSERT_EQ(p.error, "");

    auto* source = p.at("Bubbles").get<InitBongBong>();
    ASSERT_EQ(source->pos.size(), 2u);
    EXPECT_EQ(source->pos[0].get(), &p.at("Spout1"));
    EXPECT_EQ(source->pos[1].get(), &p.at("Spout2"));

    p.run(3);
    ef::Vec3 bladeAngleFrom{p.at("Blade").rotation(), 0, 0};
    p.run(240);
    // Bubbles come out only at the designer's two spouts (they drift up from there).
    int bubbles = 0;
    for (auto* o : p.world->objects()) {
        if (o->name() != "Bubble" || !o->shown() || o->parent()) continue;
        ++bubbles;
        float x = o->position().x;
        EXPECT_TRUE(x == p.at("Spout1").position().x || x == p.at("Spout2").position().x) << x;
    }
    EXPECT_GE(bubbles, 4);

    // The patrol walks between its markers (5 units to the left, then back) at 2 units a second.
    float guardX = p.at("Guard").position().x;
    EXPECT_GE(guardX, p.at("GuardLeft").position().x - 1e-4f);
    EXPECT_LE(guardX, p.at("GuardRight").position().x + 1e-4f);
    EXPECT_EQ(p.at("Guard").position().y, p.at("GuardLeft").position().y);

    // The mirrored thrower throws to the right; the other one's snowballs are faster; the blade turns
    // 6 degrees a frame clockwise.
    EXPECT_EQ(p.at("Snowman2/Snowball").get<snowBall>()->index, -6);
    bool flyingRight = false;
    for (auto* o : p.world->objects())
        if (o->get<snowBall>() && !o->parent() && o->position().x > p.at("Snowman").position().x) flyingRight = true;
    EXPECT_TRUE(flyingRight);
    EXPECT_NEAR(std::remainder(p.at("Blade").rotation() - bladeAngleFrom.x + 6 * 240, 360.0f), 0, 1e-2f);
}

TEST(PropsInTiled, AMissingSpawnPointNumberRefusesTheMap) {
    json objects = json::array({
        point(1, "Bubbles", "bubble_source", 320, 288,
              {prop("InitBongBong.pos[0]", "object", 2), prop("InitBongBong.pos[2]", "object", 2)}),
        point(2, "Spout", "marker", 96, 256),
    });
    Placed p(objects);
    EXPECT_NE(p.error.find("props.tmj"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find("Bubbles"), std::string::npos) << p.error;
    EXPECT_NE(p.error.find("InitBongBong.pos"), std::string::npos) << p.error;
}

}  // namespace

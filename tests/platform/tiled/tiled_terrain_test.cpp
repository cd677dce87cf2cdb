// Tile layers of a Tiled map merged into few colliders: boxes, slopes, one-way ledges, hazard triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/scene/scenes.h"
#include "platform/physics/shape_colliders.h"
#include "platform/media/sprite.h"
#include "platform/tiled/tiled_map.h"
#include "platform/tiled/tiled_terrain.h"
#include "platform/core/world.h"

namespace {

const std::string kRoot = EF_TEST_DATA "/platform/data/tiled";

std::vector<ef::tiled::TerrainPiece> piecesOf(const std::string& file) {
    ef::tiled::Map map;
    std::string err = ef::tiled::readMap(kRoot, file, map);
    EXPECT_EQ(err, "");
    std::vector<ef::tiled::TerrainPiece> pieces;
    if (err.empty()) {
        EXPECT_EQ(ef::tiled::mergeLayer(map, map.tileLayers.at(0), pieces), "");
    }
    return pieces;
}

using Kind = ef::tiled::TileKind;

// terrain.tmj, 8 x 6 tiles, rows from the top:
//   . . . . . . . .
//   F B . . L L L .      F fire, B black, L ledge
//   . . . . . . S S      S solid
//   / . \ < > . S S      / 45 degrees up, \ the same tile flipped, < > a 2:1 ramp over two tiles
//   S S S S S W W S      W water (half a tile high)
//   S S S S S S S S
TEST(TiledTerrain, AlikeTilesMergeIntoFewPieces) {
    auto pieces = piecesOf("maps/terrain.tmj");
    struct Want {
        Kind kind;
        ef::Vec2 min, size;
        int tiles;
    };
    const std::vector<Want> want = {
        {Kind::Hazard, {0, 4}, {1, 1}, 1},                                           // fire
        {Kind::Hazard, {1, 4}, {1, 1}, 1},                                           // black
        {Kind::Ledge, {4, 4.75f}, {3, 0.25f}, 3}, {Kind::Solid, {6, 2}, {2, 2}, 4},  // two equal rows merged
        {Kind::Slope, {0, 2}, {1, 1}, 1},         {Kind::Slope, {2, 2}, {1, 1}, 1},
        {Kind::Slope, {3, 2}, {2, 1}, 2},  // the 2:1 ramp is one polygon
        {Kind::Solid, {0, 1}, {5, 1}, 5},         {Kind::Hazard, {5, 1}, {2, 0.5f}, 2},  // water
        {Kind::Solid, {7, 1}, {1, 1}, 1},         {Kind::Solid, {0, 0}, {8, 1}, 8},
    };
    ASSERT_EQ(pieces.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        EXPECT_EQ(pieces[i].def.kind, want[i].kind);
        EXPECT_EQ(pieces[i].min, want[i].min);
        EXPECT_EQ(pieces[i].size, want[i].size);
        EXPECT_EQ(pieces[i].tiles, want[i].tiles);
    }
}

TEST(TiledTerrain, SlopesAreConvexOutlinesThatFollowTheirSurface) {
    auto pieces = piecesOf("maps/terrain.tmj");
    std::vector<std::vector<ef::Vec2>> outlines;
    for (auto& p : pieces)
        if (p.def.kind == Kind::Slope) outlines.push_back(p.outline);
    const std::vector<std::vector<ef::Vec2>> want = {
        {{0, 2}, {1, 2}, {1, 3}},  // rising to the right
        {{2, 2}, {3, 2}, {2, 3}},  // the flipped tile falls to the right
        {{3, 2}, {5, 2}, {5, 3}},  // 0 -> 0.5 -> 1 over two tiles
    };
    EXPECT_EQ(outlines, want);
}

TEST(TiledTerrain, HazardsCarryTheirTilesTags) {
    auto pieces = piecesOf("maps/terrain.tmj");
    std::vector<std::string> tags;
    for (auto& p : pieces)
        if (p.def.kind == Kind::Hazard) tags.push_back(p.def.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"Fire", "black", "watter"}));
}

// The same layer written as Base64 (uncompressed) and inside a group layer reads as the CSV one.
TEST(TiledTerrain, Base64AndGroupedLayersReadLikeCsv) {
    std::ifstream in(kRoot + "/maps/terrain.tmj");
    nlohmann::json doc = nlohmann::json::parse(in);
    nlohmann::json layer = doc["layers"][0];
    std::string bytes;
    for (auto& g : layer["data"]) {
        uint32_t v = g.get<uint32_t>();
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        text += kDigits[(n >> 18) & 63];
        text += kDigits[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    layer["encoding"] = "base64";
    layer["data"] = text;
    doc["layers"] = nlohmann::json::array({{{"type", "group"}, {"name", "Group"}, {"layers", {layer}}}});
    ef::tiled::Map map;
    ASSERT_EQ(ef::tiled::readMapFrom(doc, kRoot, "maps/terrain.tmj", map), "");
    std::vector<ef::tiled::TerrainPiece> pieces;
    ASSERT_EQ(ef::tiled::mergeLayer(map, map.tileLayers.at(0), pieces), "");
    auto csv = piecesOf("maps/terrain.tmj");
    ASSERT_EQ(pieces.size(), csv.size());
    for (size_t i = 0; i < csv.size(); ++i) {
        EXPECT_EQ(pieces[i].min, csv[i].min);
        EXPECT_EQ(pieces[i].size, csv[i].size);
    }
}

TEST(TiledTerrain, LoadedMapMakesCollidersAndSpritesInWorldUnits) {
    ef::World world({.assetRoot = kRoot});
    ASSERT_EQ(world.scenes().loadNow("maps/terrain.tmj"), "");
    ef::GameObject* ground = world.find("Ground");
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->children().size(), 11u);
    int boxes = 0, triggers = 0, oneWay = 0, polygons = 0, sprites = 0;
    for (ef::GameObject* piece : ground->children()) {
        if (auto* b = piece->get<ef::BoxCollider>()) {
            ++boxes;
            triggers += b->isTrigger;
            oneWay += b->oneWay;
        }
        polygons += piece->get<ef::PolygonCollider>() != nullptr;
        sprites += piece->getInChildren<ef::Sprite>() != nullptr;
    }
    EXPECT_EQ(boxes, 8);
    EXPECT_EQ(triggers, 3);
    EXPECT_EQ(oneWay, 1);
    EXPECT_EQ(polygons, 3);
    EXPECT_EQ(sprites, 11);

    // The map's centre is the world's origin, 32 pixels to the unit: the bottom row spans
    // x -4..4, y -3..-2.
    ef::GameObject* bottom = ground->children().back();
    EXPECT_EQ(bottom->position(), ef::Vec3(0, -2.5f, 0));
    EXPECT_EQ(bottom->get<ef::BoxCollider>()->size, ef::Vec2(8, 1));
    EXPECT_EQ(bottom->get<ef::Sprite>()->look, "terrain");

    auto water = std::find_if(ground->children().begin(), ground->children().end(),
                              [](ef::GameObject* o) { return o->tag() == "watter"; });
    ASSERT_NE(water, ground->children().end());
    EXPECT_EQ((*water)->position(), ef::Vec3(2, -1.75f, 0));
    EXPECT_EQ((*water)->get<ef::Sprite>()->look, "water");

    // Polygon points are relative to the piece's centre: the 2:1 ramp spans x -1..1, y -1..0.
    ef::GameObject* ramp = ground->children()[6];
    EXPECT_EQ(ramp->position(), ef::Vec3(0, -0.5f, 0));
    std::vector<ef::Vec2> pts(ramp->get<ef::PolygonCollider>()->points.begin(),
                              ramp->get<ef::PolygonCollider>()->points.end());
    EXPECT_EQ(pts, (std::vector<ef::Vec2>{{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}}));

    // A tile's friction reaches its collider; others keep the engine's.
    EXPECT_EQ(ground->children()[4]->get<ef::PolygonCollider>()->friction, 1);
    EXPECT_EQ(ramp->get<ef::PolygonCollider>()->friction, ef::BoxCollider().friction);
}

}  // namespace

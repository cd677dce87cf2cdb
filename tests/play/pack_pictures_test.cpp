// A level pack's own pictures: the tiles of its tileset picture and a picture as an object's look
// draw in a headless screenshot; a picture too large, not a picture, or outside the pack is refused
// with its reason, naming the pack, the map, the tileset or object and the field.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/core/image_download.h"
#include "platform/sdl/screenshot.h"
#include "play/level_pack.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kAssets = EF_SOURCE_DIR "/assets";
const fs::path kExample = fs::path(EF_SOURCE_DIR) / "docs/examples/pack";

fs::path scratch(const std::string& name) {
    fs::path root =
        fs::path(::testing::TempDir()) / ("pack_pictures_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A PNG of `w` x `h` whose pixel (x, y) is colour(x, y) (0xRRGGBB, opaque).
void writePng(const fs::path& p, int w, int h, const std::function<uint32_t(int, int)>& colour) {
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                0xff000000u | colour(x, y);
    EXPECT_EQ(ef::savePng(s, p.string()), "");
    SDL_FreeSurface(s);
}

constexpr uint32_t kRed = 0xe02020, kGreen = 0x20c040, kBlue = 0x2040e0, kYellow = 0xf0e020;

// A pack of one level: the example's first map with a tileset picture of two tiles (red; green
// left and blue right) painted over its empty middle, and a yellow picture on a collider.
fs::path pictureLevel(const std::string& name,
                      const std::function<void(json& map, json& tileset)>& change = {}) {
    fs::path pack = scratch(name);
    write(pack / "pack.json", R"({"name": "Pictures", "author": "A", "version": "1",
                                  "levels": [{"title": "One", "map": "one.tmj"}]})");
    writePng(pack / "tiles/two.png", 64, 32, [](int x, int) {
        return x < 32 ? kRed : x < 48 ? kGreen : kBlue;
    });
    writePng(pack / "yellow.png", 8, 8, [](int, int) { return kYellow; });
    json tileset = json::parse(R"({"type": "tileset", "name": "two", "tilewidth": 32, "tileheight": 32,
        "tilecount": 2, "columns": 2, "image": "two.png", "imagewidth": 64, "imageheight": 32,
        "tiles": [{"id": 0, "type": "solid"}]})");
    std::ifstream in(kExample / "first_steps.tmj");
    json map = json::parse(in);
    map["tilesets"].push_back(json::parse(R"({"firstgid": 100, "source": "tiles/two.tsj"})"));
    std::vector<uint32_t> cells(36 * 20, 0);
    auto fill = [&](int col, int row, int cols, int rows, uint32_t gid) {
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c) cells[static_cast<size_t>(r) * 36 + c] = gid;
    };
    fill(6, 3, 4, 4, 100);                 // red stone, a solid tile
    fill(14, 3, 4, 4, 101);                // green | blue, a picture only
    fill(20, 3, 4, 4, 101 | 0x80000000u);  // the same flipped left to right: blue | green
    fill(6, 8, 4, 2, 101 | 0x20000000u);   // flipped on the diagonal: green above blue
    json pictures = json::parse(R"({"type": "tilelayer", "name": "Pictures", "width": 36, "height": 20})");
    pictures["data"] = cells;
    map["layers"].insert(map["layers"].begin() + 1, pictures);
    for (json& layer : map["layers"])
        if (layer["type"] == "objectgroup")
            layer["objects"].push_back(json::parse(R"({"id": 90, "name": "Sign", "type": "collider", "x": 448,
                "y": 256, "width": 128, "height": 64,
                "properties": [{"name": "look", "type": "file", "value": "yellow.png"}]})"));
    if (change) change(map, tileset);
    write(pack / "one.tmj", map.dump());
    write(pack / "tiles/two.tsj", tileset.dump());
    return pack;
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PackPictures, TilesOfAPacksTilesetPictureAndAPictureLookDrawInAScreenshot) {
    fs::path pack = pictureLevel("draw");
    fs::path shot = pack.parent_path() / ("pack_pictures_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_EQ(
        run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " EF_BINARY " --headless --assets " + kAssets +
            " --settings " + (pack.parent_path() / (pack.filename().string() + ".json")).string() +
            " --pack " + pack.string() + " --frames 5 --screenshot " + shot.string() + " > /dev/null 2>&1"),
        0);
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ef::Picture pic;
    std::string error;
    ASSERT_TRUE(ef::imageDecoder().decode(bytes, pic, error)) << error;
    ASSERT_EQ(pic.width, 1280);
    // The map's 20 rows fill the 720 pixels, its 36 columns centred across: 36 pixels a tile.
    auto at = [&](double col, double row) {
        int x = static_cast<int>((1280 - 36 * 36) / 2 + col * 36), y = static_cast<int>(row * 36);
        return pic.argb[static_cast<size_t>(y) * 1280 + x] & 0xffffff;
    };
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255)) >
                24)
                return false;
        return true;
    };
    struct Case {
        const char* what;
        double col, row;
        uint32_t want;
    } cases[] = {
        {"a solid tile of the picture", 8, 5, kRed},
        {"a picture-only tile, left half", 15.25, 4.5, kGreen},
        {"a picture-only tile, right half", 15.75, 4.5, kBlue},
        {"flipped left to right, left half", 21.25, 4.5, kBlue},
        {"flipped left to right, right half", 21.75, 4.5, kGreen},
        {"flipped on the diagonal, top half", 7.5, 8.25, kGreen},
        {"flipped on the diagonal, bottom half", 7.5, 8.75, kBlue},
        {"a picture as a collider's look", 16, 9, kYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(near(at(c.col, c.row), c.want)) << std::hex << at(c.col, c.row) << " want " << c.want;
    }
    fs::remove(shot);
    fs::remove_all(pack);
}

TEST(PackPictures, ABadPictureIsRefusedWithItsReason) {
    // A PNG whose header claims 100000 x 100000 pixels, in 33 bytes.
    std::string bomb("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0\0\0\0\0", 33);
    // The sign (the last object of the map) takes another picture as its look.
    auto setSignLook = [](json& map, const char* look) {
        for (json& layer : map["layers"])
            if (layer["type"] == "objectgroup") layer["objects"].back()["properties"][0]["value"] = look;
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& pack, json& map, json& tileset)> change;
        std::vector<std::string> parts;  // each part of the first level's error
    };
    const std::vector<Case> cases = {
        {"bomb",
         [&](const fs::path&, json&, json& ts) { ts["image"] = "bomb.png"; },
         {"pack 'pack_pictures_bomb", "levels/one.tmj: tileset levels/tiles/two.tsj 'two'",
          "\"image\" 'bomb.png'", "100000 x 100000 pixels, over the cap of 4096"}},
        {"not_a_picture",
         [&](const fs::path&, json&, json& ts) { ts["image"] = "../pack.json"; },
         {"tileset levels/tiles/two.tsj 'two'", "\"image\" '../pack.json'", "PNG"}},
        {"outside_the_pack",
         [&](const fs::path&, json&, json& ts) { ts["image"] = "../../tilesets/terrain.png"; },
         {"\"image\" '../../tilesets/terrain.png'", "outside the level pack"}},
        {"leaving_the_assets",
         [&](const fs::path&, json& map, json&) { setSignLook(map, "../../etc/x.png"); },
         {"levels/one.tmj: object 'Sign' (id 90): property 'look'", "leads out of the asset folder"}},
        {"missing",
         [&](const fs::path&, json& map, json&) { setSignLook(map, "nothing.png"); },
         {"object 'Sign' (id 90): property 'look': picture 'levels/nothing.png'", "cannot open"}},
        {"too_small_for_its_tiles",
         [&](const fs::path&, json&, json& ts) { ts["tilecount"] = 3; },
         {"\"image\" 'two.png'", "the picture (64 x 32 pixels) is too small for 3 tiles of 32 x 32"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder;
        folder = pictureLevel(c.name, [&](json& map, json& ts) { c.change(folder, map, ts); });
        write(folder / "tiles/bomb.png", bomb);
        packs::Pack pack = packs::readPack(folder.string(), kAssets, true);
        ASSERT_EQ(pack.error, "");
        const std::string& error = pack.levels.at(0).error;
        for (const std::string& part : c.parts)
            EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;
        fs::remove_all(folder);
    }
    // The well-formed level loads.
    fs::path good = pictureLevel("good");
    EXPECT_EQ(packs::readPack(good.string(), kAssets, true).levels.at(0).error, "");
    fs::remove_all(good);
}

}  // namespace

// The terrain tilesets' pictures (assets/tilesets/*.png), which only Tiled shows, are painted from
// the game's own looks, tile by tile as the tileset describes them. Run with EF_WRITE_TILESET_PICTURE=1
// to paint it anew after a look or the tileset changed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/looks.h"
#include "platform/sdl/screenshot.h"
#include "platform/tiled/tiled_map.h"
#include "platform/tiled/tiled_terrain.h"

namespace {

// Guards the tileset pictures against going stale: each case reads a level to reach its tileset,
// paints the tiles into a pixel buffer in memory and compares that buffer with the PNG on disk,
// word for word. The buffer is one row of square cells in tile id order, packed as ARGB with zero
// for a clear pixel. When asked to write, the test saves the buffer first and then goes through
// the same comparison, so a freshly written file is checked as well.
const std::string kAssets = EF_SOURCE_DIR "/assets";
constexpr int kCell = 32;

// Copies `img` (nearest texel) into the cell's rectangle x0..x1, y0..y1 (pixels, y down), flipped if asked.
void blit(std::vector<uint32_t>& out, int width, const ef::paint::Image& img, int x0, int y0, int x1, int y1,
          bool flip = false) {
    std::vector<uint32_t> src = img.argb();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Integer scaling keeps the texel inside the image: a 16 texel wide picture in a 32
            // pixel cell maps offset 31 to 31 * 16 / 32 = 15. An empty rectangle never reaches the
            // division.
            int u = (x - x0) * img.width() / (x1 - x0), v = (y - y0) * img.height() / (y1 - y0);
            if (flip) u = img.width() - 1 - u;
            uint32_t p = src[static_cast<size_t>(v) * img.width() + u];
            // Texels with zero alpha leave what was drawn before; others replace it whole, without
            // blending. Layers therefore have to be painted from back to front.
            if (p >> 24) out[static_cast<size_t>(y) * width + x] = p;
        }
}

// The picture of the tileset's tiles, side by side, each as its look draws it.
std::vector<uint32_t> paintTileset(const ef::tiled::Tileset& ts, int& width) {
    ef::LookSet looks;
    ef::addTerrainLooks(looks);
    width = ts.tileCount * kCell;
    std::vector<uint32_t> out(static_cast<size_t>(width) * kCell, 0);
    for (int id = 0; id < ts.tileCount; ++id) {
        ef::tiled::TileDef s;
        // EXPECT, because gtest's ASSERT macros return without a value and can't be used in a
        // function that returns one.
        EXPECT_EQ(ef::tiled::readTileDef(ts.tile(id), "tile " + std::to_string(id), s), "");
        const ef::LookSpec& look = looks.at(s.look);
        const int x0 = id * kCell, x1 = x0 + kCell;
        // Turns a height measured up from the cell's floor into a pixel row counted down from its
        // top, rounded to the nearest pixel: 0 gives 32, 0.5 gives 16, 1 gives 0.
        auto rowAt = [](float fraction) { return kCell - static_cast<int>(fraction * kCell + 0.5f); };
        switch (s.kind) {
            case ef::tiled::TileKind::Solid:
                blit(out, width, look.top.empty() ? look.frames[0] : look.top[0], x0, 0, x1, kCell);
                break;
            case ef::tiled::TileKind::Slope: {
                float low = std::min(s.left, s.right), high = std::max(s.left, s.right);
                // A slope that doesn't start at the floor stands on its base look. With left 0.5
                // and right 1, the base fills rows 16 to 31 and the slope rows 0 to 15.
                if (low > 0 && !s.baseLook.empty())
                    blit(out, width, looks.at(s.baseLook).frames[0], x0, rowAt(low), x1, kCell);
                // The frame is used as it is for a rise to the right and mirrored for a fall.
                blit(out, width, look.frames[0], x0, rowAt(high), x1, rowAt(low), s.left > s.right);
                break;
            }
            case ef::tiled::TileKind::Ledge:
                // A ledge hangs from the cell's top, so its thickness becomes the end row: 0.25
                // gives 32 - 24 = 8, rows 0 to 7.
                blit(out, width, look.frames[0], x0, 0, x1, kCell - rowAt(s.thickness));
                break;
            case ef::tiled::TileKind::Hazard: {
                int top = rowAt(s.height);
                blit(out, width, look.frames[0], x0, top, x1, kCell);
                // The surface strip goes over the body, so it comes second. The clamp matters for
                // shallow hazards: at height 0.125 the top is row 28, and 28 + 8 would run past
                // the end of the buffer.
                if (!look.top.empty()) blit(out, width, look.top[0], x0, top, x1, std::min(kCell, top + 8));
                break;
            }
        }
    }
    return out;
}

// Each tileset, found through a level that uses it.
struct TilesetCase {
    const char* level;
    const char* tileset;
    const char* picture;
};
class TilesetPicture : public ::testing::TestWithParam<TilesetCase> {};

TEST_P(TilesetPicture, IsPaintedFromTheTileLooks) {
    const TilesetCase& tc = GetParam();
    ef::tiled::Map map;
    ASSERT_EQ(ef::tiled::readMap(kAssets, tc.level, map), "");
    const ef::tiled::Tileset& ts = *map.tilesets.at(0);
    ASSERT_EQ(ts.source, tc.tileset);
    int width = 0;
    std::vector<uint32_t> painted = paintTileset(ts, width);
    const std::string file = kAssets + "/" + tc.picture;
    if (const char* w = std::getenv("EF_WRITE_TILESET_PICTURE"); w && std::strcmp(w, "1") == 0) {
        // SDL uses the vector's memory here without copying it, so `painted` must outlive the
        // surface; freeing the surface leaves the pixels alone.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(painted.data(), width, kCell, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(ef::savePng(s, file), "");
        SDL_FreeSurface(s);
    }
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << file << ": " << IMG_GetError();
    // A PNG may load in another pixel format; the conversion gives the same 32-bit layout as the
    // painted buffer.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, width);
    EXPECT_EQ(argb->h, kCell);
    int differing = 0;
    // A wrong size has already been reported above; the smaller bounds keep the loop inside both
    // pictures.
    for (int y = 0; y < std::min(argb->h, kCell); ++y)
        for (int x = 0; x < std::min(argb->w, width); ++x) {
            // The pitch is in bytes and may include padding, so rows are stepped by it and not by
            // the width.
            uint32_t p = static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
            differing += p != painted[static_cast<size_t>(y) * width + x];
        }
    SDL_FreeSurface(argb);
    EXPECT_EQ(differing, 0) << file << " is stale: run this test with EF_WRITE_TILESET_PICTURE=1";
}

INSTANTIATE_TEST_SUITE_P(Shipped, TilesetPicture,
                         ::testing::Values(TilesetCase{"levels/easy_01.tmj", "tilesets/terrain.tsj",
                                                       "tilesets/terrain.png"},
                                           TilesetCase{"levels/normal_01.tmj", "tilesets/temple.tsj",
                                                       "tilesets/temple.png"}));

}  // namespace

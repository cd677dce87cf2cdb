// The renderer's looks across scenes: the looks a scene shows are painted when it starts, those of
// hidden objects when first drawn, the last scene's others are let go, and a look let go and painted
// again draws the same pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/sdl/sdl_renderer.h"

namespace {

class SceneFiles {
  public:
    SceneFiles() : dir_(std::filesystem::temp_directory_path() / ("ef_sdl_looks_test_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_ / "scenes");
    }
    ~SceneFiles() { std::filesystem::remove_all(dir_); }
    // A scene of a camera and one sprite per look; looks after `hiddenFrom` sit on hidden objects.
    void write(const std::string& name, const std::vector<std::string>& looks, size_t hiddenFrom = 99) {
        std::string objects = R"({"name": "Camera", "components": [{"type": "Camera", "backgroundColor": "#203040"}]})";
        for (size_t i = 0; i < looks.size(); ++i)
            objects += R"(, {"name": "S)" + std::to_string(i) + R"(", "shown": )" + (i < hiddenFrom ? "true" : "false") +
                       R"(, "position": [)" + std::to_string(int(i) * 2 - 2) +
                       R"(, 0, 0], "components": [{"type": "Sprite", "look": ")" + looks[i] +
                       R"(", "size": [2, 2]}]})";
        std::ofstream(dir_ / "scenes" / (name + ".json")) << R"({"objects": [)" + objects + "]}";
    }
    std::string root() const { return dir_.string(); }

  private:
    std::filesystem::path dir_;
};

// A software renderer drawing into a surface of its own.
struct Canvas {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 180, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Canvas() {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            out.insert(out.end(), row, row + surface->w);
        }
        return out;
    }
};

TEST(SdlLooks, ANewSceneKeepsItsLooksAndLetsTheOthersGo) {
    SceneFiles files;
    files.write("a", {"vanishing_fire", "thrower_windup"});
    // The second look is on a hidden object.
    files.write("b", {"vanishing_fire", "vanishing_ice"}, 1);
    ef::WorldOptions wo;
    wo.assetRoot = files.root();
    ef::World world(wo);
    Canvas canvas;
    ASSERT_NE(canvas.sdl, nullptr) << SDL_GetError();
    ef::SdlRenderer renderer(canvas.sdl);
    ef::LookLibrary& looks = renderer.looks();

    ASSERT_EQ(world.scenes().loadNow("scenes/a.json"), "");
    renderer.draw(world);
    EXPECT_FALSE(looks.unpainted("vanishing_fire"));
    EXPECT_FALSE(looks.unpainted("thrower_windup"));
    EXPECT_TRUE(looks.unpainted("vanishing_ice"));
    EXPECT_EQ(looks.uploaded(), 2u);

    ASSERT_EQ(world.scenes().replaceNow("scenes/b.json"), "");
    renderer.draw(world);
    EXPECT_TRUE(looks.unpainted("thrower_windup")) << "the last scene's look is kept";
    EXPECT_FALSE(looks.unpainted("vanishing_fire"));
    EXPECT_TRUE(looks.unpainted("vanishing_ice")) << "a hidden object's look is painted before it shows";
    EXPECT_EQ(looks.uploaded(), 1u);
    world.find("S1")->setShown(true);
    renderer.draw(world);
    EXPECT_FALSE(looks.unpainted("vanishing_ice"));

    // Back to the first scene: the look let go is painted again and draws what it drew before.
    std::vector<uint32_t> before;
    {
        ef::World fresh(wo);
        Canvas other;
        ef::SdlRenderer first(other.sdl);
        ASSERT_EQ(fresh.scenes().loadNow("scenes/a.json"), "");
        first.draw(fresh);
        SDL_RenderPresent(other.sdl);
        before = other.pixels();
    }
    ASSERT_EQ(world.scenes().replaceNow("scenes/a.json"), "");
    renderer.draw(world);
    SDL_RenderPresent(canvas.sdl);
    EXPECT_FALSE(looks.unpainted("thrower_windup"));
    EXPECT_TRUE(looks.unpainted("vanishing_ice"));
    EXPECT_TRUE(canvas.pixels() == before) << "a look painted again draws other pixels";
}

}  // namespace

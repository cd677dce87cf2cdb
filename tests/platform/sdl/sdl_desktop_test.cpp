// The window loop end to end on the offscreen video driver: start-up from a scene file, frames, quit
// after --frames, and the last frame written as a PNG.
#include <gtest/gtest.h>

#include "test_env.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/core/services.h"
#include "platform/media/audio.h"
#include "platform/sdl/desktop_app.h"
#include "platform/core/world.h"

namespace {

constexpr const char* kVideoDriver = testenv::kWindowVideoDriver;

TEST(SdlDesktop, RunsFramesAndWritesTheLastOne) {
    setenv("SDL_VIDEODRIVER", kVideoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto dir = std::filesystem::temp_directory_path() / ("ef_sdl_desktop_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "red.json") << R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera", "backgroundColor": "#000040"}]},
        {"name": "Block", "components": [{"type": "Sprite", "look": "solid", "size": [2, 2], "color": "#ff0000"}]}]})";

    ef::RunOptions o;
    o.assetRoot = dir.string();
    o.scenePath = "scenes/red.json";
    o.frames = 3;
    o.mute = true;
    o.settingsPath = (dir / "settings.json").string();
    o.screenshotPath = (dir / "last.png").string();
    {
        ef::DesktopApp app;
        ASSERT_EQ(app.start(o), "");
        // A slow start may run the frames due in fewer loops; never more frames than asked.
        int loops = 1;
        while (app.frame()) ++loops;
        EXPECT_LE(loops, 3);
        EXPECT_EQ(app.world().frameCount(), 3u);
        EXPECT_EQ(app.framesRun(), 3u);
        EXPECT_TRUE(app.world().audio().muted());
    }
    SDL_Surface* shot = IMG_Load((dir / "last.png").string().c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
    auto px = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                 y * argb->pitch)[x] &
               0xffffff;
    };
    EXPECT_EQ(argb->w, 1280);
    EXPECT_EQ(argb->h, 720);
    EXPECT_EQ(px(640, 360), 0xff0000u);  // the block, at the camera's centre
    EXPECT_EQ(px(100, 100), 0x000040u);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(shot);
    std::filesystem::remove_all(dir);
}

// The first window SDL has open (the app keeps its own to itself).
SDL_Window* openWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// Quitting hides the window on the frame that asks, before anything else closes; the dump asked for
// a window run is written at exit, the game's own log lines in it.
TEST(SdlDesktop, QuitHidesTheWindowAtOnceAndTheDumpIsWrittenAtExit) {
    setenv("SDL_VIDEODRIVER", kVideoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto dir = std::filesystem::temp_directory_path() / ("ef_sdl_quit_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ef::RunOptions o;
    o.build = 0;
    o.frames = 100000;
    o.ads = "offline";
    o.settingsPath = (dir / "settings.json").string();
    o.dumpPath = (dir / "dump.json").string();
    {
        ef::DesktopApp app;
        ASSERT_EQ(app.start(o), "");
        ASSERT_TRUE(app.frame());
        SDL_Window* window = openWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
        app.world().services().quit();
        EXPECT_FALSE(app.frame());
        EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
        EXPECT_FALSE(std::filesystem::exists(o.dumpPath));
        EXPECT_EQ(app.finish(), "");
        EXPECT_EQ(app.world().frameCount(), app.framesRun());
    }
    std::ifstream in(o.dumpPath);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"build\": 0"), std::string::npos);
    EXPECT_NE(text.str().find("\"aaaaaaa\""), std::string::npos);  // the splash page's own line
    std::filesystem::remove_all(dir);
}

TEST(SdlDesktop, ShowsWhatTheWorldLoggedWhileComingUp) {
    setenv("SDL_VIDEODRIVER", kVideoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto dir = std::filesystem::temp_directory_path() / ("ef_sdl_desktop_log_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "empty.json") << R"({"objects": []})";
    std::ofstream(dir / "settings.json") << R"({"saveEasyModeScence": 2,)";  // cut short
    ef::RunOptions o;
    o.assetRoot = dir.string();
    o.scenePath = "scenes/empty.json";
    o.mute = true;
    o.settingsPath = (dir / "settings.json").string();
    testing::internal::CaptureStderr();
    {
        ef::DesktopApp app;
        EXPECT_EQ(app.start(o), "");
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("settings.json is not valid JSON"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

TEST(SdlDesktop, RefusesAnUnknownAdModeAndAMissingScene) {
    setenv("SDL_VIDEODRIVER", kVideoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ef::RunOptions o;
    o.ads = "generous";
    {
        ef::DesktopApp app;
        EXPECT_NE(app.start(o).find("--ads"), std::string::npos);
    }
    o.ads = "offline";
    o.scenePath = "scenes/none_such.json";
    ef::DesktopApp app;
    EXPECT_NE(app.start(o), "");
}

}  // namespace

// The same game at every display rate: the window runs the game's frames at 60 a second on displays
// of 30, 60 and 144 Hz and on a machine too slow to draw every frame, so a character held to the right
// for a second covers the same ground everywhere. The display and its clock are simulated. So is a web
// page, which calls the loop once per refresh and must never be made to wait.
#include <gtest/gtest.h>

#include "test_env.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "characters/character_stage.h"
#include "platform/sdl/desktop_app.h"
#include "play/input_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVideoDriver = testenv::kWindowVideoDriver;

// A display refreshing `hz` times a second and a machine spending `drawCost` seconds on each drawn
// frame. A present with vsync waits for the next refresh.
struct FakeDisplay {
    int hz = 60;
    double drawCost = 0;
    bool page = false;  // the loop returns when no frame is due; the page calls it each refresh
    double t = 0;
    int sleeps = 0;
    const ef::DesktopApp* app = nullptr;
    ef::FrameClock clock() {
        return {[this] { return t; },
                [this](double s) {
                    ++sleeps;
                    t += s + 0.0003;
                },
                [this] {
                    t += drawCost;
                    if (!page && app && app->vsync()) t = std::ceil(t * hz - 1e-9) / hz;
                }};
    }
    /// One turn of the loop; in a page the next turn comes at the next refresh.
    void step(ef::DesktopApp& a) {
        a.frame();
        if (page) t = std::floor(t * hz + 1e-9 + 1) / hz;
    }
};

void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

fs::path writeStage() {
    fs::path dir = fs::temp_directory_path() / ("ef_frame_rate_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto button = [](const char* name) {
        return std::string(R"({"name": ")") + name + R"(", "layer": 5, "components": [{"type": "touchButton"}]})";
    };
    std::ofstream(dir / "stage.json") << R"({"objects": [
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Floor", "position": [0, -0.5], "components": [{"type": "BoxCollider", "size": [60, 1]}]},
        {"name": "Canvas", "layer": 5, "components": [{"type": "Canvas"}], "children": [)"
                                      << button("Left") << "," << button("Right") << "," << button("Jump")
                                      << R"(]},
        {"prefab": "prefabs/fire.json", "name": "Fire", "position": [0, 0.6], "override": {".": {
            "FireController": {"btnA": "Canvas/Left", "btnD": "Canvas/Right", "btnW": "Canvas/Jump"}}}}]})";
    return dir;
}

struct Outcome {
    double distance = 0;
    double gameFramesPerSecond = 0;
    bool vsync = false;
    int sleeps = 0;
};

// Holds right for one second of the display's clock and measures how far the character went.
Outcome holdRightForASecond(int hz, double drawCost, bool page) {
    setenv("SDL_VIDEODRIVER", kVideoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    chartest::resetPlayFlags();
    InputManager::fire = true;
    fs::path dir = writeStage();
    ef::RunOptions o;
    o.assetRoot = std::string(EF_SOURCE_DIR) + "/assets";
    o.scenePath = (dir / "stage.json").string();
    o.settingsPath = (dir / "settings.json").string();
    o.mute = true;
    o.ads = "offline";

    FakeDisplay display;
    display.hz = hz;
    display.drawCost = drawCost;
    display.page = page;
    Outcome out;
    {
        ef::DesktopApp app;
        display.app = &app;
        app.setClock(display.clock());
        app.setDisplayRate(hz);
        app.setReturnWhenIdle(page);
        std::string error = app.start(o);
        EXPECT_EQ(error, "");
        if (!error.empty() || !app.world().find("Fire")) {
            ADD_FAILURE() << "no stage";
            return out;
        }
        out.vsync = app.vsync();
        // Found once: standing on the floor makes the character its child.
        ef::GameObject* fire = app.world().find("Fire");
        auto x = [&] { return fire->position().x; };
        while (display.t < 0.5) display.step(app);  // lands and settles
        double t0 = display.t;
        uint64_t f0 = app.world().frameCount();
        float x0 = x();
        pushKey(SDLK_RIGHT, true);
        while (display.t < t0 + 1) display.step(app);
        pushKey(SDLK_RIGHT, false);
        double t1 = display.t;
        uint64_t f1 = app.world().frameCount();
        while (display.t < t1 + 0.25) display.step(app);
        out.distance = x() - x0;
        out.gameFramesPerSecond = static_cast<double>(f1 - f0) / (t1 - t0);
        out.sleeps = display.sleeps;
    }
    fs::remove_all(dir);
    return out;
}

TEST(FrameRate, ACharacterCoversTheSameGroundOnEveryDisplay) {
    struct Case {
        int hz;
        double drawCost;
        bool vsync;
        bool page = false;
    };
    const Case cases[] = {{30, 0.002, false}, {60, 0.002, true}, {144, 0.002, false},
                          // Too slow to draw every frame: drawn frames are dropped, game frames never.
                          {144, 0.045, false}, {60, 0.030, true},
                          // In a page: called once per refresh, never sleeping, same game.
                          {30, 0.002, false, true}, {60, 0.002, true, true}, {144, 0.002, false, true},
                          {144, 0.045, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz, " + std::to_string(c.drawCost * 1000) +
                     " ms a drawn frame" + (c.page ? ", in a page" : ""));
        Outcome out = holdRightForASecond(c.hz, c.drawCost, c.page);
        EXPECT_EQ(out.vsync, c.vsync);
        if (c.page) {
            EXPECT_EQ(out.sleeps, 0);
        }
        // 60 game frames a second of the display's clock; the hold is seen to within one loop.
        double loop = std::max(1.0 / 60, c.drawCost) + 1.0 / 60;
        EXPECT_NEAR(out.gameFramesPerSecond, 60, 60 * loop);
        // 2.5 units a second, as headless (3 units/s x 1/60 s x 50 steps); at 144 Hz with a frame time
        // of 1/144 it would be about 1.
        EXPECT_NEAR(out.distance, 2.5, 2.5 * loop + 0.05);
    }
}

}  // namespace

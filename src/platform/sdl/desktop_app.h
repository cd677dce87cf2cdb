#pragma once
// The windowed game: SDL set-up, the world, and one frame at a time. runDesktop drives it; the start-up
// benchmark times it.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/run/frame_pacer.h"
#include "platform/run/input_record.h"
#include "platform/run/command_line.h"
#include "platform/run/input_script.h"
#include "platform/run/run_options.h"
#include "platform/sdl/input_mapping.h"

namespace ef {

class World;
class SimulatedAdNetwork;
class SdlRenderer;
class SceneWatch;

class DesktopApp {
  public:
    DesktopApp();
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    /// Replaces the frame clock (SDL's performance counter and SDL_Delay); call before start.
    void setClock(FrameClock clock) { clock_ = std::move(clock); }
    /// Takes the display's refresh rate as `hz` instead of asking SDL; call before start.
    void setDisplayRate(int hz) {
        displayHz_ = hz;
        displayGiven_ = true;
    }

    /// frame() returns at once when no game frame is due instead of sleeping until one is (a web page
    /// calls it once per animation frame and must not block).
    void setReturnWhenIdle(bool on) { returnWhenIdle_ = on; }

    /// Opens the window, renderer and sound, makes the world and loads the first scene. Returns an
    /// error text, empty on success.
    std::string start(const RunOptions& options);
    /// Waits until a game frame is due (or returns true at once, see setReturnWhenIdle), pumps events, runs the frames due (each 1/60 s, see
    /// FramePacer), draws the last of them and presents it. False once the game should end.
    bool frame();
    /// Presents with vsync (the display runs at 60 Hz); otherwise the loop paces itself.
    bool vsync() const { return vsync_; }
    /// After the last frame: hides the window and writes the dump when one was asked for (--dump);
    /// returns an error text, empty on success.
    std::string finish();
    /// The window was hidden: the game has ended (quit, or its last frame).
    bool closed() const { return closed_; }
    /// Writes what the last frame drew as a PNG; returns an error text, empty on success.
    std::string screenshot(const std::string& path);

    World& world() { return *world_; }
    /// The live reload of --watch, or nullptr.
    SceneWatch* watch() { return watch_.get(); }
    uint64_t framesRun() const { return frames_; }

  private:
    /// Hides the window and silences the sound at once (the rest closes afterwards).
    void close();
    void setFullscreen(bool on);
    void displayChanged();
    /// Runs one game frame (drawn or not), fed by the input script and seen by the recorder.
    void runGameFrame(bool draw);
    /// Opens gamepads and joysticks as they are plugged in and numbers them for the input.
    void plugPads(const SDL_Event& e);
    /// Over the frame drawn: why the watched file does not load, while it does not.
    void drawWatchError();

    RunOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    bool vsync_ = false;
    /// Set on the offscreen video driver with OpenGL, whose presents never hand the frame on: without
    /// a finish each frame the driver queues every frame's commands and memory grows without end.
    void (*glFinish_)() = nullptr;
    bool fullscreen_ = false;
    bool closed_ = false;
    std::unique_ptr<SimulatedAdNetwork> ads_;  // outlives the world
    std::unique_ptr<World> world_;
    std::unique_ptr<SdlRenderer> renderer_;
    InputMapper mapper_;
    FrameClock clock_;
    FramePacer pacer_;
    int displayHz_ = -1;  // -1: ask SDL
    bool displayGiven_ = false;
    std::unique_ptr<InputScriptPlayer> script_;
    std::unique_ptr<SceneWatch> watch_;
    InputRecorder recorder_;
    uint64_t frames_ = 0;
    bool quit_ = false;
    bool padsStarted_ = false;
    /// The window icon's pixels, painted on a worker; set on the window once ready, after a present,
    /// so it never holds up the first frame.
    std::future<std::vector<uint32_t>> icon_;
    bool returnWhenIdle_ = false;
};

}  // namespace ef

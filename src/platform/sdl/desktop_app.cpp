#include "platform/sdl/desktop_app.h"

#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/ads/ads_simulated.h"
#include "platform/media/audio.h"
#include "platform/run/command_line.h"
#include "platform/run/headless.h"
#include "platform/scene/scenes.h"
#include "platform/sdl/mixer_backend.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/core/services.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"

namespace ef {

namespace fs = std::filesystem;

std::string defaultSettingsPath(const char* xdgDataHome, const char* home) {
    fs::path base;
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute())
        base = xdgDataHome;
    else if (home && fs::path(home).is_absolute())
        base = fs::path(home) / ".local" / "share";
    else
        return {};
    return (base / "emberfrost" / "settings.json").string();
}

namespace {

std::string settingsPathFor(const RunOptions& o) {
    if (!o.settingsPath.empty()) return o.settingsPath;
    const char* xdg = SDL_getenv("XDG_DATA_HOME");
    std::string path;
    if (!xdg || fs::path(xdg).is_absolute()) {
        // SDL's own answer where it is sound; it also makes the folder.
        if (char* pref = SDL_GetPrefPath("", "emberfrost")) {
            path = std::string(pref) + "settings.json";
            SDL_free(pref);
        }
    }
    if (path.empty() || !fs::path(path).has_parent_path() || fs::path(path).parent_path() == "/emberfrost")
        path = defaultSettingsPath(xdg, SDL_getenv("HOME"));
    if (!path.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
    }
    return path;
}

}  // namespace

DesktopApp::DesktopApp() = default;

DesktopApp::~DesktopApp() {
    if (world_) world_->setRenderer(nullptr);
    if (ads_) ads_->attach(nullptr);
    renderer_.reset();
    world_.reset();
    ads_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    IMG_Quit();
    SDL_Quit();
}

std::string DesktopApp::start(const RunOptions& options) {
    options_ = options;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::string("cannot start SDL video: ") + SDL_GetError();
    // Gamepads are optional: a machine without them still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    IMG_Init(IMG_INIT_PNG);

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ =
        SDL_CreateWindow("Emberfrost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
    if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, 320, 180);
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) return std::string("cannot make a renderer: ") + SDL_GetError();
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen" && std::string(info.name).rfind("opengl", 0) == 0)
        glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (options.fullscreen) setFullscreen(true);

    std::string error;
    ads_ = SimulatedAdNetwork::create(options.ads, error);
    if (!ads_) return "--ads: " + error;
    // A window has a player to click the overlays' close buttons.
    ads_->setInteractive(true);
    WorldOptions wo;
    wo.seed = options.seed;
    wo.settingsPath = settingsPathFor(options);
    wo.assetRoot = options.assetRoot.empty() ? defaultAssetRoot() : options.assetRoot;
    world_ = std::make_unique<World>(wo);
    world_->log().setEcho(true);
    world_->setAds(ads_.get());
    ads_->attach(world_.get());
    mapper_.pointerFilter = [this](Vec2 screen, bool down) { return ads_->handlePointer(screen, down); };
    if (!world_->fatalError().empty()) return world_->fatalError();

    std::string warning;
    if (auto mixer = MixerAudioBackend::open(warning))
        world_->audio().setBackend(std::move(mixer));
    else
        std::fprintf(stderr, "emberfrost: %s; playing silently\n", warning.c_str());
    if (options.mute) world_->audio().setMuted(true);

    renderer_ = std::make_unique<SdlRenderer>(sdl_);
    world_->setRenderer(renderer_.get());
    runStartHooks(*world_);
    error = options.scenePath.empty()
                ? world_->scenes().loadNow(options.build.value_or(0))
                : world_->scenes().loadNow(resolveScenePath(wo.assetRoot, options.scenePath));
    if (!error.empty()) return error;
    last_ = SDL_GetPerformanceCounter();
    return {};
}

void DesktopApp::setFullscreen(bool on) {
    fullscreen_ = on;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool DesktopApp::frame() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Letterbox box = Letterbox::fit(ww, wh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) SDL_GameControllerOpen(e.cdevice.which);
        EventOutcome out = mapper_.handle(e, world_->input(), box, ww, wh);
        if (out.quit) quit_ = true;
        if (out.toggleFullscreen) setFullscreen(!fullscreen_);
    }
    if (quit_) return false;

    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    world_->runFrame(dt);  // draws through the renderer in its drawing phase
    ++frames_;
    if (!options_.screenshotPath.empty() && options_.frames && frames_ >= *options_.frames) {
        if (std::string err = screenshot(options_.screenshotPath); !err.empty())
            std::fprintf(stderr, "emberfrost: %s\n", err.c_str());
    }
    SDL_RenderPresent(sdl_);
    if (glFinish_) glFinish_();
    if (!vsync_) {
        // Without vsync, hold the frame to 60 Hz.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
        if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    }
    if (world_->services().quitRequested()) return false;
    if (!world_->fatalError().empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", world_->fatalError().c_str());
        return false;
    }
    return !(options_.frames && frames_ >= *options_.frames);
}

std::string DesktopApp::screenshot(const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return SDL_GetError();
    std::string error;
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0)
        error = std::string("cannot read the frame: ") + SDL_GetError();
    else
        error = savePng(s, path);
    SDL_FreeSurface(s);
    return error;
}

}  // namespace ef

#include "platform/sdl/desktop_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "platform/ads/ads_simulated.h"
#include "platform/media/audio.h"
#include "platform/run/command_line.h"
#include "platform/run/dump.h"
#include "platform/run/headless.h"
#include "platform/run/scene_watch.h"
#include "platform/scene/scenes.h"
#include "platform/sdl/app_icon.h"
#include "platform/sdl/mixer_backend.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/core/services.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"

namespace ef {

namespace fs = std::filesystem;

namespace {

constexpr int kWindowIconSize = 64;

// The language the player's system asks for: the POSIX variables in their order of precedence
// (LANGUAGE lists are left to SDL), then SDL's preferred locales ("fr-CA").
std::string systemLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = SDL_getenv(var); v && *v) return v;
    std::string found;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) {
            found = locales[0].language;
            if (locales[0].country) found += std::string("_") + locales[0].country;
        }
        SDL_free(locales);
    }
    return found;
}

void setWindowIcon(SDL_Window* window, std::vector<uint32_t> argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kWindowIconSize, kWindowIconSize, 32,
                                                        kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(window, s);  // SDL keeps a copy
    SDL_FreeSurface(s);
}

std::string settingsPathFor(const RunOptions& o) {
    if (!o.settingsPath.empty()) return o.settingsPath;
    // Not SDL_GetPrefPath: with an empty or relative HOME it makes its folder at the file-system
    // root or in the working folder.
    std::string path = defaultSettingsPath(SDL_getenv("XDG_DATA_HOME"), SDL_getenv("HOME"));
    if (!path.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
    }
    return path;
}

}  // namespace

DesktopApp::DesktopApp() = default;

DesktopApp::~DesktopApp() {
    // The window goes first, at once: what follows (workers finishing, the sound device closing) can
    // take a moment the player should not watch.
    close();
    if (recorder_.isOpen()) {
        recorder_.comment("ended after " + std::to_string(frames_) + " frames: replay with --frames " +
                          std::to_string(frames_));
        if (std::string err = recorder_.close(); !err.empty())
            std::fprintf(stderr, "emberfrost: %s\n", err.c_str());
    }
    if (world_) world_->setRenderer(nullptr);
    if (ads_) ads_->attach(nullptr);
    renderer_.reset();
    world_.reset();
    ads_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    std::string missing;
    if (imageApiOpened())
        if (const ImageApi* img = imageApi(missing)) img->IMG_Quit();
    SDL_Quit();
}

namespace {

int displayRateOf(SDL_Window* window) {
    SDL_DisplayMode mode;
    int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
    return mode.refresh_rate;
}

std::string replayHeader(const RunOptions& o) {
    std::string scene = o.scenePath.empty() ? "--build " + std::to_string(o.build.value_or(0))
                                            : "--scene " + o.scenePath;
    return "recorded in a window; replay: emberfrost --headless " + scene + " --seed " +
           std::to_string(o.seed) + " --ads " + o.ads + " --input <this file> --frames <the last line's>";
}

}  // namespace

std::string DesktopApp::start(const RunOptions& options) {
    options_ = options;
    // A script to play is read before anything opens: a bad line stops the game at once.
    if (!options.inputScript.empty()) {
        std::vector<ScriptEvent> events;
        if (std::string err = loadInputScript(options.inputScript, events); !err.empty()) return err;
        script_ = std::make_unique<InputScriptPlayer>(std::move(events));
    }
    if (!options.recordPath.empty()) {
        if (std::string err = recorder_.open(options.recordPath, replayHeader(options)); !err.empty())
            return err;
    }
    if (!clock_.now) {
        clock_.now = [] {
            return static_cast<double>(SDL_GetPerformanceCounter()) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
        };
    }
    if (!clock_.sleep) {
        clock_.sleep = [](double seconds) {
            if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000));
        };
    }

    // Looks are painted when a scene that shows them loads (or when first drawn), not ahead of need:
    // painting every look would hold textures the level never shows.
    auto painting = std::make_shared<LookPainting>();
#ifndef __EMSCRIPTEN__
    // The window's icon (title bar, task switcher) is the installed one, painted meanwhile.
    icon_ = std::async(std::launch::async, [] { return paintAppIcon(kWindowIconSize).argb(); });
    // The font library (and the dozens it brings) loads meanwhile too.
    auto libraries = std::async(std::launch::async, [] {
        std::string missing;
        ttfApi(missing);
    });
#endif
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::string("cannot start SDL video: ") + SDL_GetError();

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ =
        SDL_CreateWindow("Emberfrost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
    if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, 320, 180);
    if (displayHz_ < 0) displayHz_ = displayRateOf(window_);
    Uint32 rflags = SDL_RENDERER_ACCELERATED;
    if (FramePacer::wantsVsync(displayHz_)) rflags |= SDL_RENDERER_PRESENTVSYNC;
    sdl_ = SDL_CreateRenderer(window_, -1, rflags);
    if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_) return std::string("cannot make a renderer: ") + SDL_GetError();
    SDL_RendererInfo info;
    // Asked for and granted (SDL's software renderer reports vsync whether asked or not).
    vsync_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
             (rflags & SDL_RENDERER_PRESENTVSYNC);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen" && std::string(info.name).rfind("opengl", 0) == 0)
        glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (options.fullscreen) setFullscreen(true);

    std::string error;
    ads_ = SimulatedAdNetwork::create(options.ads, error);
    if (!ads_) return "--ads: " + error;
    WorldOptions wo;
    wo.seed = options.seed;
    wo.players = options.players;
    wo.settingsPath = settingsPathFor(options);
    wo.assetRoot = options.assetRoot.empty() ? defaultAssetRoot() : options.assetRoot;
    // The terminal shows warnings (the save path among them, and what the world reported while
    // coming up); the game's own lines stay in the log (and the dump) unless asked for.
#ifdef __EMSCRIPTEN__
    wo.logEcho = Log::Echo::Everything;  // a page's log lines go to the browser's console
#else
    wo.logEcho = options.verbose ? Log::Echo::Everything : Log::Echo::Warnings;
#endif
    wo.packRoot = options.packRoot;
    world_ = std::make_unique<World>(wo);
    world_->services().setFullscreen(fullscreen_);
    world_->log().warn(wo.settingsPath.empty() ? "settings: no user data folder (HOME is empty or not an absolute "
                                                          "path); progress is kept in memory and not saved"
                                                : "settings: " + wo.settingsPath);
    world_->setAds(ads_.get());
    ads_->attach(world_.get());
    // The window opens web addresses (the store link) in the browser; a replayed script only records them.
    world_->services().setOpenUrlsForReal(!script_);
    if (!script_ && !recorder_.isOpen()) {
        // A player clicks the overlays' close buttons and the banner. A replayed or recorded session
        // takes ads as a headless run does (they end by themselves, pointers go to the game), so the
        // same script plays the same game in both.
        ads_->setInteractive(true);
        mapper_.pointerFilter = [this](Vec2 screen, bool down) { return ads_->handlePointer(screen, down); };
    }
    if (!world_->fatalError().empty()) return world_->fatalError();

    std::string warning;
#ifndef __EMSCRIPTEN__
    libraries.wait();
#endif
    // The sound library's own complaints stay quiet unless asked for; one warning says it.
    if (auto mixer = MixerAudioBackend::open(warning, options.verbose))
        world_->audio().setBackend(std::move(mixer));
    else
        world_->log().warn(warning + "; playing silently");
    if (options.mute) world_->audio().setMuted(true);

    renderer_ = std::make_unique<SdlRenderer>(sdl_, EF_FONT_PATH, std::move(painting));
    world_->setRenderer(renderer_.get());
    world_->services().setSystemLocale(systemLocale());
    runStartHooks(*world_);
    error = options.scenePath.empty()
                ? world_->scenes().loadNow(options.build.value_or(0))
                : world_->scenes().loadNow(resolveScenePath(wo.assetRoot, options.scenePath));
    if (!error.empty()) return error;
    if (options.watch) {
        watch_ = std::make_unique<SceneWatch>(*world_, world_->scenes().currentPath());
        world_->log().write("watch: restarting the level whenever " + world_->scenes().currentPath() + " changes");
    }
    pacer_.start(clock_.now());
    return {};
}

void DesktopApp::close() {
    if (!window_ || closed_) return;
    closed_ = true;
    SDL_HideWindow(window_);
    SDL_PumpEvents();
    if (world_) world_->audio().stopAll();
}

std::string DesktopApp::finish() {
    close();
    if (options_.dumpPath.empty() || !world_) return {};
    return writeDump(*world_, options_.dumpPath);
}

void DesktopApp::setFullscreen(bool on) {
    fullscreen_ = on;
    if (world_) world_->services().setFullscreen(on);
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void DesktopApp::displayChanged() {
    int hz = displayRateOf(window_);
    if (hz == displayHz_) return;
    displayHz_ = hz;
    bool want = FramePacer::wantsVsync(hz);
    if (want != vsync_ && SDL_RenderSetVSync(sdl_, want ? 1 : 0) == 0) vsync_ = want;
}

void DesktopApp::plugPads(const SDL_Event& e) {
    Input& input = world_->input();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                mapper_.padAdded(input, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)), true);
            break;
        case SDL_JOYDEVICEADDED:
            // Controllers come again as SDL_CONTROLLERDEVICEADDED; the rest play as plain joysticks.
            if (!SDL_IsGameController(e.jdevice.which))
                if (SDL_Joystick* j = SDL_JoystickOpen(e.jdevice.which))
                    mapper_.padAdded(input, SDL_JoystickInstanceID(j), false);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            mapper_.padRemoved(input, e.cdevice.which);
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(c);
            break;
        case SDL_JOYDEVICEREMOVED:
            mapper_.padRemoved(input, e.jdevice.which);
            if (!SDL_GameControllerFromInstanceID(e.jdevice.which))
                if (SDL_Joystick* j = SDL_JoystickFromInstanceID(e.jdevice.which)) SDL_JoystickClose(j);
            break;
        default:
            break;
    }
}

void DesktopApp::runGameFrame(bool draw) {
    if (script_) script_->feed(*world_, world_->frameCount() + 1);
    // A frame that is not drawn runs without the renderer (the world draws in its drawing phase).
    world_->setRenderer(draw ? renderer_.get() : nullptr);
    world_->runFrame(FramePacer::kFrame);
    world_->setRenderer(renderer_.get());
    recorder_.capture(world_->input(), world_->frameCount());
    ++frames_;
}

bool DesktopApp::frame() {
    int due = 0;
    for (;;) {
        double now = clock_.now();
        if ((due = pacer_.take(now)) > 0) break;
        if (returnWhenIdle_) return true;
        clock_.sleep(pacer_.untilNext(now));
    }
    if (options_.frames)
        due = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(due), *options_.frames - frames_));

    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Letterbox box = Letterbox::fit(ww, wh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        plugPads(e);
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_MOVED))
            if (!displayGiven_) displayChanged();
        EventOutcome out = mapper_.handle(e, world_->input(), box, ww, wh);
        if (out.quit) quit_ = true;
        if (out.toggleFullscreen) setFullscreen(!fullscreen_);
    }
    if (quit_) {
        close();
        return false;
    }
    if (watch_) watch_->poll(clock_.now());

    // Every frame due runs; only the last is drawn.
    for (int i = 0; i < due; ++i) {
        runGameFrame(i == due - 1);
        if (world_->services().quitRequested() || !world_->fatalError().empty()) break;
    }
    // The game (its options) may ask for full screen or a window.
    if (world_->services().fullscreen() != fullscreen_) setFullscreen(world_->services().fullscreen());
    if (watch_ && !watch_->error().empty()) drawWatchError();
    bool last = options_.frames && frames_ >= *options_.frames;
    if (last && !options_.screenshotPath.empty()) {
        if (std::string err = screenshot(options_.screenshotPath); !err.empty())
            std::fprintf(stderr, "emberfrost: %s\n", err.c_str());
    }
    SDL_RenderPresent(sdl_);
    if (glFinish_) glFinish_();
    if (clock_.presented) clock_.presented();
    if (!padsStarted_) {
        // Gamepads start once the first frame is up (a pad already plugged in then arrives as an
        // added device). They are optional: a machine without them still plays.
        padsStarted_ = true;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (icon_.valid() && icon_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        setWindowIcon(window_, icon_.get());
    if (world_->services().quitRequested()) {
        close();
        return false;
    }
    if (!world_->fatalError().empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", world_->fatalError().c_str());
        return false;
    }
    return !last;
}

void DesktopApp::drawWatchError() {
    int w = 0, h = 0;
    renderer_->targetSize(w, h);
    // The error cut into lines at its ": " joints (map, object, property, problem), long parts wrapped.
    const std::string& e = watch_->error();
    std::vector<std::string> lines;
    const size_t width = 96;
    size_t start = 0;
    while (start < e.size()) {
        size_t joint = e.find(": ", start);
        size_t end = joint == std::string::npos ? e.size() : joint + 1;
        std::string part = e.substr(start, end - start);
        while (part.size() > width) {
            size_t cut = part.rfind(' ', width);
            if (cut == std::string::npos || cut == 0) cut = width;
            lines.push_back(part.substr(0, cut));
            part = part.substr(cut + (part[cut] == ' ' ? 1 : 0));
        }
        lines.push_back(part);
        start = joint == std::string::npos ? e.size() : joint + 2;
        if (lines.size() >= 8) break;
    }
    float px = std::max(12.0f, static_cast<float>(h) / 40);
    float line = px * 1.4f, pad = px * 0.6f;
    float boxH = line * static_cast<float>(lines.size() + 1) + 2 * pad;
    renderer_->fillRect(0, 0, static_cast<float>(w), boxH, Color{0.35f, 0.02f, 0.02f, 0.88f});
    renderer_->drawText("The map does not load; the last good version keeps running:", px, pad, pad,
                        static_cast<float>(w) - 2 * pad, line, 0, Color{1, 0.85f, 0.4f, 1});
    for (size_t i = 0; i < lines.size(); ++i)
        renderer_->drawText(lines[i], px, pad + px, pad + line * static_cast<float>(i + 1),
                            static_cast<float>(w) - 2 * pad - px, line, 0, Color{1, 1, 1, 1});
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

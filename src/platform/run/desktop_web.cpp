// The game in a web page: the browser calls one frame per animation frame (a page never blocks and
// never quits). Settings live in /saves, the folder the page keeps in IndexedDB. The page also reaches
// the running game through a few exported functions (its state for the browser test, a headless
// stretch of play for the frame budget).
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/world.h"
#include "platform/run/desktop.h"
#include "platform/run/dump.h"
#include "platform/run/headless.h"
#include "platform/sdl/desktop_app.h"

namespace ef {

namespace {

DesktopApp* app = nullptr;
bool ended = false;
bool drawnOnce = false;

void step(void*) {
    if (ended) return;
    uint64_t before = app->framesRun();
    if (!app->frame()) {
        // A finished --frames run or a fatal error: the page stays, the game stops.
        ended = true;
        emscripten_cancel_main_loop();
        std::fprintf(stderr, "emberfrost: the game has stopped after %llu frames\n",
                     static_cast<unsigned long long>(app->framesRun()));
        EM_ASM({ if (Module.efStopped) Module.efStopped(); });
        return;
    }
    if (!drawnOnce && app->framesRun() > before) {
        drawnOnce = true;
        EM_ASM({ if (Module.efFirstFrame) Module.efFirstFrame(); });
    }
}

}  // namespace

int runDesktop(const RunOptions& given) {
    RunOptions options = given;
    if (options.settingsPath.empty()) options.settingsPath = "/saves/settings.json";
    // Lives as long as the page: the main loop below never returns to here.
    static DesktopApp theApp;
    app = &theApp;
    app->setReturnWhenIdle(true);
    if (std::string error = app->start(options); !error.empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        EM_ASM({ if (Module.efFailed) Module.efFailed(UTF8ToString($0)); }, error.c_str());
        return 1;
    }
    std::printf("emberfrost: running in the page\n");
    std::fflush(stdout);
    emscripten_set_main_loop_arg(step, nullptr, 0, true);
    return 0;
}

}  // namespace ef

/// The running world as the headless dump (compact JSON), for the browser test; "" before start.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ef_web_dump() {
    static std::string text;
    text = ef::app ? ef::makeDump(ef::app->world()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                   : std::string();
    return text.c_str();
}

/// Plays `frames` frames of build `build` headless with the input script `script` (no drawing, a
/// settings store in memory) and returns the milliseconds it took, or -1 with the error in the log:
/// the page's measure of game-logic time against the native headless run.
extern "C" EMSCRIPTEN_KEEPALIVE double ef_web_headless(int build, int frames, const char* script) {
    ef::RunOptions o;
    o.headless = true;
    o.build = build;
    o.frames = static_cast<uint64_t>(frames < 0 ? 0 : frames);
    o.inputScript = script ? script : "";
    o.ads = "offline";
    o.assetRoot = "assets";
    std::string error;
    double t0 = emscripten_get_now();
    int code = ef::runHeadless(o, error);
    double ms = emscripten_get_now() - t0;
    if (code != 0) {
        std::fprintf(stderr, "emberfrost: headless run: %s\n", error.c_str());
        return -1;
    }
    return ms;
}

// The game in a web page: the browser calls one frame per animation frame (a page never blocks and
// never quits). Settings live in /saves, the folder the page keeps in IndexedDB. The page also reaches
// the running game through a few exported functions: its state and picture downloads for the browser
// test, a headless stretch of play for the frame budget.
#include <emscripten.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/core/image_download.h"
#include "platform/core/services.h"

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
        const std::string& fatal = app->world().fatalError();
        if (!fatal.empty())
            EM_ASM(
                {
                    if (Module.efFailed) Module.efFailed(UTF8ToString($0));
                },
                fatal.c_str());
        EM_ASM({
            if (Module.efStopped) Module.efStopped();
        });
        return;
    }
    if (!drawnOnce && app->framesRun() > before) {
        drawnOnce = true;
        EM_ASM({
            if (Module.efFirstFrame) Module.efFirstFrame();
        });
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
        EM_ASM(
            {
                if (Module.efFailed) Module.efFailed(UTF8ToString($0));
            },
            error.c_str());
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
    text = ef::app
               ? ef::makeDump(ef::app->world()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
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

namespace {
std::map<int, std::shared_ptr<ef::ImageDownload>> pageDownloads;
}

/// Starts downloading the picture at `url` through the running game's downloads, with a size cap of
/// `maxBytes` for this one when above 0; returns its number for ef_web_download_state, 0 before the
/// game runs.
extern "C" EMSCRIPTEN_KEEPALIVE int ef_web_download(const char* url, double maxBytes) {
    if (!ef::app || !url) return 0;
    ef::ImageDownloads& downloads = ef::app->world().services().downloads();
    ef::DownloadLimits usual = downloads.limits();
    if (maxBytes > 0) {
        ef::DownloadLimits capped = usual;
        capped.maxBytes = static_cast<size_t>(maxBytes);
        downloads.setLimits(capped);
    }
    static int next = 0;
    pageDownloads[++next] = downloads.start(url);
    downloads.setLimits(usual);
    return next;
}

/// "" while download `id` runs, then "ok <width> x <height>" or "error: <why>".
extern "C" EMSCRIPTEN_KEEPALIVE const char* ef_web_download_state(int id) {
    static std::string text;
    auto it = pageDownloads.find(id);
    if (it == pageDownloads.end()) return "error: no such download";
    ef::ImageDownload& d = *it->second;
    if (!d.finished()) return "";
    text = d.ok() ? "ok " + std::to_string(d.picture().width) + " x " + std::to_string(d.picture().height)
                  : "error: " + d.error();
    return text.c_str();
}

// The SDL backend's entry points, installed when the backend is linked in or its module is opened.
#include <cstdio>

#include "platform/core/window_backend.h"
#include "platform/sdl/desktop_app.h"
#include "platform/sdl/screenshot.h"

namespace ef {

namespace {

int runWindow(const RunOptions& options) {
    DesktopApp app;
    if (std::string error = app.start(options); !error.empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        return 1;
    }
    while (app.frame()) {
    }
    if (std::string error = app.finish(); !error.empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

[[maybe_unused]] const bool kInstalled = setWindowBackend({&runWindow, &renderScreenshot});

}  // namespace

}  // namespace ef

// The desktop game: runs DesktopApp (sdl/desktop_app.h) until the player quits.
#include "platform/run/desktop.h"

#include <cstdio>

#include "platform/sdl/desktop_app.h"

namespace ef {

int runDesktop(const RunOptions& options) {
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

}  // namespace ef

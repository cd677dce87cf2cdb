// Placeholder until the SDL2 backend lands.
#include "platform/desktop.h"

#include <cstdio>

namespace ef {
int runDesktop(const RunOptions&) {
    std::fprintf(stderr, "emberfrost: window mode is not available yet; use --headless\n");
    return 2;
}
std::string renderScreenshot(World&, const std::string&) { return "screenshots are not available yet"; }
}  // namespace ef

// The desktop game: the SDL backend's window loop, opened when first needed (core/window_backend.h).
#include "platform/run/desktop.h"

#include <cstdio>

#include "platform/core/window_backend.h"

namespace ef {

int runDesktop(const RunOptions& options) {
    std::string error;
    const WindowBackend* backend = windowBackend(error);
    if (!backend) {
        std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        return 1;
    }
    return backend->runDesktop(options);
}

}  // namespace ef

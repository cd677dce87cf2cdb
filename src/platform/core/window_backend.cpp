#include "platform/core/window_backend.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace ef {

namespace {

struct Installed {
    WindowBackend backend;
    bool set = false;
};

Installed& installed() {
    static Installed i;
    return i;
}

#ifndef __EMSCRIPTEN__
// An installed game keeps its module in its private library folder (bin/../lib/<triplet>/emberfrost);
// a game run from its build folder finds it beside itself.
std::string openModule() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "cannot find the game's own folder to open " EF_SDL_MODULE ": " + ec.message();
    fs::path dir = exe.parent_path();
    std::string why;
    for (const fs::path& candidate : {(dir / EF_SDL_MODULE_FROM_BINDIR / EF_SDL_MODULE).lexically_normal(),
                                      dir / EF_SDL_MODULE}) {
        if (!fs::is_regular_file(candidate, ec)) continue;
        // Kept open for the rest of the process: its threads and static objects live that long.
        if (dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (installed().set) return {};
            return candidate.string() + " holds no window backend";
        }
        const char* e = dlerror();
        return "cannot open " + candidate.string() + (e ? std::string(": ") + e : std::string());
    }
    return "the game's window module " EF_SDL_MODULE " is missing (looked in " +
           (dir / EF_SDL_MODULE_FROM_BINDIR).lexically_normal().string() + " and " + dir.string() +
           "; reinstall the game)";
}
#endif

}  // namespace

bool setWindowBackend(WindowBackend backend) {
    installed().backend = backend;
    installed().set = true;
    return true;
}

const WindowBackend* windowBackend(std::string& error) {
    static std::mutex mutex;
    static std::string failed;
    std::lock_guard<std::mutex> lock(mutex);
    if (installed().set) return &installed().backend;
#ifndef __EMSCRIPTEN__
    if (failed.empty()) failed = openModule();
    if (installed().set) return &installed().backend;
#else
    failed = "this build has no window backend";
#endif
    error = failed;
    return nullptr;
}

}  // namespace ef

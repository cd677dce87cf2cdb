// The emberfrost executable: parses the command line, then runs the game headless or in a window.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/run/command_line.h"
#include "platform/run/desktop.h"
#include "platform/run/headless.h"
#include "platform/sdl/screenshot.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ef::RunOptions options;
    bool help = false, version = false;
    std::string error = ef::parseCommandLine(args, options, help, version);
    if (!error.empty()) {
        std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(ef::usageText().c_str(), stdout);
        return 0;
    }
    if (version) {
        std::fputs(ef::versionText().c_str(), stdout);
        return 0;
    }
    const bool assetsGiven = !options.assetRoot.empty();
    if (!assetsGiven) options.assetRoot = ef::defaultAssetRoot();
    if (error = ef::checkAssetRoot(options.assetRoot); !error.empty()) {
        if (assetsGiven)
            std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
        else
            std::fprintf(stderr,
                         "emberfrost: the game's assets are missing: '%s' is not a folder (reinstall the "
                         "game or give --assets DIR)\n",
                         options.assetRoot.c_str());
        return 1;
    }
    if (!options.headless) return ef::runDesktop(options);
    int code = ef::runHeadless(options, error, ef::renderScreenshot);
    if (code != 0) std::fprintf(stderr, "emberfrost: %s\n", error.c_str());
    return code;
}

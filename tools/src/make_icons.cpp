// Writes the game's application icon as PNGs in the hicolor theme's layout, one per size:
//
//   ef_make_icons OUT_DIR NAME SIZE...   writes OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png
//
// Run by the build for the installed icons (64, 128 and 256 px).
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sdl/app_icon.h"
#include "platform/sdl/screenshot.h"

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "ef_make_icons: %s\n", what.c_str());
    return 1;
}

// Writes the picture through a temporary name, so a failed run leaves no half icon for the build to
// take as up to date.
std::string writePng(const ef::paint::Image& img, const std::filesystem::path& path) {
    std::vector<uint32_t> argb = img.argb();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), img.width(), img.height(), 32,
                                                        img.width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return std::string("cannot make a surface: ") + SDL_GetError();
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    std::string error = ef::savePng(s, tmp.string());
    SDL_FreeSurface(s);
    std::error_code ec;
    if (error.empty()) std::filesystem::rename(tmp, path, ec);
    if (ec) error = "cannot write " + path.string() + ": " + ec.message();
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return fail("usage: ef_make_icons OUT_DIR NAME SIZE...");
    const std::filesystem::path out = argv[1];
    const std::string name = argv[2];
    if (name.empty() || name.find('/') != std::string::npos) return fail("bad icon name '" + name + "'");
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        int size = 0;
        if (arg.empty() || arg.size() > 4 || arg.find_first_not_of("0123456789") != std::string::npos ||
            (size = std::stoi(arg)) < 16 || size > 1024)
            return fail("size '" + arg + "': expected a whole number of pixels from 16 to 1024");
        const std::string folder = arg + "x" + arg;
        std::error_code ec;
        std::filesystem::create_directories(out / folder / "apps", ec);
        if (ec) return fail("cannot make " + (out / folder / "apps").string() + ": " + ec.message());
        if (std::string error = writePng(ef::paintAppIcon(size), out / folder / "apps" / (name + ".png"));
            !error.empty())
            return fail(error);
    }
    return 0;
}

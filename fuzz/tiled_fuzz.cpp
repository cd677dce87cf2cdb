// The Tiled map loader on any map placed among the shipped levels (so their tilesets and level kit
// resolve): a map it accepts is started and runs a few frames; nothing may crash, leak or hang.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"

namespace {

namespace fs = std::filesystem;

// An asset root of links to the shipped folders, with a levels folder of its own for the input.
const fs::path& assetRoot() {
    static const fs::path root = [] {
        fs::path r = effuzz::scratch() / "assets";
        fs::path shipped = effuzz::shippedAssets();
        fs::create_directories(r / "levels");
        for (auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), r / e.path().filename());
        for (auto& e : fs::directory_iterator(shipped / "levels"))
            fs::create_symlink(e.path(), r / "levels" / e.path().filename());
        return r;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    effuzz::writeInput(assetRoot() / "levels" / "fuzz.tmj", data, size);
    ef::World world({.assetRoot = assetRoot().string()});
    if (world.scenes().loadNow("levels/fuzz.tmj").empty())
        for (int f = 0; f < 3 && world.fatalError().empty(); ++f) world.runFrame(1.0 / 60);
    return 0;
}

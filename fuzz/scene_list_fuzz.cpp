// The build's scene list on any file: it must never crash, and a list it accepts has no number or
// name twice, each found again by its number and its name.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = effuzz::scratch() / "scenes.json";
    effuzz::writeInput(file, data, size);
    ef::World world({.assetRoot = effuzz::shippedAssets()});
    if (!world.scenes().loadList(file.string()).empty()) return 0;
    for (const ef::SceneEntry& e : world.scenes().list())
        if (world.scenes().byBuild(e.build) != &e || world.scenes().byName(e.name) != &e) std::abort();
    return 0;
}

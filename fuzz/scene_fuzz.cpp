// The scene and prefab loader on any file, with the shipped prefabs at hand: a scene it accepts is
// started and runs a few frames; nothing may crash, leak or hang.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = effuzz::scratch() / "scene.json";
    effuzz::writeInput(file, data, size);

    ef::World world({.assetRoot = effuzz::shippedAssets()});
    std::string error;
    ef::buildPrefab(world, "fuzz_prefab.json", file.string(), error);
    if (world.scenes().loadNow(file.string()).empty())
        for (int f = 0; f < 3 && world.fatalError().empty(); ++f) world.runFrame(1.0 / 60);
    return 0;
}

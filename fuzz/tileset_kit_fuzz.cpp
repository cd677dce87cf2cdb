// The tileset and the level kit on any file: the first byte picks which of the two the rest of the
// input replaces, then a shipped level that uses both is loaded and, when accepted, runs a few
// frames; nothing may crash, leak or hang.
#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/scene/scenes.h"

namespace {
const std::filesystem::path kTileset = "tilesets/terrain.tsj";
const std::filesystem::path kKit = "levels/rig.json";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::filesystem::path root = effuzz::linkedAssets("tileset_kit", {kTileset, kKit});
    const std::filesystem::path& target = data[0] % 2 == 0 ? kTileset : kKit;
    const std::filesystem::path& other = data[0] % 2 == 0 ? kKit : kTileset;
    // The part not under test is the shipped one.
    std::filesystem::copy_file(std::filesystem::path(effuzz::shippedAssets()) / other, root / other,
                               std::filesystem::copy_options::overwrite_existing);
    effuzz::writeInput(root / target, data + 1, size - 1);
    ef::World world({.assetRoot = root.string()});
    if (world.scenes().loadNow("levels/easy_01.tmj").empty())
        for (int f = 0; f < 3 && world.fatalError().empty(); ++f) world.runFrame(1.0 / 60);
    return 0;
}

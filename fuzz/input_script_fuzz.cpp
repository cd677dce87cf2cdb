// The input-script reader on any text; a script it accepts is played for its first frames on the
// shipped demo scene (UI paths, pointers, keys and focus all reach the world).
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/run/input_script.h"
#include "platform/scene/scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ef::ScriptEvent> events;
    if (!ef::parseInputScript(text, "fuzz.txt", events).empty() || events.empty()) return 0;
    ef::World world({.assetRoot = effuzz::shippedAssets()});
    if (!world.scenes().loadNow("scenes/dev/playground.json").empty()) std::abort();
    ef::InputScriptPlayer player(std::move(events));
    for (uint64_t f = 1; f <= 4; ++f) {
        player.feed(world, f);
        world.runFrame(1.0 / 60);
    }
    return 0;
}

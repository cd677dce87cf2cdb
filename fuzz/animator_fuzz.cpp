// The animator controller on any text: the input is an Animator's "controller" field in a one-object
// scene. A controller it accepts runs for a second of frames with every parameter changing each
// frame; nothing may crash, leak or hang.
#include <string>

#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/media/animator.h"
#include "platform/scene/scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = effuzz::scratch() / "animator.json";
    std::string scene = R"({"name": "A", "components": [{"type": "Animator", "controller": )";
    scene.append(reinterpret_cast<const char*>(data), size);
    scene += "}]}";
    effuzz::writeInput(file, reinterpret_cast<const uint8_t*>(scene.data()), scene.size());
    ef::World world({.assetRoot = effuzz::shippedAssets()});
    if (!world.scenes().loadNow(file.string()).empty()) return 0;
    ef::GameObject* object = world.find("A");
    ef::Animator* animator = object ? object->get<ef::Animator>() : nullptr;
    for (int f = 0; f < 60 && world.fatalError().empty(); ++f) {
        if (animator) {
            for (const ef::AnimParameter& p : std::vector<ef::AnimParameter>(animator->controller.parameters)) {
                animator->setBool(p.name, f % 2 == 0);
                animator->setFloat(p.name, static_cast<float>(f % 7) - 3);
                animator->setTrigger(p.name);
            }
            if (!animator->controller.states.empty() && f % 13 == 0)
                animator->play(animator->controller.states[static_cast<size_t>(f) % animator->controller.states.size()].name);
        }
        world.runFrame(1.0 / 60);
    }
    return 0;
}

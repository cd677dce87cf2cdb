#include "play/level_name.h"

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/ui/ui_widgets.h"
#include "play/progress.h"

void LevelName::describe(ef::ClassBuilder<LevelName>&) {}
EF_COMPONENT(LevelName);

void LevelName::onEnable() {
    if (auto* label = object().get<ef::Text>())
        label->text = progress::levelName(world().scenes().currentBuild(), world().scenes().currentTitle());
}

namespace progress {

std::string levelName(int build, const std::string& title) {
    std::string track;
    if (build >= kFirstEasyBuild && build <= kLastEasyBuild)
        track = "Easy " + std::to_string(build - kFirstEasyBuild + 1);
    else if (build >= kFirstNormalBuild)
        track = "Normal " + std::to_string(build - kFirstNormalBuild + 1);
    if (track.empty()) return title;
    return title.empty() ? track : track + " \u2014 " + title;
}

}  // namespace progress

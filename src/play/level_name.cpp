#include "play/level_name.h"

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_widgets.h"
#include "play/progress.h"

void LevelName::describe(ef::ClassBuilder<LevelName>&) {}
EF_COMPONENT(LevelName);

void LevelName::onEnable() {
    if (auto* label = object().get<ef::Text>()) {
        label->key.clear();
        label->text = progress::levelName(world().catalogue(), world().scenes().currentBuild(),
                                          world().scenes().currentTitle());
    }
}

namespace progress {

std::string levelName(const ef::Catalogue& texts, int build, const std::string& title) {
    std::string track;
    if (build >= kFirstEasyBuild && build <= kLastEasyBuild)
        track = texts.format("level.easy", {{"n", std::to_string(build - kFirstEasyBuild + 1)}});
    else if (build >= kFirstNormalBuild)
        track = texts.format("level.normal", {{"n", std::to_string(build - kFirstNormalBuild + 1)}});
    if (track.empty()) return title;
    return title.empty() ? track : texts.format("level.named", {{"level", track}, {"title", title}});
}

}  // namespace progress

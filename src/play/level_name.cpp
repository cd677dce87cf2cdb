/*
 * Keeps a text label on the current level's name in the current language. It is written on
 * enabling and again whenever the catalogue's generation differs from the one last shown.
 * levelTitle picks the title first, then levelName joins it to the numbered track name.
 */
#include "play/level_name.h"

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_widgets.h"
#include "play/progress.h"

void LevelName::describe(ef::ClassBuilder<LevelName>&) {}
EF_COMPONENT(LevelName);

void LevelName::onEnable() {
    show();
}

void LevelName::onFrame() {
    if (shownGeneration_ != world().catalogue().generation()) show();
}

void LevelName::show() {
    // Stored even when the object has no label, so onFrame does not call again every frame.
    shownGeneration_ = world().catalogue().generation();
    if (auto* label = object().get<ef::Text>()) {
        label->key.clear();
        const ef::Scenes& scenes = world().scenes();
        label->text = progress::levelName(world().catalogue(), scenes.currentBuild(),
                                          progress::levelTitle(world().catalogue(), scenes.currentName(),
                                                               scenes.currentTitle()));
    }
}

namespace progress {

std::string levelName(const ef::Catalogue& texts, int build, const std::string& title) {
    std::string track;
    // Numbers count from 1: build kFirstEasyBuild + 2 gives n = 3. A build in neither track shows
    // its title alone.
    if (build >= kFirstEasyBuild && build <= kLastEasyBuild)
        track = texts.format("level.easy", {{"n", std::to_string(build - kFirstEasyBuild + 1)}});
    else if (build >= kFirstNormalBuild)
        track = texts.format("level.normal", {{"n", std::to_string(build - kFirstNormalBuild + 1)}});
    if (track.empty()) return title;
    return title.empty() ? track : texts.format("level.named", {{"level", track}, {"title", title}});
}

std::string levelTitle(const ef::Catalogue& texts, const std::string& scene, const std::string& title) {
    // An untitled scene stays untitled, even if the catalogue has an entry for it.
    if (title.empty()) return title;
    const std::string* t = texts.lookup("title." + scene);
    return t ? *t : title;
}

}  // namespace progress

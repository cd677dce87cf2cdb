/*
 * Fills the labels and medal pictures for a finished level and for a whole track. Both components
 * do their work in onEnable(), reading the state once as they are shown, so the level's time and
 * the stored bests must be in place before that. The wording comes from the catalogue, and the
 * texts go through setText().
 */
#include "play/medal_labels.h"

#include <string>

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_widgets.h"
#include "play/input_manager.h"
#include "play/medals.h"
#include "play/progress.h"

EF_COMPONENT(VictoryTimes);
EF_COMPONENT(TrackMedals);

namespace {
// A label filled here shows its text as given (the scene's key only names its first look).
void setText(const ef::Ref<ef::Text>& label, std::string text) {
    if (!label) return;
    label->key.clear();
    if (label->text != text) label->text = std::move(text);
}
}  // namespace

void VictoryTimes::describe(ef::ClassBuilder<VictoryTimes>& c) {
    c.field("txtTime", &VictoryTimes::txtTime);
    c.field("txtPar", &VictoryTimes::txtPar);
    c.field("txtMedal", &VictoryTimes::txtMedal);
    c.field("imgMedal", &VictoryTimes::imgMedal);
    c.field("newBest", &VictoryTimes::newBest);
}

// Without a level manager the time is 0, and a scene without an entry in the build list has par 0,
// which blanks the par label.
void VictoryTimes::onEnable() {
    InputManager* level = InputManager::manager.get();
    int timeMs = level ? level->timeMs : 0;
    const ef::SceneEntry* entry = world().scenes().byBuild(world().scenes().currentBuild());
    int par = entry ? entry->par : 0;
    medals::Medal medal = medals::medalFor(timeMs, par);
    const ef::Catalogue& texts = world().catalogue();
    setText(txtTime, texts.format("victory.time", {{"time", medals::formatTime(timeMs)}}));
    setText(txtPar, par > 0 ? texts.format("victory.par", {{"time", medals::formatPar(par)}}) : std::string());
    std::string_view medalKey = medals::medalName(medal);
    setText(txtMedal, medalKey.empty() ? std::string() : texts.text(medalKey));
    if (imgMedal) {
        imgMedal->picture = std::string(medals::medalPicture(medal));
        // Without a medal the picture's object is hidden, whereas TrackMedals shows a picture for
        // that case.
        imgMedal->object().setShown(medal != medals::Medal::None);
    }
    if (newBest) newBest->setShown(level && level->newBest);
}

void TrackMedals::describe(ef::ClassBuilder<TrackMedals>& c) {
    c.field("slots", &TrackMedals::slots);
    c.field("txtSummary", &TrackMedals::txtSummary);
}

// Slot i stands for build first + i. An easy level shows the whole easy track; a normal one shows
// its track only up to the current build, so on the fourth normal level four slots are shown.
void TrackMedals::onEnable() {
    const ef::Scenes& scenes = world().scenes();
    int build = scenes.currentBuild();
    int first = build <= progress::kLastEasyBuild ? progress::kFirstEasyBuild : progress::kFirstNormalBuild;
    int last = build <= progress::kLastEasyBuild ? progress::kLastEasyBuild : build;
    int golds = 0, levels = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        ef::GameObject* slot = slots[i].get();
        // An unset slot is skipped but keeps its index, so the slots after it still match their
        // builds. It counts towards neither total.
        if (!slot) continue;
        int b = first + static_cast<int>(i);
        bool inTrack = b <= last && scenes.byBuild(b);
        slot->setShown(inTrack);
        if (!inTrack) continue;
        ++levels;
        medals::Medal m = medals::bestMedal(world().settings(), scenes, b);
        if (m == medals::Medal::Gold) ++golds;
        if (auto* img = slot->get<ef::Image>())
            img->picture = m == medals::Medal::None ? "medal_none" : std::string(medals::medalPicture(m));
    }
    // Both numbers cover only the slots shown, so the summary agrees with the pictures above it.
    setText(txtSummary, world().catalogue().format("track.golds", {{"golds", std::to_string(golds)},
                                                                   {"levels", std::to_string(levels)}}));
}

/*
 * Picks the picture for one level button from the stored results as the button is enabled. A best
 * time above 0 counts as won even if the progress keys say otherwise, and a build number without a
 * scene entry relies on progress alone.
 */
#include "frontend/level_medal.h"

#include <string>

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/ui_widgets.h"
#include "play/medals.h"
#include "play/progress.h"

EF_COMPONENT(levelMedal);

void levelMedal::describe(ef::ClassBuilder<levelMedal>& c) {
    c.field("level", &levelMedal::level);
    c.field("medal", &levelMedal::medal);
}

void levelMedal::onEnable() {
    if (!medal) return;
    const ef::Settings& settings = world().settings();
    const ef::SceneEntry* entry = world().scenes().byBuild(level);
    medals::Medal m = medals::bestMedal(settings, world().scenes(), level);
    bool timed = entry && medals::bestTime(settings, entry->name) > 0;
    bool won = timed || progress::levelWon(settings, level);
    // The picture is also set for a level not yet won; that does no harm, because the object is
    // hidden just below.
    std::string picture = m != medals::Medal::None ? std::string(medals::medalPicture(m)) : "medal_won";
    if (medal->picture != picture) medal->picture = picture;
    medal->object().setShown(won);
}

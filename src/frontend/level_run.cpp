/*
 * Offers a replay of a level's best run if its file exists. onEnable decides whether the watch
 * button shows, and Watch tests again before asking for the replay and loading the level.
 */
#include "frontend/level_run.h"

#include <filesystem>

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "play/best_run.h"

EF_COMPONENT(levelRun);

namespace {
std::string runOf(ef::World& world, int build) {
    const ef::SceneEntry* e = world.scenes().byBuild(build);
    // An unknown build number gives an empty name, which both callers treat as no run.
    return e ? bestRun::runFile(world.settings(), e->name) : std::string();
}
}  // namespace

void levelRun::describe(ef::ClassBuilder<levelRun>& c) {
    c.field("level", &levelRun::level);
    c.field("watch", &levelRun::watch);
    c.operation("Watch", &levelRun::Watch);
}

void levelRun::onEnable() {
    if (!watch) return;
    std::string file = runOf(world(), level);
    std::error_code ec;
    watch->setShown(!file.empty() && std::filesystem::is_regular_file(file, ec));
}

void levelRun::Watch() {
    std::string file = runOf(world(), level);
    std::error_code ec;
    // The file may have gone since the list was shown; then the button is hidden and no level
    // loads. The error code keeps a failed file query from throwing.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        if (watch) watch->setShown(false);
        return;
    }
    bestRun::requestWatch(level);
    world().scenes().load(level);
}

// Placeholder until the scene loader lands.
#include "platform/scenes.h"

#include "platform/world.h"

namespace ef {
// Keeps at most one pending path in request_: a later loadPath replaces an earlier one, and
// performRequest drops it and unloads the world's scene.
std::string Scenes::loadList(const std::string&) {
    return {};
}
const SceneEntry* Scenes::byBuild(int) const {
    return nullptr;
}
const SceneEntry* Scenes::byName(const std::string&) const {
    return nullptr;
}
bool Scenes::load(int) {
    return false;
}
bool Scenes::load(const std::string&) {
    return false;
}
void Scenes::loadPath(const std::string& p) {
    request_ = p;
}
std::string Scenes::loadNow(const std::string&) {
    return "not implemented";
}
std::string Scenes::loadNow(int) {
    return "not implemented";
}
void Scenes::performRequest() {
    // Cleared before the unload, so a path stored while the scene unloads stays pending.
    request_.reset();
    world_.unloadScene();
}
}  // namespace ef

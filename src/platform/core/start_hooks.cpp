#include "platform/core/start_hooks.h"

#include <vector>

namespace ef {

namespace {
// A function-local list: static initialisers in other files may register before this file's own.
std::vector<StartHook>& hooks() {
    static std::vector<StartHook> list;
    return list;
}
}  // namespace

bool addStartHook(StartHook hook) {
    hooks().push_back(hook);
    return true;
}

void runStartHooks(World& world) {
    for (StartHook h : hooks()) h(world);
}

}  // namespace ef

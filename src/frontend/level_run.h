#pragma once
// "Watch best run" on a level button of the level select: its small watch button is shown while the
// level has a best run; pressing it loads the level playing that run.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class levelRun : public ef::Component {
  public:
    /// The build number of the button's level (scene).
    int level = 0;
    /// The watch button on the level button (scene).
    ef::ObjectRef watch;

    static void describe(ef::ClassBuilder<levelRun>& c);
    /// Shows the watch button when the level's best run is on disk (each time the list is shown).
    void onEnable() override;
    /// Loads the level playing its best run.
    void Watch();
};

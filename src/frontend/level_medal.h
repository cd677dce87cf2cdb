#pragma once
// The medal on a level button of the level select: the medal of the level's best time, a plain
// "won" mark for a level won without a time (an older save) or without a par, nothing otherwise.
// Refreshed each time the button is shown.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class Image;
}

class levelMedal : public ef::Component {
  public:
    /// The build number of the button's level (scene).
    int level = 0;
    /// The picture on the button that shows the medal (scene).
    ef::Ref<ef::Image> medal;

    static void describe(ef::ClassBuilder<levelMedal>& c);
    void onEnable() override;
};

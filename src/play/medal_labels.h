#pragma once
// The victory panel's time, par, medal and "new best" line, and the track-finished panel's row of
// medals. Both fill their labels each time their panel is shown.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class Image;
class Text;
}  // namespace ef

class VictoryTimes : public ef::Component {
  public:
    /// "Time 0:42.5", "Par 0:45", the medal's name, its picture, and the new-best line (scene).
    ef::Ref<ef::Text> txtTime;
    ef::Ref<ef::Text> txtPar;
    ef::Ref<ef::Text> txtMedal;
    ef::Ref<ef::Image> imgMedal;
    ef::ObjectRef newBest;

    static void describe(ef::ClassBuilder<VictoryTimes>& c);
    void onEnable() override;
};

class TrackMedals : public ef::Component {
  public:
    /// One slot per level of the track, in order: an object holding an Image (the medal) and a
    /// Text child (the level's number). Slots past the track's last level are hidden (scene).
    std::vector<ef::ObjectRef> slots;
    /// "12 of 20 gold" under the row (scene).
    ef::Ref<ef::Text> txtSummary;

    static void describe(ef::ClassBuilder<TrackMedals>& c);
    void onEnable() override;
};

#pragma once
// The star row of a rating prompt: the first three stars only close the prompt; the fourth or fifth
// opens the store link and lifts the rating gate ("rateOpenMap" 0).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class starControl : public ef::Component {
  public:
    /// The lit-star pictures, from the first star (scene).
    std::vector<ef::ObjectRef> starObj;
    /// Frame hidden while a low rating is handled, shown again when the prompt closes (scene).
    ef::ObjectRef khung;
    /// Optional panel hidden when the prompt closes (scene).
    ef::ObjectRef popSL;
    /// The prompt's own panel, hidden when it closes (scene).
    ef::ObjectRef Par;

    static void describe(ef::ClassBuilder<starControl>& c);

    void onFirstTick() override;
    /// A star pressed; `index` counts from 0 (0 lights the first star only).
    void clickStar(int index);
    void ClosePopUp();

    /// Stars from this index on are a high rating.
    static constexpr int kHighRating = 3;

  private:
    void light(int index);
};

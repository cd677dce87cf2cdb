#pragma once
// The tips pager: five tip pages shown one at a time, paged both ways round, and a rating link.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class TipsController : public ef::Component {
  public:
    /// The tip pages (scene); positions 0 to 4 are used.
    std::vector<ef::ObjectRef> Tips;

    static void describe(ef::ClassBuilder<TipsController>& c);

    /// Reports a page list shorter than five.
    void onCreate() override;
    void onFirstTick() override;
    /// Previous tip (from the first, the last).
    void Left();
    /// Next tip (from the last, the first).
    void Right();
    /// Shows the tip at the current position.
    void Enable();
    /// Opens the store link.
    void Rateus();

    static constexpr int kPages = 5;

  private:
    void show(int page, bool shown);
    /// Position of the tip page on show.
    int i = 0;
};

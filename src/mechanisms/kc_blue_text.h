#pragma once
// The level's diamond counter: counts the diamonds still to be taken, shows the count on its label
// and raises keyOK, the key that opens the exit door, when the last one is taken.

#include "platform/core/registry.h"
#include "platform/ui/ui_widgets.h"

class KCblueText : public ef::Component {
  public:
    /// The level's counter, set on creation; empty once its object is gone.
    static ef::Ref<KCblueText> Instance;

    /// Every counted diamond has been taken. False from the first tick until the last pickup.
    bool keyOK = false;
    /// Diamonds still to be taken (scene value, 0 expected; each diamond adds one on its first tick).
    int key = 0;
    /// The label showing the count (scene).
    ef::Ref<ef::Text> textkey;

    static void describe(ef::ClassBuilder<KCblueText>& c);

    void onCreate() override;
    void onFirstTick() override;

    /// Registers one diamond of kind `index`; only kind 0 counts.
    void InitKc(int index);
    /// Records the pickup of one diamond of kind `index`; keyOK once none are left.
    void DestroyKimcuong(int index);

    /// The counter's keyOK, false when the level has no counter.
    static bool levelKeyOK();

  private:
    void showCount();
};

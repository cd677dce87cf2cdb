#pragma once
// The splash page: hides its panel, waits one second of game time, then shows the panel and arms
// the start button, which loads the menu (build number 1). Nothing is tested or stored.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace ef {
class Button;
}

class splPageControl : public ef::Component {
  public:
    /// The panel hidden at first and shown after the wait; it carries the start button (scene).
    ef::ObjectRef popupNetwork;
    /// The start button; it gets its click listener only after the wait (scene).
    ef::Ref<ef::Button> btnStartGame;

    static void describe(ef::ClassBuilder<splPageControl>& c);

    void onCreate() override;
    /// The start button's listener: loads the scene with build number 1.
    void TaskOnClickPopUp();

  private:
    ef::Routine CheckNetWorkError1();
};

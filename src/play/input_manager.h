#pragma once
// The level controller: one per level scene. Finds both characters, hands the controls between them
// on the swap button, shows the marks of the character under control, and answers a death that has
// played out. Owns the level-wide play flags `manager`, `fire` and `inGame`.

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/registry.h"
#include "play/touch_button.h"

class InputManager : public ef::Component {
  public:
    /// The level controller of the current level scene; empty before one is created and once it is gone.
    static ef::Ref<InputManager> manager;
    /// Character under control: true the fire character, false the ice character. Never reset by a level
    /// start, so control carries over to the next level.
    static bool fire;
    /// The rating gate sent the player back to the menu from the tenth easy level; once true, stays true.
    static bool inGame;

    /// The swap button (scene).
    ef::Ref<touchButton> btnSwap;
    /// The fire character, found by the tag "Player" on the first tick.
    ef::ObjectRef Pfire;
    /// The ice character, found by the tag "PlayerIce" on the first tick.
    ef::ObjectRef Pwater;
    /// Game-over panel (scene).
    ef::ObjectRef popGO;
    /// Revival offer panel (scene).
    ef::ObjectRef popHS;
    /// Badge shown while the fire character is under control (scene).
    ef::ObjectRef ImaRed;
    /// Badge shown while the ice character is under control (scene).
    ef::ObjectRef ImaBlue;

    /// A character's death has played out: shows the game-over panel and stops the game clock.
    void die();

    void onCreate() override;
    void onFirstTick() override;
    void onFrame() override;

    static void describe(ef::ClassBuilder<InputManager>& c);

  private:
    void showControlMarks();
    void swapOnButton();

    /// Swap latch: the swap button may swap again.
    bool swap = true;
    /// Revival offers shown in this level.
    int counths = 0;
};

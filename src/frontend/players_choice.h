#pragma once
// The menu's switch between one player (swapping the characters) and two players (one each): two
// buttons, the chosen one lit. The choice is stored at once and kept across restarts.

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_widgets.h"

class PlayersChoice : public ef::Component {
  public:
    /// The "1 player" and "2 players" buttons' images (scene).
    ef::Ref<ef::Image> one;
    ef::Ref<ef::Image> two;

    void chooseOne();
    void chooseTwo();

    static void describe(ef::ClassBuilder<PlayersChoice>& c);
    void onFrame() override;
};

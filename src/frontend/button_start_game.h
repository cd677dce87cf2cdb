#pragma once
// The menu "lv0": creates the settings keys on its first start, unlocks the level buttons from the
// stored progress, pages through the easy (2 pages) and normal (3 pages) level lists, switches the
// global mute, applies the rating gate to the play button and to easy level 11, and confirms before
// quitting on the back key. Makes no advertising calls.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class AudioSource;
class Settings;
}

class buttonStartGame : public ef::Component {
  public:
    /// Panels (scene): tips with its rating link, mode choice, easy and normal lists, the notice that
    /// the normal track is closed, coming soon, the two rating prompts and the quit confirmation.
    ef::ObjectRef Tips;
    ef::ObjectRef popSLM;
    ef::ObjectRef popUpSLEasy;
    ef::ObjectRef popUpSLNormal;
    ef::ObjectRef popOpenNor;
    ef::ObjectRef popCommingSoon;
    ef::ObjectRef popRate;
    ef::ObjectRef popRate2;
    ef::ObjectRef popExitGame;
    /// Sound buttons (scene): shown while sound is on (pressing mutes), and while muted.
    ef::ObjectRef btnOnS;
    ef::ObjectRef btnOffS;
    /// Lock marks and level buttons of the easy list (scene); entry j belongs to easy level j + 2.
    std::vector<ef::ObjectRef> clockE;
    std::vector<ef::ObjectRef> buttonLVE;
    /// Lock marks and level buttons of the normal list (scene); entry j belongs to normal level j + 2.
    std::vector<ef::ObjectRef> clock;
    std::vector<ef::ObjectRef> buttonLV;
    /// Click sounds (scene): the panels' buttons, and the first-level buttons.
    ef::Ref<ef::AudioSource> audioClick;
    ef::Ref<ef::AudioSource> audioClickLv;
    /// Pages of the easy list and of the normal list, and their page buttons (scene).
    ef::ObjectRef selectEasylv1tolv10;
    ef::ObjectRef selectEasylv11tolv20;
    ef::ObjectRef selectlv1to10;
    ef::ObjectRef selectlv11to20;
    ef::ObjectRef selectlv21to30;
    ef::ObjectRef buttonNextEasy;
    ef::ObjectRef buttonPreviewEasy;
    ef::ObjectRef buttonNextNormal;
    ef::ObjectRef buttonPreviewNormal;
    /// Current page of the easy list and of the normal list, from 1.
    int indexEasy = 1;
    int index = 1;
    /// No mode choice or level list is open: the menu's background is in front.
    bool Bg = true;
    /// The back key has been handled and not yet released.
    bool pressed = false;

    static void describe(ef::ClassBuilder<buttonStartGame>& c);

    void onFirstTick() override;
    void onFrame() override;

    /// Play button: the tips panel under the rating gate (outside February), else the mode choice.
    void RatePP();
    void btnPlay();
    void playEasyMode();
    void playNormalMode();
    /// Closes the mode choice, both lists, coming soon and the normal-closed notice.
    void noThank();
    void commingSoon();
    void btnNextEasy();
    void btnPreviewEasy();
    void btnNext();
    void btnPreview();
    void lv1();
    void lv1Normal();
    /// A level button with the build number it loads; easy level 11 under the rating gate shows the
    /// second rating prompt instead.
    void selectLV(int levelindex);
    void Onsound();
    void OffSound();
    void Rate();
    void yesExit();
    void noExit();

  private:
    void unlock(const std::vector<ef::ObjectRef>& locks, const std::vector<ef::ObjectRef>& buttons, int count,
                bool (*unlocked)(const ef::Settings&, int));
    void backKey();
    void showPages();
    void closePanels();
    void click();
};

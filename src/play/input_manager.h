#pragma once
// The level controller: one per level scene. Starts the level, hands the controls between the two
// characters on the swap button, shows the marks of the character under control, pauses and resumes,
// takes the characters into the open door, stores the win and shows the victory panel, answers a
// death with the revival offer or game over, revives through a rewarded video, and leaves the level
// by replay, home or next. Owns the level-wide play flags `manager`, `fire` and `inGame`.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "play/touch_button.h"

namespace ef {
class Animator;
class AudioSource;
class Settings;
class Text;
}  // namespace ef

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
    /// Label showing the number of skip items (scene).
    ef::Ref<ef::Text> txtSkipItem;
    /// Victory sound, background music and the panel buttons' click (scene).
    ef::Ref<ef::AudioSource> audioWin;
    ef::Ref<ef::AudioSource> audioBG;
    ef::Ref<ef::AudioSource> audioClick;
    /// The door has reported both characters in; once true it stays true.
    bool win = false;
    /// The fire character, found by the tag "Player" on the first tick.
    ef::ObjectRef Pfire;
    /// The ice character, found by the tag "PlayerIce" on the first tick.
    ef::ObjectRef Pwater;
    /// The point both characters are drawn onto at the door (scene).
    ef::ObjectRef doorF;
    /// Panels (scene): pause, victory, game over, revival offer, skip item.
    ef::ObjectRef popPause;
    ef::ObjectRef popVic;
    ef::ObjectRef popGO;
    ef::ObjectRef popHS;
    ef::ObjectRef popItemSkip;
    /// The characters' animation state machines (scene).
    ef::Ref<ef::Animator> animF;
    ef::Ref<ef::Animator> animI;
    /// The characters' glows (scene).
    ef::ObjectRef sangF;
    ef::ObjectRef sangI;
    /// Badge shown while the fire character is under control (scene).
    ef::ObjectRef ImaRed;
    /// Badge shown while the ice character is under control (scene).
    ef::ObjectRef ImaBlue;
    /// The panel shown after the last level of a track, before the menu (scene; optional).
    ef::ObjectRef popTrack;
    /// Game time from the level's first tick to the win, in milliseconds (0 until won).
    int timeMs = 0;
    /// The win beat the level's best time (or was its first).
    bool newBest = false;
    /// Players of this level, taken from the mode chosen when it starts: 1 (swapping) or 2 (both at once).
    int players = 1;
    /// Two-player touch controls, a left, right and jump button per half of the screen, children
    /// FireLeft, FireRight, FireJump, IceLeft, IceRight, IceJump (scene); shown in two-player mode only.
    ef::ObjectRef twoPlayerButtons;
    /// The pause panel's mode button label and its lines on which device steers which character (scene).
    ef::Ref<ef::Text> txtPlayers;
    ef::Ref<ef::Text> txtDevicesFire;
    ef::Ref<ef::Text> txtDevicesIce;

    /// Both characters steered at once in this level.
    bool twoPlayer() const { return players == 2; }

    /// A character's death has played out: the revival offer (once per level, video ready) or game over.
    void die();
    /// Revival offer accepted: asks the ad manager for a rewarded video that revives.
    void yesHoiSinh();
    /// Revival offer declined.
    void noHoiSinh();
    void btnPause();
    void btnResume();
    void btnReplay();
    void btnHome();
    void btnNext();
    void btnXItemSkip();
    /// Leaves the track-finished panel for the menu.
    void btnTrackDone();
    /// The pause panel's mode button: switches between one and two players for the next level start.
    void btnPlayers();

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFirstTick() override;
    void onFrame() override;
    /// The application lost focus: the pause panel opens unless an end panel is up.
    void onAppPause(bool paused) override;

    static void describe(ef::ClassBuilder<InputManager>& c);

  private:
    // What the pause panel's mode lines were last shown for.
    int shownPads_ = -1;
    bool shownChoice_ = false;
    unsigned shownLanguage_ = 0;
    unsigned shownKeys_ = 0;
    void showSkipItems();
    void showControlMarks();
    void setUpTwoPlayerTouch();
    void showPausePanelLines();
    void swapOnButton();
    void pauseOnBackKey();
    template <class Controller>
    void takeIntoDoor(bool entered, const ef::ObjectRef& character, const ef::ObjectRef& glow,
                      const ef::Ref<ef::Animator>& anim);
    void checkWin();
    void recordWin(ef::Settings& settings);
    bool lastOfTrack() const;
    ef::Routine victory();
    void revive();
    bool endPanelUp() const;
    void click();
    void leaveBy(int build);
    /// In a level pack: plays the pack's level `level` (from 0), or goes to the menu for -1 or a level
    /// that cannot be played.
    void leaveInPack(int level);
    void leaveTo(const std::string& sceneName);

    /// The win has been handled (progress stored, victory routine started).
    bool isCalWin = false;
    /// Swap latch: the swap button may swap again.
    bool swap = true;
    /// Start value from the scene (expected false); changes what declining the offer does.
    bool isLoadGo = false;
    /// Revival offers shown in this level.
    int counths = 0;
    /// Game time at the first tick.
    double startTime_ = 0;
};

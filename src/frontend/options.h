#pragma once
// The player's options, kept in the settings store under "options.*" and applied at once: music and
// effects volume (0 to 100 %), full screen, when the on-screen touch buttons show, and the language. The options
// panel (`optionsPanel`, a prefab in the menu and in every level) changes them; `touchControls`
// shows or hides a level's on-screen buttons; a reset puts the progress back to a first start.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class Settings;
class Slider;
class Text;
class World;
}  // namespace ef

namespace options {

inline constexpr std::string_view kMusicVolume = "options.musicVolume";
inline constexpr std::string_view kEffectsVolume = "options.effectsVolume";
inline constexpr std::string_view kFullscreen = "options.fullscreen";
inline constexpr std::string_view kTouchButtons = "options.touchButtons";
/// The shown language as ef::Catalogue::toNumber of its code; absent until the first start chose one.
inline constexpr std::string_view kLanguage = "options.language";

/// When the on-screen buttons show: once a finger has touched the screen (the default), always, never.
enum class TouchButtons { Automatic = 0, Always = 1, Never = 2 };

/// A volume button's step, in percent.
inline constexpr int kStepPercent = 10;
/// The catalogue key of the mode's name ("options.touchAutomatic", ...).
const char* touchName(TouchButtons mode);

/// The stored language (the player's choice) when the catalogue has it; otherwise the system
/// locale's, English when the system names none the catalogue has.
std::string chooseLanguage(ef::World& world);
/// Shows `code` (a catalogue language) and keeps it in the store.
void setLanguage(ef::World& world, const std::string& code);

/// Stored volumes in percent, 100 when absent, clamped to 0..100.
int musicVolume(const ef::Settings& settings);
int effectsVolume(const ef::Settings& settings);
bool fullscreen(const ef::Settings& settings);
TouchButtons touchButtons(const ef::Settings& settings);
/// Whether the on-screen buttons show in `mode` once a touch has (or has not) been seen.
bool touchButtonsShown(TouchButtons mode, bool touchSeen);

/// Sends the stored volumes to the sound and the stored full screen to the window. A stored full
/// screen "off" leaves a window opened with --fullscreen as it is.
void apply(ef::World& world);

/// Back to a first start: the progress keys as the menu first creates them (the rating gate's
/// draw is kept), every best time, and the best runs' files. The options stay.
void resetProgress(ef::World& world);

}  // namespace options

class optionsPanel : public ef::Component {
  public:
    /// The panel of the scene showing now (the menu's or the level's).
    static ef::Ref<optionsPanel> instance;

    /// The panel itself, hidden while closed, and its reset confirmation (scene).
    ef::ObjectRef panel;
    ef::ObjectRef confirm;
    ef::Ref<ef::Slider> musicSlider;
    ef::Ref<ef::Slider> effectsSlider;
    ef::Ref<ef::Text> musicValue;
    ef::Ref<ef::Text> effectsValue;
    ef::Ref<ef::Text> fullscreenValue;
    ef::Ref<ef::Text> touchValue;
    /// "Progress reset" after a reset (scene).
    ef::ObjectRef doneNote;

    static void describe(ef::ClassBuilder<optionsPanel>& c);
    static bool isOpen();
    /// The panel is open, or closed in this frame (by the back key's binding): other back-key
    /// handlers leave this press alone.
    static bool tookBackKey();

    void Open();
    void Close();
    void MusicDown();
    void MusicUp();
    void EffectsDown();
    void EffectsUp();
    void ToggleFullscreen();
    void NextTouchMode();
    /// The next language of the catalogue (in its order, English first), shown at once.
    void NextLanguage();
    void AskReset();
    void ConfirmReset();
    void CancelReset();

    void onCreate() override;
    void onFrame() override;
    void onAfterFrame() override;
    void onDisable() override;

  private:
    bool closedThisFrame_ = false;
    void setVolume(std::string_view key, int percent);
    void showValues();

    int shownMusic_ = -1;
    int shownEffects_ = -1;
    unsigned shownGeneration_ = 0;
};

/// A button that opens the options panel of the scene (bound in the scene to `Open`).
class openOptions : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<openOptions>& c);
    void Open();
};

/// Shows a level's on-screen buttons by the touch-buttons option (checked every frame: a first
/// touch shows them at once in automatic mode).
class touchControls : public ef::Component {
  public:
    /// The on-screen buttons (scene).
    std::vector<ef::ObjectRef> buttons;

    static void describe(ef::ClassBuilder<touchControls>& c);
    void onFrame() override;
};

/*
 * Reads the player's options from the settings and carries them to the sound, the window, the
 * language and the touch buttons. The functions in options supply defaults and limits;
 * applyAtStart uses them before the first scene, and the panel's operations store a new value,
 * apply it and redraw through showValues. shownMusic_, shownEffects_ and shownGeneration_ remember
 * what the panel last displayed, which is how onFrame notices a dragged slider or a new language.
 * Volume changes are flushed on Close or onDisable, the other choices at once.
 */
#include "frontend/options.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/core/services.h"
#include "platform/core/start_hooks.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/input.h"
#include "platform/ui/ui_widgets.h"
#include "play/best_run.h"
#include "play/progress.h"

EF_COMPONENT(optionsPanel);
EF_COMPONENT(openOptions);
EF_COMPONENT(touchControls);

namespace options {

namespace {

// A missing key means full volume, and a stored number out of range is pulled in: 130 reads as
// 100, -5 as 0.
int percent(const ef::Settings& settings, std::string_view key) {
    return std::clamp(settings.getInt(key, 100), 0, 100);
}

}  // namespace

const char* touchName(TouchButtons mode) {
    switch (mode) {
        case TouchButtons::Always: return "options.touchAlways";
        case TouchButtons::Never: return "options.touchNever";
        // Automatic leaves the switch and shares the final return with a value outside the enum.
        case TouchButtons::Automatic: break;
    }
    return "options.touchAutomatic";
}

std::string chooseLanguage(ef::World& world) {
    ef::Catalogue& catalogue = world.catalogue();
    ef::Settings& settings = world.settings();
    if (settings.hasKey(kLanguage)) {
        // The language is stored as a number and turned back into a code here. If no catalogue has
        // that code, the stored choice is left in place and only this start follows the system.
        std::string stored = ef::Catalogue::fromNumber(settings.getInt(kLanguage));
        if (catalogue.has(stored)) return stored;
        world.log().write("options: no catalogue for the stored language " + std::to_string(settings.getInt(kLanguage)) +
                          "; following the system");
    }
    // Not stored: until the player picks one, the language follows the system's at every start.
    return ef::Catalogue::matchLocale(catalogue.codes(), world.services().systemLocale());
}

void setLanguage(ef::World& world, const std::string& code) {
    // A language the catalogue refuses is not stored, so the earlier choice stays.
    if (!world.catalogue().setLanguage(code)) return;
    world.settings().setInt(kLanguage, ef::Catalogue::toNumber(code));
    world.settings().flush();
}

int musicVolume(const ef::Settings& settings) {
    return percent(settings, kMusicVolume);
}

int effectsVolume(const ef::Settings& settings) {
    return percent(settings, kEffectsVolume);
}

bool fullscreen(const ef::Settings& settings) {
    return settings.getInt(kFullscreen) == 1;
}

// Only 1 and 2 have a meaning of their own; any other number reads as Automatic.
TouchButtons touchButtons(const ef::Settings& settings) {
    int v = settings.getInt(kTouchButtons);
    return v == 1 ? TouchButtons::Always : v == 2 ? TouchButtons::Never : TouchButtons::Automatic;
}

bool touchButtonsShown(TouchButtons mode, bool touchSeen) {
    return mode == TouchButtons::Always || (mode == TouchButtons::Automatic && touchSeen);
}

void apply(ef::World& world) {
    const ef::Settings& settings = world.settings();
    world.audio().setGroupVolume(ef::SoundGroup::Music, static_cast<float>(musicVolume(settings)) / 100.0f);
    world.audio().setGroupVolume(ef::SoundGroup::Effects, static_cast<float>(effectsVolume(settings)) / 100.0f);
    // Only switches fullscreen on. Returning to a window is left to ToggleFullscreen, so a stored
    // 0 does not touch the window here.
    if (fullscreen(settings)) world.services().setFullscreen(true);
}

void resetProgress(ef::World& world) {
    ef::Settings& settings = world.settings();
    // The keys are collected first and deleted afterwards, because deleting while walking the
    // settings could invalidate the loop.
    std::vector<std::string> gone;
    for (const auto& [key, value] : settings.values())
        if (key.rfind("bestTime.", 0) == 0) gone.push_back(key);
    for (const std::string& key : gone) settings.deleteKey(key);
    for (std::string_view key : {progress::kSaveEasy, progress::kSaveNormal, progress::kOpenNormal, progress::kItemSkip})
        settings.deleteKey(key);
    // Must follow the deletions: it sets up the progress keys afresh, and the flush then writes
    // the removal and the new keys together.
    progress::createKeys(settings, world.services());
    settings.flush();
    for (const ef::SceneEntry& e : world.scenes().list()) {
        std::string file = bestRun::runFile(settings, e.name);
        std::error_code ec;
        // With an error code, a file that is absent or cannot be removed does not throw, and the
        // loop goes on to the next scene.
        if (!file.empty()) std::filesystem::remove(file, ec);
    }
    world.log().write("options: progress reset");
}

}  // namespace options

namespace {
// The stored options reach the sound and the window before the first scene.
void applyAtStart(ef::World& world) {
    options::apply(world);
    // Sets the catalogue directly instead of through options::setLanguage, which would store the
    // system's language as if the player had picked it.
    world.catalogue().setLanguage(options::chooseLanguage(world));
}
EF_GAME_START(applyAtStart);

// A label filled here shows its text as given (the scene's key only names its first look).
void setText(const ef::Ref<ef::Text>& label, const std::string& text) {
    if (!label) return;
    label->key.clear();
    if (label->text != text) label->text = text;
}
}  // namespace

// Set by each panel as it is created, so the latest one answers isOpen, tookBackKey and
// openOptions; all three cope with there being none.
ef::Ref<optionsPanel> optionsPanel::instance;

void optionsPanel::describe(ef::ClassBuilder<optionsPanel>& c) {
    c.field("panel", &optionsPanel::panel);
    c.field("confirm", &optionsPanel::confirm);
    c.field("musicSlider", &optionsPanel::musicSlider);
    c.field("effectsSlider", &optionsPanel::effectsSlider);
    c.field("musicValue", &optionsPanel::musicValue);
    c.field("effectsValue", &optionsPanel::effectsValue);
    c.field("fullscreenValue", &optionsPanel::fullscreenValue);
    c.field("touchValue", &optionsPanel::touchValue);
    c.field("doneNote", &optionsPanel::doneNote);
    c.operation("Open", &optionsPanel::Open);
    c.operation("Close", &optionsPanel::Close);
    c.operation("MusicDown", &optionsPanel::MusicDown);
    c.operation("MusicUp", &optionsPanel::MusicUp);
    c.operation("EffectsDown", &optionsPanel::EffectsDown);
    c.operation("EffectsUp", &optionsPanel::EffectsUp);
    c.operation("ToggleFullscreen", &optionsPanel::ToggleFullscreen);
    c.operation("NextTouchMode", &optionsPanel::NextTouchMode);
    c.operation("NextLanguage", &optionsPanel::NextLanguage);
    c.operation("AskReset", &optionsPanel::AskReset);
    c.operation("ConfirmReset", &optionsPanel::ConfirmReset);
    c.operation("CancelReset", &optionsPanel::CancelReset);
}

void optionsPanel::onCreate() {
    instance = ef::Ref<optionsPanel>(this);
}

bool optionsPanel::isOpen() {
    optionsPanel* p = instance.get();
    return p && p->panel && p->panel->shown();
}

// Stays true for the rest of the frame in which the panel closed. Otherwise code asking after
// Close in that frame would see no open panel and could act on the same key press.
bool optionsPanel::tookBackKey() {
    optionsPanel* p = instance.get();
    return p && ((p->panel && p->panel->shown()) || p->closedThisFrame_);
}

void optionsPanel::onAfterFrame() {
    closedThisFrame_ = false;
}

void optionsPanel::Open() {
    if (!panel) return;
    if (confirm) confirm->setShown(false);
    if (doneNote) doneNote->setShown(false);
    // Volumes lie between 0 and 100, so -1 differs from both and makes showValues write the
    // sliders and labels.
    shownMusic_ = shownEffects_ = -1;
    showValues();
    panel->setShown(true);
}

void optionsPanel::Close() {
    // Closing goes one layer at a time: with the reset question open, the first call only
    // dismisses that, and the next closes the panel.
    if (confirm && confirm->shown()) {
        CancelReset();
        return;
    }
    world().settings().flush();
    // Noted before hiding, since shown() would be false afterwards; closing a panel that is
    // already hidden does not set the flag.
    if (panel && panel->shown()) closedThisFrame_ = true;
    if (panel) panel->setShown(false);
}

void optionsPanel::onDisable() {
    // Volume steps and drags are not flushed one by one, so this keeps them when the panel goes
    // away without Close.
    world().settings().flush();
}

void optionsPanel::setVolume(std::string_view key, int value) {
    // Steps may overshoot the ends: 100 plus a step is stored as 100, and 0 minus a step as 0.
    world().settings().setInt(key, std::clamp(value, 0, 100));
    options::apply(world());
    showValues();
}

void optionsPanel::MusicDown() {
    setVolume(options::kMusicVolume, options::musicVolume(world().settings()) - options::kStepPercent);
}
void optionsPanel::MusicUp() {
    setVolume(options::kMusicVolume, options::musicVolume(world().settings()) + options::kStepPercent);
}
void optionsPanel::EffectsDown() {
    setVolume(options::kEffectsVolume, options::effectsVolume(world().settings()) - options::kStepPercent);
}
void optionsPanel::EffectsUp() {
    setVolume(options::kEffectsVolume, options::effectsVolume(world().settings()) + options::kStepPercent);
}

void optionsPanel::ToggleFullscreen() {
    // The window may have been switched by F11 meanwhile: the option follows what is shown.
    bool on = !world().services().fullscreen();
    world().settings().setInt(options::kFullscreen, on ? 1 : 0);
    world().settings().flush();
    world().services().setFullscreen(on);
    showValues();
}

void optionsPanel::NextTouchMode() {
    // The enum's number is stored as it is, so it must agree with the 1 and 2 that touchButtons
    // reads. From Never, (2 + 1) % 3 gives 0, which is Automatic again.
    int next = (static_cast<int>(options::touchButtons(world().settings())) + 1) % 3;
    world().settings().setInt(options::kTouchButtons, next);
    world().settings().flush();
    showValues();
}

void optionsPanel::NextLanguage() {
    const ef::Catalogue& catalogue = world().catalogue();
    const std::vector<std::string>& codes = catalogue.codes();
    if (codes.empty()) return;
    auto at = std::find(codes.begin(), codes.end(), catalogue.language());
    // Wraps around the list: with three codes, index 2 goes to (2 + 1) % 3 = 0. If the current
    // language is not listed, the first code is taken.
    size_t next = at == codes.end() ? 0 : (static_cast<size_t>(at - codes.begin()) + 1) % codes.size();
    // Stores the choice, so later starts use it instead of following the system.
    options::setLanguage(world(), codes[next]);
    showValues();
}

void optionsPanel::AskReset() {
    if (doneNote) doneNote->setShown(false);
    if (confirm) confirm->setShown(true);
}

void optionsPanel::CancelReset() {
    if (confirm) confirm->setShown(false);
}

void optionsPanel::ConfirmReset() {
    options::resetProgress(world());
    if (confirm) confirm->setShown(false);
    if (doneNote) doneNote->setShown(true);
    // The menu shows the locks again from the fresh keys.
    if (world().scenes().currentBuild() == progress::kMenuBuild) world().scenes().load(progress::kMenuBuild);
}

void optionsPanel::showValues() {
    const ef::Settings& settings = world().settings();
    int music = options::musicVolume(settings), effects = options::effectsVolume(settings);
    // Sliders and volume labels are written only when the number changed; the remembered value is
    // also what onFrame compares the slider against.
    if (music != shownMusic_) {
        shownMusic_ = music;
        if (musicSlider) musicSlider->setValue(static_cast<float>(music));
        setText(musicValue, std::to_string(music) + " %");
    }
    if (effects != shownEffects_) {
        shownEffects_ = effects;
        if (effectsSlider) effectsSlider->setValue(static_cast<float>(effects));
        setText(effectsValue, std::to_string(effects) + " %");
    }
    const ef::Catalogue& catalogue = world().catalogue();
    // Remembered here so that onFrame calls this again only after another language change.
    shownGeneration_ = catalogue.generation();
    setText(fullscreenValue, catalogue.text(world().services().fullscreen() ? "options.on" : "options.off"));
    setText(touchValue, catalogue.text(options::touchName(options::touchButtons(settings))));
}

void optionsPanel::onFrame() {
    if (!panel || !panel->shown()) return;
    if (shownGeneration_ != world().catalogue().generation()) showValues();
    // A slider dragged with the pointer: the volume follows at once (kept on close).
    auto dragged = [&](const ef::Ref<ef::Slider>& slider, int shown, std::string_view key) {
        if (!slider) return;
        // The slider holds a float while the option is a whole percent: 42.6 becomes 43, and 43.2
        // still counts as 43, so small movements store nothing. Once a new value is stored,
        // showValues sets the slider to the whole number, and the next frame sees no difference.
        int v = static_cast<int>(std::lround(slider->value));
        if (v != shown) {
            world().settings().setInt(key, std::clamp(v, 0, 100));
            options::apply(world());
            showValues();
        }
    };
    dragged(musicSlider, shownMusic_, options::kMusicVolume);
    dragged(effectsSlider, shownEffects_, options::kEffectsVolume);
}

void openOptions::describe(ef::ClassBuilder<openOptions>& c) {
    c.operation("Open", &openOptions::Open);
}

void openOptions::Open() {
    // The button finds the panel through the shared instance, so its scene needs no link to it;
    // without a panel, pressing does nothing.
    if (optionsPanel* p = optionsPanel::instance.get()) p->Open();
}

void touchControls::describe(ef::ClassBuilder<touchControls>& c) {
    c.field("buttons", &touchControls::buttons);
}

void touchControls::onFrame() {
    // Worked out each frame, because in Automatic the first touch, or a change of the option, has
    // to show or hide the buttons during play. Only buttons whose own flag differs are switched.
    bool show = options::touchButtonsShown(options::touchButtons(world().settings()), world().input().touchSeen());
    for (const ef::ObjectRef& b : buttons)
        if (b && b->shownSelf() != show) b->setShown(show);
}

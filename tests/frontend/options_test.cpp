// The options panel on the menu: volumes (buttons and slider) reach the sound at once, full screen
// and the touch-button mode are kept and applied, a progress reset asks first and puts the progress
// keys back to a first start, the back key closes the panel, and the stored options come back with
// the next start.
#include <gtest/gtest.h>

#include "front_world.h"
#include "frontend/options.h"
#include "platform/core/start_hooks.h"
#include "platform/media/audio.h"
#include "platform/ui/catalogue.h"
#include "platform/ui/ui_widgets.h"
#include "play/level_name.h"
#include "play/level_stage.h"

namespace {

using eftest::FrontWorld;
using eftest::Store;

// The trailing slash lets a control's name be appended directly, as in kBox + "Music/Down".
const std::string kBox = "OptionsPanel/Panel/Box/";

// Gives the tests the backend's own record: the requests in the order they were made and the
// current volume of each voice. The static_cast checks nothing, so it holds only while FrontWorld
// runs on the null backend.
ef::NullAudioBackend& backend(FrontWorld& w) {
    return static_cast<ef::NullAudioBackend&>(w.world->audio().backend());
}

// ASSERT_TRUE leaves only this helper when it fails. The calling test goes on, so one failure here
// can bring further ones after it.
void openOptions(FrontWorld& w) {
    w.click("UI/Home/Options");
    ASSERT_TRUE(w.shown("OptionsPanel/Panel"));
}

// A missing object or Text component gives a marker string with the path instead of a null access,
// so the failed comparison says which control was not found.
std::string text(FrontWorld& w, const std::string& path) {
    ef::GameObject* o = w.world->find(path);
    auto* t = o ? o->get<ef::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

TEST(Options, VolumeButtonsAndSliderChangeTheSoundAtOnceWithinZeroToHundred) {
    FrontWorld w;
    w.start(1);
    w.world->audio().playNamed("music");
    // The voice is read right after playNamed, while the newest request is still the music's.
    // Later sounds add requests of their own, so back() could not be used for it further down.
    int musicVoice = backend(w).requests.back().voice;
    openOptions(w);
    EXPECT_EQ(text(w, kBox + "Music/Value"), "100 %");
    w.click(kBox + "Music/Down");
    w.click(kBox + "Music/Down");
    // Each press takes off ten: 100, 90, 80. The setting, the label and the slider count in
    // percent, while the sound group and the voice take 0 to 1, hence 0.8 below.
    EXPECT_EQ(w.setting("options.musicVolume"), 80);
    EXPECT_FLOAT_EQ(w.world->audio().groupVolume(ef::SoundGroup::Music), 0.8f);
    EXPECT_FLOAT_EQ(backend(w).volumes[musicVoice], 0.8f) << "the playing music follows at once";
    EXPECT_EQ(text(w, kBox + "Music/Value"), "80 %");
    EXPECT_FLOAT_EQ(w.world->find(kBox + "Music/Slider")->get<ef::Slider>()->value, 80);
    // Effects have not been touched and stand at 100, so this press tries to go past the upper
    // end.
    w.click(kBox + "Effects/Up");
    EXPECT_EQ(w.setting("options.effectsVolume"), 100) << "never above 100 %";
    // At ten a press, ten presses reach 0; the two extra ones would give -20 without the lower
    // limit.
    for (int i = 0; i < 12; ++i) w.click(kBox + "Effects/Down");
    EXPECT_EQ(w.setting("options.effectsVolume"), 0) << "never below 0 %";
    // An effect played now is silent; the music keeps its own volume.
    w.world->audio().playNamed("click");
    EXPECT_FLOAT_EQ(backend(w).requests.back().volume, 0.0f);
    // Dragging the slider (the pointer sets its value) is applied the same way.
    w.world->find(kBox + "Music/Slider")->get<ef::Slider>()->setValue(35);
    // setValue bypasses the panel's buttons, so a frame is run before the setting and the label
    // are compared.
    w.frames(1);
    EXPECT_EQ(w.setting("options.musicVolume"), 35);
    EXPECT_EQ(text(w, kBox + "Music/Value"), "35 %");
}

TEST(Options, FullScreenAndTouchButtonsAreKeptAndShown) {
    FrontWorld w;
    w.start(1);
    openOptions(w);
    EXPECT_EQ(text(w, kBox + "Fullscreen/Switch/Label"), "Off");
    w.click(kBox + "Fullscreen/Switch");
    EXPECT_TRUE(w.world->services().fullscreen());
    EXPECT_EQ(w.setting("options.fullscreen"), 1);
    EXPECT_EQ(text(w, kBox + "Fullscreen/Switch/Label"), "On");
    // The fourth entry repeats the first because the switch goes round: the third press leads from
    // Never back to Automatic.
    const char* modes[] = {"Automatic", "Always", "Never", "Automatic"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text(w, kBox + "Touch/Switch/Label"), modes[i]);
        // Automatic has two stored forms. Before the first press the key is absent and reads -1;
        // after a full round it is stored as 0. In between, i = 1 is Always and i = 2 is Never.
        EXPECT_EQ(w.setting("options.touchButtons"), i == 0 ? -1 : i % 3);
        w.click(kBox + "Touch/Switch");
    }
}

TEST(Options, TouchButtonsShowByTheirMode) {
    using options::TouchButtons;
    // Only Automatic follows the second argument, whether a touch was seen. Always is tried
    // without a touch and Never with one, the inputs for which following the touch would give the
    // opposite answer.
    EXPECT_FALSE(options::touchButtonsShown(TouchButtons::Automatic, false));
    EXPECT_TRUE(options::touchButtonsShown(TouchButtons::Automatic, true));
    EXPECT_TRUE(options::touchButtonsShown(TouchButtons::Always, false));
    EXPECT_FALSE(options::touchButtonsShown(TouchButtons::Never, true));
}

TEST(Options, ALevelsOnScreenButtonsFollowTheMode) {
    struct Case {
        int mode;  // -1: never set
        bool touched;
        bool shown;
    };
    // The modes are the stored numbers, 1 for Always and 2 for Never. The unset mode is run with
    // and without a touch and has to behave as Automatic.
    const Case cases[] = {{-1, false, false}, {-1, true, true}, {1, false, true}, {2, true, false}};
    for (const Case& c : cases) {
        leveltest::LevelStage s(5, {1, 5});
        // For -1 the key is left out altogether, so the level has to cope with a missing setting
        // and not with a stored -1.
        if (c.mode >= 0) s.world->settings().setInt("options.touchButtons", c.mode);
        if (c.touched) s.world->input().noteTouch();
        s.run(2);
        for (const char* b : {"Left", "Right", "Jump"})
            EXPECT_EQ(s.world->find(std::string("LevelRig/UI/") + b)->shownSelf(), c.shown) << c.mode << b;
        // Swap is outside the mode: it has to stay visible even in the last case, where Never
        // hides the other three.
        EXPECT_TRUE(s.world->find("LevelRig/UI/Swap")->shownSelf()) << "the swap button shows who is steered";
    }
}

TEST(Options, ResetProgressAsksFirstAndGivesAFirstStart) {
    // The easy and normal progress, the skips and the best time all differ from a first start, so
    // each has to change on a reset. The music volume is the counterpart that has to stay.
    Store s = {{"saveEasyModeScence", 9},  {"saveNormalModeScence", 104}, {"OpenNormalMode", 0},
               {"rateOpenMap", 0},         {"itemSkip", 1},                {"bestTime.easy_01", 18000},
               {"options.musicVolume", 40}};
    FrontWorld w({.settings = s});
    w.start(1);
    openOptions(w);
    w.click(kBox + "Reset");
    EXPECT_TRUE(w.shown(kBox + "Confirm"));
    w.click(kBox + "Confirm/Box/No");
    EXPECT_FALSE(w.shown(kBox + "Confirm"));
    EXPECT_EQ(w.setting("saveEasyModeScence"), 9) << "kept without a yes";
    w.click(kBox + "Reset");
    w.click(kBox + "Confirm/Box/Yes");
    EXPECT_EQ(w.setting("saveEasyModeScence"), 1);
    // Normal progress starts at 100 and easy progress at 1, so 104 and 9 go back to different
    // numbers.
    EXPECT_EQ(w.setting("saveNormalModeScence"), 100);
    EXPECT_EQ(w.setting("OpenNormalMode"), 0);
    EXPECT_EQ(w.setting("itemSkip"), 3);
    // -1 is what an absent key reads as, so no best time is left, not even a zero.
    EXPECT_EQ(w.setting("bestTime.easy_01"), -1);
    EXPECT_EQ(w.setting("rateOpenMap"), 0) << "the rating gate's draw is not made again";
    EXPECT_EQ(w.setting("options.musicVolume"), 40) << "options are no progress";
    // The menu starts again with every level but the first locked.
    EXPECT_FALSE(w.shownSelf("UI/PopUpSLEasy/Box/Page1/Level2"));
    // shownSelf reads the object's own flag. shown also depends on the parents and would be false
    // for anything inside a closed list.
    EXPECT_TRUE(w.shownSelf("UI/PopUpSLEasy/Box/Page1/Lock2"));
}

TEST(Options, TheBackKeyClosesThePanelAndAsksNothingElse) {
    FrontWorld w;
    w.start(1);
    openOptions(w);
    w.key(ef::Key::Escape, true);
    w.key(ef::Key::Escape, false);
    EXPECT_FALSE(w.shown("OptionsPanel/Panel"));
    // With no panel open, Escape on the menu brings up this question. The same press must not
    // close the panel and then open it.
    EXPECT_FALSE(w.shown("UI/PopExitGame"));
}

TEST(Options, StoredOptionsAreAppliedWhenTheGameStarts) {
    FrontWorld w({.settings = {{"options.musicVolume", 30}, {"options.effectsVolume", 70}, {"options.fullscreen", 1}}});
    // No scene is started here, so the volumes and full screen have to come from the start hooks
    // alone, before any menu exists.
    ef::runStartHooks(*w.world);
    EXPECT_FLOAT_EQ(w.world->audio().groupVolume(ef::SoundGroup::Music), 0.3f);
    EXPECT_FLOAT_EQ(w.world->audio().groupVolume(ef::SoundGroup::Effects), 0.7f);
    EXPECT_TRUE(w.world->services().fullscreen());
}

}  // namespace

namespace {

// Settings hold whole numbers, so a language is stored as the number the catalogue makes of its
// code. Using the same conversion here keeps the tests free of fixed numbers.
int stored(const std::string& code) {
    return ef::Catalogue::toNumber(code);
}

TEST(Options, TheLanguageRowSwitchesEveryShownTextAtOnceAndIsKept) {
    FrontWorld w;
    w.start(1);
    EXPECT_EQ(text(w, "UI/Home/Play/Label"), "Play");
    openOptions(w);
    EXPECT_EQ(text(w, kBox + "Language/Switch/Label"), "English");
    EXPECT_EQ(text(w, kBox + "Fullscreen/Switch/Label"), "Off");
    // The catalogue's order: English, then the codes in order.
    const std::vector<std::pair<std::string, std::string>> order = {
        {"de", "Spielen"}, {"es", "Jugar"}, {"fr", "Jouer"}, {"pt_BR", "Jogar"}, {"en", "Play"}};
    // Each entry is the state after a press. The start is English, so "en" comes last and the
    // fifth press has to wrap round.
    for (const auto& [code, play] : order) {
        w.click(kBox + "Language/Switch");
        EXPECT_EQ(w.world->catalogue().language(), code);
        EXPECT_EQ(w.world->settings().getInt("options.language"), stored(code));
        EXPECT_EQ(text(w, kBox + "Language/Switch/Label"), w.world->catalogue().languageName(code));
        // Labels under the panel and the panel's own values change in the same session.
        EXPECT_EQ(text(w, "UI/Home/Play/Label"), play) << code;
        // The expected word is taken from the catalogue itself, which has already switched to the
        // new language at this point.
        EXPECT_EQ(text(w, kBox + "Fullscreen/Switch/Label"), w.world->catalogue().text("options.off")) << code;
    }
    w.click(kBox + "Language/Switch");  // German
    EXPECT_EQ(text(w, kBox + "Music/Caption"), "Musik");
    EXPECT_EQ(text(w, kBox + "Touch/Switch/Label"), "Automatisch");
}

TEST(Options, TheFirstStartFollowsTheSystemLocaleThenThePlayersChoice) {
    struct Case {
        std::string locale;
        int storedLanguage;  // -1: none stored
        std::string shown, play;
    };
    // The order is the stored choice, then the system locale, then English. pt_PT settles for
    // pt_BR, it_IT finds no match and ends at English, and the number made from "xx" belongs to no
    // language on offer, so de_DE decides.
    const std::vector<Case> cases = {
        {"", -1, "en", "Play"},                       // headless and tests: English
        {"fr_FR.UTF-8", -1, "fr", "Jouer"},
        {"pt_PT.UTF-8", -1, "pt_BR", "Jogar"},
        {"it_IT.UTF-8", -1, "en", "Play"},
        {"fr_FR.UTF-8", stored("es"), "es", "Jugar"},  // the player's choice wins
        {"de_DE", stored("xx"), "de", "Spielen"},       // a language whose file is gone
    };
    for (const Case& c : cases) {
        Store s;
        if (c.storedLanguage >= 0) s["options.language"] = c.storedLanguage;
        FrontWorld w({.settings = s});
        // The locale has to be set before the hooks run, because they pick the language: it is
        // checked right after them, before the menu is started.
        w.world->services().setSystemLocale(c.locale);
        ef::runStartHooks(*w.world);
        EXPECT_EQ(w.world->catalogue().language(), c.shown) << c.locale;
        w.start(1);
        EXPECT_EQ(text(w, "UI/Home/Play/Label"), c.play) << c.locale;
        // Following the system is no choice: nothing is stored until the player picks.
        EXPECT_EQ(w.world->settings().hasKey("options.language"), c.storedLanguage >= 0) << c.locale;
    }
}

TEST(Options, TextsMadeInCodeAreInTheShownLanguage) {
    FrontWorld w({.settings = {{"options.language", stored("fr")}}});
    ef::runStartHooks(*w.world);
    const ef::Catalogue& texts = w.world->catalogue();
    // Build 3 is easy level 2, since build 2 is level 1. "The high door" is only the title to fall
    // back on; the catalogue's French title for easy_02 replaces it.
    EXPECT_EQ(progress::levelName(texts, 3, progress::levelTitle(texts, "easy_02", "The high door")),
              "Facile 2 \u2014 La porte d\u2019en haut");
    // Without a catalogue entry for the key, the title passed in comes back unchanged.
    EXPECT_EQ(progress::levelTitle(texts, "no_such_level", "Its own title"), "Its own title");
    EXPECT_EQ(w.world->catalogue().format("victory.time", {{"time", "0:12.5"}}), "Temps 0:12.5");
    w.start(1);
    openOptions(w);
    // One press leads from the unset Automatic to Always, and the label made in code has to be
    // French too.
    w.click(kBox + "Touch/Switch");
    EXPECT_EQ(text(w, kBox + "Touch/Switch/Label"), "Toujours");
}

}  // namespace

/*
 * Runs the start menu: mode choice, paged level lists, mute buttons, rating and exit panels. The
 * first tick creates the progress keys, opens unlocked entries and picks the starting pages. After
 * that, button operations change panels, page numbers or the loaded scene, while the frame tick
 * handles the back key and redraws the pages from index and indexEasy. Bg tells the back key
 * whether to offer quitting (true) or to close the selection panels (false), so code that opens or
 * closes those panels has to keep it in step.
 */
#include "frontend/button_start_game.h"

#include "frontend/audio_control.h"
#include "frontend/options.h"

#include <string>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/media/audio.h"
#include "platform/media/audio_source.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/input.h"
#include "play/input_manager.h"
#include "play/progress.h"

EF_COMPONENT(buttonStartGame);

namespace {

// An empty reference is skipped, so a scene may leave out panels or buttons without breaking the
// menu.
void setShown(const ef::ObjectRef& obj, bool shown) {
    if (ef::GameObject* o = obj.get()) o->setShown(shown);
}

// An empty reference counts as hidden.
bool isShown(const ef::ObjectRef& obj) {
    return obj && obj->shown();
}

void play(const ef::Ref<ef::AudioSource>& s) {
    if (ef::AudioSource* src = s.get()) src->play();
}

constexpr int kFebruary = 2;

}  // namespace

void buttonStartGame::describe(ef::ClassBuilder<buttonStartGame>& c) {
    c.field("Tips", &buttonStartGame::Tips);
    c.field("popSLM", &buttonStartGame::popSLM);
    c.field("popUpSLEasy", &buttonStartGame::popUpSLEasy);
    c.field("popUpSLNormal", &buttonStartGame::popUpSLNormal);
    c.field("popOpenNor", &buttonStartGame::popOpenNor);
    c.field("popCommingSoon", &buttonStartGame::popCommingSoon);
    c.field("popRate", &buttonStartGame::popRate);
    c.field("popRate2", &buttonStartGame::popRate2);
    c.field("popExitGame", &buttonStartGame::popExitGame);
    c.field("btnOnS", &buttonStartGame::btnOnS);
    c.field("btnOffS", &buttonStartGame::btnOffS);
    c.field("clockE", &buttonStartGame::clockE);
    c.field("buttonLVE", &buttonStartGame::buttonLVE);
    c.field("clock", &buttonStartGame::clock);
    c.field("buttonLV", &buttonStartGame::buttonLV);
    c.field("audioClick", &buttonStartGame::audioClick);
    c.field("audioClickLv", &buttonStartGame::audioClickLv);
    c.field("selectEasylv1tolv10", &buttonStartGame::selectEasylv1tolv10);
    c.field("selectEasylv11tolv20", &buttonStartGame::selectEasylv11tolv20);
    c.field("selectlv1to10", &buttonStartGame::selectlv1to10);
    c.field("selectlv11to20", &buttonStartGame::selectlv11to20);
    c.field("selectlv21to30", &buttonStartGame::selectlv21to30);
    c.field("buttonNextEasy", &buttonStartGame::buttonNextEasy);
    c.field("buttonPreviewEasy", &buttonStartGame::buttonPreviewEasy);
    c.field("buttonNextNormal", &buttonStartGame::buttonNextNormal);
    c.field("buttonPreviewNormal", &buttonStartGame::buttonPreviewNormal);
    c.field("indexEasy", &buttonStartGame::indexEasy);
    c.field("index", &buttonStartGame::index);
    c.field("Bg", &buttonStartGame::Bg);
    c.field("pressed", &buttonStartGame::pressed);
    c.operation("RatePP", &buttonStartGame::RatePP);
    c.operation("btnPlay", &buttonStartGame::btnPlay);
    c.operation("playEasyMode", &buttonStartGame::playEasyMode);
    c.operation("playNormalMode", &buttonStartGame::playNormalMode);
    c.operation("noThank", &buttonStartGame::noThank);
    c.operation("commingSoon", &buttonStartGame::commingSoon);
    c.operation("btnNextEasy", &buttonStartGame::btnNextEasy);
    c.operation("btnPreviewEasy", &buttonStartGame::btnPreviewEasy);
    c.operation("btnNext", &buttonStartGame::btnNext);
    c.operation("btnPreview", &buttonStartGame::btnPreview);
    c.operation("lv1", &buttonStartGame::lv1);
    c.operation("lv1Normal", &buttonStartGame::lv1Normal);
    c.operation("selectLV", &buttonStartGame::selectLV);
    c.operation("Onsound", &buttonStartGame::Onsound);
    c.operation("OffSound", &buttonStartGame::OffSound);
    c.operation("Rate", &buttonStartGame::Rate);
    c.operation("yesExit", &buttonStartGame::yesExit);
    c.operation("noExit", &buttonStartGame::noExit);
}

void buttonStartGame::onFirstTick() {
    // The menu started directly (--build 1) has the music the splash page would have started.
    AudioControl::ensure(world());
    log(std::to_string(world().services().localDate().month));
    ef::Settings& settings = world().settings();
    // Must come before the unlock calls and page choices below, which read the progress held in
    // these settings.
    progress::createKeys(settings, world().services());
    unlock(clockE, buttonLVE, progress::kEasyLockEntries, progress::easyUnlocked);
    unlock(clock, buttonLV, progress::kNormalLockEntries, progress::normalUnlocked);
    // The lists open on the page of the newest unlocked level.
    index = progress::newestNormalPage(settings);
    indexEasy = progress::newestEasyPage(settings);
    // The clock rate is set on the world's time, so a rate set earlier is replaced before the menu
    // runs.
    world().time().setClockRate(1);
    Bg = true;
    // Only the muted case is corrected here; when sound is on, both buttons stay as the scene
    // supplies them.
    if (world().audio().muted()) {
        setShown(btnOnS, false);
        setShown(btnOffS, true);
    }
    pressed = false;
    // Back from easy level 10 through the rating gate: land where easy level 11 waits.
    if (InputManager::inGame) {
        // Replaces the page chosen from progress above, so it has to come after that assignment.
        indexEasy = 2;
        setShown(popUpSLEasy, true);
    }
}

// The two lists run in parallel: entry j of each belongs to the level given by
// levelOfLockEntry(j). The function pointer selects the easy or the normal track's test. Nothing
// is locked again here; an entry can only go from locked to open.
void buttonStartGame::unlock(const std::vector<ef::ObjectRef>& locks, const std::vector<ef::ObjectRef>& buttons,
                             int count, bool (*unlocked)(const ef::Settings&, int)) {
    // Locked entries are left as the scene supplies them, so only unlocked ones need to exist.
    for (int j = 0; j < count; ++j) {
        if (!unlocked(world().settings(), progress::levelOfLockEntry(j))) continue;
        // Each list is checked against its own size, so one shorter than count, or empty, is
        // simply skipped past its end.
        auto at = static_cast<size_t>(j);
        if (at < locks.size()) setShown(locks[at], false);
        if (at < buttons.size()) setShown(buttons[at], true);
    }
}

// The page display is reapplied each frame, so the page buttons need only change a number.
void buttonStartGame::onFrame() {
    backKey();
    showPages();
}

// Each press counts once: pressed is set on the way down and cleared on release. With a level list
// open, the first Escape closes it and sets Bg, the second shows the exit panel and the third
// quits, where quitting is possible.
void buttonStartGame::backKey() {
    const ef::Input& in = world().input();
    if (in.wentDown(ef::Key::Escape) && !pressed) {
        // Set before the options panel is asked, so a press the panel has taken is also used up
        // for this menu.
        pressed = true;
        // The options panel answers the back key itself (it closes).
        if (optionsPanel::tookBackKey()) return;
        if (Bg) {
            // Where the game cannot quit (a web page) there is nothing to confirm.
            if (isShown(popExitGame))
                world().services().quit();
            else if (ef::Services::canQuit())
                setShown(popExitGame, true);
        } else {
            closePanels();
        }
    }
    if (in.wentUp(ef::Key::Escape)) pressed = false;
}

// Each case sets every page and both arrows, so the result does not depend on the page shown
// before. Hiding the arrow at either end is what holds index within 1 to 3 and indexEasy within 1
// to 2, because the button operations do no range check. Any other value leaves the display as it
// was.
void buttonStartGame::showPages() {
    switch (index) {
        case 1:
            setShown(buttonNextNormal, true);
            setShown(buttonPreviewNormal, false);
            setShown(selectlv1to10, true);
            setShown(selectlv11to20, false);
            setShown(selectlv21to30, false);
            break;
        case 2:
            setShown(buttonNextNormal, true);
            setShown(buttonPreviewNormal, true);
            setShown(selectlv1to10, false);
            setShown(selectlv11to20, true);
            setShown(selectlv21to30, false);
            break;
        case 3:
            setShown(buttonNextNormal, false);
            setShown(buttonPreviewNormal, true);
            setShown(selectlv1to10, false);
            setShown(selectlv11to20, false);
            setShown(selectlv21to30, true);
            break;
        default:
            break;
    }
    switch (indexEasy) {
        case 1:
            setShown(buttonNextEasy, true);
            setShown(buttonPreviewEasy, false);
            setShown(selectEasylv1tolv10, true);
            setShown(selectEasylv11tolv20, false);
            break;
        case 2:
            setShown(buttonNextEasy, false);
            setShown(buttonPreviewEasy, true);
            setShown(selectEasylv1tolv10, false);
            setShown(selectEasylv11tolv20, true);
            break;
        default:
            break;
    }
}

void buttonStartGame::click() {
    play(audioClick);
}

// In February the stored value is ignored and play goes straight on. In other months a non-zero
// kRateOpenMap shows Tips instead: with 1 stored, March gives Tips and February the mode choice.
// The click sound comes from btnPlay, so the Tips path is silent.
void buttonStartGame::RatePP() {
    if (world().services().localDate().month == kFebruary) {
        btnPlay();
        return;
    }
    if (world().settings().getInt(progress::kRateOpenMap) != 0)
        setShown(Tips, true);
    else
        btnPlay();
}

void buttonStartGame::btnPlay() {
    click();
    setShown(popSLM, true);
    // From here the back key closes panels instead of offering to quit; closePanels turns this
    // back.
    Bg = false;
}

// Bg is left alone: btnPlay has already cleared it, so the back key closes the list opened here.
void buttonStartGame::playEasyMode() {
    click();
    setShown(popSLM, false);
    setShown(popUpSLEasy, true);
}

// The mode choice closes either way; progress decides whether the level list or the popOpenNor
// panel replaces it.
void buttonStartGame::playNormalMode() {
    click();
    if (progress::normalTrackOpen(world().settings())) {
        setShown(popSLM, false);
        setShown(popUpSLNormal, true);
    } else {
        setShown(popOpenNor, true);
        setShown(popSLM, false);
    }
}

// Shared by the back key and noThank, so it hides every selection panel without asking which one
// is open. The page numbers are kept, and a list opened again shows the same page. The rating,
// tips and exit panels are not touched.
void buttonStartGame::closePanels() {
    if (isShown(popSLM)) setShown(popSLM, false);
    setShown(popUpSLNormal, false);
    setShown(popUpSLEasy, false);
    setShown(popCommingSoon, false);
    setShown(popOpenNor, false);
    Bg = true;
}

void buttonStartGame::noThank() {
    click();
    closePanels();
}

// Makes no click sound of its own; selectLV has already played one when it calls this.
void buttonStartGame::commingSoon() {
    setShown(popCommingSoon, true);
}

// The new page appears when showPages next runs. Going from 1 to 2 hides the next arrow and shows
// the previous one.
void buttonStartGame::btnNextEasy() {
    click();
    ++indexEasy;
}

void buttonStartGame::btnPreviewEasy() {
    click();
    --indexEasy;
}

void buttonStartGame::btnNext() {
    click();
    ++index;
}

void buttonStartGame::btnPreview() {
    click();
    --index;
}

// Loads the first easy level directly, without the rating gate or the build check that selectLV
// makes.
void buttonStartGame::lv1() {
    play(audioClickLv);
    world().scenes().load(progress::kFirstEasyBuild);
}

void buttonStartGame::lv1Normal() {
    play(audioClickLv);
    world().scenes().load(progress::kFirstNormalBuild);
}

// The argument is a scene's build number, not a level number within a track. The rating gate is
// asked first, so a level it holds back shows popRate2 whether or not its scene exists. The
// existence check must stay ahead of the load.
void buttonStartGame::selectLV(int levelindex) {
    click();
    if (progress::ratingGateHoldsLevelButton(world().settings(), levelindex)) {
        setShown(popRate2, true);
        return;
    }
    // Buttons of levels this build does not hold yet (normal levels 21 to 30) tell that more is coming.
    if (!world().scenes().byBuild(levelindex)) {
        commingSoon();
        return;
    }
    world().scenes().load(levelindex);
}

// Mutes, despite its name: btnOnS shows that sound is on, and this swaps it for btnOffS. The mute
// belongs to the world's audio and is separate from AudioControl::enbaleSound, which stays
// unchanged.
void buttonStartGame::Onsound() {
    click();
    world().audio().setMuted(true);
    setShown(btnOnS, false);
    setShown(btnOffS, true);
}

// The reverse of Onsound: lifts the mute and brings btnOnS back.
void buttonStartGame::OffSound() {
    click();
    world().audio().setMuted(false);
    setShown(btnOnS, true);
    setShown(btnOffS, false);
}

void buttonStartGame::Rate() {
    click();
    setShown(popRate, true);
}

void buttonStartGame::yesExit() {
    world().services().quit();
}

// Leaves Bg as it is, so on the main page the next Escape shows the exit panel again rather than
// quitting.
void buttonStartGame::noExit() {
    setShown(popExitGame, false);
}

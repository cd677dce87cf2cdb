#include "play/input_manager.h"

#include <string>

#include "ads/ad_manager.h"
#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "frontend/audio_control.h"
#include "mechanisms/open_door.h"
#include "platform/media/animator.h"
#include "platform/media/audio.h"
#include "platform/media/audio_source.h"
#include "platform/ui/input.h"
#include "platform/core/math.h"
#include "platform/scene/scenes.h"
#include "platform/scene/settings.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"
#include "platform/ui/actions.h"
#include "play/best_run.h"
#include "play/controls.h"
#include "play/medals.h"
#include "platform/ui/catalogue.h"
#include "play/players.h"
#include "play/level_pack.h"
#include "play/progress.h"

EF_COMPONENT(InputManager);

ef::Ref<InputManager> InputManager::manager;
bool InputManager::fire = false;
bool InputManager::inGame = false;

namespace {
// A character is drawn onto the door point by at most this far per frame.
constexpr float kDoorPull = 3000.0f;

bool isUp(const ef::ObjectRef& panel) {
    return panel && panel->shown();
}

void setShown(const ef::ObjectRef& obj, bool shown) {
    if (obj) obj->setShown(shown);
}

void play(const ef::Ref<ef::AudioSource>& s) {
    if (s) s->play();
}

// The `arrow` marker of a character object, through its controller.
template <class Controller>
ef::ObjectRef arrowOf(const ef::ObjectRef& character) {
    if (!character) return {};
    auto* c = character->get<Controller>();
    return c ? c->arrow : ef::ObjectRef();
}
}  // namespace

void InputManager::describe(ef::ClassBuilder<InputManager>& c) {
    c.staticField("manager", &InputManager::manager);
    c.staticField("fire", &InputManager::fire);
    c.staticField("inGame", &InputManager::inGame);
    c.field("btnSwap", &InputManager::btnSwap);
    c.field("txtSkipItem", &InputManager::txtSkipItem);
    c.field("audioWin", &InputManager::audioWin);
    c.field("audioBG", &InputManager::audioBG);
    c.field("audioClick", &InputManager::audioClick);
    c.field("win", &InputManager::win);
    c.field("Pfire", &InputManager::Pfire);
    c.field("Pwater", &InputManager::Pwater);
    c.field("doorF", &InputManager::doorF);
    c.field("popPause", &InputManager::popPause);
    c.field("popVic", &InputManager::popVic);
    c.field("popGO", &InputManager::popGO);
    c.field("popHS", &InputManager::popHS);
    c.field("popItemSkip", &InputManager::popItemSkip);
    c.field("animF", &InputManager::animF);
    c.field("animI", &InputManager::animI);
    c.field("sangF", &InputManager::sangF);
    c.field("sangI", &InputManager::sangI);
    c.field("ImaRed", &InputManager::ImaRed);
    c.field("ImaBlue", &InputManager::ImaBlue);
    c.field("isCalWin", &InputManager::isCalWin);
    c.field("swap", &InputManager::swap);
    c.field("isLoadGo", &InputManager::isLoadGo);
    c.field("counths", &InputManager::counths);
    c.field("popTrack", &InputManager::popTrack);
    c.field("timeMs", &InputManager::timeMs);
    c.field("newBest", &InputManager::newBest);
    c.field("players", &InputManager::players);
    c.field("twoPlayerButtons", &InputManager::twoPlayerButtons);
    c.field("txtPlayers", &InputManager::txtPlayers);
    c.field("txtDevicesFire", &InputManager::txtDevicesFire);
    c.field("txtDevicesIce", &InputManager::txtDevicesIce);
    c.operation("die", &InputManager::die);
    c.operation("yesHoiSinh", &InputManager::yesHoiSinh);
    c.operation("noHoiSinh", &InputManager::noHoiSinh);
    c.operation("btnPause", &InputManager::btnPause);
    c.operation("btnResume", &InputManager::btnResume);
    c.operation("btnReplay", &InputManager::btnReplay);
    c.operation("btnHome", &InputManager::btnHome);
    c.operation("btnNext", &InputManager::btnNext);
    c.operation("btnXItemSkip", &InputManager::btnXItemSkip);
    c.operation("btnTrackDone", &InputManager::btnTrackDone);
    c.operation("btnPlayers", &InputManager::btnPlayers);
}

void InputManager::onCreate() {
    manager = ef::Ref<InputManager>(this);
}

void InputManager::onEnable() {
    if (ADManager* ads = ADManager::Instance(world())) ads->ShowBanner();
}

void InputManager::onDisable() {
    if (ADManager* ads = ADManager::Instance(world())) ads->HideBanner();
}

void InputManager::onFirstTick() {
    // A level started directly (--build N) has its music as one reached from the menu.
    AudioControl::ensure(world());
    world().time().setClockRate(1);
    counths = 0;
    Pfire = ef::ObjectRef(world().findWithTag("Player"));
    Pwater = ef::ObjectRef(world().findWithTag("PlayerIce"));
    isCalWin = false;
    swap = true;
    startTime_ = world().time().gameTime();
    timeMs = 0;
    newBest = false;
    players = players::twoPlayers() ? 2 : 1;
    if (twoPlayer()) setUpTwoPlayerTouch();
}

void InputManager::setUpTwoPlayerTouch() {
    // The swap button and the one-player run and jump buttons go; each character gets its half.
    if (btnSwap) btnSwap->object().setShown(false);
    setShown(twoPlayerButtons, true);
    auto button = [&](const char* name) {
        ef::GameObject* b = twoPlayerButtons ? twoPlayerButtons->child(name) : nullptr;
        return ef::Ref<touchButton>(b ? b->get<touchButton>() : nullptr);
    };
    auto rebind = [&](CharacterController* c, const char* left, const char* right, const char* jump) {
        if (!c) return;
        c->hideTouchButtons();
        if (twoPlayerButtons) c->useTouchButtons(button(left), button(right), button(jump));
    };
    rebind(Pfire ? Pfire->get<FireController>() : nullptr, "FireLeft", "FireRight", "FireJump");
    rebind(Pwater ? Pwater->get<IceController>() : nullptr, "IceLeft", "IceRight", "IceJump");
}

void InputManager::showPausePanelLines() {
    // Called each frame the pause panel is up: the labels change only with the mode, the pads plugged
    // in or the language.
    int pads = world().input().padCount();
    unsigned language = world().catalogue().generation();
    bool chosenTwo = players::twoPlayers();
    unsigned keys = world().actions().generation();
    if (pads == shownPads_ && chosenTwo == shownChoice_ && language == shownLanguage_ && keys == shownKeys_) return;
    shownKeys_ = keys;
    shownPads_ = pads;
    shownChoice_ = chosenTwo;
    shownLanguage_ = language;
    auto showKey = [](ef::Text* t, const char* key) {
        if (t && t->key != key) t->key = key;
    };
    auto showText = [](ef::Text* t, std::string text) {
        if (!t) return;
        t->key.clear();
        t->text = std::move(text);
    };
    showKey(txtPlayers.get(), chosenTwo ? "players.two" : "players.one");
    if (twoPlayer()) {
        showText(txtDevicesFire.get(), players::deviceLine(world(), true, pads));
        showText(txtDevicesIce.get(), players::deviceLine(world(), false, pads));
    } else if (controls::atDefaults(world(), {controls::Left, controls::Right, controls::Jump, controls::Swap})) {
        showKey(txtDevicesFire.get(), "players.onePlayerKeys");
        showKey(txtDevicesIce.get(), "players.swapKeys");
    } else {
        showText(txtDevicesFire.get(), players::onePlayerLine(world()));
        showText(txtDevicesIce.get(), players::swapLine(world()));
    }
    if (chosenTwo != twoPlayer()) showKey(txtDevicesIce.get(), "players.nextStart");
}

void InputManager::btnPlayers() {
    click();
    players::choose(world().settings(), !players::twoPlayers());
    showPausePanelLines();
}

void InputManager::onFrame() {
    showSkipItems();
    showControlMarks();
    if (!twoPlayer()) swapOnButton();  // both are steered at once: nothing to swap
    pauseOnBackKey();
    if (isUp(popPause)) showPausePanelLines();
    OpenDoor* door = OpenDoor::opdoor.get();
    takeIntoDoor<FireController>(door && door->fireOpenDoor, Pfire, sangF, animF);
    takeIntoDoor<IceController>(door && door->iceOpenDoor, Pwater, sangI, animI);
    checkWin();
}

void InputManager::showSkipItems() {
    if (!txtSkipItem) return;
    std::string text = std::to_string(progress::skipItems(world().settings()));
    if (txtSkipItem->text != text) txtSkipItem->text = std::move(text);
}

void InputManager::showControlMarks() {
    if (twoPlayer()) {
        setShown(ImaBlue, false);
        setShown(ImaRed, false);
        setShown(arrowOf<FireController>(Pfire), true);
        setShown(arrowOf<IceController>(Pwater), true);
        return;
    }
    setShown(ImaBlue, !fire);
    setShown(ImaRed, fire);
    setShown(arrowOf<FireController>(Pfire), fire);
    setShown(arrowOf<IceController>(Pwater), !fire);
}

void InputManager::swapOnButton() {
    ButtonState state = btnSwap ? btnSwap->CurrentState : ButtonState::None;
    // Once a character has gone through the door it is hidden, and control stays with the other.
    bool bothShown = Pwater && Pwater->shown() && Pfire && Pfire->shown();
    if (state == ButtonState::Held && swap && bothShown) {
        fire = !fire;
        swap = false;
    }
    if (state == ButtonState::None) swap = true;
}

bool InputManager::endPanelUp() const {
    return isUp(popGO) || isUp(popVic) || isUp(popHS) || isUp(popTrack);
}

void InputManager::pauseOnBackKey() {
    // Escape (the back key of every panel) always pauses; the pause action adds Start and the
    // player's own keys.
    bool pause = world().input().keyboardHeld(ef::Key::Escape) || controls::held(world(), controls::Pause);
    if (!pause || endPanelUp()) return;
    setShown(popPause, true);
    world().time().setClockRate(0);
}

template <class Controller>
void InputManager::takeIntoDoor(bool entered, const ef::ObjectRef& character, const ef::ObjectRef& glow,
                                const ef::Ref<ef::Animator>& anim) {
    if (!entered || !character || !character->shown()) return;
    // Held on the door point every frame until its door animation hides it.
    if (doorF) character->setPosition(ef::moveTowards(character->position(), doorF->position(), kDoorPull));
    setShown(glow, false);
    if (anim) anim->setBool("isVic", true);
    Controller::canMove = false;
    Controller::canJump = false;
}

void InputManager::checkWin() {
    OpenDoor* door = OpenDoor::opdoor.get();
    if (door && door->openFire) win = true;
    if (!win || isCalWin) return;
    // Without the menu's keys nothing is stored and no victory follows; tried again next frame.
    if (packs::playing(world()))
        packs::storeWin(world());  // a pack keeps its progress under keys of its own
    // The best time goes into the same write as the progress.
    else if (!progress::storeWin(world().settings(), world().scenes().currentBuild(),
                                 [this](ef::Settings& settings) { recordWin(settings); }))
        return;
    isCalWin = true;
    startRoutine(victory());
}

void InputManager::recordWin(ef::Settings& settings) {
    double seconds = world().time().gameTime() - startTime_;
    timeMs = static_cast<int>(seconds * 1000.0 + 0.5);
    newBest = medals::recordTime(settings, world().scenes().currentName(), timeMs);
    if (auto* run = object().get<bestRun>(); run && newBest) run->keepAsBest(timeMs);
}

ef::Routine InputManager::victory() {
    log("show banner");
    play(audioWin);
    if (audioBG) {
        audioBG->stop();
        // The tune itself comes from the audio front kept alive since the splash page, which cues it
        // again every pass: it stays silent for the rest of this level.
        world().audio().silenceUntilNextScene(audioBG->clip);
    }
    co_await ef::wait(0.5f);
    setShown(popVic, true);
}

void InputManager::die() {
    log("show banner");
    if (!isUp(popHS) && !isUp(popGO)) {
        ADManager* ads = ADManager::Instance(world());
        if (counths == 0 && ads && ads->isRewardedVideoLoaded()) {
            ++counths;
            setShown(popHS, true);
        } else {
            setShown(popHS, false);
            setShown(popGO, true);
        }
    }
    world().time().setClockRate(0);
}

void InputManager::yesHoiSinh() {
    ADManager* ads = ADManager::Instance(world());
    if (!ads) return;
    // The ad manager outlives this level; the action must not reach a controller since unloaded.
    ef::Ref<InputManager> self(this);
    ads->ShowRewardedVideo([self] {
        if (InputManager* m = self.get()) m->revive();
    });
}

void InputManager::revive() {
    play(audioClick);
    if (FireController::Die && Pfire)
        if (auto* f = Pfire->get<FireController>()) f->hoisinh();
    if (IceController::Die && Pwater)
        if (auto* i = Pwater->get<IceController>()) i->hoisinh();
    setShown(popHS, false);
    log(" da xem het");
}

void InputManager::noHoiSinh() {
    play(audioClick);
    setShown(popHS, false);
    if (isLoadGo) {
        isLoadGo = false;
    } else {
        setShown(popGO, true);
    }
}

void InputManager::btnPause() {
    play(audioClick);
    if (endPanelUp()) return;
    setShown(popPause, true);
    world().time().setClockRate(0);
}

void InputManager::onAppPause(bool paused) {
    // A level whose window loses focus stops behind its pause panel, where pausing is allowed.
    if (!paused || !popPause || endPanelUp()) return;
    setShown(popPause, true);
    world().time().setClockRate(0);
}

void InputManager::btnResume() {
    play(audioClick);
    setShown(popPause, false);
    world().time().setClockRate(1);
}

void InputManager::click() {
    if (ADManager* ads = ADManager::Instance(world())) ads->ShowInterstitial();
    log("show inter");
    play(audioClick);
}

// A scene the build does not hold is refused before anything happens (Scenes::load logs it): the
// level stays as it was, its panel up and its clock stopped, with no advertisement over it.
void InputManager::leaveBy(int build) {
    if (!world().scenes().byBuild(build)) {
        world().scenes().load(build);
        return;
    }
    click();
    world().scenes().load(build);
    world().time().setClockRate(1);
}

void InputManager::leaveTo(const std::string& sceneName) {
    if (!world().scenes().byName(sceneName)) {
        world().scenes().load(sceneName);
        return;
    }
    click();
    world().scenes().load(sceneName);
    world().time().setClockRate(1);
}

void InputManager::leaveInPack(int level) {
    click();
    if (level < 0 || !packs::play(world(), packs::currentPack(), level).empty()) {
        packs::stop(world());
        world().scenes().load(std::string(progress::kMenuName));
    }
    world().time().setClockRate(1);
}

void InputManager::btnReplay() {
    if (packs::playing(world())) return leaveInPack(packs::currentLevel());
    leaveBy(world().scenes().currentBuild());
}

void InputManager::btnHome() {
    if (packs::playing(world())) return leaveInPack(-1);
    leaveTo(std::string(progress::kMenuName));
}

// The last level of the easy track, or the last level the build holds after it.
bool InputManager::lastOfTrack() const {
    int build = world().scenes().currentBuild();
    if (build == progress::kLastEasyBuild) return true;
    if (build < progress::kFirstNormalBuild) return false;
    for (const ef::SceneEntry& e : world().scenes().list())
        if (e.build > build) return false;
    return true;
}

void InputManager::btnNext() {
    if (packs::playing(world())) {
        int next = packs::currentLevel() + 1;
        return leaveInPack(next < static_cast<int>(packs::currentPack().levels.size()) ? next : -1);
    }
    // After a track's last level its medals are shown first; that panel goes on to the menu.
    if (popTrack && isUp(popVic) && lastOfTrack()) {
        play(audioClick);
        setShown(popVic, false);
        setShown(popTrack, true);
        return;
    }
    progress::Next next = progress::nextLevel(world().settings(), world().scenes().currentBuild());
    if (next.ratingGate) inGame = true;
    // Past the last level the build holds, next goes home to the menu.
    if (!world().scenes().byBuild(next.build)) next.build = progress::kMenuBuild;
    leaveBy(next.build);
}

void InputManager::btnTrackDone() {
    leaveTo(std::string(progress::kMenuName));
}

void InputManager::btnXItemSkip() {
    play(audioClick);
    setShown(popItemSkip, false);
    setShown(popGO, true);
}

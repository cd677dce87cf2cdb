#include "play/input_manager.h"

#include "characters/fire_controller.h"
#include "characters/ice_controller.h"
#include "platform/world.h"

EF_COMPONENT(InputManager);

ef::Ref<InputManager> InputManager::manager;
bool InputManager::fire = false;
bool InputManager::inGame = false;

namespace {
bool isUp(const ef::ObjectRef& panel) {
    return panel && panel->shown();
}

void setShown(const ef::ObjectRef& obj, bool shown) {
    if (obj) obj->setShown(shown);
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
    c.field("Pfire", &InputManager::Pfire);
    c.field("Pwater", &InputManager::Pwater);
    c.field("popGO", &InputManager::popGO);
    c.field("popHS", &InputManager::popHS);
    c.field("ImaRed", &InputManager::ImaRed);
    c.field("ImaBlue", &InputManager::ImaBlue);
    c.field("swap", &InputManager::swap);
    c.field("counths", &InputManager::counths);
    c.operation("die", &InputManager::die);
}

void InputManager::onCreate() {
    manager = ef::Ref<InputManager>(this);
}

void InputManager::onFirstTick() {
    world().time().setClockRate(1);
    counths = 0;
    Pfire = ef::ObjectRef(world().findWithTag("Player"));
    Pwater = ef::ObjectRef(world().findWithTag("PlayerIce"));
    swap = true;
}

void InputManager::onFrame() {
    showControlMarks();
    swapOnButton();
}

void InputManager::showControlMarks() {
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

void InputManager::die() {
    log("show banner");
    if (!isUp(popHS) && !isUp(popGO)) {
        // The revival offer needs a rewarded video from the ad manager; until one is wired in, every
        // death goes to game over.
        setShown(popHS, false);
        setShown(popGO, true);
    }
    world().time().setClockRate(0);
}

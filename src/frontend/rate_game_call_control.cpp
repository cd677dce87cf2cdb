/*
 * Keeps its object alive across scene loads and spawns a copy of one of two template objects on
 * request. The newest component created takes over the shared static reference, through which
 * other code can reach it.
 */
#include "frontend/rate_game_call_control.h"

#include "platform/core/world.h"

EF_COMPONENT(RateGameCallColtrol);

ef::Ref<RateGameCallColtrol> RateGameCallColtrol::Instance;

void RateGameCallColtrol::describe(ef::ClassBuilder<RateGameCallColtrol>& c) {
    c.staticField("Instance", &RateGameCallColtrol::Instance);
    c.field("hc", &RateGameCallColtrol::hc);
    c.field("vc", &RateGameCallColtrol::vc);
    c.operation("CallRate", &RateGameCallColtrol::CallRate);
}

void RateGameCallColtrol::onCreate() {
    world().keepAlive(object());
    Instance = ef::Ref<RateGameCallColtrol>(this);
}

// An empty template reference makes the call do nothing; otherwise the template itself stays
// unchanged and only its copy is shown.
void RateGameCallColtrol::CallRate(int index) {
    const ef::ObjectRef& from = index == 1 ? hc : vc;
    ef::GameObject* original = from.get();
    if (!original) return;
    ef::GameObject& copy = world().spawn(*original, original->position(), original->rotation());
    // A template kept hidden in the scene gives a copy that is shown at once.
    copy.setShown(true);
}

/*
 * Creation hides the panel and starts a routine, which resumes a second later to show the panel
 * and attach the click listener that loads the menu. Until then this page has no listener on the
 * button, so its clicks cannot reach the load from here.
 */
#include "frontend/spl_page_control.h"

#include "platform/core/world.h"
#include "platform/scene/scenes.h"
#include "platform/ui/ui_widgets.h"
#include "play/progress.h"

EF_COMPONENT(splPageControl);

void splPageControl::describe(ef::ClassBuilder<splPageControl>& c) {
    c.field("popupNetwork", &splPageControl::popupNetwork);
    c.field("btnStartGame", &splPageControl::btnStartGame);
}

void splPageControl::onCreate() {
    if (ef::GameObject* panel = popupNetwork.get()) panel->setShown(false);
    startRoutine(CheckNetWorkError1());
    log("aaaaaaa");
    log("bbbbbbb");
}

// Both references are looked up after the wait, not before it, since either object may have gone
// in the meantime.
ef::Routine splPageControl::CheckNetWorkError1() {
    co_await ef::wait(1.0f);
    if (ef::GameObject* panel = popupNetwork.get()) panel->setShown(true);
    // The button may outlive this page only within its scene; the listener checks that this page is still there.
    if (ef::Button* start = btnStartGame.get()) {
        ef::Ref<splPageControl> self(this);
        start->addListener([self] {
            if (splPageControl* page = self.get()) page->TaskOnClickPopUp();
        });
    }
}

void splPageControl::TaskOnClickPopUp() {
    world().scenes().load(progress::kMenuBuild);
}

/*
 * Polls the diamond counter each frame to open the door, while the trigger handler notes who
 * enters it. The next frame handler to find both characters noted raises `openFire`, which stays
 * up from then on.
 */
#include "mechanisms/open_door.h"

#include "mechanisms/kc_blue_text.h"

ef::Ref<OpenDoor> OpenDoor::opdoor;

void OpenDoor::describe(ef::ClassBuilder<OpenDoor>& c) {
    c.field("openFire", &OpenDoor::openFire);
    c.field("fireOpenDoor", &OpenDoor::fireOpenDoor);
    c.field("iceOpenDoor", &OpenDoor::iceOpenDoor);
    c.field("doorClose", &OpenDoor::doorClose);
    c.field("doorOpen", &OpenDoor::doorOpen);
    c.field("door", &OpenDoor::door);
    c.field("OnsoundDoor", &OpenDoor::OnsoundDoor);
    c.staticField("opdoor", &OpenDoor::opdoor);
}
EF_COMPONENT(OpenDoor);

void OpenDoor::onCreate() {
    opdoor = this;
}

void OpenDoor::onFirstTick() {
    // Overrides whatever the scene stored, so a level starts with nobody counted.
    openFire = false;
    fireOpenDoor = false;
    iceOpenDoor = false;
    door = object().get<ef::AudioSource>();
}

void OpenDoor::onFrame() {
    if (KCblueText::levelKeyOK()) {
        if (!OnsoundDoor) {
            if (ef::AudioSource* s = door.get()) s->play();
            // Set even without a sound source, so the sound is tried once and not restarted every
            // frame.
            OnsoundDoor = true;
        }
        // Kept up every frame while the door is open.
        if (ef::GameObject* shut = doorClose.get()) shut->setShown(false);
        if (ef::GameObject* open = doorOpen.get()) open->setShown(true);
    }
    if (fireOpenDoor && iceOpenDoor) openFire = true;
}

void OpenDoor::onTriggerEnter(const ef::TriggerContact& t) {
    // A character counts only at the moment it enters the open door; once counted it stays counted.
    if (t.otherTag == "Player" && KCblueText::levelKeyOK()) fireOpenDoor = true;
    // Nothing clears these flags when a character leaves, so the two may enter one after the
    // other.
    if (t.otherTag == "PlayerIce" && KCblueText::levelKeyOK()) iceOpenDoor = true;
}

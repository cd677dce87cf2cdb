#pragma once
// The level's exit door: shut until the diamond counter's key is raised, then records each character
// that walks in, and raises openFire (the level is won) once both have.

#include "platform/media/audio_source.h"
#include "platform/core/registry.h"

class OpenDoor : public ef::Component {
  public:
    /// The level's door, set on creation (the last one created wins); empty once it is gone.
    static ef::Ref<OpenDoor> opdoor;

    /// Both characters have entered the open door: the level is won.
    bool openFire = false;
    /// The fire character ("Player") entered while the door was open.
    bool fireOpenDoor = false;
    /// The ice character ("PlayerIce") entered while the door was open.
    bool iceOpenDoor = false;
    /// Picture of the shut door (scene), hidden when the door opens.
    ef::ObjectRef doorClose;
    /// Picture of the open door (scene), shown when the door opens.
    ef::ObjectRef doorOpen;

    static void describe(ef::ClassBuilder<OpenDoor>& c);

    void onCreate() override;
    void onFirstTick() override;
    void onFrame() override;
    void onTriggerEnter(const ef::TriggerContact& t) override;

  private:
    /// The opening sound: the sound source on the door's own object.
    ef::Ref<ef::AudioSource> door;
    /// The opening sound has been played this level.
    bool OnsoundDoor = false;
};

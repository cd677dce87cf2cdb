#pragma once
// The persistent front of the audio manager: named sounds played while the sound switch is on,
// stopped by name or all at once; and the switch button that flips it and shows it.

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class Image;
class World;
}  // namespace ef

class AudioControl : public ef::Component {
  public:
    /// The most recently created one.
    static ef::Ref<AudioControl> Instance;
    /// Named sounds may play. True at every start of the application; flipped by buttongSoundControl.
    static bool enbaleSound;

    static void describe(ef::ClassBuilder<AudioControl>& c);

    /// Records itself in Instance and keeps its object alive across scene loads (no check for an
    /// earlier copy: each creation keeps one more).
    void onCreate() override;
    /// Plays the named sound once at full volume, its own pitch, no delay; nothing while switched off.
    void OpenSound(const std::string& name);
    /// Stops every playing instance of the named sound, switched on or off.
    void StopSound(const std::string& name);
    /// Stops everything the audio manager plays (named sounds; sources that components play
    /// directly are not its own and go on).
    void StopAllSound();

    /// The audio front a game started on the splash page has: made from its prefab when there is
    /// none yet (a level or the menu started directly).
    static void ensure(ef::World& world);
};

/// The sound switch: a UI image showing `sprOn` or `sprOff`; a click flips AudioControl::enbaleSound.
class buttongSoundControl : public ef::Component {
  public:
    /// Pictures (look names) for the switch on and off (scene).
    std::string sprOn;
    std::string sprOff;

    static void describe(ef::ClassBuilder<buttongSoundControl>& c);

    /// Takes its own object's image and shows the switch's current value.
    void onEnable() override;
    /// Flips the switch; switching off stops every sound at once, switching on restarts nothing.
    void ClickSound();

  private:
    ef::Ref<ef::Image> _img;
};

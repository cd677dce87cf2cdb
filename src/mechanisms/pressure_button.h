#pragma once
// What the three pressure buttons share: a trigger area on the button's object that records which
// kinds of object stand on it (fire character, ice character, box) in four flags, a button top that
// sinks towards `pos2nut` while pressed, and a moving platform (`Rope`) that glides to `pos2`. Where
// the flags live is the difference: class-wide for controllerRope and ControllRope3 (each class its
// own set), per button for controllerRope2.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

/// The four flags a button reads and writes.
struct PressFlags {
    /// Pressed: set each frame from the three below.
    bool* down;
    /// The fire character ("Player") is on a button.
    bool* down1;
    /// The ice character ("PlayerIce") is on a button.
    bool* down2;
    /// A box ("box") is on a button.
    bool* down3;
};

class PressureButton : public ef::Component {
  public:
    /// The moving platform.
    ef::ObjectRef Rope;
    /// The platform's rest point.
    ef::ObjectRef pos1;
    /// The platform's point while the button is down.
    ef::ObjectRef pos2;
    /// The button top's rest point (up).
    ef::ObjectRef pos1nut;
    /// The button top's point while pressed (sunk).
    ef::ObjectRef pos2nut;
    /// The visible button top that sinks and rises.
    ef::ObjectRef nutbam;

    /// The button's `down` flag as last set (for its class's buttons, or for this one).
    bool isDown() const { return *flags_.down; }

    void onFirstTick() override;
    /// Pressed: platform towards `pos2`, then the top towards `pos2nut`; released: towards `pos1`
    /// and `pos1nut`.
    void onFrame() override;
    void onTriggerStay(const ef::TriggerContact& t) override;
    void onTriggerExit(const ef::TriggerContact& t) override;

    /// Registers the fields every button has, in their order (each class's describe() calls it first);
    /// the scene must supply every one of them.
    template <class T>
    static void describeShared(ef::ClassBuilder<T>& c) {
        c.template field<ef::ObjectRef>("Rope", &T::Rope).required();
        c.template field<ef::ObjectRef>("pos1", &T::pos1).required();
        c.template field<ef::ObjectRef>("pos2", &T::pos2).required();
        c.template field<ef::ObjectRef>("pos1nut", &T::pos1nut).required();
        c.template field<ef::ObjectRef>("pos2nut", &T::pos2nut).required();
        c.template field<ef::ObjectRef>("nutbam", &T::nutbam).required();
    }

  protected:
    explicit PressureButton(PressFlags flags) : flags_(flags) {}
    /// `down` from the three kinds' flags.
    bool updateDown();
    /// Glides `what` one frame towards the marker `to` at 1 world unit per second of game time.
    void glide(const ef::ObjectRef& what, const ef::ObjectRef& to);

  private:
    void record(std::string_view tag, bool on);
    PressFlags flags_;
};

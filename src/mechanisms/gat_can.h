#pragma once
// A lever: watches which way its own object leans (the scene's physics tips it) and either glides a
// moved object (`Rope`) towards one of two markers, or, with no moved object, shows two beams while it
// stands upright or leans clockwise and hides them while it leans counter-clockwise.

#include <vector>

#include "platform/core/ref.h"
#include "platform/core/registry.h"

class gatCan : public ef::Component {
  public:
    /// The moved object; empty (or removed) selects the beam mode.
    ef::ObjectRef Rope;
    /// Where `Rope` goes while the lever stands upright or leans clockwise.
    ef::ObjectRef pos1;
    /// Where `Rope` goes while the lever leans counter-clockwise.
    ef::ObjectRef pos2;
    /// First beam switched in beam mode.
    ef::ObjectRef tia;
    /// Second beam switched in beam mode.
    ef::ObjectRef tia2;
    /// Further beams switched with `tia` and `tia2` (a level with more than two beams on one lever).
    std::vector<ef::ObjectRef> tiaMore;

    static void describe(ef::ClassBuilder<gatCan>& c);

    void onFirstTick() override;
    void onFrame() override;

    /// The lean as the z of the lever's rotation quaternion: <= 0 upright or clockwise, > 0 the other way.
    float lean() const;

  private:
    void showBeams(bool shown);
};

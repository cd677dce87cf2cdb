#pragma once
// A diamond: registers with the level's counter and is taken by either character touching it,
// leaving a pickup effect behind.

#include "platform/core/registry.h"

class KimCuong : public ef::Component {
  public:
    /// The pickup effect template (scene): a copy is spawned, shown, where the diamond was taken. A
    /// hidden object works as a template.
    ef::ObjectRef EatKey;

    static void describe(ef::ClassBuilder<KimCuong>& c);

    void onFirstTick() override;
    void onTriggerEnter(const ef::TriggerContact& t) override;

  private:
    void take();

    /// The diamond's kind, passed to the counter; nothing sets it, so every diamond counts.
    int Type = 0;
    /// Already taken: the object lingers until the end of the frame, and two characters (or two
    /// colliders of one) may touch it in the same step, but it counts once.
    bool taken_ = false;
};

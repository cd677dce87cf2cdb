#pragma once
// A persistent spawner of rating prompts from one of two templates. Each scene load that carries one
// adds another persistent copy; `Instance` is the newest.

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

class RateGameCallColtrol : public ef::Component {
  public:
    /// The most recently created one.
    static ef::Ref<RateGameCallColtrol> Instance;
    /// Template spawned for index 1 (scene).
    ef::ObjectRef hc;
    /// Template spawned for any other index (scene).
    ef::ObjectRef vc;

    static void describe(ef::ClassBuilder<RateGameCallColtrol>& c);

    void onCreate() override;
    /// Spawns a copy of `hc` for index 1, else of `vc`, at the template's own placement, unparented.
    void CallRate(int index);
};

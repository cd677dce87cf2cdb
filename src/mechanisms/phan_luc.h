#pragma once
// A jet pad: lifts whatever is in its trigger area, each physics step, by setting its height directly
// (`phanLuc`).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"

class phanLuc : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<phanLuc>& c);

    void onPhysicsStep() override;
    void onTriggerEnter(const ef::TriggerContact& t) override;
    void onTriggerStay(const ef::TriggerContact& t) override;

  private:
    void lift(ef::GameObject* other);

    /// Objects lifted in the current step: an object with several colliders in the area (a character
    /// has two) is lifted once per step, not once per collider.
    std::vector<ef::GameObject*> lifted_;
};

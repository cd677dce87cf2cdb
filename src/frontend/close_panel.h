#pragma once
// Closes a panel from one of its buttons (the tips panel, which no other operation hides).

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace ef {
class AudioSource;
}

class ClosePanel : public ef::Component {
  public:
    /// The panel to hide; empty: this component's own object (scene).
    ef::ObjectRef panel;
    /// Click sound (scene, optional).
    ef::Ref<ef::AudioSource> audioClick;

    static void describe(ef::ClassBuilder<ClosePanel>& c);

    /// Hides the panel.
    void Close();
};

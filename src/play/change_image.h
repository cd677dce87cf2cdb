#pragma once
// The control badge: a UI image showing one of two pictures by which character is under control.

#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_widgets.h"

class changeImage : public ef::Component {
  public:
    /// The image on the badge's own object, taken on the first tick.
    ef::Ref<ef::Image> myImage;
    /// Picture source while the fire character is under control (scene).
    ef::Ref<ef::Image> ima1;
    /// Picture source while the ice character is under control (scene).
    ef::Ref<ef::Image> ima2;
    /// Shown beside the badge in two-player mode, with the fire picture while the badge shows the ice
    /// one: both characters are under control (scene, optional).
    ef::ObjectRef both;

    static void describe(ef::ClassBuilder<changeImage>& c);

    void onFirstTick() override;
    void onFrame() override;
};

#pragma once
// A leftover of the advertising set-up that scenes still carry: it holds nothing and does nothing.

#include "platform/core/registry.h"

class checkads : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<checkads>&) {}

    void onFirstTick() override {}
    void onFrame() override {}
};

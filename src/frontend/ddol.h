#pragma once
// Keep-alive components: the object that carries one survives scene loads. No check for an earlier
// copy. The scenes may use either; they behave the same.

#include "platform/core/component.h"
#include "platform/core/registry.h"

class DDOL : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<DDOL>&) {}
    void onCreate() override;
};

class DDOL2 : public ef::Component {
  public:
    static void describe(ef::ClassBuilder<DDOL2>&) {}
    void onCreate() override;
};

#pragma once
// A test component with one field of every kind the scene loader reads, recording what it saw on creation.
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace eftest {

class SceneProbe : public ef::Component {
  public:
    std::string label;
    int count = 0;
    float speed = 0;
    bool flag = false;
    ef::Vec3 offset;
    ef::Color tint;
    std::vector<int> steps;
    ef::ObjectRef target;
    ef::Ref<SceneProbe> peer;
    ef::Binding onClick;

    // What creation saw: the label then, and whether the other roots were already findable.
    std::string labelAtCreation;
    bool goalFoundAtCreation = false;
    int added = 0;
    static inline int creations = 0;
    // A play flag, for the dump's statics.
    static inline bool armed = false;

    static void describe(ef::ClassBuilder<SceneProbe>& c) {
        c.field("label", &SceneProbe::label);
        c.field("count", &SceneProbe::count);
        c.field("speed", &SceneProbe::speed);
        c.field("flag", &SceneProbe::flag);
        c.field("offset", &SceneProbe::offset);
        c.field("tint", &SceneProbe::tint);
        c.field("steps", &SceneProbe::steps);
        c.field("target", &SceneProbe::target);
        c.field("peer", &SceneProbe::peer);
        c.field("onClick", &SceneProbe::onClick);
        c.staticField("armed", &SceneProbe::armed);
        c.operation("add", &SceneProbe::add);
        c.operation("ping", &SceneProbe::ping);
    }
    void onCreate() override {
        ++creations;
        labelAtCreation = label;
        goalFoundAtCreation = world().findWithTag("goal") != nullptr;
    }
    void add(int n) { added += n; }
    void ping() { ++added; }
};

/// The test data folder, used as the asset root.
inline std::string testAssets() {
    return EF_TEST_DATA "/platform/data";
}

inline ef::WorldOptions testWorldOptions() {
    ef::WorldOptions o;
    o.assetRoot = testAssets();
    return o;
}

}  // namespace eftest

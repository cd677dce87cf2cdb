#pragma once
// Animation state machines from scene data. An Animator plays one state at a time (a look the
// renderer shows, a length, looping or holding its last frame, timed events), moves between states
// on parameter conditions and exit times, and calls its events' operations on its object's
// components. AnimationSystem (animation.h) advances every active one in frame phase 7.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/media/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace ef {

class Animator : public Component {
  public:
    /// The state machine (scene data).
    AnimatorController controller;
    /// Advances on real time rather than game time, so it runs on while the game clock is frozen
    /// (a pause, the revival offer): for cues such as the background music's (scene data).
    bool unscaledTime = false;

    static void describe(ClassBuilder<Animator>& c);
    /// Sets the parameters to their defaults and enters the entry state.
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    /// Plays a state from its beginning (an unknown name is logged and ignored).
    void play(const std::string& state);
    /// Parameters by name; an unknown name (or one of another type) is logged once and reads 0.
    void setBool(const std::string& name, bool v);
    /// A bool parameter's value (or whether a trigger is set).
    bool getBool(const std::string& name) const;
    /// Sets a float parameter.
    void setFloat(const std::string& name, float v);
    /// A float parameter's value.
    float getFloat(const std::string& name) const;
    /// Sets a trigger: it stays set until a transition that tests it fires.
    void setTrigger(const std::string& name);
    /// Clears a trigger that no transition has used.
    void resetTrigger(const std::string& name);

    /// Name of the state playing (empty when the controller has no states).
    const std::string& currentState() const;
    /// Seconds into the current state (within the current loop for looping states).
    float stateTime() const { return time_; }
    /// Normalised time of the current state (counts loops: 2.5 is halfway through the third).
    float normalizedTime() const;
    /// The look to draw (the current state's), empty when none.
    const std::string& look() const;

    /// Advances by dt game seconds: time, events, then transitions (called by AnimationSystem).
    void advance(float dt);

  private:
    void enter(int state);
    void fireEvents(float from, float to, bool includeFrom);
    void callOperation(const AnimEvent& e);
    bool conditionsHold(const AnimTransition& t) const;
    bool evaluateTransitions();
    int param(std::string_view name, AnimParameter::Type type) const;

    std::vector<float> values_;
    int state_ = -1;
    float time_ = 0;           // within the current loop
    int loops_ = 0;            // completed loops of the current state
    bool fresh_ = false;       // events at time 0 still to fire
    bool ended_ = false;       // a non-looping state reached its end
    uint64_t generation_ = 0;  // bumped on each state entry, so a pass notices a change under it
    mutable std::set<std::string> warned_;
};

}  // namespace ef

#pragma once
// Animation state machines (the Animator component lives in animator.h); the system advances every
// active animator in frame phase 7.

#include <vector>

namespace ef {

class World;
class Animator;

class AnimationSystem {
  public:
    explicit AnimationSystem(World& world) : world_(world) {}
    /// Advances active animators by dt game seconds (0 while the clock is frozen: nothing moves or
    /// fires), those on real time by realDt, in the order they were enabled. Animators enabled
    /// during the pass start next frame.
    void advance(float dt, float realDt);
    /// Called by Animator on enable / disable.
    void add(Animator* a);
    void remove(Animator* a);
    /// Animators now registered (active ones), in enabling order.
    const std::vector<Animator*>& animators() const { return animators_; }

  private:
    World& world_;
    std::vector<Animator*> animators_;
    std::vector<Animator*> pass_;  // the animators being advanced this frame
};

}  // namespace ef

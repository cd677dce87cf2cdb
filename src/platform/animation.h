#pragma once
// Animation state machines (the Animator component lives in animator.h); the system advances every
// enabled animator in frame phase 7.

#include <vector>

namespace ef {

class World;
class Animator;

class AnimationSystem {
  public:
    explicit AnimationSystem(World& world) : world_(world) {}
    /// Advances active animators by dt game seconds, firing their events.
    void advance(float dt);
    void add(Animator* a);
    void remove(Animator* a);

  private:
    World& world_;
    std::vector<Animator*> animators_;
};

}  // namespace ef

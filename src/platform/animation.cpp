// Placeholder until animators land.
#include "platform/animation.h"

#include <algorithm>

namespace ef {
void AnimationSystem::advance(float) {}
void AnimationSystem::add(Animator* a) {
    animators_.push_back(a);
}
// Erases every entry equal to a, so an animator added twice goes entirely; an unknown pointer
// changes nothing.
void AnimationSystem::remove(Animator* a) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}
}  // namespace ef

#include "platform/media/animation.h"

#include <algorithm>

#include "platform/media/animator.h"

namespace ef {

void AnimationSystem::advance(float dt, float realDt) {
    (void)world_;
    if (dt <= 0 && realDt <= 0) return;
    // Events may enable or disable animators; walk a copy (kept, so steady frames allocate nothing)
    // and skip those no longer active.
    pass_.assign(animators_.begin(), animators_.end());
    for (Animator* a : pass_) {
        float step = a->unscaledTime ? realDt : dt;
        if (step > 0 && a->active()) a->advance(step);
    }
}

void AnimationSystem::add(Animator* a) {
    if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::remove(Animator* a) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}

}  // namespace ef

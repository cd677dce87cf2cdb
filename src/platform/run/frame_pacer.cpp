#include "platform/run/frame_pacer.h"

#include <cmath>

namespace ef {

int FramePacer::take(double now) {
    if (now + kSlack < next_) return 0;
    double behind = now + kSlack - next_;
    int due = 1 + static_cast<int>(std::floor(behind / kFrame));
    if (due > kMaxCatchUp) {
        // Too far behind to catch up: run what one drawn frame may, and let the rest of the time go.
        next_ = now + kFrame;
        return kMaxCatchUp;
    }
    next_ += due * kFrame;
    return due;
}

double FramePacer::untilNext(double now) const {
    double wait = next_ - kSlack - now;
    return wait > 0 ? wait : 0;
}

}  // namespace ef

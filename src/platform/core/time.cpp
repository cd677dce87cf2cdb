#include "platform/core/time.h"

#include <algorithm>

namespace ef {

void Time::beginFrame(double realDt) {
    float real = static_cast<float>(std::clamp(realDt, 0.0, static_cast<double>(kMaxFrame)));
    realDelta_ = real;
    realTime_ += real;
    delta_ = real * clockRate_;
    gameTime_ += delta_;
    // The first frame seeds the average so that a fixed frame rate gives exactly that frame time.
    if (!smoothStarted_) {
        smooth_ = delta_;
        smoothStarted_ = delta_ > 0;
    } else {
        smooth_ += (delta_ - smooth_) * 0.2f;
        if (smooth_ < 1e-7f) smooth_ = 0;
    }
}

}  // namespace ef

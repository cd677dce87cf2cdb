#pragma once
// The game clock: rate, frame time and the smoothed frame time.

namespace ef {

class Time {
  public:
    /// Length of one physics step, in seconds.
    static constexpr float kStep = 0.02f;
    /// Real frame times above this are capped before scaling (seconds).
    static constexpr float kMaxFrame = 1.0f / 3.0f;

    /// Game clock rate: 1 running, 0 frozen; any value >= 0.
    float clockRate() const { return clockRate_; }
    void setClockRate(float rate) { clockRate_ = rate < 0 ? 0 : rate; }

    /// Game seconds this frame (real frame time x clock rate); the step length inside a physics step.
    float deltaTime() const { return inStep_ ? kStep : delta_; }
    /// Running average of recent frame times (game seconds); decays towards 0 while frozen.
    float smoothDeltaTime() const { return smooth_; }
    /// Game seconds since the world started.
    double gameTime() const { return gameTime_; }
    /// Real seconds of this frame (not scaled by the clock rate). Advertisements run on it.
    float realDeltaTime() const { return realDelta_; }
    /// Real seconds since the world started.
    double realTime() const { return realTime_; }

    // Driven by the world.
    void beginFrame(double realDt);
    void setInStep(bool s) { inStep_ = s; }

  private:
    float clockRate_ = 1;
    float delta_ = 0;
    float smooth_ = 0;
    bool smoothStarted_ = false;
    float realDelta_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;
    bool inStep_ = false;
};

}  // namespace ef

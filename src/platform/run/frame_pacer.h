#pragma once
// The window's frame clock: the game's frames run at exactly 60 per second on any display. Each loop
// runs the frames that are due on a monotonic clock (each exactly 1/60 s, as headless), draws only the
// last of them, and waits for the next one. A slow machine thus drops drawn frames, never game frames;
// only a stall longer than a few frames (a dragged window, a suspended process) is let go.

#include <functional>

namespace ef {

/// Where the window loop reads time and waits; tests set a clock of their own.
struct FrameClock {
    /// Seconds on a monotonic clock.
    std::function<double()> now;
    /// Waits about `seconds` (may wake a little early or late).
    std::function<void(double seconds)> sleep;
    /// Called after each present; a test's display waits for its next refresh here.
    std::function<void()> presented;
};

class FramePacer {
  public:
    /// Length of one game frame, in seconds.
    static constexpr double kFrame = 1.0 / 60;
    /// Most game frames run for one drawn frame; a longer backlog is dropped.
    static constexpr int kMaxCatchUp = 8;
    /// A frame counts as due this much before its time (sleeps wake early, refreshes jitter).
    static constexpr double kSlack = 0.002;

    /// Vsync is worth having only where the display refreshes at the game's rate (59 or 60 Hz as the
    /// system reports it); elsewhere presents would set the pace, so the loop paces itself.
    static bool wantsVsync(int displayHz) { return displayHz == 59 || displayHz == 60; }

    /// The first frame is due at `now`.
    void start(double now) { next_ = now; }
    /// Game frames due at `now` (0 to kMaxCatchUp), counted as run: the next call asks for later ones.
    int take(double now);
    /// Seconds until the next frame is due (0 when one is due already).
    double untilNext(double now) const;

  private:
    double next_ = 0;
};

}  // namespace ef

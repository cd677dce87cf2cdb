// The window's frame clock: frames due by the clock, the catch-up after a slow frame, and the stall
// that is let go.
#include <gtest/gtest.h>

#include "platform/run/frame_pacer.h"

namespace {

using ef::FramePacer;

TEST(FramePacer, RunsTheFramesTheClockHasReached) {
    constexpr double f = FramePacer::kFrame;
    struct Case {
        const char* what;
        double at;     // clock reading, the pacer started at 0
        int frames;    // frames due
        double wait;   // then the wait for the next one
    };
    const Case cases[] = {
        {"the first frame is due at once", 0, 1, f - FramePacer::kSlack},
        {"a sleep that wakes a little early still counts", f - 0.001, 2, f + 0.001 - FramePacer::kSlack},
        {"a slow frame is caught up", 3.5 * f, 4, 0.5 * f - FramePacer::kSlack},
        {"a stall is let go after the catch-up", 100 * f, FramePacer::kMaxCatchUp, f - FramePacer::kSlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer p;
        p.start(0);
        EXPECT_EQ(p.take(c.at), c.frames);
        EXPECT_NEAR(p.untilNext(c.at), c.wait, 1e-9);
        EXPECT_EQ(p.take(c.at), 0);  // nothing twice
    }
}

TEST(FramePacer, KeepsSixtyFramesASecondOverAnyLoopRate) {
    for (double loop : {1.0 / 30, 1.0 / 59.94, 1.0 / 144, 0.045}) {
        FramePacer p;
        p.start(0);
        int frames = 0;
        for (double t = 0; t < 10; t += loop) frames += p.take(t);
        EXPECT_NEAR(frames, 600, 3) << "a loop every " << loop << " s";
    }
}

TEST(FramePacer, VsyncOnlyAtTheGamesRate) {
    EXPECT_TRUE(FramePacer::wantsVsync(60));
    EXPECT_TRUE(FramePacer::wantsVsync(59));
    for (int hz : {0, 30, 75, 120, 144, 240}) EXPECT_FALSE(FramePacer::wantsVsync(hz)) << hz;
}

}  // namespace

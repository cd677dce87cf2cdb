// The touch button: one state per frame from the UI's press and release, and the reset on pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/core/world.h"
#include "play/touch_button.h"

namespace {

// Drives a touchButton through scripted frames and compares CurrentState after each one. A table
// of cases feeds one parameterised test, where a step's press or release is a call on the button
// itself, while pause and resume go in as focus changes through the world's input queue. A second
// test reaches the button's operations and state by name through its class info.
constexpr double kFrame = 1.0 / 60;

// What happens before a frame: "press", "release", "tap" (press and release both before the frame),
// "pause", "resume", or "" (nothing).
struct Step {
    std::string event;
    ButtonState expected;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Test listings show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

using S = ButtonState;

const Case kCases[] = {
    {"HeldThreeFramesThenReleased",
     {{"press", S::PressedDown}, {"", S::Held}, {"", S::Held}, {"release", S::Released}, {"", S::None}}},
    {"PressAndReleaseBetweenTwoTicksIsNeverSeen", {{"tap", S::None}, {"", S::None}}},
    {"ReleasedForOneFrameThenPressedAgain",
     {{"press", S::PressedDown}, {"release", S::Released}, {"press", S::PressedDown}, {"", S::Held}}},
    {"PauseWhileHeldCountsAsUnpressedAfterResume",
     {{"press", S::PressedDown},
      {"", S::Held},
      {"pause", S::Released},
      {"resume", S::None},
      {"", S::None},
      {"press", S::PressedDown},
      {"", S::Held}}},
    {"ResumeAloneChangesNothing", {{"press", S::PressedDown}, {"resume", S::Held}, {"", S::Held}}},
    {"PauseWhileUnpressedStaysNone", {{"pause", S::None}, {"resume", S::None}}},
};

class TouchButtonStates : public ::testing::TestWithParam<Case> {};

TEST_P(TouchButtonStates, FollowPressAndReleaseFrameByFrame) {
    ef::World world;
    auto& button = world.createObject("btn").add<touchButton>();
    // One frame without events comes first, so the steps start from a button that has already run
    // and rests at None.
    world.runFrame(kFrame);
    ASSERT_EQ(button.CurrentState, S::None);
    int frame = 0;
    // The event must come before runFrame, since the expected state is the one that frame leaves.
    // An event text matching no branch acts like the empty one: the step just runs a frame.
    for (const Step& step : GetParam().steps) {
        if (step.event == "press") button.PressDown();
        if (step.event == "release") button.Release();
        if (step.event == "tap") {
            button.PressDown();
            button.Release();
        }
        if (step.event == "pause") world.input().queueFocus(false);
        if (step.event == "resume") world.input().queueFocus(true);
        world.runFrame(kFrame);
        EXPECT_EQ(button.CurrentState, step.expected) << "step " << frame << " (" << step.event << ")";
        ++frame;
    }
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, TouchButtonStates, ::testing::ValuesIn(kCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(TouchButton, RegistersItsStateAndOperations) {
    ef::World world;
    auto& button = world.createObject("btn").add<touchButton>();
    const ef::ClassInfo& info = button.classInfo();
    EXPECT_EQ(info.name, "touchButton");
    ASSERT_NE(info.operation("PressDown"), nullptr);
    ASSERT_NE(info.operation("Release"), nullptr);
    ASSERT_NE(info.field("CurrentState"), nullptr);
    // The asserts above end the test before a null operation or field could be dereferenced.
    info.operation("PressDown")->call(button, 0, "");
    world.runFrame(kFrame);
    EXPECT_EQ(info.field("CurrentState")->write(button), 1);  // PressedDown, by number
}

}  // namespace

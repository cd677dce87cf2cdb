// Which character takes the controls: the play flag `fire`, the victory's hand-over (`pVic`), and the
// level controller's swap button, control marks and game over.
#include <gtest/gtest.h>

#include <string>

#include "characters/character_stage.h"
#include "platform/media/animator.h"
#include "play/input_manager.h"

namespace {

using chartest::kStandHeight;
using chartest::Stage;

// Both characters on a floor, both wired to the same on-screen buttons, and a level controller.
struct Level {
    // Members are initialised in the order they are declared, and the others are all created in
    // this stage, so it must stay first.
    Stage s;
    FireController& fire;
    IceController& ice;
    touchButton& right;
    touchButton& swap;
    InputManager& manager;
    ef::GameObject& red;
    ef::GameObject& blue;

    // The inner parentheses make the commas operators: the left side runs first and its result is
    // dropped. That puts the floor under the characters before they spawn, and creates Left and
    // Jump without keeping references to them. All four buttons exist by the time the body wires
    // them by name.
    Level()
        : fire((s.floor(), s.fire({-3, kStandHeight + 0.05f}))),
          ice(s.ice({3, kStandHeight + 0.05f})),
          right((s.button("Left"), s.button("Right"))),
          swap((s.button("Jump"), s.button("Swap"))),
          manager(s.world.createObject("Manager").add<InputManager>()),
          red(s.world.createObject("ImaRed")),
          blue(s.world.createObject("ImaBlue")) {
        s.wireButtons(fire, "Left", "Right", "Jump");
        s.wireButtons(ice, "Left", "Right", "Jump");
        chartest::setField(manager, "btnSwap", "Swap");
        manager.ImaRed = red;
        manager.ImaBlue = blue;
        // A third of a second for the components to start and the characters to drop the last 0.05
        // units onto the floor. It also lets canMove come on, which the stage had reset to false.
        s.run(20);
    }
};

struct ControlCase {
    const char* name;
    bool fireFlag;
    bool byButton;
};

class UnderControl : public ::testing::TestWithParam<ControlCase> {};

// The flag is set after Level is built, because the stage inside it resets the flag. Key and
// button are pressed once and never released, so the input is held for all 30 frames.
TEST_P(UnderControl, OnlyOneCharacterTakesTheInput) {
    const ControlCase& k = GetParam();
    Level l;
    InputManager::fire = k.fireFlag;
    float fireX = l.fire.object().position().x, iceX = l.ice.object().position().x;
    if (k.byButton)
        l.right.PressDown();
    else
        l.s.key(ef::Key::Right, true);
    l.s.run(30);
    float fireMoved = l.fire.object().position().x - fireX;
    float iceMoved = l.ice.object().position().x - iceX;
    // Half a second of running; a button press may reach the character a frame late (tick order).
    EXPECT_NEAR(fireMoved, k.fireFlag ? 1.25f : 0, 0.15f);
    // Running covers about 2.5 units a second, so 30 frames give 1.25. One frame is worth about
    // 0.04 units, so the tolerance allows roughly three frames of delay.
    EXPECT_NEAR(iceMoved, k.fireFlag ? 0 : 1.25f, 0.15f);
    EXPECT_EQ(chartest::fieldOf(l.fire, "move"), (nlohmann::ordered_json{k.fireFlag ? 1 : 0, 0}));
    EXPECT_EQ(chartest::fieldOf(l.ice, "move"), (nlohmann::ordered_json{k.fireFlag ? 0 : 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(Table, UnderControl,
                         ::testing::Values(ControlCase{"FireByKey", true, false},
                                           ControlCase{"IceByKey", false, false},
                                           ControlCase{"FireByButton", true, true},
                                           ControlCase{"IceByButton", false, true}),
                         [](const auto& c) { return std::string(c.param.name); });

// canMove is cleared only after Level has run its settling frames. The comparison is exact: the
// character must not drift at all.
TEST(UnderControl, NoRunningWhileCanMoveIsOff) {
    Level l;
    InputManager::fire = true;
    FireController::canMove = false;
    float x = l.fire.object().position().x;
    l.s.key(ef::Key::Right, true);
    l.s.run(30);
    EXPECT_EQ(l.fire.object().position().x, x);
}

// In each row the winner is the character under control beforehand. `fire` flips only when the
// other one is still shown: FireFirst goes from true to false, while FireLast stays true because
// nobody is left to take over.
struct VictoryCase {
    const char* name;
    bool iceWins;
    bool otherShown;
    bool fireBefore;
    bool fireAfter;
};

class Victory : public ::testing::TestWithParam<VictoryCase> {};

TEST_P(Victory, HidesTheWinnerAndHandsControlToTheOtherWhileItIsShown) {
    const VictoryCase& k = GetParam();
    Level l;
    // The two controllers are different types, so one side is cast to the common base to let the
    // conditional yield a base reference.
    CharacterController& winner = k.iceWins ? static_cast<CharacterController&>(l.ice) : l.fire;
    CharacterController& other = k.iceWins ? static_cast<CharacterController&>(l.fire) : l.ice;
    other.object().setShown(k.otherShown);
    InputManager::fire = k.fireBefore;
    // Called directly with no frame run afterwards, so both effects must be immediate.
    winner.pVic();
    EXPECT_FALSE(winner.object().shownSelf());
    EXPECT_EQ(InputManager::fire, k.fireAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, Victory,
                         ::testing::Values(VictoryCase{"FireFirst", false, true, true, false},
                                           VictoryCase{"FireLast", false, false, true, true},
                                           VictoryCase{"IceFirst", true, true, false, true},
                                           VictoryCase{"IceLast", true, false, false, false}),
                         [](const auto& c) { return std::string(c.param.name); });

// Setting isVic starts the animation, and the test never calls pVic itself. After 10 frames the
// clip is still playing and the character is shown; 60 frames later it must have ended, hidden the
// ice character and passed control to fire.
TEST(Victory, TheVictoryAnimationCallsPVicAtItsEnd) {
    Level l;
    InputManager::fire = false;
    l.ice.object().get<ef::Animator>()->setBool("isVic", true);
    l.s.run(10);
    EXPECT_EQ(l.ice.object().get<ef::Animator>()->currentState(), "IceVic");
    EXPECT_TRUE(l.ice.object().shown());
    l.s.run(60);
    EXPECT_FALSE(l.ice.object().shown());
    EXPECT_TRUE(InputManager::fire);
}

// The ice character is shown, so with a level controller this would hand control over and turn
// `fire` false.
TEST(Victory, WithoutALevelControllerOnlyHides) {
    Stage s;
    auto& fire = s.fire({0, 3});
    s.ice({2, 3});
    s.run(1);
    InputManager::fire = true;
    fire.pVic();
    EXPECT_FALSE(fire.object().shownSelf());
    EXPECT_TRUE(InputManager::fire);
}

// The test assigns none of these; the controller fills them in while Level runs its first frames.
// Pwater is the ice character.
TEST(LevelController, RecordsItselfAndFindsBothCharacters) {
    Level l;
    EXPECT_EQ(InputManager::manager.get(), &l.manager);
    EXPECT_EQ(l.manager.Pfire.get(), &l.fire.object());
    EXPECT_EQ(l.manager.Pwater.get(), &l.ice.object());
}

TEST(LevelController, TheHandleReadsEmptyOnceTheLevelIsGone) {
    {
        Level l;
        ASSERT_TRUE(InputManager::manager);
        l.s.world.remove(l.manager.object());
        l.s.run(1);
        // Checked while the stage is still alive, so the handle has emptied because the object was
        // removed and not through the reset in Stage's destructor.
        EXPECT_FALSE(InputManager::manager);
    }
    EXPECT_FALSE(InputManager::manager);
}

// The rate of 0 imitates a clock left stopped by a game over. `fire` is set after the stage is
// built, since building it clears the flag. There are no characters here, so the controller must
// also start without them.
TEST(LevelController, StartsTheClockAndKeepsTheCharacterUnderControl) {
    Stage s;
    s.world.time().setClockRate(0);
    InputManager::fire = true;  // carried over from the previous level
    s.world.createObject("Manager").add<InputManager>();
    s.run(1);
    EXPECT_EQ(s.world.time().clockRate(), 1);
    EXPECT_TRUE(InputManager::fire);
}

// Going from true to false and back shows the marks being both turned on and turned off, within
// one frame of each change.
TEST(LevelController, ShowsTheMarksOfTheCharacterUnderControl) {
    Level l;
    for (bool f : {true, false, true}) {
        InputManager::fire = f;
        l.s.run(1);
        EXPECT_EQ(l.red.shownSelf(), f);
        EXPECT_EQ(l.blue.shownSelf(), !f);
        EXPECT_EQ(l.fire.arrow->shownSelf(), f);
        EXPECT_EQ(l.ice.arrow->shownSelf(), !f);
    }
}

// One step of the swap button: what happens to it before a frame, and `fire` after the frame.
struct SwapStep {
    char event;  // 'p' press, 'r' release, '-' nothing
    bool fire;
};

struct SwapCase {
    const char* name;
    std::vector<SwapStep> steps;
};

// A swap needs two pressed frames in a row, and a further one needs two unpressed frames first. In
// the third case, release and the idle step make two unpressed frames, so the new press swaps on
// its second frame. In the last case only one unpressed frame lies between the presses, so `fire`
// stays true however long the button is held.
const SwapCase kSwaps[] = {
    {"SwapsOnceOnTheSecondFrameOfAHold", {{'p', false}, {'-', true}, {'-', true}, {'-', true}}},
    {"AOneFrameTapDoesNothing", {{'p', false}, {'r', false}, {'-', false}}},
    {"ReleasingAndPressingAgainSwapsBack",
     {{'p', false}, {'-', true}, {'r', true}, {'-', true}, {'p', true}, {'-', false}}},
    {"ANewPressBeforeTwoUnpressedFramesDoesNotSwap",
     {{'p', false}, {'-', true}, {'r', true}, {'p', true}, {'-', true}, {'-', true}}},
};

class SwapButton : public ::testing::TestWithParam<SwapCase> {};

// Each event is applied before its frame and `fire` is read after it, so a step stands for exactly
// one frame. The button keeps its state through '-' steps.
TEST_P(SwapButton, HandsTheControlsOver) {
    Level l;
    InputManager::fire = false;
    int i = 0;
    for (const SwapStep& step : GetParam().steps) {
        if (step.event == 'p') l.swap.PressDown();
        if (step.event == 'r') l.swap.Release();
        l.s.run(1);
        EXPECT_EQ(InputManager::fire, step.fire) << "step " << i;
        ++i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SwapButton, ::testing::ValuesIn(kSwaps),
                         [](const auto& c) { return std::string(c.param.name); });

// Five held frames would otherwise be enough to swap, as a swap comes on the second.
TEST(SwapButton, DoesNothingOnceACharacterHasGoneThroughTheDoor) {
    Level l;
    InputManager::fire = true;
    l.ice.pVic();  // hidden; the fire character was under control already
    l.swap.PressDown();
    l.s.run(5);
    EXPECT_TRUE(InputManager::fire);
}

// Calls die() twice on the same level, first with the offer shown and then hidden. The clock is
// set back to 1 in between so that the second stop is seen to come from the second call.
TEST(LevelController, DieShowsGameOverAndStopsTheClock) {
    Level l;
    auto& gameOver = l.s.world.createObject("popGO");
    auto& offer = l.s.world.createObject("popHS");
    gameOver.setShown(false);
    l.manager.popGO = gameOver;
    l.manager.popHS = offer;
    offer.setShown(true);
    l.manager.die();  // the revival offer is up: only the clock stops
    EXPECT_FALSE(gameOver.shownSelf());
    EXPECT_EQ(l.s.world.time().clockRate(), 0);
    offer.setShown(false);
    l.s.world.time().setClockRate(1);
    l.manager.die();
    EXPECT_TRUE(gameOver.shownSelf());
    EXPECT_FALSE(offer.shownSelf());
    EXPECT_EQ(l.s.world.time().clockRate(), 0);
    EXPECT_TRUE(l.s.world.log().contains("show banner"));
}

}  // namespace

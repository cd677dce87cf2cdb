// Pressure buttons and the platforms they move: which flags a press sets (class-wide for
// controllerRope and ControllRope3, each class apart; per button for controllerRope2), the glide of
// platform and button top, and the timed button's countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "characters/character_stage.h"
#include "mechanisms/controll_rope3.h"
#include "mechanisms/controller_rope.h"
#include "mechanisms/controller_rope2.h"
#include "platform/media/audio.h"
#include "play/input_manager.h"

namespace {

using chartest::kStandHeight;
using chartest::Stage;

void resetButtonFlags() {
    controllerRope::down = controllerRope::down1 = controllerRope::down2 = controllerRope::down3 = false;
    ControllRope3::down = ControllRope3::down1 = ControllRope3::down2 = ControllRope3::down3 = false;
}

// Buttons from their prefabs, each with a platform resting at (x, 3) and pressed at (x, 5), and
// stand-ins for what presses them (objects carrying the tags), whose stays are delivered by the test.
struct ButtonStage : Stage {
    ButtonStage() { resetButtonFlags(); }
    ~ButtonStage() { resetButtonFlags(); }

    PressureButton& button(const std::string& prefab, float x) {
        ef::GameObject* tmpl = world.prefab("prefabs/" + prefab + ".json");
        EXPECT_NE(tmpl, nullptr) << prefab;
        if (!tmpl) std::abort();
        ef::GameObject& obj = world.spawn(*tmpl, {x, 0, 0}, 0);
        auto* b = obj.get<PressureButton>();
        EXPECT_NE(b, nullptr) << prefab;
        ef::GameObject& platform = world.spawn(*world.prefab("prefabs/platform.json"), {x, 3, 0}, 0);
        b->Rope = platform;
        b->pos1 = world.createObject("rest");
        b->pos1->setPosition({x, 3, 0});
        b->pos2 = world.createObject("pressed");
        b->pos2->setPosition({x, 5, 0});
        return *b;
    }
    ef::GameObject& presser(const std::string& tag) {
        auto& o = world.createObject(tag + "Presser");
        o.setTag(tag);
        return o;
    }
};

ef::TriggerContact with(ef::GameObject& other) {
    ef::TriggerContact t;
    t.other = &other;
    t.otherTag = other.tag();
    return t;
}

float platformY(const PressureButton& b) {
    return b.Rope->position().y;
}
float topY(const PressureButton& b) {
    return b.nutbam->localPosition().y;
}

// Who stands on which button, one physics step's stays (then the frame), and which platforms head up.
struct GroupCase {
    const char* name;
    const char* onFirst;   // tag standing on the first button, or ""
    const char* onSecond;  // on the second
    const char* first;     // prefab of the first button
    const char* second;
    bool firstUp, secondUp;
};

class ButtonGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(ButtonGroups, PressWhatTheirFlagsShare) {
    const GroupCase& k = GetParam();
    ButtonStage s;
    PressureButton& a = s.button(k.first, -3);
    PressureButton& b = s.button(k.second, 3);
    s.run(1);
    for (int i = 0; i < 30; ++i) {
        if (*k.onFirst) a.onTriggerStay(with(s.presser(k.onFirst)));
        if (*k.onSecond) b.onTriggerStay(with(s.presser(k.onSecond)));
        s.run(1);
    }
    EXPECT_EQ(platformY(a) > 3, k.firstUp);
    EXPECT_EQ(platformY(b) > 3, k.secondUp);
    EXPECT_EQ(topY(a) < 0.17f, k.firstUp) << "the top sinks with its platform";
    EXPECT_EQ(topY(b) < 0.17f, k.secondUp);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonGroups,
    ::testing::Values(
        GroupCase{"FireOnOneSinksTheWholeClass", "Player", "", "button", "button", true, true},
        GroupCase{"IceOnOneSinksTheWholeClass", "", "PlayerIce", "button", "button", true, true},
        GroupCase{"BoxOnOneSinksTheWholeClass", "box", "", "button", "button", true, true},
        GroupCase{"OtherTagsPressNothing", "Untagged", "Fire", "button", "button", false, false},
        GroupCase{"SecondClassIsAGroupOfItsOwn", "Player", "", "button", "button_group2", true, false},
        GroupCase{"AndTheOtherWayRound", "", "PlayerIce", "button", "button_group2", false, true},
        GroupCase{"SecondClassSinksItsWholeGroup", "box", "", "button_group2", "button_group2", true, true},
        GroupCase{"PerButtonFlags", "Player", "", "button_solo", "button_solo", true, false},
        GroupCase{"PerButtonTimed", "", "box", "button_timed", "button_solo", false, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(PressureButton, AKindStaysPressedWhileOneOfItIsStillOn) {
    ButtonStage s;
    PressureButton& b = s.button("button", 0);
    auto& fire = s.presser("Player");
    auto& ice = s.presser("PlayerIce");
    s.run(1);
    b.onTriggerStay(with(fire));
    b.onTriggerStay(with(ice));
    s.run(1);
    b.onTriggerExit(with(fire));  // the fire character steps off, the ice character stays
    s.run(1);
    EXPECT_FALSE(controllerRope::down1);
    EXPECT_TRUE(controllerRope::down);
    b.onTriggerExit(with(ice));
    s.run(1);
    EXPECT_FALSE(controllerRope::down);
}

TEST(PressureButton, PlatformGlidesAtOneUnitPerSecondAndLandsExactly) {
    ButtonStage s;
    PressureButton& b = s.button("button_solo", 0);
    auto& box = s.presser("box");
    s.run(1);
    for (int i = 0; i < 60; ++i) {  // 1 s pressed: half-way up
        b.onTriggerStay(with(box));
        s.run(1);
    }
    EXPECT_NEAR(platformY(b), 4, 1e-4f);
    for (int i = 0; i < 90; ++i) {  // far enough: lands on the marker exactly
        b.onTriggerStay(with(box));
        s.run(1);
    }
    EXPECT_EQ(platformY(b), 5.0f);
    EXPECT_EQ(b.nutbam->position().y, b.pos2nut->position().y);
    // The markers stayed put while the top sank: detached on the first tick.
    EXPECT_EQ(b.pos1nut->parent(), nullptr);
    EXPECT_FLOAT_EQ(b.pos1nut->position().y, 0.17f);

    b.onTriggerExit(with(box));
    s.run(30);  // freed half a second: heads back from where it is
    EXPECT_NEAR(platformY(b), 4.5f, 1e-4f);
    s.world.time().setClockRate(0);  // paused: nothing moves
    s.run(30);
    EXPECT_NEAR(platformY(b), 4.5f, 1e-4f);
    s.world.time().setClockRate(1);
    s.run(200);
    EXPECT_EQ(platformY(b), 3.0f);
    EXPECT_EQ(b.nutbam->position().y, b.pos1nut->position().y);
}

TEST(TimedButton, StaysOpenForItsTimeThenReturns) {
    ButtonStage s;
    auto& b = static_cast<controllerRope2&>(s.button("button_timed", 0));
    ef::Slider* bar = b.timeSlider.get();
    ASSERT_NE(bar, nullptr);
    auto& ice = s.presser("PlayerIce");
    s.run(1);
    for (int i = 0; i < 150; ++i) {  // held until the platform is up
        b.onTriggerStay(with(ice));
        s.run(1);
    }
    EXPECT_EQ(platformY(b), 5.0f);
    EXPECT_EQ(bar->maxValue, 3.0f);
    EXPECT_EQ(bar->value, 3.0f);

    b.onTriggerExit(with(ice));
    s.run(1);
    EXPECT_EQ(bar->value, 3.0f) << "the bar starts emptying a frame after the release";
    EXPECT_LT(b.nutbam->localPosition().y, 0.17f);
    s.run(90);
    EXPECT_NEAR(bar->value, 1.5f, 0.02f);
    EXPECT_EQ(platformY(b), 5.0f);
    // Over the button, the bar's fill is half its length, shrunk towards its left end.
    ef::GameObject* fill = b.object().find("Timer/Fill");
    EXPECT_NEAR(fill->localScale().x, 0.5f, 0.01f);
    EXPECT_NEAR(fill->localPosition().x, -0.225f, 0.005f);
    EXPECT_GT(b.nutbam->localPosition().y, b.pos2nut->position().y) << "the top rises at once";

    s.world.time().setClockRate(0);  // paused: the countdown stands still
    s.run(120);
    EXPECT_NEAR(bar->value, 1.5f, 0.02f);
    s.world.time().setClockRate(1);

    s.run(95);  // empty now, and the platform on its way down
    EXPECT_EQ(bar->value, 0.0f);
    EXPECT_FALSE(fill->shownSelf()) << "an empty bar shows its track alone";
    EXPECT_LT(platformY(b), 5.0f);
    s.run(150);
    EXPECT_EQ(platformY(b), 3.0f);
}

TEST(TimedButton, ANewPressRefillsTheBar) {
    ButtonStage s;
    auto& b = static_cast<controllerRope2&>(s.button("button_timed", 0));
    auto& fire = s.presser("Player");
    s.run(1);
    for (int i = 0; i < 150; ++i) {
        b.onTriggerStay(with(fire));
        s.run(1);
    }
    b.onTriggerExit(with(fire));
    s.run(150);  // 2.5 s of the 3
    EXPECT_LT(b.timeSlider->value, 0.6f);
    for (int i = 0; i < 2; ++i) {  // the last released frame's countdown step still lands in the first
        b.onTriggerStay(with(fire));
        s.run(1);
    }
    EXPECT_EQ(b.timeSlider->value, 3.0f);
    b.onTriggerExit(with(fire));
    s.run(150);
    EXPECT_EQ(platformY(b), 5.0f) << "never left its pressed point";
    s.run(60);
    EXPECT_LT(platformY(b), 5.0f);
}

// A button whose timer differs from the prefab's 3 s: the bar's maximum and the time the platform
// stays up both follow the button's own timer.
TEST(TimedButton, TheBarFollowsTheButtonsOwnTimer) {
    for (float timer : {1.5f, 5.0f}) {
        SCOPED_TRACE(timer);
        ButtonStage s;
        auto& b = static_cast<controllerRope2&>(s.button("button_timed", 0));
        b.timeOpen = timer;
        auto& ice = s.presser("PlayerIce");
        s.run(1);
        for (int i = 0; i < 150; ++i) {
            b.onTriggerStay(with(ice));
            s.run(1);
        }
        EXPECT_EQ(b.timeSlider->maxValue, timer);
        EXPECT_EQ(b.timeSlider->value, timer);
        b.onTriggerExit(with(ice));
        s.run(1 + static_cast<int>(timer * 60 / 2));
        EXPECT_NEAR(b.timeSlider->value, timer / 2, 0.02f);
        EXPECT_EQ(platformY(b), 5.0f);
        s.run(static_cast<int>(timer * 60 / 2) + 5);
        EXPECT_EQ(b.timeSlider->value, 0.0f);
        EXPECT_LT(platformY(b), 5.0f);
    }
}

// A box left on the button holds it down while the character that pressed it too steps off.
TEST(ButtonPrefab, ABoxOnTheButtonHoldsItWhenACharacterStepsOff) {
    ButtonStage s;
    s.floor();
    PressureButton& b = s.button("button_solo", 2);
    auto& ice = s.ice({2, kStandHeight});
    ef::GameObject& box = s.world.spawn(*s.world.prefab("prefabs/box.json"), {2.3f, 1.2f, 0}, 0);
    s.run(150);
    ASSERT_EQ(platformY(b), 5.0f) << "pressed by both";
    InputManager::fire = false;
    s.key(ef::Key::Left, true);
    s.run(60);  // the ice character walks off to the left
    s.key(ef::Key::Left, false);
    s.run(150);
    EXPECT_LT(ice.object().position().x, 0.5f);
    EXPECT_NEAR(box.position().x, 2.3f, 0.3f) << "the box stayed on the button";
    EXPECT_EQ(platformY(b), 5.0f) << "the box alone keeps it down";
}

TEST(TimedButton, AtTheStartThePlatformHeadsForItsRestPoint) {
    ButtonStage s;
    auto& b = static_cast<controllerRope2&>(s.button("button_timed", 0));
    b.Rope->setPosition({0, 4, 0});
    s.run(31);
    EXPECT_NEAR(platformY(b), 3.5f, 0.02f);
}

// Real contacts: the ice character walks onto a prefab button and the platform rises with the fire
// character standing on it, carried by the character's own riding rule.
TEST(ButtonPrefab, ACharacterOnTheButtonLiftsTheOtherOnThePlatform) {
    ButtonStage s;
    s.floor();
    PressureButton& b = s.button("button_solo", 2);
    b.Rope->setPosition({-2, 0.2f, 0});  // a lift flush with the floor's top
    b.pos1->setPosition({-2, 0.2f, 0});
    b.pos2->setPosition({-2, 2.2f, 0});
    auto& fire = s.fire({-2, 0.4f + kStandHeight});
    s.ice({0, kStandHeight});
    s.run(30);
    EXPECT_EQ(fire.object().parent(), b.Rope.get()) << "standing on the platform";

    InputManager::fire = false;
    s.key(ef::Key::Right, true);
    s.run(40);  // onto the button
    s.key(ef::Key::Right, false);
    s.run(150);
    EXPECT_EQ(platformY(b), 2.2f);
    auto& backend = dynamic_cast<ef::NullAudioBackend&>(s.world.audio().backend());
    EXPECT_EQ(std::count_if(backend.requests.begin(), backend.requests.end(),
                            [](const auto& r) { return r.clip == "button"; }),
              1)
        << "one press, one sound";
    EXPECT_NEAR(fire.object().position().y, 2.4f + kStandHeight, 0.05f);
    EXPECT_NEAR(fire.object().position().x, -2, 0.05f);
}

}  // namespace

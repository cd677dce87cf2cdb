// Animation state machines: loading, transitions, events, enabling and the game clock.
#include <gtest/gtest.h>

#include "platform/media/animation.h"
#include "platform/media/animator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/run/dump.h"

namespace {

// Drives an animator through a real world in fixed 1/60 s steps and checks the state, look and
// state time it reports. The shared rig reads a controller from JSON while its object is hidden,
// then shows the object, which starts the machine in its entry state. From there parameters,
// triggers or a direct play choose the state, and running frames moves it on. A probe on the same
// object collects what the state events call, while the world's log collects complaints about bad
// names. The remaining cases cover load errors and the dump.
constexpr double kFrame = 1.0 / 60;

// Counts the animation events it receives.
class AnimProbe : public ef::Component {
  public:
    // Arguments in order of arrival. Numbers are kept as text, so an event argument of 7 is found
    // here as "7".
    std::vector<std::string> calls;
    // Controllers refer to these names in their "operation" keys. The reader refuses an operation
    // that no component has, so renaming one here breaks the loading of the JSON below.
    static void describe(ef::ClassBuilder<AnimProbe>& c) {
        c.operation("mark", &AnimProbe::mark);
        c.operation("count", &AnimProbe::count);
    }
    void mark(const std::string& s) { calls.push_back(s); }
    void count(int i) { calls.push_back(std::to_string(i)); }
    size_t seen(const std::string& s) const { return std::count(calls.begin(), calls.end(), s); }
};
EF_COMPONENT(AnimProbe);

// Refuses every object path. The controllers here contain none, so a read that did ask for one
// would return this error text.
class NoPaths : public ef::FieldContext {
  public:
    ef::GameObject* resolve(std::string_view path, std::string& error) const override {
        error = "no object '" + std::string(path) + "'";
        return nullptr;
    }
};

// Reads a controller through the registered field, as the scene loader does.
std::string readController(ef::Animator& a, const nlohmann::json& j) {
    // The class and the field are looked up by their registered names, so both strings must match
    // the registration. The result is the load error, empty on success.
    const ef::ClassInfo* cls = ef::Registry::instance().find("Animator");
    return cls->field("controller")->read(a, j, NoPaths{});
}

// A fire-character-like machine.
const char* kCharacter = R"({
  "parameters": [
    {"name": "run", "type": "bool", "default": false},
    {"name": "speed", "type": "float", "default": 0},
    {"name": "die", "type": "trigger"}
  ],
  "states": [
    {"name": "idle", "length": 1, "loop": true, "look": "fire_idle"},
    {"name": "run", "length": 0.5, "loop": true, "look": "fire_run"},
    {"name": "fast", "length": 0.5, "look": "fire_fast"},
    {"name": "land", "length": 0.5, "loop": false, "look": "fire_land"},
    {"name": "die", "length": 1, "loop": false, "look": "fire_die",
     "events": [{"time": 1, "operation": "mark", "arg": "pDie"}]}
  ],
  "transitions": [
    {"from": "any", "to": "die", "conditions": [{"param": "die", "mode": "trigger"}]},
    {"from": "idle", "to": "run", "conditions": [{"param": "run", "mode": "true"}]},
    {"from": "run", "to": "idle", "conditions": [{"param": "run", "mode": "false"}]},
    {"from": "run", "to": "fast", "conditions": [{"param": "speed", "mode": "greater", "value": 5}]},
    {"from": "land", "to": "idle", "hasExitTime": true, "exitTime": 1}
  ],
  "entry": "idle"
})";

// One object "Fire" with a probe and an animator, loaded and shown. The world has to stay declared
// before obj: members are initialised in declaration order, and obj is created from the world.
struct Rig {
    ef::World world;
    ef::GameObject& obj = world.createObject("Fire");
    AnimProbe* probe;
    ef::Animator* anim;
    explicit Rig(const char* controller) {
        obj.setShown(false);  // components are created when shown, with the controller read
        probe = &obj.add<AnimProbe>();
        anim = &obj.add<ef::Animator>();
        std::string err = readController(*anim, nlohmann::json::parse(controller));
        // A fatal ASSERT cannot be used in a constructor, so a bad controller is reported here and
        // the test carries on.
        EXPECT_EQ(err, "");
        obj.setShown(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
};

// Parameters are set between frames and the state is read after the next frame. The walk is idle,
// run, fast, die; "fast" has no transition of its own, so "die" is reached through the "any"
// transition.
TEST(Animator, TransitionsFollowParameters) {
    Rig r(kCharacter);
    EXPECT_EQ(r.anim->currentState(), "idle");
    EXPECT_EQ(r.anim->look(), "fire_idle");
    r.frames(5);
    EXPECT_EQ(r.anim->currentState(), "idle");

    r.anim->setBool("run", true);
    r.frames(1);
    EXPECT_EQ(r.anim->currentState(), "run");
    EXPECT_EQ(r.anim->look(), "fire_run");
    r.anim->setFloat("speed", 5);  // not greater than 5
    r.frames(3);
    EXPECT_EQ(r.anim->currentState(), "run");
    r.anim->setFloat("speed", 5.5f);
    r.frames(1);
    EXPECT_EQ(r.anim->currentState(), "fast");

    r.anim->setTrigger("die");
    r.frames(1);
    EXPECT_EQ(r.anim->currentState(), "die");
    EXPECT_FALSE(r.anim->getBool("die"));  // consumed by the transition
    r.frames(3);
    EXPECT_EQ(r.anim->currentState(), "die");  // a used trigger does not restart the state
    // The frame that enters the state leaves its time at 0, so three more frames give 3/60 = 0.05
    // s. A restart on each frame would keep it near 0.
    EXPECT_GT(r.anim->stateTime(), 0.04f);
}

// An exitTime of 1 means one full length, here 0.5 s or 30 frames, so frame 29 must still be in
// "land" and frame 30 must leave it.
TEST(Animator, ExitTimeLeavesAStateWhenItEnds) {
    Rig r(kCharacter);
    r.anim->play("land");
    r.frames(29);  // 29/60 s of a 0.5 s state
    EXPECT_EQ(r.anim->currentState(), "land");
    r.frames(1);
    EXPECT_EQ(r.anim->currentState(), "idle");
    EXPECT_FLOAT_EQ(r.anim->stateTime(), 0);
}

TEST(Animator, EventsFireOncePerPassEndIncluded) {
    Rig r(R"({
      "states": [{"name": "walk", "length": 1, "loop": true, "events": [
        {"time": 0, "operation": "mark", "arg": "start"},
        {"time": 0.5, "operation": "mark", "arg": "step"},
        {"time": 1, "operation": "mark", "arg": "end"}]}]})");
    r.frames(165);  // 2.75 s: loops begin at 0, 1 and 2 s
    // Three passes begin and each gets to 0.5 s, but the third stops at 0.75 s, so its end event
    // is still to come.
    EXPECT_EQ(r.probe->seen("start"), 3u);
    EXPECT_EQ(r.probe->seen("step"), 3u);
    EXPECT_EQ(r.probe->seen("end"), 2u);
    // Whole passes count too: 2.75 s over a length of 1 s gives 2.75, not 0.75.
    EXPECT_NEAR(r.anim->normalizedTime(), 2.75f, 1e-3f);

    // A state that does not loop fires its end once and holds its last frame.
    Rig d(kCharacter);
    d.anim->play("die");
    // 3 s is three times the length, so a state that wrapped round would have fired its event
    // again and changed its time.
    d.frames(180);
    EXPECT_EQ(d.probe->calls, (std::vector<std::string>{"pDie"}));
    EXPECT_EQ(d.anim->currentState(), "die");
    EXPECT_FLOAT_EQ(d.anim->stateTime(), 1);

    // Playing it again starts over, so the end comes once more.
    d.anim->play("die");
    EXPECT_FLOAT_EQ(d.anim->stateTime(), 0);
    // 60 frames make up the full second; the extra one keeps rounding of the summed frame times
    // from deciding the result.
    d.frames(61);
    EXPECT_EQ(d.probe->seen("pDie"), 2u);
}

TEST(Animator, EventArgumentsReachTheOperation) {
    Rig r(R"({"states": [{"name": "s", "length": 0.1, "loop": false,
      "events": [{"time": 0.05, "operation": "count", "arg": 7}]}]})");
    // 10 frames are about 0.17 s, past both the event at 0.05 s and the end at 0.1 s. The exact
    // comparison also shows that the event came just once.
    r.frames(10);
    EXPECT_EQ(r.probe->calls, (std::vector<std::string>{"7"}));
}

TEST(Animator, DisabledMachineStopsWhereItIsAndFiresNothing) {
    Rig r(kCharacter);
    r.anim->play("die");
    r.frames(30);
    float t = r.anim->stateTime();
    r.anim->setEnabled(false);
    // Set while disabled, the trigger is neither lost nor acted on. It waits until the machine is
    // enabled again.
    r.anim->setTrigger("die");
    // 2 s would carry the state from 0.5 s well past its event at 1 s if time still ran.
    r.frames(120);
    EXPECT_FLOAT_EQ(r.anim->stateTime(), t);
    EXPECT_EQ(r.anim->currentState(), "die");
    EXPECT_TRUE(r.probe->calls.empty());
    // A disabled animator also leaves the world's list of animators.
    EXPECT_TRUE(r.world.animation().animators().empty());

    r.anim->setEnabled(true);  // goes on from where it stopped
    r.frames(1);
    EXPECT_EQ(r.anim->currentState(), "die");  // the pending trigger restarted it
    EXPECT_FLOAT_EQ(r.anim->stateTime(), 0);

    // Hiding the object stops it too.
    r.obj.setShown(false);
    r.frames(120);
    EXPECT_TRUE(r.probe->calls.empty());
}

// Clock rate 0 stops the state time although frames still run. The 30 frames before and 31 after
// add up to just over the 1 s at which the event fires, so the frozen 120 must count for nothing.
TEST(Animator, FrozenWithTheGameClock) {
    Rig r(kCharacter);
    r.anim->play("die");
    r.frames(30);
    float t = r.anim->stateTime();
    r.world.time().setClockRate(0);
    // Has no effect on the state: "run" only matters to transitions from "idle" and "run", and the
    // machine is in "die".
    r.anim->setBool("run", true);
    r.frames(120);
    EXPECT_FLOAT_EQ(r.anim->stateTime(), t);
    EXPECT_TRUE(r.probe->calls.empty());
    r.world.time().setClockRate(1);
    r.frames(31);
    EXPECT_EQ(r.probe->calls, (std::vector<std::string>{"pDie"}));
}

// Bad names leave the state as it was and write a line to the log. The repeated setBool must add
// no second line, so a script that sets a wrong name on each frame does not flood the log.
TEST(Animator, UnknownNamesAreLoggedNotFatal) {
    Rig r(kCharacter);
    r.anim->play("fly");
    r.anim->setBool("jump", true);
    r.anim->setBool("jump", true);
    r.anim->setFloat("run", 2);  // a bool, not a float
    EXPECT_EQ(r.anim->currentState(), "idle");
    EXPECT_TRUE(r.world.log().contains("Animator on 'Fire': no state 'fly'"));
    const auto& lines = r.world.log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Animator on 'Fire': no bool parameter 'jump'"), 1);
    EXPECT_TRUE(r.world.log().contains("Animator on 'Fire': no float parameter 'run'"));
}

// Loading succeeds because AnimProbe is a known component with a "mark" operation, even though
// this object has none. The gap only shows when the event fires, and it is then logged.
TEST(Animator, EventWithoutAReceiverOnTheObjectIsLoggedOnce) {
    ef::World world;
    auto& obj = world.createObject("Ice");
    obj.setShown(false);
    auto& anim = obj.add<ef::Animator>();  // no AnimProbe here
    ASSERT_EQ(readController(anim, nlohmann::json::parse(R"({"states": [{"name": "s", "length": 0.5,
        "events": [{"time": 0.25, "operation": "mark", "arg": "x"}]}]})")),
              "");
    obj.setShown(true);
    for (int i = 0; i < 120; ++i) world.runFrame(kFrame);
    const auto& lines = world.log().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("'mark'") != std::string::npos; }),
              1);
}

// Errors carry the path to the bad key, with zero-based indexes. Each case has one mistake, so the
// order in which the reader checks things does not matter.
TEST(Animator, LoadErrorsNameTheBadKey) {
    struct Case {
        const char* json;
        const char* error;  // start of the expected error
    };
    const Case cases[] = {
        {R"({"states": [{"name": "a", "lenght": 1}]})", "states[0]: unknown key 'lenght'"},
        {R"({"states": [{"name": "a", "length": "long"}]})", "states[0].length: expected a number"},
        {R"({"states": []})", "states: needs at least one state"},
        {R"({"states": [{"name": "a", "events": [{"time": 0, "operation": "noSuchOperation"}]}]})",
         "states[0].events[0].operation: no component has an operation 'noSuchOperation'"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b", "hasExitTime": true}]})",
         "transitions[0].to: no state 'b'"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
           "conditions": [{"param": "run", "mode": "true"}]}]})",
         "transitions[0].conditions[0].param: no parameter 'run'"},
        {R"({"parameters": [{"name": "s", "type": "float"}], "states": [{"name": "a"}],
           "transitions": [{"from": "any", "to": "a", "conditions": [{"param": "s", "mode": "true"}]}]})",
         "transitions[0].conditions[0].mode: \"true\" does not apply to parameter 's'"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a"}]})",
         "transitions[0]: needs conditions or an exit time"},
        {R"({"parameters": [{"name": "p", "type": "int"}], "states": [{"name": "a"}]})",
         "parameters[0].type: expected \"bool\", \"float\" or \"trigger\""},
        {R"({"states": [{"name": "a"}], "entry": "b"})", "entry: no state 'b'"},
        {R"({"states": [{"name": "a"}], "speed": 2})", "controller: unknown key 'speed'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ef::World world;
        auto& anim = world.createObject("o").add<ef::Animator>();
        std::string err = readController(anim, nlohmann::json::parse(c.json));
        // Only the start is compared, so the message may go on after the expected text; the full
        // message is printed on failure.
        EXPECT_EQ(err.substr(0, std::string(c.error).size()), c.error) << err;
    }
}

}  // namespace

namespace {

// The dump lists parameters that were never set too: "die" appears as false. A speed of 2.5 is not
// above 5, so the machine stays in "run".
TEST(AnimatorDump, ShowsTheStatePlayingAndEveryParameter) {
    Rig r(kCharacter);
    r.anim->setBool("run", true);
    r.anim->setFloat("speed", 2.5f);
    r.frames(3);
    nlohmann::ordered_json dump = ef::makeDump(r.world);
    // Points into dump, so it must not be used once dump is assigned again below.
    const nlohmann::ordered_json* anim = nullptr;
    for (auto& o : dump["objects"])
        if (o["path"] == "Fire") anim = &o["components"]["Animator"];
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ((*anim)["state"], "run");
    EXPECT_GT((*anim)["stateTime"].get<float>(), 0.0f);
    EXPECT_EQ((*anim)["parameters"],
              nlohmann::ordered_json::parse(R"({"run": true, "speed": 2.5, "die": false})"));
    r.anim->setBool("run", false);
    r.frames(1);
    dump = ef::makeDump(r.world);
    for (auto& o : dump["objects"])
        if (o["path"] == "Fire") {
            EXPECT_EQ(o["components"]["Animator"]["state"], "idle");
        }
}

}  // namespace

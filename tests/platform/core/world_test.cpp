// Lifecycle, frame order, time, routines and handles of the engine core.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/scene/scenes.h"
#include "platform/core/world.h"

namespace {

// Where trace() writes, or null when no TraceScope is alive; lines are then dropped, so a Tracer
// also works in tests that do not look at the trace.
std::vector<std::string>* gTrace = nullptr;
void trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

// Records each lifecycle call as "label:hook". The label is read at the time of the call, so
// changing it affects later lines only.
class Tracer : public ef::Component {
  public:
    std::string label = "t";
    static void describe(ef::ClassBuilder<Tracer>& c) { c.field("label", &Tracer::label); }
    void onCreate() override { trace(label + ":create"); }
    void onEnable() override { trace(label + ":enable"); }
    void onDisable() override { trace(label + ":disable"); }
    void onFirstTick() override { trace(label + ":first"); }
    void onFrame() override { trace(label + ":frame"); }
    void onAfterFrame() override { trace(label + ":after"); }
    void onPhysicsStep() override { trace(label + ":step"); }
};
EF_COMPONENT(Tracer);

// Its stage shows how far the routine has come: 1 before the timed wait, 2 after it, 3 after the
// wait of 0, which still gives up control until a later frame.
class Waiter : public ef::Component {
  public:
    int stage = 0;
    float waitFor = 1.0f;
    static void describe(ef::ClassBuilder<Waiter>& c) { c.field("stage", &Waiter::stage); }
    ef::Routine run() {
        stage = 1;
        co_await ef::wait(waitFor);
        stage = 2;
        co_await ef::wait(0);
        stage = 3;
    }
};
EF_COMPONENT(Waiter);

// Collects trace lines while it lives. Scopes must not be nested, as the destructor sets the
// pointer to null and does not restore an outer one.
struct TraceScope {
    std::vector<std::string> lines;
    TraceScope() { gTrace = &lines; }
    ~TraceScope() { gTrace = nullptr; }
};

constexpr double kFrame = 1.0 / 60;

TEST(World, FrameOrderAndFirstTickBeforeTicks) {
    TraceScope t;
    ef::World world;
    auto& a = world.createObject("a").add<Tracer>();
    a.label = "a";  // set after creation: creation already traced as "t"
    // Drops the create and enable lines that add() has already traced, so that the list below
    // holds frame work only.
    t.lines.clear();
    world.runFrame(kFrame);  // 1/60 s: no physics step yet
    world.runFrame(kFrame);  // accumulated 1/30 s: one step
    // A physics step lasts 1/50 s: one frame of 0.0167 s is too short, two make 0.0333 s and pay
    // for one step. Within a frame the step comes before the frame tick, and the first tick
    // happens just once.
    std::vector<std::string> want = {"a:first", "a:frame", "a:after", "a:step", "a:frame", "a:after"};
    EXPECT_EQ(t.lines, want);
}

TEST(World, FiftyPhysicsStepsPerSixtyFrames) {
    TraceScope t;
    ef::World world;
    world.createObject("a").add<Tracer>();
    for (int i = 0; i < 60; ++i) world.runFrame(kFrame);
    // 60 frames make one second, which is 50 steps of 0.02 s. This holds only if the time left
    // after a step is carried over; dropping it would give a step every second frame, 30 in all.
    EXPECT_EQ(std::count(t.lines.begin(), t.lines.end(), "t:step"), 50);
    EXPECT_EQ(std::count(t.lines.begin(), t.lines.end(), "t:frame"), 60);
}

TEST(World, HiddenObjectIsCreatedWhenFirstShown) {
    TraceScope t;
    ef::World world;
    auto& o = world.createObject("o");
    // Hidden before the component is added, so not even onCreate may run yet.
    o.setShown(false);
    o.add<Tracer>();
    world.runFrame(kFrame);
    EXPECT_TRUE(t.lines.empty());
    o.setShown(true);
    // No frame runs in between: setShown itself makes the calls, creation first.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"t:create", "t:enable"}));
    o.setShown(false);
    EXPECT_EQ(t.lines.back(), "t:disable");
}

TEST(World, RoutinesFreezeWithTheClockWhileFrameTicksGoOn) {
    TraceScope t;
    ef::World world;
    auto& obj = world.createObject("o");
    obj.add<Tracer>();
    auto& w = obj.add<Waiter>();
    w.startRoutine(w.run());
    // The routine has already run up to its first wait when startRoutine returns.
    EXPECT_EQ(w.stage, 1);
    world.time().setClockRate(0);
    // Two seconds' worth of frames, twice the wait, so the routine would have gone on if it did
    // not follow the stopped clock.
    for (int i = 0; i < 120; ++i) world.runFrame(kFrame);
    EXPECT_EQ(w.stage, 1);
    EXPECT_EQ(std::count(t.lines.begin(), t.lines.end(), "t:frame"), 120);
    EXPECT_FLOAT_EQ(world.time().deltaTime(), 0);
    world.time().setClockRate(1);
    for (int i = 0; i < 60; ++i) world.runFrame(kFrame);
    EXPECT_EQ(w.stage, 2);  // the wait of 0 resumes one frame later
    world.runFrame(kFrame);
    EXPECT_EQ(w.stage, 3);
}

TEST(World, HidingTheObjectEndsItsRoutines) {
    ef::World world;
    auto& obj = world.createObject("o");
    auto& w = obj.add<Waiter>();
    w.startRoutine(w.run());
    obj.setShown(false);
    // Showing the object again does not bring the routine back. The 120 frames after it cover the
    // 1 s wait twice over, and the stage stays at 1.
    obj.setShown(true);
    for (int i = 0; i < 120; ++i) world.runFrame(kFrame);
    EXPECT_EQ(w.stage, 1);
}

TEST(World, HandlesReadEmptyOnceRemovedAtEndOfFrame) {
    ef::World world;
    auto& parent = world.createObject("p");
    auto& child = world.createObject("c", &parent);
    auto& comp = child.add<Tracer>();
    ef::ObjectRef pr = parent;
    ef::Ref<Tracer> cr = comp;
    // Only the parent is removed; its child and the child's component have to go with it. After
    // the frame the plain references must not be used any more, which is why the handles are
    // asked.
    world.remove(parent);
    EXPECT_TRUE(pr);  // still there until the end of the frame
    world.runFrame(kFrame);
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST(World, RemovingAnObjectDetachesItsRidersAndTakesTheRest) {
    ef::World world;
    auto& box = world.createObject("box");
    box.setPosition({3, 1, 0});
    auto& part = world.createObject("part", &box);
    auto& rider = world.createObject("rider", &part);  // rides a child: the grand-parent goes too
    rider.setRider(true);
    rider.setPosition({4, 2.5f, 0});
    ef::ObjectRef r = rider, p = part;
    world.remove(box);
    // Detaching happens inside remove(), before the frame ends, and keeps the world position, so
    // the rider does not jump when its parent goes.
    EXPECT_EQ(rider.parent(), nullptr);  // detached at once
    EXPECT_EQ(rider.position(), (ef::Vec3{4, 2.5f, 0}));
    world.runFrame(kFrame);
    EXPECT_TRUE(r);
    EXPECT_FALSE(r->removing());
    EXPECT_FALSE(p);
    // The survivor has become a root itself, and nothing else is left beside it.
    EXPECT_EQ(world.roots(), std::vector<ef::GameObject*>{&rider});
}

TEST(World, DelayedRemovalCountsGameTime) {
    ef::World world;
    auto& o = world.createObject("o");
    ef::ObjectRef r = o;
    world.remove(o, 0.5f);
    // 29 frames are 0.483 s, just short of the delay. The 30th lands right on 0.5 s, where
    // rounding may decide either way, so one more is run before the handle must be empty.
    for (int i = 0; i < 29; ++i) world.runFrame(kFrame);
    EXPECT_TRUE(r);
    world.runFrame(kFrame);
    world.runFrame(kFrame);
    EXPECT_FALSE(r);
}

TEST(World, ReparentingKeepsWorldPosition) {
    ef::World world;
    auto& platform = world.createObject("platform");
    platform.setPosition({5, 2, 0});
    auto& ch = world.createObject("character");
    ch.setPosition({6, 3.5f, 0});
    ch.setParent(&platform);
    EXPECT_EQ(ch.position(), (ef::Vec3{6, 3.5f, 0}));
    // The local position is the world position minus the parent's: (6, 3.5) less (5, 2) gives (1,
    // 1.5). Moving the platform to x = 7 then carries the character to 8.
    EXPECT_EQ(ch.localPosition(), (ef::Vec3{1, 1.5f, 0}));
    platform.setPosition({7, 2, 0});
    EXPECT_EQ(ch.position(), (ef::Vec3{8, 3.5f, 0}));
    ch.setParent(nullptr);
    EXPECT_EQ(ch.position(), (ef::Vec3{8, 3.5f, 0}));
}

TEST(World, TagLookupFindsFirstShownInCreationOrder) {
    ef::World world;
    auto& a = world.createObject("a");
    auto& b = world.createObject("b");
    // Tagged in the reverse of creation order, so finding a shows that creation decides and not
    // the time of tagging.
    b.setTag("Player");
    a.setTag("Player");
    EXPECT_EQ(world.findWithTag("Player"), &a);
    a.setShown(false);
    EXPECT_EQ(world.findWithTag("Player"), &b);
    EXPECT_EQ(world.findWithTag("nobody"), nullptr);
}

TEST(World, SpawnCopiesFieldsAndCreatesAtOnce) {
    TraceScope t;
    ef::World world;
    auto& tmpl = world.createTemplate("tmpl");
    tmpl.add<Tracer>().label = "copy";
    world.createTemplate("child", &tmpl).setTag("box");
    auto& copy = world.spawn(tmpl, {3, 4, 0}, 0);
    EXPECT_EQ(copy.get<Tracer>()->label, "copy");
    EXPECT_EQ(copy.position(), (ef::Vec3{3, 4, 0}));
    ASSERT_NE(copy.child("child"), nullptr);
    // The template's own child has the same tag and was made earlier, yet the lookup must give the
    // copy's: templates are not found by tag.
    EXPECT_EQ(world.findWithTag("box"), copy.child("child"));
    // The template itself traced nothing, and "copy:create" rather than "t:create" shows that
    // fields are copied before onCreate runs. No frame was needed for either call.
    EXPECT_EQ(t.lines, (std::vector<std::string>{"copy:create", "copy:enable"}));
}

TEST(World, KeptObjectsSurviveSceneUnload) {
    // Marking the root, or a child deep inside it (as a component on a child does), keeps the
    // whole tree the mark lies in; other trees go.
    for (int marked : {0, 2}) {
        SCOPED_TRACE(marked);
        ef::World world;
        auto& kept = world.createObject("kept");
        auto& child = world.createObject("child", &kept);
        auto& grandchild = world.createObject("grandchild", &child);
        auto& gone = world.createObject("gone");
        world.createObject("goneChild", &gone);
        ef::GameObject* marks[] = {&kept, &child, &grandchild};
        world.keepAlive(*marks[marked]);
        // Handles are taken before the unload, since a plain reference to gone could not be asked
        // afterwards whether its object still exists.
        ef::ObjectRef k = kept, c = child, gc = grandchild, g = gone;
        world.scenes().loadPath("nowhere.json");
        world.runFrame(kFrame);
        EXPECT_TRUE(k);
        EXPECT_TRUE(c);
        EXPECT_TRUE(gc);
        // Survival alone is not enough: the links between the kept objects must be intact as well.
        EXPECT_EQ(kept.children().size(), 1u);
        EXPECT_EQ(gc->parent(), c.get());
        EXPECT_FALSE(g);
    }
}

}  // namespace

// The UI model: pointer, key and scripted events on UI objects, the selected object, layout.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/input.h"
#include "platform/ui/key_binding.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace {

// Runs a small world with a canvas of widgets, feeds it pointer, key, gamepad and scripted UI
// events, and checks what comes out. Input is queued first and takes effect when the world runs a
// frame, so a test queues, steps by kFrame, then looks at the results. Bindings on the widgets
// call a probe component that appends text to one shared trace, which makes both the set of events
// and their order testable. The layout tests need no frame: they set rectangle fields and read the
// screen rectangle back directly.
constexpr double kFrame = 1.0 / 60;

// Shared by all scenes in this file because the probe's operation has no other way back to the
// test. The UiScene constructor empties it, so building a second scene inside a test would lose
// what the first one recorded.
std::vector<std::string> gUiTrace;

// Records the UI events bound to it.
class UiProbe : public ef::Component {
  public:
    // Registers note under the string that UiScene::bind puts in Binding::operation; the two
    // spellings have to match for a bound event to reach the trace.
    static void describe(ef::ClassBuilder<UiProbe>& c) { c.operation("note", &UiProbe::note); }
    void note(const std::string& s) { gUiTrace.push_back(s); }
};
EF_COMPONENT(UiProbe);

// A canvas with widgets at fixed screen rectangles (reference pixels, origin top left):
//   Play    button       (100, 100, 200, 80) with a child image "Label"
//   Locked  button       (100, 300, 200, 80), not interactable
//   Left    PressRelease (100, 500, 150, 150)
//   Jump    PressRelease (900, 500, 150, 150)
//   Volume  slider       (500, 100, 400, 40), 0..10
//   Cover   panel        (0, 0, 400, 400), hidden unless a case shows it; drawn over Play
struct UiScene {
    // Declared first because the initialisers of probe and canvas below call createObject on it.
    // Both are references to objects created through the world, so they are usable only while it
    // lives.
    ef::World world;
    ef::GameObject& probe = world.createObject("Probe");
    ef::GameObject& canvas = world.createObject("Canvas");

    UiScene() {
        probe.add<UiProbe>();
        canvas.setLayer(ef::kLayerUi);
        canvas.add<ef::Canvas>();
        auto& play = widget("Play", 100, 100, 200, 80);
        play.add<ef::Button>().onClick = {bind("click Play")};
        // Placed relative to Play, so on the screen it covers (110, 110, 50, 50). The point (115,
        // 115) therefore lies in both the image and its button.
        widget("Label", 10, 10, 50, 50, &play).add<ef::Image>();
        auto& locked = widget("Locked", 100, 300, 200, 80);
        auto& lb = locked.add<ef::Button>();
        // Locked still gets a click binding, so a click that wrongly got through would show up in
        // the trace instead of passing unnoticed.
        lb.interactable = false;
        lb.onClick = {bind("click Locked")};
        // The widget name doubles as the trace text, giving "press Left", "release Left" and the
        // same pair for Jump.
        for (auto [name, x] : {std::pair{"Left", 100.0f}, std::pair{"Jump", 900.0f}}) {
            auto& pr = widget(name, x, 500, 150, 150).add<ef::PressRelease>();
            pr.onPress = {bind(std::string("press ") + name)};
            pr.onRelease = {bind(std::string("release ") + name)};
        }
        auto& slider = widget("Volume", 500, 100, 400, 40).add<ef::Slider>();
        slider.maxValue = 10;
        // Created after the other widgets, which puts it on top of them. Its area contains the
        // whole of Play and Locked, so it has to start hidden or the taps on those two would land
        // on the panel.
        auto& cover = widget("Cover", 0, 0, 400, 400);
        cover.add<ef::Panel>();
        cover.setShown(false);
        gUiTrace.clear();
    }

    // Builds a binding that calls note on the probe with the given text. The component and
    // operation are found by name, so renaming UiProbe or its operation means changing the strings
    // here too.
    ef::Binding bind(const std::string& text) {
        ef::Binding b;
        b.target = probe;
        b.component = "UiProbe";
        b.operation = "note";
        b.hasArg = true;
        b.textArg = text;
        return b;
    }

    // An object whose rectangle is (x, y, w, h) on the screen, under the canvas or a parent widget.
    ef::GameObject& widget(const std::string& name, float x, float y, float w, float h,
                           ef::GameObject* parent = nullptr) {
        // A null parent means the canvas. With a parent, x and y count from that parent's top left
        // corner, not from the screen's.
        auto& o = world.createObject(name, parent ? parent : &canvas);
        o.setLayer(ef::kLayerUi);
        auto& r = o.add<ef::UiRect>();
        // Anchors and pivot all sit at the parent's top left corner. Anchored positions grow
        // upwards while screen rectangles grow downwards, hence the minus on y: y = 100 is stored
        // as -100 and comes out as a top edge at 100. With both anchors at one point, sizeDelta is
        // the plain width and height.
        r.anchorMin = r.anchorMax = r.pivot = {0, 1};
        r.anchoredPosition = {x, -y};
        r.sizeDelta = {w, h};
        return o;
    }

    ef::Input& input() { return world.input(); }
    // Gives the selected object's name, or an empty string when nothing is selected, so cases can
    // state "no selection" as ordinary text. The cast is there because the method is const and
    // world is therefore const inside it.
    std::string selected() const {
        auto* s = const_cast<ef::World&>(world).ui().selected();
        return s ? s->name() : "";
    }
};

// Checks the step from anchors, pivot, offset and size to a screen rectangle on a 1280 by 720
// screen. Anchors are fractions of the parent with y upwards, the offset moves the pivot from the
// anchor, and sizeDelta is added to the span between the anchors.
TEST(UiRect, ScreenRectFollowsAnchorsPivotAndStretch) {
    struct Case {
        const char* what;
        ef::Vec2 anchorMin, anchorMax, pivot, pos, size;
        ef::Rect want;
    };
    // Bottom right corner: the anchor is at (1280, 720), the offset (-10, 10) moves the pivot to
    // (1270, 710), and a 200 by 100 box ending there starts at (1070, 610). Stretched with
    // margins: 1280 - 40 by 720 - 20 gives 1240 by 700, centred at (20, 10). Stretched across,
    // raised: the centre goes up from 360 to 260, so a height of 80 starts at 220.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"top left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 20, 100, 50}},
        {"bottom right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {200, 100}, {1070, 610, 200, 100}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        {"stretched across, raised",
         {0, 0.5f},
         {1, 0.5f},
         {0.5f, 0.5f},
         {0, 100},
         {0, 80},
         {0, 220, 1280, 80}},
        {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {640, 310, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ef::World world;
        auto& canvas = world.createObject("Canvas");
        canvas.add<ef::Canvas>();
        auto& r = world.createObject("r", &canvas).add<ef::UiRect>();
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.pos;
        r.sizeDelta = c.size;
        EXPECT_EQ(r.screenRect(), c.want);
    }
}

// Checks that a child is laid out against its parent's rectangle and that scaling the parent
// carries the children along, in both position and size.
TEST(UiRect, ChildrenLayOutInsideTheirParentAndItsScale) {
    UiScene s;
    auto& box = s.widget("Box", 100, 100, 400, 200);
    auto& fill = s.world.createObject("Fill", &box).add<ef::UiRect>();
    fill.anchorMin = {0, 0};
    fill.anchorMax = {1, 1};
    fill.sizeDelta = {-20, -20};
    auto& corner = s.world.createObject("Corner", &box).add<ef::UiRect>();
    corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
    corner.sizeDelta = {50, 50};
    // Fill spans Box and loses 20 each way, leaving 380 by 180 with a margin of 10 on each side.
    // Corner hangs from Box's top right corner at (500, 100), so its left edge is 500 - 50 = 450.
    EXPECT_EQ(fill.screenRect(), (ef::Rect{110, 110, 380, 180}));
    EXPECT_EQ(corner.screenRect(), (ef::Rect{450, 100, 50, 50}));

    // Scaled about its pivot (top left here): the box and everything in it double.
    box.setLocalScale({2, 2, 1});
    EXPECT_EQ(box.get<ef::UiRect>()->screenRect(), (ef::Rect{100, 100, 800, 400}));
    // Fill's margin of 10 doubles along with its size: 100 + 2 * 10 = 120, and 380 by 180 becomes
    // 760 by 360. Corner stays against the right edge, now at 900, and is 100 wide, so it starts
    // at 800.
    EXPECT_EQ(fill.screenRect(), (ef::Rect{120, 120, 760, 360}));
    EXPECT_EQ(corner.screenRect(), (ef::Rect{800, 100, 100, 100}));
}

// A 640 by 360 reference on the 1280 by 720 screen gives a factor of 2. The centred 100 by 50 box
// is at (270, 155) in reference pixels, which becomes (540, 310) with a size of 200 by 100.
TEST(UiRect, CanvasReferenceResolutionScalesToTheScreen) {
    ef::World world;
    auto& canvas = world.createObject("Canvas");
    canvas.add<ef::Canvas>().referenceResolution = {640, 360};
    auto& r = world.createObject("r", &canvas).add<ef::UiRect>();
    r.sizeDelta = {100, 50};
    EXPECT_EQ(r.screenRect(), (ef::Rect{540, 310, 200, 100}));
}

// A laid-out rectangle is kept until something it depends on changes: each change below, made after
// the layout was kept, gives the rectangle a fresh layout gives (the same change made before any
// layout), and asking again without a change lays nothing out.
struct RectTree {
    // The members are initialised in the order they are declared, so the world comes before its
    // objects and each parent before its children.
    ef::World world;
    ef::GameObject& canvas = world.createObject("Canvas");
    ef::GameObject& box = world.createObject("Box", &canvas);
    ef::GameObject& other = world.createObject("Other", &canvas);
    ef::GameObject& mid = world.createObject("Mid", &box);  // no rectangle of its own
    ef::GameObject& leaf = world.createObject("Leaf", &mid);
    RectTree() {
        canvas.add<ef::Canvas>();
        auto& b = box.add<ef::UiRect>();
        b.anchorMin = b.anchorMax = b.pivot = {0, 1};
        b.anchoredPosition = {100, -100};
        b.sizeDelta = {400, 200};
        auto& o = other.add<ef::UiRect>();
        o.anchoredPosition = {200, 50};
        o.sizeDelta = {300, 300};
        auto& l = leaf.add<ef::UiRect>();
        // Stretched in both directions so that Leaf depends on the size of the rectangle above it
        // as well as its position. Box is (100, 100, 400, 200) and its lower half starts at 200,
        // so Leaf is 380 by 110 at (110, 195). Mid has no rectangle, so changes to Box must reach
        // Leaf through it.
        l.anchorMin = {0, 0};
        l.anchorMax = {1, 0.5f};
        l.sizeDelta = {-20, 10};
    }
    // The object must have a UiRect, since the pointer is dereferenced without a check. Mid has
    // none until one of the changes adds it.
    ef::UiRect& rect(ef::GameObject& o) { return *o.get<ef::UiRect>(); }
};

TEST(UiRect, AKeptLayoutFollowsEveryChangeAboveIt) {
    // Each change is applied to two separate trees that start out equal, so a relative one such as
    // moving the parent by 30 ends at the same state in both.
    const std::pair<const char*, std::function<void(RectTree&)>> changes[] = {
        {"parent moved", [](RectTree& t) { t.rect(t.box).anchoredPosition.x += 30; }},
        {"parent resized", [](RectTree& t) { t.rect(t.box).sizeDelta = {300, 260}; }},
        {"parent's anchors", [](RectTree& t) { t.rect(t.box).anchorMin = t.rect(t.box).anchorMax = {0.5f, 0.5f}; }},
        {"parent's pivot", [](RectTree& t) { t.rect(t.box).pivot = {1, 0}; }},
        {"parent scaled", [](RectTree& t) { t.box.setLocalScale({2, 1.5f, 1}); }},
        {"own anchors", [](RectTree& t) { t.rect(t.leaf).anchorMax = {1, 1}; }},
        {"own size", [](RectTree& t) { t.rect(t.leaf).sizeDelta = {-40, -40}; }},
        {"own scale", [](RectTree& t) { t.leaf.setLocalScale({0.5f, 0.5f, 1}); }},
        {"canvas resolution", [](RectTree& t) { t.canvas.get<ef::Canvas>()->referenceResolution = {640, 360}; }},
        {"moved under another rectangle", [](RectTree& t) { t.leaf.setParent(&t.other, false); }},
        {"the object between moved", [](RectTree& t) { t.mid.setParent(&t.other, false); }},
        {"the object between gains a rectangle", [](RectTree& t) { t.mid.add<ef::UiRect>().sizeDelta = {50, 50}; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        RectTree kept;
        // This first request makes the layout that is then kept; without it the change below would
        // find nothing stale to replace.
        ef::Rect before = kept.rect(kept.leaf).screenRect();
        // The counter belongs to the class, not to one rectangle, so it is read after the first
        // layout and compared before the fresh tree exists, whose own layouts would add to it.
        uint64_t made = ef::UiRect::layoutsMade();
        EXPECT_EQ(kept.rect(kept.leaf).screenRect(), before);
        EXPECT_EQ(ef::UiRect::layoutsMade(), made) << "laid out again without a change";
        change(kept);
        RectTree fresh;
        change(fresh);
        ef::Rect want = fresh.rect(fresh.leaf).screenRect();
        // Guards the comparison below: if the change left the rectangle where it was, an outdated
        // layout would equal the fresh one and the case would prove nothing.
        EXPECT_NE(want, before) << "the change should move the rectangle";
        EXPECT_EQ(kept.rect(kept.leaf).screenRect(), want);
        // The scale is compared as well, because a rectangle could be right while the scale kept
        // with it is out of date.
        EXPECT_EQ(kept.rect(kept.leaf).screenScale(), fresh.rect(fresh.leaf).screenScale());
    }
}

// One pointer's events, frame by frame.
struct Step {
    enum Kind { Down, Move, Up } kind;
    // Up steps do not use the point, as queuePointerUp takes just the pointer's number. Cases that
    // release away from the object therefore send a Move first.
    float x = 0, y = 0;
};

// Runs each case in a new scene and compares both the trace and the final selection, since a press
// can change the selection without producing an event.
TEST(Ui, PointerPressReleaseClickAndSelection) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool showCover;
        const char* selectedBefore;
        std::vector<std::string> trace;
        const char* selected;
    };
    // The points follow from the scene's rectangles. (700, 400) and (700, 700) are on no widget,
    // (600, 300) is outside Left, and (150, 120) is inside both Play and Cover, so showing Cover
    // decides which of them gets the pointer.
    const Case cases[] = {
        {"tap on a button clicks it and selects it",
         {{Step::Down, 150, 120}, {Step::Up, 150, 120}},
         false,
         "",
         {"click Play"},
         "Play"},
        {"tap on a button's child image reaches the button",
         {{Step::Down, 115, 115}, {Step::Up, 115, 115}},
         false,
         "",
         {"click Play"},
         "Play"},
        {"released elsewhere: no click, still selected",
         {{Step::Down, 150, 120}, {Step::Move, 700, 700}, {Step::Up, 700, 700}},
         false,
         "",
         {},
         "Play"},
        {"down on empty space clears the selection",
         {{Step::Down, 700, 400}, {Step::Up, 700, 400}},
         false,
         "Volume",
         {},
         ""},
        {"press / release object: press then release, clears the selection",
         {{Step::Down, 150, 550}, {Step::Up, 160, 560}},
         false,
         "Play",
         {"press Left", "release Left"},
         ""},
        {"release goes to the pressed object even off it",
         {{Step::Down, 150, 550}, {Step::Move, 600, 300}, {Step::Up, 600, 300}},
         false,
         "",
         {"press Left", "release Left"},
         ""},
        {"a not interactable button gets no click nor the selection",
         {{Step::Down, 150, 320}, {Step::Up, 150, 320}},
         false,
         "Play",
         {},
         ""},
        {"a panel drawn over the button takes the pointer",
         {{Step::Down, 150, 120}, {Step::Up, 150, 120}},
         true,
         "",
         {},
         ""},
        {"a slider is selectable", {{Step::Down, 600, 110}, {Step::Up, 600, 110}}, false, "", {}, "Volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiScene s;
        s.canvas.child("Cover")->setShown(c.showCover);
        // An empty name leaves the new scene's selection alone. Cases that expect the selection to
        // be cleared name a widget here, as otherwise an empty result would be no evidence.
        if (*c.selectedBefore) s.world.ui().setSelected(s.canvas.child(c.selectedBefore));
        for (const Step& st : c.steps) {
            if (st.kind == Step::Down) s.input().queuePointerDown(0, {st.x, st.y});
            if (st.kind == Step::Move) s.input().queuePointerMove(0, {st.x, st.y});
            if (st.kind == Step::Up) s.input().queuePointerUp(0);
            // One frame per step, so the press and the release arrive in different frames.
            s.world.runFrame(kFrame);
        }
        EXPECT_EQ(gUiTrace, c.trace);
        EXPECT_EQ(s.selected(), c.selected);
    }
}

// A press alone only changes how the button reports itself; the click comes with the release. One
// click then reaches both the listener added in code and the onClick binding.
TEST(Ui, ButtonShowsPressedWhileHeldAndCallsListeners) {
    UiScene s;
    auto* play = s.canvas.child("Play")->get<ef::Button>();
    int clicks = 0;
    play->addListener([&] { ++clicks; });
    s.input().queuePointerDown(0, {150, 120});
    s.world.runFrame(kFrame);
    EXPECT_TRUE(play->pressed());
    EXPECT_EQ(clicks, 0);
    s.input().queuePointerUp(0);
    s.world.runFrame(kFrame);
    EXPECT_FALSE(play->pressed());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(gUiTrace, (std::vector<std::string>{"click Play"}));
}

// Pointer numbers keep the presses apart: releasing pointer 0 ends Left and leaves Jump held by
// pointer 1. Presses queued for the same frame are delivered in the order they were queued.
TEST(Ui, TwoPointersHoldTwoObjectsAtOnce) {
    UiScene s;
    s.input().queuePointerDown(0, {150, 550});  // left
    s.input().queuePointerDown(1, {950, 550});  // jump, same frame
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace, (std::vector<std::string>{"press Left", "press Jump"}));
    s.input().queuePointerUp(0);
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace.back(), "release Left");  // jump still held
    // A frame with no new input, while Jump is held. The full trace at the end shows that holding
    // adds no events of its own.
    s.world.runFrame(kFrame);
    s.input().queuePointerUp(1);
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace,
              (std::vector<std::string>{"press Left", "press Jump", "release Left", "release Jump"}));
}

// Blocking stops new presses and scripted clicks, but an object pressed earlier still gets its
// release, so it is not left held. Pointer 1 is that earlier press; pointer 0 goes down and up
// entirely within the block.
TEST(Ui, BlockedUiDeliversNothingButEndsEarlierPresses) {
    UiScene s;
    s.input().queuePointerDown(1, {150, 550});  // left held before the block
    s.world.runFrame(kFrame);
    s.world.ui().setBlocked(true);
    s.input().queuePointerDown(0, {150, 120});
    s.world.runFrame(kFrame);
    s.input().queuePointerUp(0);
    s.world.ui().queueClick("Canvas/Play");
    s.world.runFrame(kFrame);
    s.input().queuePointerUp(1);
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace, (std::vector<std::string>{"press Left", "release Left"}));
    // Nothing is selected: the press on Left selects nothing, and the blocked press on Play does
    // not reach the selection either.
    EXPECT_EQ(s.selected(), "");
    EXPECT_TRUE(s.world.log().contains("ui click 'Canvas/Play' ignored: the UI is blocked"));

    // Pointer 0 was released during the block, so this is a new press. Its down and up share one
    // frame and still make a click.
    s.world.ui().setBlocked(false);
    s.input().queuePointerDown(0, {150, 120});
    s.input().queuePointerUp(0);
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace.back(), "click Play");
}

// Scripted events name their object by path and need no pointer position. They are delivered in
// queue order; the click on Locked leaves no trace, and the unknown path is logged without
// stopping the others.
TEST(Ui, DirectEventsByPath) {
    UiScene s;
    s.world.ui().queuePress("Canvas/Jump");
    s.world.ui().queueClick("Canvas/Play");
    s.world.ui().queueClick("Canvas/Locked");  // not interactable: nothing
    s.world.ui().queueRelease("Canvas/Jump");
    s.world.ui().queueClick("Canvas/Nowhere");
    EXPECT_TRUE(gUiTrace.empty());  // delivered in the next input phase
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace, (std::vector<std::string>{"press Jump", "click Play", "release Jump"}));
    EXPECT_TRUE(s.world.log().contains("ui click: no object at 'Canvas/Nowhere'"));
}

TEST(Ui, HiddenOrDisabledWidgetsTakeNoPointer) {
    UiScene s;
    // Two different ways of being out of reach: Left is hidden as a whole object, while Play stays
    // visible and only its Button component is disabled.
    s.canvas.child("Left")->setShown(false);
    s.canvas.child("Play")->get<ef::Button>()->setEnabled(false);
    s.input().queuePointerDown(0, {150, 550});
    s.input().queuePointerDown(1, {150, 120});
    s.world.runFrame(kFrame);
    s.input().queuePointerUp(0);
    s.input().queuePointerUp(1);
    s.world.runFrame(kFrame);
    EXPECT_TRUE(gUiTrace.empty());
}

// The value follows the pointer's x across the slider, which runs from 500 to 900: (600 - 500) /
// 400 of the range 0 to 10 is 2.5. Positions past the end are held at the maximum, and the drag
// goes on although the pointer has left the slider's rectangle.
TEST(Ui, SliderFollowsTheDraggingPointer) {
    UiScene s;
    auto* slider = s.canvas.child("Volume")->get<ef::Slider>();
    s.input().queuePointerDown(0, {600, 120});  // a quarter across
    s.world.runFrame(kFrame);
    EXPECT_FLOAT_EQ(slider->value, 2.5f);
    s.input().queuePointerMove(0, {2000, 500});  // far past the right end
    s.world.runFrame(kFrame);
    EXPECT_FLOAT_EQ(slider->value, 10);
    s.input().queuePointerUp(0);
    // x = 500 is the slider's left end, so following this pointer would drop the value to 0 and
    // fail the check below.
    s.input().queuePointerMove(1, {500, 120});  // another pointer moving does not drag it
    s.world.runFrame(kFrame);
    EXPECT_FLOAT_EQ(slider->value, 10);
}

TEST(Ui, DragInAScrollAreaScrollsAndCancelsTheButtonClick) {
    UiScene s;
    auto& area = s.widget("List", 600, 300, 400, 200);
    area.add<ef::Image>();
    // Three times as wide as the area and just as high, so there is 800 of travel along x.
    auto& content = s.widget("Content", 0, 0, 1200, 200, &area);
    auto& scroll = area.add<ef::ScrollArea>();
    scroll.content = content;
    scroll.vertical = false;
    // On the screen this is (650, 350, 100, 100), so the presses at (700, 400) hit its centre.
    auto& level = s.widget("Level2", 50, 50, 100, 100, &content);
    level.add<ef::Button>().onClick = {s.bind("click Level2")};
    auto* cr = content.get<ef::UiRect>();

    // A tap without travel still clicks.
    s.input().queuePointerDown(0, {700, 400});
    s.input().queuePointerUp(0);
    s.world.runFrame(kFrame);
    EXPECT_EQ(gUiTrace, (std::vector<std::string>{"click Level2"}));

    s.input().queuePointerDown(0, {700, 400});
    s.world.runFrame(kFrame);
    s.input().queuePointerMove(0, {600, 410});
    s.world.runFrame(kFrame);
    // The travel turned the press into a scroll, so the button lets go while the pointer is still
    // down. That is why the later release gives no click.
    EXPECT_FALSE(level.get<ef::Button>()->pressed());
    // The pointer went from 700 to 600, so the content goes from 600 to 500. The 10 it moved in y
    // is dropped because vertical is off.
    EXPECT_EQ(cr->screenRect().x, 500);  // moved left with the pointer, only along x
    EXPECT_EQ(cr->screenRect().y, 300);
    s.input().queuePointerMove(0, {-2000, 410});  // past the end: the content keeps covering the area
    s.input().queuePointerUp(0);
    s.world.runFrame(kFrame);
    // The furthest the content can go: its right edge meets the area's right edge at 1000, which
    // puts its left edge at -200.
    EXPECT_EQ(cr->screenRect().x, 600 + 400 - 1200);
    // Still one entry, the click from the first tap.
    EXPECT_EQ(gUiTrace.size(), 1u);
}

// A bound key or gamepad button acts on the widget as a pointer does: press when it goes down,
// then release and click, in that order, when it comes up. The same send function does both halves
// through its down flag.
TEST(Ui, KeyBindingsPressReleaseAndClick) {
    struct Case {
        const char* what;
        std::function<void(ef::Input&, bool down)> send;
    };
    const Case cases[] = {
        {"key", [](ef::Input& in, bool d) { in.queueKey(ef::Key::Tab, d); }},
        {"second key", [](ef::Input& in, bool d) { in.queueKey(ef::Key::Space, d); }},
        {"gamepad button", [](ef::Input& in, bool d) { in.queueGamepadButton(ef::GamepadButton::X, d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiScene t;
        auto& sw = t.widget("Swap", 1000, 100, 100, 100);
        // Hidden while the components are added, since KeyBinding takes up its key names when the
        // object is shown. Filling the lists in on a visible object could come too late for them
        // to count.
        sw.setShown(false);
        sw.add<ef::Button>().onClick = {t.bind("click Swap")};
        auto& p = sw.add<ef::PressRelease>();
        p.onPress = {t.bind("press Swap")};
        p.onRelease = {t.bind("release Swap")};
        auto& k = sw.add<ef::KeyBinding>();
        k.keys = {"tab", "space"};
        k.gamepad = {"x"};
        sw.setShown(true);
        c.send(t.input(), true);
        t.world.runFrame(kFrame);
        EXPECT_EQ(gUiTrace, (std::vector<std::string>{"press Swap"}));
        EXPECT_TRUE(sw.get<ef::Button>()->pressed());
        // A second frame with the key still down; the trace checked after the release shows that
        // it added no further press.
        t.world.runFrame(kFrame);
        c.send(t.input(), false);
        t.world.runFrame(kFrame);
        EXPECT_EQ(gUiTrace, (std::vector<std::string>{"press Swap", "release Swap", "click Swap"}));
        // A tap inside one frame does all three.
        gUiTrace.clear();
        c.send(t.input(), true);
        c.send(t.input(), false);
        t.world.runFrame(kFrame);
        EXPECT_EQ(gUiTrace, (std::vector<std::string>{"press Swap", "release Swap", "click Swap"}));
    }
}

// An unknown name is logged with the object's path and the name itself, and does not spoil the
// valid names beside it: "escape" still works next to "esc".
TEST(Ui, KeyBindingReportsUnknownNames) {
    UiScene s;
    auto& o = s.widget("Pause", 0, 0, 10, 10);
    o.setShown(false);
    auto& k = o.add<ef::KeyBinding>();
    k.keys = {"escape", "esc"};
    k.gamepad = {"triangle"};
    o.setShown(true);
    // No frame has run yet, so the names are checked as part of showing the object.
    EXPECT_TRUE(s.world.log().contains("KeyBinding on 'Canvas/Pause': unknown key 'esc'"));
    EXPECT_TRUE(s.world.log().contains("KeyBinding on 'Canvas/Pause': unknown gamepad button 'triangle'"));
    s.input().queueKey(ef::Key::Escape, true);
    s.world.runFrame(kFrame);
    // This object has no button or PressRelease to leave a trace, so the binding itself is asked
    // whether its key is down.
    EXPECT_TRUE(k.held());
}

}  // namespace

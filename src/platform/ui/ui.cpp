/*
 * Turns a frame's input into press, release, click and drag calls on UI objects. processInput
 * delivers pointer events, then queued scripted events, then key bindings, and last snapshots the
 * drawing order for the focus to work from. That order underlies both hit testing and
 * reachability: canvases are sorted, their shown objects listed depth first, and the list is
 * searched from the back. Listeners run in the middle of delivery and may remove objects or
 * bindings, so pointer state holds ObjectRefs and lists are copied or swapped before they are
 * walked.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "platform/ui/input.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace ef {

namespace {
// processInput indexes pointers_ by event id without a range check, so this array and Input's must
// keep the same length.
static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(std::declval<Input>().pointers())>> == 10,
              "one UI pointer state per input pointer");

// Null and inactive components both come back as nullptr, so callers can pass an empty ref's
// pointer straight in.
template <class T>
T* activeGet(const GameObject* o) {
    T* c = o ? o->get<T>() : nullptr;
    return c && c->active() ? c : nullptr;
}

// Widgets that handle input count by being active; Image, Panel and Text count only with
// raycastTarget set, in which case they also block what lies beneath them.
bool takesPointers(const GameObject& o) {
    if (activeGet<Button>(&o) || activeGet<PressRelease>(&o) || activeGet<Slider>(&o) ||
        activeGet<ScrollArea>(&o))
        return true;
    if (auto* i = activeGet<Image>(&o); i && i->raycastTarget) return true;
    if (auto* p = activeGet<Panel>(&o); p && p->raycastTarget) return true;
    if (auto* t = activeGet<Text>(&o); t && t->raycastTarget) return true;
    return false;
}

// The nearest object from `o` up its parents that handles presses, or drags.
GameObject* pressHandler(GameObject* o) {
    for (; o; o = o->parent())
        if (activeGet<Button>(o) || activeGet<PressRelease>(o) || activeGet<Slider>(o)) return o;
    return nullptr;
}
// Searched separately from pressHandler because one pointer can serve two objects: on a button
// inside a scroll area, the button gets the press and the area becomes the drag target. The
// nearest match wins, so a slider inside a scroll area moves itself rather than the area.
GameObject* dragHandler(GameObject* o) {
    for (; o; o = o->parent())
        if (activeGet<Slider>(o) || activeGet<ScrollArea>(o)) return o;
    return nullptr;
}

// Parents are listed before their children, so children count as drawn on top. A hidden object
// cuts off its whole subtree.
void collect(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.shown()) return;
    out.push_back(&o);
    for (GameObject* c : o.children()) collect(*c, out);
}
}  // namespace

// --- Registration and order -------------------------------------------------------------------

void Ui::addCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void Ui::removeCanvas(Canvas* c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end());
}
void Ui::addKeyBinding(KeyBinding* k) {
    if (std::find(keyBindings_.begin(), keyBindings_.end(), k) == keyBindings_.end())
        keyBindings_.push_back(k);
}
void Ui::removeKeyBinding(KeyBinding* k) {
    keyBindings_.erase(std::remove(keyBindings_.begin(), keyBindings_.end(), k), keyBindings_.end());
}

std::vector<Canvas*> Ui::canvases() const {
    std::vector<Canvas*> out;
    sortedCanvases(out);
    return out;
}

void Ui::sortedCanvases(std::vector<Canvas*>& out) const {
    out.assign(canvases_.begin(), canvases_.end());
    // A canvas under another canvas is drawn as part of that one.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [](Canvas* c) {
                                 for (GameObject* p = c->object().parent(); p; p = p->parent())
                                     if (activeGet<Canvas>(p)) return true;
                                 return false;
                             }),
              out.end());
    // Serial numbers are unique, so plain sort gives the same order as a stable one, without a buffer.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // Ties fall back to the serial number: canvases with (sortOrder, serial) of (0, 7), (1, 2)
        // and (0, 3) come out as serials 3, 7, 2.
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->object().serial() < b->object().serial();
    });
}

std::vector<GameObject*> Ui::drawOrder() const {
    std::vector<GameObject*> out;
    drawOrderInto(out);
    return out;
}

void Ui::drawOrderInto(std::vector<GameObject*>& out) const {
    out.clear();
    sortedCanvases(canvasScratch_);
    for (Canvas* c : canvasScratch_) collect(c->object(), out);
}

namespace {
GameObject* topmostAt(const std::vector<GameObject*>& order, Vec2 screen) {
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* o = *it;
        const UiRect* r = o->get<UiRect>();
        if (r && takesPointers(*o) && r->screenRect().contains(screen)) return o;
    }
    return nullptr;
}
}  // namespace

GameObject* Ui::hitTest(Vec2 screen) const {
    return topmostAt(drawOrder(), screen);
}

bool Ui::reachable(const GameObject& obj) const {
    if (!obj.shown()) return false;
    // Without an active rectangle there is no centre to test, so the drawing order need not be
    // built.
    if (!activeGet<UiRect>(&obj)) return true;
    return reachableIn(drawOrder(), obj);
}

namespace {
// Whether `obj` (its centre not covered, see reachable()) can be pressed, given what is topmost there.
bool reachableGivenHit(const std::vector<GameObject*>& order, const GameObject& obj, GameObject* hit) {
    if (!hit) return true;
    for (GameObject* h = hit; h; h = h->parent())
        if (h == &obj) return true;
    // Covered only by what is drawn over it (an object that takes no pointers itself may still have
    // something underneath).
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Walking from the top, whichever is met first is drawn later. With order panel, label and
        // the panel as hit, a label that takes no pointers is met first and counts as uncovered;
        // with order label, panel it is covered.
        if (*it == hit) return false;
        if (*it == &obj) return true;
    }
    return false;
}
}  // namespace

bool Ui::reachableIn(const std::vector<GameObject*>& order, const GameObject& obj) const {
    if (!obj.shown()) return false;
    const UiRect* r = activeGet<UiRect>(&obj);
    if (!r) return true;
    Rect s = r->screenRect();
    return reachableGivenHit(order, obj, topmostAt(order, {s.x + s.w / 2, s.y + s.h / 2}));
}

// Relies on order_ and info_ as takeFrameOrder left them; changes to the scene after that snapshot
// show up only in the shown and rectangle checks on `obj` itself.
bool Ui::reachableThisFrame(const GameObject& obj) const {
    if (!obj.shown()) return false;
    const UiRect* r = activeGet<UiRect>(&obj);
    if (!r) return true;
    Rect s = r->screenRect();
    Vec2 c{s.x + s.w / 2, s.y + s.h / 2};
    GameObject* hit = nullptr;
    for (size_t i = info_.size(); i-- > 0;) {
        const OrderInfo& e = info_[i];
        if (e.rect && e.takesPointers && e.screen.contains(c)) {
            hit = order_[i];
            break;
        }
    }
    return reachableGivenHit(order_, obj, hit);
}

void Ui::takeFrameOrder() {
    drawOrderInto(order_);
    info_.resize(order_.size());
    UiRect::ReadOnlyPass pass;
    for (size_t i = 0; i < order_.size(); ++i) {
        GameObject* o = order_[i];
        OrderInfo e;
        e.rect = activeGet<UiRect>(o);
        if (e.rect) {
            e.button = activeGet<Button>(o);
            e.takesPointers = e.button || takesPointers(*o);
            e.panel = activeGet<Panel>(o) != nullptr;
            // Laying a rectangle out walks its parents: only for what the hit test or focus looks at.
            if (e.takesPointers || e.panel) e.screen = e.rect->screenRect();
        }
        // Overwrites the whole entry, so nothing from an earlier frame survives for an object
        // without a rectangle.
        info_[i] = e;
    }
}

// --- Delivery ---------------------------------------------------------------------------------

void Ui::press(GameObject& obj) {
    if (auto* b = activeGet<Button>(&obj); b && b->interactable) b->pointerDown();
    if (auto* p = activeGet<PressRelease>(&obj)) p->press();
}

void Ui::release(GameObject& obj) {
    // Uses get rather than activeGet, so a button deactivated while pressed still receives its
    // pointerUp.
    if (auto* b = obj.get<Button>()) b->pointerUp();
    if (auto* p = activeGet<PressRelease>(&obj)) p->release();
}

void Ui::click(GameObject& obj) {
    if (auto* b = activeGet<Button>(&obj)) b->click();
}

// Anything that is not an interactable button or a slider, including nullptr, clears the
// selection.
void Ui::select(GameObject* target) {
    auto* b = activeGet<Button>(target);
    bool selectable = (b && b->interactable) || activeGet<Slider>(target);
    selected_ = selectable ? ObjectRef(target) : ObjectRef();
}

void Ui::pointerDown(PointerState& p, Vec2 at) {
    if (GameObject* old = p.press.get()) release(*old);  // a down without an up: end the old press
    p = PointerState{};
    p.down = p.last = at;
    GameObject* hit = hitTest(at);
    GameObject* target = pressHandler(hit);
    select(target);
    p.drag = ObjectRef(dragHandler(hit));
    if (target) {
        p.press = ObjectRef(target);
        p.clickable = true;
        press(*target);
    }
    // Read back through the ref because press() may have run listeners. A slider jumps to the
    // pointer at once, without waiting for the drag threshold.
    if (auto* s = activeGet<Slider>(p.drag.get())) s->dragTo(at);
}

void Ui::pointerMove(PointerState& p, Vec2 at) {
    Vec2 delta = at - p.last;
    p.last = at;
    GameObject* drag = p.drag.get();
    if (!drag) return;
    if (auto* s = activeGet<Slider>(drag)) {
        s->dragTo(at);
        return;
    }
    if (!p.dragging && (at - p.down).length() >= kDragThreshold) {
        p.dragging = true;
        // Counts the travel held back below the threshold. Down at x 100, then moves to 104 and
        // 112: the first scrolls nothing, the second scrolls by 12 instead of 8, so the content
        // catches up with the pointer.
        delta = at - p.down;
        // The scroll area takes the pointer over: the button under it is released, without a click.
        if (GameObject* pressed = p.press.get(); pressed && pressed != drag) {
            p.press.reset();
            p.clickable = false;
            release(*pressed);
        }
    }
    if (p.dragging)
        if (auto* sa = activeGet<ScrollArea>(drag)) sa->scrollBy(delta);
}

void Ui::pointerUp(PointerState& p, Vec2 at) {
    GameObject* pressed = p.press.get();
    // Taken before the state is cleared on the next line. Blocking suppresses the click but not
    // the release below.
    bool clickable = p.clickable && !blocked_;
    p = PointerState{};
    if (!pressed) return;
    ObjectRef keep = pressed;
    release(*pressed);
    // The hit test runs after the release, so it sees whatever the release listeners changed.
    // Going through pressHandler lets an up over a button's label count as over the button.
    if (clickable && keep && pressHandler(hitTest(at)) == keep.get()) click(*keep);
}

void Ui::processInput(const Input& input) {
    for (const auto& e : input.pointerEvents()) {
        PointerState& p = pointers_[e.id];
        switch (e.kind) {
            case Input::PointerEvent::Down:
                focus_.pointerUsed();
                if (!blocked_) pointerDown(p, e.screen);
                break;
            case Input::PointerEvent::Move:
                if (!blocked_) pointerMove(p, e.screen);
                break;
            case Input::PointerEvent::Up:
                pointerUp(p, e.screen);
                break;
        }
    }
    runDirect();
    // Bindings may come and go while they run: walk a copy (kept, so steady frames allocate nothing).
    bindingPass_.assign(keyBindings_.begin(), keyBindings_.end());
    // Looking the pointer up in the live list before using it skips bindings removed earlier in
    // this pass. One added during the pass waits for the next frame.
    for (KeyBinding* k : bindingPass_)
        if (std::find(keyBindings_.begin(), keyBindings_.end(), k) != keyBindings_.end()) k->update(input);
    // After the bindings, which may have opened or closed a panel.
    takeFrameOrder();
    focus_.update(input, keyBindings_);
}

void Ui::runDirect() {
    std::vector<Direct> events;
    // Events queued by listeners during this loop land in the emptied direct_ and run in the next
    // input phase, so the loop cannot feed itself.
    events.swap(direct_);
    // Indexed by Direct::Kind, so the names must stay in the enum's order.
    static constexpr const char* kNames[] = {"press", "release", "click"};
    for (auto& d : events) {
        GameObject* obj = world_.find(d.path);
        if (!obj) {
            world_.log().warn("ui " + std::string(kNames[d.kind]) + ": no object at '" + d.path + "'");
            continue;
        }
        // Releases pass even while blocked, so a press made earlier can still be ended.
        if (blocked_ && d.kind != Direct::Release) {
            world_.log().warn("ui " + std::string(kNames[d.kind]) + " '" + d.path +
                               "' ignored: the UI is blocked");
            continue;
        }
        switch (d.kind) {
            case Direct::Press:
                // Scripted events act on the named object itself, with no climb to a parent
                // handler and no check for what covers it.
                select(obj);
                press(*obj);
                break;
            case Direct::Release:
                release(*obj);
                break;
            case Direct::Click:
                click(*obj);
                break;
        }
    }
}

void Ui::queuePress(const std::string& p) {
    direct_.push_back({Direct::Press, p});
}
void Ui::queueRelease(const std::string& p) {
    direct_.push_back({Direct::Release, p});
}
void Ui::queueClick(const std::string& p) {
    direct_.push_back({Direct::Click, p});
}

}  // namespace ef

#include "platform/ui/ui_focus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/input.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"

namespace ef {

namespace {

// A panel holds a handful of buttons: an insertion sort keeps equal keys in order like
// std::stable_sort, without the buffer that one allocates on every call.
template <class It, class Less>
void stableSortInPlace(It first, It last, Less less) {
    for (It i = first; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
}

}  // namespace


namespace {

template <class T>
T* activeGet(const GameObject* o) {
    T* c = o ? o->get<T>() : nullptr;
    return c && c->active() ? c : nullptr;
}

Vec2 centre(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// The outermost object above `o` (not `o` itself) that carries a panel, or nullptr.
GameObject* outermostPanelAbove(GameObject* o) {
    GameObject* found = nullptr;
    for (GameObject* p = o->parent(); p; p = p->parent())
        if (activeGet<Panel>(p)) found = p;
    return found;
}

// A key (or button) that a reachable binding uses belongs to that binding this frame.
template <class K>
bool takenByBinding(K key, const std::vector<KeyBinding*>& bindings, const Ui& ui) {
    for (const KeyBinding* b : bindings)
        if (b->active() && b->uses(key) && ui.reachableThisFrame(b->object())) return true;
    return false;
}

}  // namespace

// The panel a button belongs to: the outermost panel above it; for a button with none, the first
// panel drawn under its centre (the backdrop a screen's buttons sit on); nullptr for neither.
GameObject* UiFocus::homePanel(size_t at, Vec2 centreOf) const {
    const auto& order = ui_.frameOrder();
    const auto& info = ui_.frameInfo();
    if (GameObject* p = outermostPanelAbove(order[at])) return p;
    for (size_t j = 0; j < at; ++j)
        if (info[j].panel && info[j].rect && info[j].screen.contains(centreOf)) return order[j];
    return nullptr;
}

void UiFocus::collect() {
    candidates_.clear();
    if (ui_.blocked()) return;
    const auto& order = ui_.frameOrder();
    const auto& info = ui_.frameInfo();
    GameObject* top = nullptr;
    for (size_t i = 0; i < order.size(); ++i) {
        GameObject* o = order[i];
        const Button* b = info[i].button;
        if (!b || !b->interactable || !info[i].rect) continue;
        Rect rect = info[i].screen;
        if (rect.w <= 0 || rect.h <= 0 || !ui_.reachableThisFrame(*o)) continue;
        GameObject* home = homePanel(i, centre(rect));
        if (!home) continue;
        candidates_.push_back({o, rect, home});
        top = home;  // the last button drawn decides which panel is on top
    }
    if (!top) return;
    candidates_.erase(std::remove_if(candidates_.begin(), candidates_.end(),
                                     [&](const Candidate& c) { return c.home != top; }),
                      candidates_.end());
}

int UiFocus::indexOf(const GameObject* obj) const {
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (candidates_[i].obj == obj) return static_cast<int>(i);
    return -1;
}

int UiFocus::firstInReadingOrder() const {
    return reading_.empty() ? -1 : reading_.front();
}

int UiFocus::primary() const {
    // The main action of a screen is its largest button (Play, Resume, Next); among buttons of about
    // that size, the first in reading order (the first level of a list).
    float largest = 0;
    for (const Candidate& c : candidates_) largest = std::max(largest, c.rect.w * c.rect.h);
    for (int i : reading_) {
        const Rect& r = candidates_[static_cast<size_t>(i)].rect;
        if (r.w * r.h >= 0.9f * largest) return i;
    }
    return firstInReadingOrder();
}

int UiFocus::nextInReadingOrder(int from) const {
    auto it = std::find(reading_.begin(), reading_.end(), from);
    if (it == reading_.end() || ++it == reading_.end()) return firstInReadingOrder();
    return *it;
}

int UiFocus::nearestToward(int from, Vec2 dir) const {
    Vec2 c = centre(candidates_[static_cast<size_t>(from)].rect);
    int best = from;
    float bestScore = 0;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (static_cast<int>(i) == from) continue;
        Vec2 d = centre(candidates_[i].rect) - c;
        float along = d.x * dir.x + d.y * dir.y;
        if (along < 1) continue;
        // Straight ahead beats a nearer button off to the side.
        float across = std::fabs(d.x * dir.y - d.y * dir.x);
        float score = along + 2 * across;
        if (best == from || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

void UiFocus::remember(GameObject* home) {
    for (Remembered& r : remembered_)
        if (r.home == home) {
            r.focus = focus_;
            return;
        }
    // A few panels are enough (a menu and the popups over it); the oldest is forgotten.
    if (remembered_.size() >= 8) remembered_.erase(remembered_.begin());
    remembered_.push_back({ObjectRef(home), focus_});
}

void UiFocus::endPress(bool click) {
    GameObject* obj = pressed_.get();
    pressed_.reset();
    if (!obj) return;
    ObjectRef keep(obj);
    ui_.release(*obj);
    if (click && keep && !ui_.blocked() && indexOf(keep.get()) >= 0) ui_.click(*keep);
}

void UiFocus::update(const Input& input, const std::vector<KeyBinding*>& bindings) {
    collect();
    auto free = [&](auto key) { return !takenByBinding(key, bindings, ui_); };
    bool pressHeld = (input.held(Key::Enter) && free(Key::Enter)) || (input.held(Key::Space) && free(Key::Space)) ||
                     (input.held(GamepadButton::A) && free(GamepadButton::A));
    bool pressDown = (input.wentDown(Key::Enter) && free(Key::Enter)) ||
                     (input.wentDown(Key::Space) && free(Key::Space)) ||
                     (input.wentDown(GamepadButton::A) && free(GamepadButton::A));

    if (candidates_.empty()) {
        focus_.reset();
        lastHome_.reset();
        endPress(false);
        return;
    }

    // Reading order: rows top to bottom (a row holds buttons whose centres lie within half a button
    // height of its first), left to right within a row.
    reading_.clear();
    for (size_t i = 0; i < candidates_.size(); ++i) reading_.push_back(static_cast<int>(i));
    auto cy = [&](int i) { return centre(candidates_[static_cast<size_t>(i)].rect).y; };
    auto cx = [&](int i) { return centre(candidates_[static_cast<size_t>(i)].rect).x; };
    stableSortInPlace(reading_.begin(), reading_.end(), [&](int a, int b) { return cy(a) < cy(b); });
    {
        // Rows first, then x within each row.
        size_t start = 0;
        while (start < reading_.size()) {
            size_t end = start + 1;
            float limit = cy(reading_[start]) + candidates_[static_cast<size_t>(reading_[start])].rect.h / 2;
            while (end < reading_.size() && cy(reading_[end]) <= limit) ++end;
            stableSortInPlace(reading_.begin() + static_cast<std::ptrdiff_t>(start),
                             reading_.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](int a, int b) { return cx(a) < cx(b); });
            start = end;
        }
    }

    // A panel that closed forgets its focus: it opens afresh next time.
    remembered_.erase(std::remove_if(remembered_.begin(), remembered_.end(),
                                     [](const Remembered& r) { return !r.home || !r.home->shown(); }),
                      remembered_.end());
    GameObject* home = candidates_.front().home;
    int at = indexOf(focus_.get());
    if (at < 0) {
        // Another panel: back where the focus was when it was last on this one (a popup over it
        // closed), else on its first focus, else on the selected button when it is here, else on
        // its main one.
        for (const Remembered& r : remembered_)
            if (r.home == home && at < 0) at = indexOf(r.focus.get());
        if (const Panel* panel = activeGet<Panel>(home); at < 0 && panel) at = indexOf(panel->firstFocus.get());
        if (at < 0) at = indexOf(ui_.selected());
        if (at < 0) at = primary();
        focus_ = ObjectRef(candidates_[static_cast<size_t>(at)].obj);
    }
    // A direction already held when this panel came up is the player's earlier intent (running,
    // say, when the revival offer opened): it moves nothing here until it is let go.
    if (home != lastHome_.get()) {
        lastHome_ = ObjectRef(home);
        for (int i = 0; i < 4; ++i) staleHeld_[i] = true;
    }
    remember(candidates_[static_cast<size_t>(at)].home);

    // The gamepad's A also holds the up arrow (jump): its press is not a move.
    bool padA = input.wentDown(GamepadButton::A);
    struct Move {
        bool pressed;
        Vec2 dir;
    };
    Move moves[] = {
        {(input.wentDown(Key::Up) && !padA && free(Key::Up)) || input.wentDown(GamepadButton::DpadUp), {0, -1}},
        {(input.wentDown(Key::Down) && free(Key::Down)) || input.wentDown(GamepadButton::DpadDown), {0, 1}},
        {(input.wentDown(Key::Left) && free(Key::Left)) || input.wentDown(GamepadButton::DpadLeft), {-1, 0}},
        {(input.wentDown(Key::Right) && free(Key::Right)) || input.wentDown(GamepadButton::DpadRight), {1, 0}},
    };
    // A direction held on repeats, as keyboards do: after kRepeatDelay frames, every kRepeatEvery.
    const bool held[] = {
        (input.held(Key::Up) && !input.held(GamepadButton::A) && free(Key::Up)) || input.held(GamepadButton::DpadUp),
        (input.held(Key::Down) && free(Key::Down)) || input.held(GamepadButton::DpadDown),
        (input.held(Key::Left) && free(Key::Left)) || input.held(GamepadButton::DpadLeft),
        (input.held(Key::Right) && free(Key::Right)) || input.held(GamepadButton::DpadRight),
    };
    for (int i = 0; i < 4; ++i) {
        if (!held[i]) staleHeld_[i] = false;
        if (staleHeld_[i]) {
            moves[i].pressed = false;
            heldFrames_[i] = 0;
            continue;
        }
        if (moves[i].pressed || !held[i]) {
            heldFrames_[i] = 0;
            continue;
        }
        int f = ++heldFrames_[i];
        if (f >= kRepeatDelay && (f - kRepeatDelay) % kRepeatEvery == 0) moves[i].pressed = true;
    }
    bool tab = input.wentDown(Key::Tab) && free(Key::Tab);
    bool navigated = tab;
    for (const Move& m : moves) navigated |= m.pressed;

    if ((navigated || pressDown) && !visible_) {
        // The first key after the pointer only brings the focus back into view.
        visible_ = true;
        navigated = false;
    }
    if (navigated && !pressed_) {
        if (tab) at = nextInReadingOrder(at);
        for (const Move& m : moves)
            if (m.pressed) at = nearestToward(at, m.dir);
        focus_ = ObjectRef(candidates_[static_cast<size_t>(at)].obj);
        remember(candidates_[static_cast<size_t>(at)].home);
    }

    if (pressDown && !pressed_) {
        pressed_ = focus_;
        ui_.press(*focus_);
    }
    // A tap that went down and up within one frame still presses, releases and clicks.
    if (pressed_ && !pressHeld) endPress(true);
}

}  // namespace ef

#pragma once
// Keyboard and gamepad focus: every panel can be worked without a pointer.
//
// The focus moves among the buttons a pointer could press (shown, interactable, not covered at their
// centre) that belong to the top-most panel. A button belongs to the outermost object with a Panel
// above it or, when there is none, to the first Panel drawn under its centre (a screen's backdrop);
// the panel of the last such button in drawing order is the top-most. Buttons that belong to no panel
// (a level's touch buttons over the game) take no focus, so the arrow keys stay the game's while no
// panel is up.
//
// Keys: arrows, the d-pad (and the stick, which the backend turns into arrows) move the focus to the
// nearest button in that direction, repeating while held; Tab goes on in reading order and wraps; Enter, Space and gamepad A
// press the focused button and click it on release. A key that a reachable KeyBinding uses (Tab bound
// to a swap button that can be pressed) is left to that binding. A pointer press hides the focus until
// the next navigation key, which first only shows it again. A panel's focus starts on its Panel's
// firstFocus, else on its largest button (the first in reading order among those about that size);
// back on a panel from a popup over it, it returns to the button it had there, while a panel that
// closed opens afresh. A direction already held when a panel comes up moves nothing there until it
// is let go.

#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_rect.h"

namespace ef {

class Input;
class Ui;
class GameObject;
class KeyBinding;

class UiFocus {
  public:
    /// A held arrow moves again after this many frames, then every kRepeatEvery frames.
    static constexpr int kRepeatDelay = 24, kRepeatEvery = 8;

    explicit UiFocus(Ui& ui) : ui_(ui) {}

    /// Input phase, after pointers and key bindings: finds the focusable buttons in the UI's drawing
    /// order taken for this frame (Ui::frameOrder()), then moves, presses and clicks by this frame's keys.
    void update(const Input& input, const std::vector<KeyBinding*>& bindings);
    /// A pointer went down: the focus is hidden until the next navigation key.
    void pointerUsed() { visible_ = false; }
    /// The focused button while the focus is shown, else nullptr.
    GameObject* shownFocus() const { return visible_ ? focus_.get() : nullptr; }
    /// The focused button, shown or not (nullptr when no panel takes focus).
    GameObject* focus() const { return focus_.get(); }

  private:
    struct Candidate {
        GameObject* obj;
        Rect rect;
        GameObject* home;
    };
    void collect();
    GameObject* homePanel(size_t at, Vec2 centreOf) const;
    int indexOf(const GameObject* obj) const;
    int firstInReadingOrder() const;
    int primary() const;
    int nextInReadingOrder(int from) const;
    int nearestToward(int from, Vec2 dir) const;
    void endPress(bool click);
    void remember(GameObject* home);

    Ui& ui_;
    ObjectRef focus_;
    ObjectRef pressed_;  // pressed by a key, waiting for its release
    bool visible_ = true;
    std::vector<Candidate> candidates_;  // kept between frames to avoid allocating
    std::vector<int> reading_;
    struct Remembered {
        ObjectRef home, focus;
    };
    std::vector<Remembered> remembered_;  // where the focus was on each panel lately
    int heldFrames_[4] = {};              // frames each direction has been held since it went down
    ObjectRef lastHome_;                  // the panel the focus was on last frame
    bool staleHeld_[4] = {};              // held since before that panel came up: ignored until let go
};

}  // namespace ef

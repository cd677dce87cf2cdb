#pragma once
// Keyboard and gamepad focus: every panel can be worked without a pointer.
//
// The focus moves among the buttons a pointer could press (shown, interactable, not covered at their
// centre) inside the top-most panel that holds such buttons: the outermost object with a Panel above
// the last of them in drawing order. Buttons outside every panel (a level's touch buttons) take no
// focus, so the arrow keys stay the game's while no panel is up.
//
// Keys: arrows, the d-pad (and the stick, which the backend turns into arrows) move the focus to the
// nearest button in that direction; Tab goes on in reading order and wraps; Enter, Space and gamepad A
// press the focused button and click it on release. A key that a reachable KeyBinding uses (Tab bound
// to a swap button that can be pressed) is left to that binding. A pointer press hides the focus until
// the next navigation key, which first only shows it again.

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
    explicit UiFocus(Ui& ui) : ui_(ui) {}

    /// Input phase, after pointers and key bindings: finds the focusable buttons in `order` (the UI's
    /// drawing order), then moves, presses and clicks by this frame's keys.
    void update(const Input& input, const std::vector<GameObject*>& order,
                const std::vector<KeyBinding*>& bindings);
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
    };
    void collect(const std::vector<GameObject*>& order);
    int indexOf(const GameObject* obj) const;
    int firstInReadingOrder() const;
    int nextInReadingOrder(int from) const;
    int nearestToward(int from, Vec2 dir) const;
    void endPress(bool click);

    Ui& ui_;
    ObjectRef focus_;
    ObjectRef pressed_;  // pressed by a key, waiting for its release
    bool visible_ = true;
    std::vector<Candidate> candidates_;  // kept between frames to avoid allocating
    std::vector<int> reading_;
};

}  // namespace ef

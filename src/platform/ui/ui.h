#pragma once
// The UI model: pointer, key and scripted events delivered to UI objects (press, release, click),
// drags on sliders and scroll areas, and the selected object. The widgets are components
// (ui_rect.h, ui_widgets.h, key_binding.h).
//
// A pointer goes down on the topmost shown UI object under it that takes pointers (drawn last:
// later canvas, then later in depth-first hierarchy order) and the event goes up the parents to the
// first object that handles it: press / release / click on Button, PressRelease and Slider objects,
// drags on Slider and ScrollArea objects. Release goes to the object that got the press; click
// needs the pointer up over that same button. A drag that starts on a button inside a scroll area
// scrolls and cancels the click (the button gets its release at once).
//
// Keys and gamepad buttons work the UI in two ways: KeyBinding components press their own object, and
// the focus (ui_focus.h) moves among the buttons of the top-most panel. Both act only on what a pointer
// could press: a shown object not covered at its centre by another that takes pointers.

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_focus.h"
#include "platform/ui/ui_rect.h"

namespace ef {

class World;
class Input;
class GameObject;
class Canvas;
class KeyBinding;

class Button;
class UiRect;

class Ui {
  public:
    /// What the hit test and the focus need of one object in this frame's drawing order, looked up
    /// once per frame (component lookups are the costly part of walking the order).
    struct OrderInfo {
        const UiRect* rect = nullptr;  // active rectangle; the rest is only filled in with one
        Rect screen;  // laid out only when it takes pointers or is a panel
        Button* button = nullptr;  // active button
        bool takesPointers = false;
        bool panel = false;  // carries an active Panel
    };

    /// Pointer travel (reference pixels) before a press on a scroll area turns into a drag.
    static constexpr float kDragThreshold = 10;

    explicit Ui(World& world) : world_(world), focus_(*this) {}
    /// Input phase: delivers this frame's pointer events, then the queued direct events below, then
    /// the key bindings, then the focus keys. Bindings and listeners run inside this call.
    void processInput(const Input& input);

    /// Direct events on the UI object at a scene path, delivered in the next input phase
    /// (the input script's "ui press / release / click <path>"). An unknown path is logged.
    void queuePress(const std::string& path);
    void queueRelease(const std::string& path);
    void queueClick(const std::string& path);

    /// The selected object (the last selectable widget pressed), or nullptr.
    GameObject* selected() const { return selected_.get(); }
    void setSelected(GameObject* obj) { selected_ = ObjectRef(obj); }

    /// While blocked (an ad overlay is up) no press or click reaches a UI object, from pointers,
    /// keys or scripts. A press made before the block still gets its release when it ends.
    void setBlocked(bool b) { blocked_ = b; }
    bool blocked() const { return blocked_; }

    /// Topmost shown UI object that takes pointers under a reference-screen point, or nullptr.
    GameObject* hitTest(Vec2 screen) const;
    /// A pointer could press the object now: it is shown and no object that takes pointers is drawn
    /// over the centre of its rectangle, other than its own children (an object without a rectangle
    /// only needs to be shown).
    bool reachable(const GameObject& obj) const;
    /// reachable() against a drawing order already at hand.
    bool reachableIn(const std::vector<GameObject*>& order, const GameObject& obj) const;
    /// reachable() during the input phase, against the drawing order and lookups taken for this
    /// frame's focus keys (see frameOrder()).
    bool reachableThisFrame(const GameObject& obj) const;
    /// The drawing order taken for this frame's focus keys, and its per-object lookups (same length).
    const std::vector<GameObject*>& frameOrder() const { return order_; }
    const std::vector<OrderInfo>& frameInfo() const { return info_; }
    /// The focused button while the keyboard focus is shown (the renderer draws it), else nullptr.
    GameObject* focused() const { return focus_.shownFocus(); }
    /// The focused button, shown or not.
    GameObject* focusTarget() const { return focus_.focus(); }

    /// Shown UI objects in drawing order (canvases by sort order, each depth first), canvases included.
    std::vector<GameObject*> drawOrder() const;
    /// Active canvases in drawing order.
    std::vector<Canvas*> canvases() const;
    /// drawOrder() into a vector the caller keeps (no allocation once it has grown).
    void drawOrderInto(std::vector<GameObject*>& out) const;

    /// Delivers a press / release / click to one object now (what pointers and scripts end in).
    void press(GameObject& obj);
    void release(GameObject& obj);
    void click(GameObject& obj);

    // Registration by the components themselves (on enable / disable).
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    void addKeyBinding(KeyBinding* k);
    void removeKeyBinding(KeyBinding* k);

  private:
    struct PointerState {
        ObjectRef press;  // got the press; gets the release
        ObjectRef drag;   // slider or scroll area the pointer drags
        Vec2 down, last;
        bool dragging = false;
        bool clickable = false;
    };
    void pointerDown(PointerState& p, Vec2 at);
    void pointerMove(PointerState& p, Vec2 at);
    void pointerUp(PointerState& p, Vec2 at);
    void runDirect();
    void select(GameObject* target);
    void sortedCanvases(std::vector<Canvas*>& out) const;

    World& world_;
    ObjectRef selected_;
    bool blocked_ = false;
    struct Direct {
        enum Kind { Press, Release, Click } kind;
        std::string path;
    };
    std::vector<Direct> direct_;
    PointerState pointers_[10];
    std::vector<Canvas*> canvases_;
    std::vector<KeyBinding*> keyBindings_;
    UiFocus focus_;
    void takeFrameOrder();

    std::vector<GameObject*> order_;  // this frame's drawing order, reused between frames
    std::vector<OrderInfo> info_;     // lookups for order_, entry by entry
    mutable std::vector<Canvas*> canvasScratch_;
    std::vector<KeyBinding*> bindingPass_;  // the bindings being updated this frame
};

}  // namespace ef

#pragma once
// The UI model: pointer events delivered to UI objects (press, release, click) and the selected
// object. The widgets themselves are components (ui_widgets.h).

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace ef {

class World;
class Input;
class GameObject;

class Ui {
  public:
    explicit Ui(World& world) : world_(world) {}
    /// Input phase: hit-tests this frame's pointer events against shown UI objects and delivers
    /// press / release / click, then the queued direct events below.
    void processInput(const Input& input);

    /// Direct events on the UI object at a scene path, delivered in the next input phase
    /// (the input script's "ui press / release / click <path>"). An unknown path is logged.
    void queuePress(const std::string& path);
    void queueRelease(const std::string& path);
    void queueClick(const std::string& path);

    /// The selected object (the last selectable widget pressed), or nullptr.
    GameObject* selected() const { return selected_.get(); }
    void setSelected(GameObject* obj) { selected_ = ObjectRef(obj); }

    /// While blocked (an ad overlay is up) pointer events reach no UI object.
    void setBlocked(bool b) { blocked_ = b; }
    bool blocked() const { return blocked_; }

    /// Topmost shown UI object with a hit-testable widget under a reference-screen point, or nullptr.
    GameObject* hitTest(Vec2 screen) const;

  private:
    World& world_;
    ObjectRef selected_;
    bool blocked_ = false;
    struct Direct {
        enum Kind { Press, Release, Click } kind;
        std::string path;
    };
    std::vector<Direct> direct_;
    ObjectRef pressed_[10];
};

}  // namespace ef

#pragma once
// Input scripts for headless runs: a text timeline of key, pointer, UI and focus events by frame
// number (docs/headless.md).
//
//   # jump at frame 10, hold right for a second
//   10 key down up
//   11 key up up
//   20 key down right
//   80 key up right
//   90 pointer down 640 360
//   95 ui click Canvas/Pause
//   99 pad down start
//   99 pad 2 down a

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/input.h"
#include "platform/core/math.h"

namespace ef {

class World;

struct ScriptEvent {
    enum Kind {
        KeyDown,
        KeyUp,
        PadDown,
        PadUp,
        PointerDown,
        PointerMove,
        PointerUp,
        UiPress,
        UiRelease,
        UiClick,
        FocusLost,
        FocusGained
    };
    /// Frame the event belongs to, counted from 1.
    uint64_t frame = 0;
    Kind kind = KeyDown;
    Key key = Key::Left;
    GamepadButton pad = GamepadButton::A;
    /// The pad it names, from 0 ("pad 2 ..." is 1; "pad down ..." pad 0).
    int padIndex = 0;
    /// Pointer position: reference screen space (1280 x 720, origin top left), or world units when
    /// `worldUnits` is set.
    Vec2 position;
    bool worldUnits = false;
    /// Scene path of the UI object.
    std::string path;
    /// Line of the script it came from.
    int line = 0;
};

/// Parses a script's text; `file` names it in errors ("<file>:<line>: <problem>"). Returns the
/// events ordered by frame (file order within a frame), or the error.
std::string parseInputScript(const std::string& text, const std::string& file, std::vector<ScriptEvent>& out);
/// Reads and parses a script file.
std::string loadInputScript(const std::string& path, std::vector<ScriptEvent>& out);

/// World point -> reference screen point through the scene's main camera; without a camera the view
/// is centred on the origin, 5 world units from the centre to the top edge, 16:9.
Vec2 worldToScreen(World& world, Vec2 point);

/// Queues one event into the world's input (keys, pointer, focus) or UI (press, release, click);
/// it takes effect in the next frame's input phase.
void applyScriptEvent(World& world, const ScriptEvent& e);

/// Plays a parsed script frame by frame: call before each runFrame.
class InputScriptPlayer {
  public:
    explicit InputScriptPlayer(std::vector<ScriptEvent> events);
    /// Queues every event of `frame` (the frame about to run).
    void feed(World& world, uint64_t frame);
    /// Events not yet fed (those after the last frame run).
    size_t remaining() const { return events_.size() - next_; }

  private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
    /// Pads the script names (they count as plugged in from its first frame).
    int pads_ = 0;
    bool padsAnnounced_ = false;
};

}  // namespace ef

#pragma once
// Best runs: every level records the player's input as it is played (an input script, the --record
// format, frames counted from the level's first frame), and a win that beats the level's best time
// keeps it as "<data folder>/runs/<level>.txt" (written whole or not at all). Watching a run plays the
// level from the recording: the player's own input is ignored except the back key (Escape, or
// gamepad B or Back), which stops it and returns to the menu. A recording that no longer wins (the
// level changed) is deleted with a note in the log.
//
// Each level draws its own random seed when it starts and the recording keeps it ("# seed N"), so a
// level with random parts replays exactly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/run/input_script.h"
#include "platform/ui/actions.h"

namespace ef {
class Settings;
}

class bestRun : public ef::Component {
  public:
    /// The build number whose best run the next level start plays; -1 for none.
    static int watchBuild;
    /// The label shown while a run is watched (scene; optional).
    ef::ObjectRef watchLabel;
    /// A recorded run is playing.
    bool watching = false;
    /// Frames of the level so far, counted from 1 on its first frame.
    int frame = 0;

    /// The file of a level's best run, next to the settings file; empty for a store without a file.
    static std::string runFile(const ef::Settings& settings, std::string_view level);
    /// The next start of build `build` plays its best run.
    static void requestWatch(int build) { watchBuild = build; }
    /// Keeps this level's recording as its best run once this frame has been recorded.
    void keepAsBest(int timeMs);

    static void describe(ef::ClassBuilder<bestRun>& c);
    void onCreate() override;
    void onFrame() override;
    void onAfterFrame() override;
    void onDisable() override;

  private:
    bool startWatching(const std::string& file);
    void feedNextFrame();
    void recordHeldAtStart();
    void endWatching();
    void drop(const std::string& why);
    void save();

    uint64_t seed_ = 0;
    std::string recording_;
    int keepMs_ = 0;
    std::string file_;
    std::vector<ef::ScriptEvent> events_;
    size_t next_ = 0;
    int lastEventFrame_ = 0;
    // The player's keys, given back when a watched run ends.
    std::vector<ef::Actions::Binding> playerBindings_;
    // The keys' generation when the recording began.
    unsigned keysGeneration_ = 0;
};

#pragma once
// Plays an input script on a level headless inside this process, as `emberfrost --headless --build N
// --ads instant --input SCRIPT` does, and stops at the win or at a character's death. The shortcut
// guard and the level rating play hundreds of scripts a level this way (a frame costs a few
// microseconds; a new process per play would cost more than the play).
//
// Plays run one after the other on the calling thread: the game keeps a few class-wide flags (the
// character under control, the death flags, the button groups), which each play resets first.

#include <cstdint>
#include <string>
#include <vector>

namespace trial {

/// The level to play: by build number from the asset root's scene list, or by scene path.
struct Level {
    /// Folder holding scenes/build.json, the prefabs and the maps.
    std::string assetRoot;
    /// Build number, used when `scene` is empty.
    int build = -1;
    /// Scene path relative to the asset root (levels/easy_01.tmj), or empty.
    std::string scene;
};

/// What a play came to.
struct Outcome {
    /// Both characters went through the door.
    bool won = false;
    /// A character died; the play stops there (the revival offer is never taken).
    bool died = false;
    /// Frames played.
    uint64_t frames = 0;
    /// The level or the script was refused, or a frame failed; nothing else holds then.
    std::string error;

    // Filled by traced plays only.
    /// The character under control in each frame played (index 0 is frame 1): true the fire character.
    std::vector<bool> fireInControl;
    /// Distance each character covered before it went through the door, in world units.
    float fireRoute = 0;
    float iceRoute = 0;
    /// Holds of a second or more in which one character kept a pressure button down (or had just let
    /// go of a timed one whose platform still waited) while the other went on, walking or riding, at
    /// least two units: the steps where both act together.
    int togetherSteps = 0;
};

/// Plays `script` (input script text; `scriptName` names it in errors) for at most `frames` frames.
/// With `trace` it also records what Outcome's traced fields hold (a little slower).
Outcome play(const Level& level, const std::string& script, const std::string& scriptName, uint64_t frames,
             bool trace = false);

}  // namespace trial

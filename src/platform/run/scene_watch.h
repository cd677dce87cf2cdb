#pragma once
// Live reload for level designers (`--watch --scene MAP`): watches a scene file and, when it
// changes on disk, restarts the level from the new file. The new file is first loaded into a scratch
// world; a file that does not load (half written, broken, deleted) leaves the running level as it is
// and its error stands until a later save loads.

#include <cstdint>
#include <string>

namespace ef {

class World;

class SceneWatch {
  public:
    /// Watches `scene` (as the world's scene loader takes it) of `world`.
    SceneWatch(World& world, std::string scene);

    /// Looks at the file when `now` (seconds, any clock) is kInterval past the last look; reloads on a
    /// change. True when it reloaded the level.
    bool poll(double now);

    /// Why the file on disk does not run (map, object, field), empty while it does.
    const std::string& error() const { return error_; }
    /// Levels restarted from a changed file.
    int reloads() const { return reloads_; }

    /// Seconds between looks at the file.
    static constexpr double kInterval = 0.25;

  private:
    struct Stamp {
        bool exists = false;
        int64_t modified = 0;
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const;
    /// Loads the file into a scratch world; returns its error, empty when it loads.
    std::string trial() const;

    World& world_;
    std::string scene_;
    std::string file_;  // where it lies on disk
    Stamp last_;
    double nextLook_ = 0;
    std::string error_;
    int reloads_ = 0;
};

}  // namespace ef

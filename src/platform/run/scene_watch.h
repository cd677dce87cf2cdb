#pragma once
// Live reload for level designers (`--watch --scene MAP`): watches a scene file and the files it
// reads (a map's tilesets, templates and pictures) and, when one changes on disk, restarts the level
// from the new files. The new file is first loaded into a scratch
// world; a file that does not load (half written, broken, deleted) leaves the running level as it is
// and its error stands until a later save loads.

#include <cstdint>
#include <string>
#include <vector>

namespace ef {

class World;

class SceneWatch {
  public:
    /// Watches `scene` (as the world's scene loader takes it) of `world`.
    SceneWatch(World& world, std::string scene);

    /// Looks at the files when `now` (seconds, any clock) is kInterval past the last look; reloads on
    /// a change of any. True when it reloaded the level.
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
    static Stamp stamp(const std::string& file);
    /// Loads the file into a scratch world; returns its error, empty when it loads, and the other
    /// files it read in `files`.
    std::string trial(std::vector<std::string>& files) const;
    /// Watches `files` (besides the scene's own) from now on, as they are now.
    void watch(const std::vector<std::string>& files);

    World& world_;
    std::string scene_;
    std::string file_;  // where it lies on disk
    Stamp last_;
    struct Watched {
        std::string file;
        Stamp last;
    };
    std::vector<Watched> others_;
    double nextLook_ = 0;
    std::string error_;
    int reloads_ = 0;
};

}  // namespace ef

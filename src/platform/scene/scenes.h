#pragma once
// The scene catalogue: build numbers and names from the build's scene list, the current scene, and
// loads requested now and performed at the end of the frame.

#include <optional>
#include <string>
#include <vector>

namespace ef {

class World;

struct SceneEntry {
    int build = -1;
    std::string name;
    std::string path;  // relative to the asset root
    std::string title;  // what the player sees the scene called (optional; empty: none)
    int par = 0;        // whole seconds a good run of the level takes (optional; 0: none)
};

class Scenes {
  public:
    explicit Scenes(World& world) : world_(world) {}
    /// Reads the scene list (JSON: {"scenes": [{"build": 0, "name": "...", "path": "...", "title": "...",
    /// "par": 30}]}, the title and par optional).
    /// Returns an error text naming the file and entry, empty on success.
    std::string loadList(const std::string& file);
    const std::vector<SceneEntry>& list() const { return list_; }
    const SceneEntry* byBuild(int build) const;
    const SceneEntry* byName(const std::string& name) const;

    /// Requests a load by build number / name / file path, performed at the end of this frame.
    /// An unknown build number or name is an error in the log and leaves the scene as it is.
    bool load(int build);
    bool load(const std::string& name);
    void loadPath(const std::string& path);
    /// Loads a scene right now (start-up; never from inside a frame): the file (relative to the asset
    /// root, or an absolute file path) is built hidden, checked whole, then started. A refused scene
    /// leaves nothing in the world. Returns the error (file, object, field), empty on success.
    std::string loadNow(const std::string& path);
    std::string loadNow(int build);
    /// Unloads the current scene and loads `path` now (between frames, never inside one).
    std::string replaceNow(const std::string& path);
    /// The scene list file read by loadList (empty when none).
    const std::string& listFile() const { return listFile_; }

    /// Build number of the current scene (-1 when it is not in the list).
    int currentBuild() const { return currentBuild_; }
    const std::string& currentName() const { return currentName_; }
    /// The current scene's title from the list (empty when it has none or is not in the list).
    const std::string& currentTitle() const { return currentTitle_; }
    const std::string& currentPath() const { return currentPath_; }
    /// The other files the last scene load read (a map's tilesets, templates, pictures), where they
    /// lie on disk; after a failed load, those read up to the fault.
    const std::vector<std::string>& lastFiles() const { return lastFiles_; }

    // Used by the world at the end of a frame.
    bool hasRequest() const { return request_.has_value(); }
    void performRequest();

  private:
    std::string start(const std::string& path, const SceneEntry* entry);
    const SceneEntry* byPath(const std::string& path) const;

    World& world_;
    std::vector<SceneEntry> list_;
    std::string listFile_;
    // The scene to load at the end of the frame: its file, and the list entry it was asked for by
    // (a file may stand in the list more than once; a load by number keeps that number).
    struct Request {
        std::string path;
        SceneEntry entry;  // a copy: the list may be read again meanwhile
        bool byFile = false;
    };
    std::optional<Request> request_;
    int currentBuild_ = -1;
    std::string currentName_;
    std::string currentTitle_;
    std::string currentPath_;
    std::vector<std::string> lastFiles_;
};

}  // namespace ef

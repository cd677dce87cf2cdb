#pragma once
// Pictures made while the game runs (downloaded images), by name. Widgets and sprites name them like
// any look; the renderer uploads each one the first time it draws it, and again after it changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ef {

/// Straight-alpha 0xAARRGGBB pixels, rows top to bottom.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    /// Pivot as a fraction of the size, from the lower left corner.
    float pivotX = 0, pivotY = 0;
};

class Pictures {
  public:
    /// Adds or replaces the picture under `name`.
    void put(const std::string& name, Picture picture);
    /// The picture under `name`, or nullptr.
    const Picture* find(const std::string& name) const;
    /// Grows each time `name` is put again (0 when absent): the renderer's cue to upload again.
    uint64_t version(const std::string& name) const;

  private:
    struct Entry {
        Picture picture;
        uint64_t version = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
};

/// Caps of a picture file a level names: bytes, and pixels a side as its header states.
inline constexpr size_t kMaxPictureBytes = 4u << 20;
inline constexpr long kMaxPictureSide = 4096;

/// A look cut from a picture file of a level (a tileset's picture or an object's), by name: the file
/// was size-checked when the level loaded and is decoded only when the look is first drawn, so runs
/// that draw nothing never decode a picture.
struct PictureLook {
    /// Where the file lies on disk.
    std::string file;
    /// The rectangle of the picture the look shows, pixels from the top left.
    int x = 0, y = 0, width = 0, height = 0;
    /// The file's size and modification time when the level loaded: a changed file is decoded anew.
    uint64_t stamp = 0;
    bool operator==(const PictureLook&) const = default;
};

class PictureLooks {
  public:
    /// Adds or replaces the look `name`; generation() grows when it differs from the one before.
    void put(const std::string& name, PictureLook look);
    /// The look called `name`, or nullptr.
    const PictureLook* find(const std::string& name) const;
    /// Grows whenever a look changes: the renderer's cue to forget the pictures it decoded.
    uint64_t generation() const { return generation_; }

  private:
    std::unordered_map<std::string, PictureLook> looks_;
    uint64_t generation_ = 0;
};

}  // namespace ef

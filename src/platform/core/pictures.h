#pragma once
// Pictures made while the game runs (downloaded images), by name. Widgets and sprites name them like
// any look; the renderer uploads each one the first time it draws it, and again after it changes.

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

}  // namespace ef
